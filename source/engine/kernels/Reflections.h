#pragma once

// The 14 early reflections of a run of samples, all taps in one pass: the
// left output of sample i is the sum over the taps j of
// left[j] * (src[j][i] * gain[j]), the taps added in order, and the right
// one likewise. Each tap reads its own stretch of a pre-delay line.

#include "engine/simd/Lanes.h"

#include <cstddef>

namespace orva::kernels
{

template <typename L>
ORVA_LANE_INLINE void reflectionsAt (const float* const* src, const typename L::V* g, const typename L::V* gl, const typename L::V* gr,
                                     float* l, float* r, int i) noexcept
{
    auto x = L::zero(), y = L::zero();
    for (size_t j = 0; j < 14; ++j)
    {
        const auto v = L::load (src[j] + i) * g[j];
        x = x + gl[j] * v;
        y = y + gr[j] * v;
    }
    L::store (l + i, x);
    L::store (r + i, y);
}

template <typename L>
void reflections (const float* const* src, const float* gain, const float* left, const float* right, float* l, float* r, int count) noexcept
{
    // Local copies: the stores into l and r cannot touch them.
    const float* from[14];
    typename L::V g[14], gl[14], gr[14];
    float g1[14], gl1[14], gr1[14];
    for (size_t j = 0; j < 14; ++j)
    {
        from[j] = src[j];
        g[j] = L::splat (gain[j]);
        gl[j] = L::splat (left[j]);
        gr[j] = L::splat (right[j]);
        g1[j] = gain[j];
        gl1[j] = left[j];
        gr1[j] = right[j];
    }
    int i = 0;
    for (; i + L::width <= count; i += L::width)
        reflectionsAt<L> (from, g, gl, gr, l, r, i);
    for (; i < count; ++i)
        reflectionsAt<typename L::One> (from, g1, gl1, gr1, l, r, i);
}

} // namespace orva::kernels
