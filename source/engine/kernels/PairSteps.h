#pragma once

// Both channels' biquads in one vector of eight lanes, the left filter in
// the low half and the right one in the high half, four samples of each a
// step (BiquadSteps): the input low-pass, and the output stage's trim,
// low-pass and limiter in one pass. For lane types of eight lanes; both
// filters are at the start of a step and n is a multiple of four. Schedules
// the low-passes of the plain forms (PlainForms.cpp), whose recurrence it
// matches to float rounding (BiquadSteps), and OutputStage::processPlain.

#include "engine/BiquadSteps.h"
#include "engine/Kernels.h"
#include "engine/SoftClip.h"
#include "engine/simd/Lanes.h"

namespace orva::kernels
{

template <simd::Lane L>
void pairSteps (const PairTables& pair, mx::Biquad& fa, mx::Biquad& fb, const float* inL, const float* inR, float* outL, float* outR,
                int n) noexcept
{
    static_assert (simd::PairLane<L>);
    const StepTables<typename L::V> steps (rowsOf (pair).data());
    auto z = pairState<typename L::V> (fa, fb);
    for (int i = 0; i < n; i += 4)
    {
        typename L::V y;
        steps.step (L::loadHalves (inL + i, inR + i), z, y, z);
        L::storeHalves (outL + i, outR + i, y);
    }
    keepPairState (z, fa, fb);
}

/** The output stage over both channels: trim, low-pass, limiter, with the
    arithmetic of the separate passes. Returns whether any sample passed
    0.98. */
template <simd::Lane L>
bool pairOutputSteps (const PairTables& pair, mx::Biquad& fa, mx::Biquad& fb, float trim, const float* l, const float* r, float* outL,
                      float* outR, int n) noexcept
{
    static_assert (simd::PairLane<L>);
    const StepTables<typename L::V> steps (rowsOf (pair).data());
    auto z = pairState<typename L::V> (fa, fb);
    const auto gain = L::splat (trim);
    auto over = L::zero();
    for (int i = 0; i < n; i += 4)
    {
        typename L::V y;
        steps.step (L::loadHalves (l + i, r + i) * gain, z, y, z);
        const auto a = L::abs (y);
        over = L::markAbove (over, a, 0.98f);
        if (L::anyAtLeast (a, 0.9f))
        {
            alignas (32) float v[8];
            L::storeAligned (v, y);
            for (auto& s : v)
                s = mx::softClip (s, 0.9f, 0.1f);
            y = L::loadAligned (v);
        }
        L::storeHalves (outL + i, outR + i, y);
    }
    keepPairState (z, fa, fb);
    return L::anyMarked (over);
}

} // namespace orva::kernels
