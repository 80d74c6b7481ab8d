#pragma once

#include "engine/DelayLine.h"

#include <cmath>

namespace mx
{

inline constexpr float twoPi = 6.2831855f;

/** Schroeder allpass: a delay whose feedback and feedforward share one gain. */
struct Allpass
{
    std::vector<float> buffer;
    int mask = 0;
    int writePos = 0;
    float delay = 1.0f; // whole samples
    float gain = 0.0f;

    void setMaxDelay (int n)
    {
        const auto size = DelayLine::sizeFor (n);
        buffer.assign ((size_t) size, 0.0f);
        mask = size - 1;
        writePos = 0;
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    float process (float x) noexcept
    {
        const auto v = buffer[(size_t) ((writePos - (int) delay) & mask)];
        const auto w = x + gain * v;
        buffer[(size_t) writePos] = w;
        writePos = (writePos + 1) & mask;
        return v - gain * w;
    }
};

/** Second-order section, transposed direct form II, a0 normalised to 1. */
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    /** Second-order Butterworth low-pass at fc. */
    static Biquad butterworthLowPass (float fc, float fs) noexcept
    {
        const auto w = twoPi * fc / fs;
        const auto alpha = std::sin (w) / 1.414f;
        const auto cw = std::cos (w);
        Biquad bq;
        bq.b0 = bq.b2 = 0.5f * (1.0f - cw) / (1.0f + alpha);
        bq.b1 = (1.0f - cw) / (1.0f + alpha);
        bq.a1 = -2.0f * cw / (1.0f + alpha);
        bq.a2 = (1.0f - alpha) / (1.0f + alpha);
        return bq;
    }

    float process (float x) noexcept
    {
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

/** One-pole low-pass; coef = exp(-2*pi*f/fs) puts the corner at f. */
struct OnePole
{
    float coef = 0.0f;
    float state = 0.0f;

    float process (float x) noexcept
    {
        const auto y = x + coef * (state - x);
        state = y;
        return y;
    }
};

} // namespace mx
