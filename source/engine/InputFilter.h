#pragma once

// The input low-pass of both channels, ahead of every algorithm.

#include "engine/BiquadSteps.h"
#include "engine/Filters.h"
#include "engine/simd/Lanes.h"

#include <array>
#include <cstddef>

namespace orva
{

class InputFilter
{
public:
    /** Both channels' filter, state cleared. */
    void design (const mx::Biquad& f) noexcept
    {
        filters = { f, f };
        clear();
    }

    void clear() noexcept
    {
        for (auto& f : filters)
            f.z1 = f.z2 = 0.0f;
        for (auto& s : steps)
            s.reset();
    }

    /** Both channels over a run, four samples a step (BiquadSteps). */
    void run (const float* inL, const float* inR, float* outL, float* outR, int n, simd::Path path) noexcept
    {
        BiquadSteps::runPair (pair, steps[0], filters[0], steps[1], filters[1], inL, inR, outL, outR, n, path);
    }

    /** Channel c on one sample: the plain recurrence. */
    float process (size_t c, float x) noexcept { return filters[c].process (x); }

    const mx::Biquad& filter (size_t c) const noexcept { return filters[c]; }

    template <typename Fn>
    void forEachFilterState (Fn&& fn) const
    {
        for (const auto& f : filters)
        {
            fn (f.z1);
            fn (f.z2);
        }
    }

private:
    std::array<mx::Biquad, 2> filters;
    std::array<BiquadSteps, 2> steps; // four samples a step
    PairTables pair;                  // and both channels' at once
};

} // namespace orva
