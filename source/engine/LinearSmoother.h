#pragma once

#include <algorithm>
#include <cmath>

namespace orva
{

/** Linear ramp towards a target over a fixed number of samples; used for the
    input level, the output level and the dry/wet amount. */
struct LinearSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    int rampLength = 0;

    void reset (int rampSamples) noexcept
    {
        rampLength = rampSamples;
        current = target;
        countdown = 0;
    }

    void setTarget (float v) noexcept
    {
        if (approximatelyEqual (v, target))
            return;

        if (rampLength <= 0)
        {
            current = target = v;
            countdown = 0;
            return;
        }

        target = v;
        countdown = rampLength;
        step = (target - current) / (float) countdown;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown == 0 ? target : current + step;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }

    static bool approximatelyEqual (float a, float b) noexcept
    {
        const auto diff = std::abs (a - b);
        if (diff <= 1.1754944e-38f)
            return true;
        return diff <= 1.1920929e-7f * std::max (std::abs (a), std::abs (b));
    }
};

} // namespace orva
