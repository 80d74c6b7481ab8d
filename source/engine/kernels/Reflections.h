#pragma once

// The 14 early reflections of a run of samples, all taps in one pass: the
// left output of sample i is the sum over the taps j of
// left[j] * (src[j][i] * gain[j]), the taps added in order, and the right
// one likewise. Each tap reads its own stretch of a pre-delay line.
// Schedules the reflections of ReverbNetwork::processPlain (PlainForms.cpp).

#include "engine/Kernels.h"
#include "engine/Sizes.h"
#include "engine/simd/Lanes.h"

#include <cstddef>

namespace orva::kernels
{

template <typename L>
ORVA_INLINE void reflectionsAt (const float* const* src, const TapWeights* w, float* l, float* r, int i) noexcept
{
    auto x = L::zero(), y = L::zero();
    for (size_t j = 0; j < numReflections; ++j)
    {
        const auto v = L::load (src[j] + i) * L::loadAligned (w[j][0]);
        x = x + L::loadAligned (w[j][1]) * v;
        y = y + L::loadAligned (w[j][2]) * v;
    }
    L::store (l + i, x);
    L::store (r + i, y);
}

template <simd::Lane L>
void reflections (const float* const* src, const TapWeights* weights, float* l, float* r, int count) noexcept
{
    // A local copy: the stores into l and r cannot touch it, so the
    // pointers are not reloaded in the loop.
    const float* from[numReflections];
    for (size_t j = 0; j < numReflections; ++j)
        from[j] = src[j];
    int i = 0;
    for (; i + L::width <= count; i += L::width)
        reflectionsAt<L> (from, weights, l, r, i);
    for (; i < count; ++i)
        reflectionsAt<typename L::One> (from, weights, l, r, i);
}

} // namespace orva::kernels
