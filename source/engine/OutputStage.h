#pragma once

// The wet output stage: trim, output low-pass and limiter. An algorithm
// hands it each run of samples it writes, inside its own last loop, where
// the stage's filter chain overlaps with the algorithm's own work.

#include "engine/BiquadSteps.h"
#include "engine/Filters.h"
#include "engine/Programs.h"
#include "engine/simd/Lanes.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace orva
{

class OutputStage
{
public:
    /** Both channels' low-pass, state cleared. */
    void design (const mx::Biquad& f) noexcept
    {
        filters = { f, f };
        clear();
    }

    void clear() noexcept;

    /** The wet trim of a program. */
    void setTrimFor (const ProgramDef& program) noexcept;

    /** A block begins on the given path; nothing has clipped yet. */
    void begin (simd::Path path) noexcept
    {
        lanes = path;
        over = false;
    }

    /** The stage over a run of n samples from l and r (used as scratch)
        into outL and outR. */
    void run (float* outL, float* outR, float* l, float* r, int n) noexcept;

    /** Whether a sample of the block passed 0.98. */
    bool clippedInBlock() const noexcept { return over; }

    /** The stage written out plainly, in place (PlainForms.cpp). */
    void processPlain (float* left, float* right, int n) noexcept;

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
    std::array<BiquadSteps, 2> steps;
    PairTables pair;
    const ProgramDef* trimOf = nullptr; // the program the trim was worked out for
    float trim = 1.0f;
    simd::Path lanes = simd::Path::baseline;
    bool over = false;
};

/** Where an algorithm writes without the output stage: its raw wet output,
    what the engine's tests listen to. */
struct RawOutput
{
    void run (float* outL, float* outR, float* l, float* r, int n) const noexcept
    {
        if (outL != l)
            std::copy (l, l + n, outL);
        if (outR != r)
            std::copy (r, r + n, outR);
    }
};

} // namespace orva
