#pragma once

#include <cstddef>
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

/** n modulators, each a line of straight segments between random targets,
    one segment per period. Laid out one lane per modulator, so that the
    reverb lines' kernel holds a group of them in one vector. */
template <size_t n>
struct RandomLfo
{
    alignas (32) float value[n] {};
    alignas (32) float step[n] {};
    alignas (32) int countdown[n] {}; // samples left in the segment
    uint32_t seed[n] {};
    float target[n] {};
    int period[n] {};

    /** Modulator k's segment has ended: it draws its next target and sets
        out toward it. */
    void refresh (size_t k) noexcept
    {
        seed[k] = Lcg::next (seed[k]);
        target[k] = Lcg::toBipolar (seed[k]);
        countdown[k] = period[k];
        step[k] = (target[k] - value[k]) / (float) period[k];
    }

    /** Every modulator one sample on; their values are in value. Written
        in kernels/Modulators.h, with the step itself, which the AVX2
        kernels must compile for their own lane type. */
    void advance() noexcept;
};

} // namespace mx
