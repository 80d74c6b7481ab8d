#pragma once

#include <cstdint>

namespace mx
{

/** The unit's 32-bit linear congruential generator. Fixed seeds make every
    instance place its reflections, taps and modulators identically. */
struct Lcg
{
    uint32_t x = 0;

    static uint32_t next (uint32_t s) noexcept { return s * 1664525u + 1013904223u; }

    /** Value in [-1, 1) from a generator state. */
    static float toBipolar (uint32_t s) noexcept { return (float) (s >> 8) * 0x1p-23f - 1.0f; }

    float draw() noexcept
    {
        x = next (x);
        return toBipolar (x);
    }
};

/** Straight-line segments between random targets, one segment per period. */
struct RandomLfo
{
    uint32_t seed = 0;
    float value = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    int period = 16;

    float process() noexcept
    {
        if (--countdown < 1)
        {
            seed = Lcg::next (seed);
            target = Lcg::toBipolar (seed);
            countdown = period;
            step = (target - value) / (float) period;
        }
        value += step;
        return value;
    }
};

} // namespace mx
