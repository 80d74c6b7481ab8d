#pragma once

// The per-sample arithmetic of the reverb lines that every form of the
// lines shares, on a single line's sample or on lanes of lines or samples
// (simd/Lanes.h): the damping and two-band decay filter, and the fixed
// output matrix from the eight line outputs.

#include "engine/simd/Lanes.h"

namespace orva::kernels
{

/** The Hadamard mix's scale, 1/sqrt(8). */
inline constexpr float orthoScale = 0.35355338f;

/** The line filter: damping low-pass (state ds), the 350 Hz crossover
    (state cs), and the upper band's and the lower band's own decay gains. */
template <typename V>
ORVA_LANE_INLINE V lineFilter (V x, V& ds, V& cs, V dampCoef, V crossCoef, V gainHigh, V gainLow) noexcept
{
    const auto lp = x + dampCoef * (ds - x);
    ds = lp;
    const auto lo = lp + crossCoef * (cs - lp);
    cs = lo;
    return (lp - lo) * gainHigh + lo * gainLow;
}

/** The left output from the eight line outputs. */
template <typename V>
ORVA_LANE_INLINE V leftOutput (V o0, V o1, V o2, V o3, V o4, V o5, V o6, V o7) noexcept
{
    (void) o3;
    (void) o7;
    return ((o1 + o5) * 0.6f + (o0 - o2 + o4 - o6)) * 0.5f * 1.3f;
}

/** The right output from the eight line outputs. */
template <typename V>
ORVA_LANE_INLINE V rightOutput (V o0, V o1, V o2, V o3, V o4, V o5, V o6, V o7) noexcept
{
    (void) o0;
    (void) o4;
    return ((o1 - o3 + o5 - o7) + (o2 + o6) * 0.6f) * 0.5f * 1.3f;
}

} // namespace orva::kernels
