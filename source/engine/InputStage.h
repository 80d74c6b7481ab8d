#pragma once

#include <cmath>

namespace orva
{

/** Level knob law: 7 is unity, 10 is +9 dB, and the bottom of the travel up
    to 1.02 is fully off. */
inline float levelGain (float v) noexcept
{
    if (! (v > 1.02f))
        return 0.0f;

    const auto db = v <= 7.0f ? ((v - 1.0f) * 48.0f / 6.0f - 48.0f) * (1.0f - (7.0f - v) * 0.35f / 6.0f)
                              : (v - 7.0f) * 3.0f;
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

/** The unit's input converter: hard clip at full scale, then a quantiser
    whose step halves for each octave below half scale, three times (2^-11
    down to 2^-14), rounding halfway cases away from zero.

    A NaN sample is taken as silence: passed on, it would circulate in the
    feedback lines for ever. An infinity still clips to full scale. */
inline float convert (float x) noexcept
{
    if (std::isnan (x))
        return 0.0f;
    if (x < -1.0f)
        return -1.0f;
    if (x > 1.0f)
        return 1.0f;

    const auto a = std::abs (x);
    const auto scale = a >= 0.5f ? 2048.0f : a >= 0.25f ? 4096.0f : a >= 0.125f ? 8192.0f : 16384.0f;
    const auto y = a * scale;      // exact: scale is a power of two, y <= 2048
    const auto whole = (int) y;
    const auto r = (float) whole + (y - (float) whole >= 0.5f ? 1.0f : 0.0f);
    const auto q = r / scale;
    return x < 0.0f ? -q : q;
}

} // namespace orva
