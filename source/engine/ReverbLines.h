#pragma once

// The eight reverb lines: what they carry from one block to the next, what
// they take from the settings, the per-sample arithmetic that the plain
// form (PlainForms.cpp) and the lines' kernel (kernels/Lines.h) share, and
// the view of them that the kernel works on.

#include "engine/RandomLfo.h"
#include "engine/Sizes.h"
#include "engine/simd/Lanes.h"

#include <array>

namespace orva
{

/** Damping and two-band decay coefficients of one reverb line, from
    update(). */
struct LineFilter
{
    float dampCoef = 0.0f;
    float crossCoef = 0.0f;
    float gainLow = 0.0f;
    float gainHigh = 0.0f;
};

/** The damping and crossover filter states of the lines, side by side, one
    lane per line. */
struct LineState
{
    alignas (32) float dampState[numLines] {};
    alignas (32) float crossState[numLines] {};
};

/** The lines' coefficients side by side, one lane per line, with the
    reflections' pans and how far ahead the lines may be read: what the
    reverb's loops take from the settings, gathered again whenever the
    settings they come from change. */
struct LineCoefficients
{
    alignas (32) float dampCoef[numLines] {}, crossCoef[numLines] {}, gainLow[numLines] {}, gainHigh[numLines] {}, lineDelay[numLines] {};
    std::array<int, numLines> lineLen {};
    std::array<float, numReflections> erLeft {}, erRight {};
    alignas (32) float erSplat[numReflections][3][simd::maxWidth] {}; // gain, left and right of each tap over every lane
    // The taps alternate between the two pre-delay lines. Per line: the
    // longest tap delay and how far its taps spread; per tap: how far it
    // reads ahead of its line's longest tap.
    std::array<int, 2> erFar {}, erSpread {};
    std::array<int, numReflections> erAhead {};
    std::array<int, 2> diffShortest {}; // each channel's shortest diffuser delay
    int ahead = 1;
};

/** The modulators of the lines, one per line. */
using LineModulators = mx::RandomLfo<numLines>;

/** The eight lines side by side as the kernel takes them: their memories,
    their filter states, coefficients and modulators. */
struct LineNetwork : LineState
{
    const LineCoefficients* c;
    float* data[numLines];
    LineModulators* mods;
    float depth;
};

namespace kernels
{

/** The line filter: damping low-pass (state ds), the 350 Hz crossover
    (state cs), and the upper band's and the lower band's own decay gains. */
template <typename V>
ORVA_INLINE V lineFilter (V x, V& ds, V& cs, V dampCoef, V crossCoef, V gainHigh, V gainLow) noexcept
{
    const auto lp = x + dampCoef * (ds - x);
    ds = lp;
    const auto lo = lp + crossCoef * (cs - lp);
    cs = lo;
    return (lp - lo) * gainHigh + lo * gainLow;
}

/** The Hadamard mix's scale, 1/sqrt(8). */
inline constexpr float orthoScale = 0.35355338f;

/** The left output from the eight line outputs. */
template <typename V>
ORVA_INLINE V leftOutput (V o0, V o1, V o2, V o3, V o4, V o5, V o6, V o7) noexcept
{
    (void) o3;
    (void) o7;
    return ((o1 + o5) * 0.6f + (o0 - o2 + o4 - o6)) * 0.5f * 1.3f;
}

/** The right output from the eight line outputs. */
template <typename V>
ORVA_INLINE V rightOutput (V o0, V o1, V o2, V o3, V o4, V o5, V o6, V o7) noexcept
{
    (void) o0;
    (void) o4;
    return ((o1 - o3 + o5 - o7) + (o2 + o6) * 0.6f) * 0.5f * 1.3f;
}

} // namespace kernels
} // namespace orva
