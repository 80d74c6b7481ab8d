#pragma once

// The multi-tap sum of a run of samples: each output sample is
// scale * (0 + g[0] v[0] + g[1] v[1] + ...), its taps added in order,
// for the left and the right gains. The taps only read samples written
// before the run's own. Schedules the taps of MultiTap::processPlain
// (PlainForms.cpp).

#include "engine/Kernels.h"
#include "engine/Sizes.h"
#include "engine/simd/Lanes.h"

#include <algorithm>
#include <cstddef>

namespace orva::kernels
{

/** groups * width samples from sample i on, all taps in one pass: the sums
    stay in registers across the taps. Tap j reads from + ahead[j]. */
template <typename L, size_t groups>
ORVA_INLINE void tapSumsAt (const float* from, const int* ahead, const float* gl, const float* gr, float scale, float* l, float* r,
                            int i) noexcept
{
    typename L::V x[groups], y[groups];
    for (size_t q = 0; q < groups; ++q)
        x[q] = y[q] = L::zero();
    for (size_t j = 0; j < numTaps; ++j)
    {
        const auto* s = from + ahead[j] + i;
        const auto vl = L::splat (gl[j]), vr = L::splat (gr[j]);
        for (size_t q = 0; q < groups; ++q)
        {
            const auto v = L::load (s + L::width * (int) q);
            x[q] = x[q] + vl * v;
            y[q] = y[q] + vr * v;
        }
    }
    const auto k = L::splat (scale);
    for (size_t q = 0; q < groups; ++q)
    {
        L::store (l + i + L::width * (int) q, x[q] * k);
        L::store (r + i + L::width * (int) q, y[q] * k);
    }
}

/** One tap's contribution to a run: l[i] += gl * src[i], r[i] += gr * src[i]. */
template <typename L>
ORVA_INLINE void addTap (const float* src, float gl, float gr, float* l, float* r, int len) noexcept
{
    using One = typename L::One;
    int i = 0;
    const auto vl = L::splat (gl), vr = L::splat (gr);
    for (; i + L::width <= len; i += L::width)
    {
        const auto x = L::load (src + i);
        L::store (l + i, L::load (l + i) + vl * x);
        L::store (r + i, L::load (r + i) + vr * x);
    }
    for (; i < len; ++i)
    {
        One::store (l + i, One::load (l + i) + gl * src[i]);
        One::store (r + i, One::load (r + i) + gr * src[i]);
    }
}

/** Four taps in a row whose stretches do not wrap: each sample still adds
    them one after the other, but loads and stores its sums once. */
template <typename L>
ORVA_INLINE void addFourTapsAt (const float* const* s, const typename L::V* gl, const typename L::V* gr, float* l, float* r, int i) noexcept
{
    auto x = L::load (l + i);
    auto y = L::load (r + i);
    for (size_t q = 0; q < 4; ++q)
    {
        const auto v = L::load (s[q] + i);
        x = x + gl[q] * v;
        y = y + gr[q] * v;
    }
    L::store (l + i, x);
    L::store (r + i, y);
}

template <typename L>
ORVA_INLINE void addFourTaps (const float* b, const int* start, const float* gl, const float* gr, float* l, float* r, int len) noexcept
{
    const float* s[4] = { b + start[0], b + start[1], b + start[2], b + start[3] };
    typename L::V vl[4], vr[4];
    float ol[4], orr[4];
    for (size_t q = 0; q < 4; ++q)
    {
        vl[q] = L::splat (gl[q]);
        vr[q] = L::splat (gr[q]);
        ol[q] = gl[q];
        orr[q] = gr[q];
    }
    int i = 0;
    for (; i + L::width <= len; i += L::width)
        addFourTapsAt<L> (s, vl, vr, l, r, i);
    for (; i < len; ++i)
        addFourTapsAt<typename L::One> (s, ol, orr, l, r, i);
}

/** The taps of a run of c samples of the line b (size mask + 1) written
    from wp0 on, sample i reading tap (delay[j]) just after its own write.
    Usually all taps read one stretch of the line, from the longest tap's
    position on (longest, spread = longest - shortest, ahead[j] = longest -
    delay[j]), and the run is summed in one pass; where that stretch wraps,
    four taps at a time, each split where it wraps. */
template <simd::Lane L>
void multiTapSum (const float* b, int mask, int wp0, int longest, int spread, const int* delay, const int* ahead, const float* gl,
                  const float* gr, float scale, float* l, float* r, int c) noexcept
{
    const auto size = mask + 1;
    const auto farthest = (wp0 + 1 - longest) & mask;
    if (farthest + spread + c <= size)
    {
        // Four sums of a lane type's width in registers where there are
        // sixteen of them (eight lanes), two otherwise.
        constexpr size_t groups = L::width >= 8 ? 4 : (L::width >= 4 ? 2 : 1);
        const auto* from = b + farthest;
        int i = 0;
        for (; i + (int) groups * L::width <= c; i += (int) groups * L::width)
            tapSumsAt<L, groups> (from, ahead, gl, gr, scale, l, r, i);
        for (; i + L::width <= c; i += L::width)
            tapSumsAt<L, 1> (from, ahead, gl, gr, scale, l, r, i);
        for (; i < c; ++i)
            tapSumsAt<typename L::One, 1> (from, ahead, gl, gr, scale, l, r, i);
        return;
    }

    std::fill (l, l + c, 0.0f);
    std::fill (r, r + c, 0.0f);
    for (size_t j = 0; j < numTaps; j += 4)
    {
        int start[4];
        bool inside = true;
        for (size_t q = 0; q < 4; ++q)
        {
            start[q] = (wp0 + 1 - delay[j + q]) & mask;
            inside = inside && start[q] + c <= size;
        }
        if (inside)
        {
            addFourTaps<L> (b, start, gl + j, gr + j, l, r, c);
            continue;
        }
        for (size_t q = 0; q < 4; ++q)
        {
            const auto first = std::min (c, size - start[q]);
            addTap<L> (b + start[q], gl[j + q], gr[j + q], l, r, first);
            if (first < c)
                addTap<L> (b, gl[j + q], gr[j + q], l + first, r + first, c - first);
        }
    }
    for (int i = 0; i < c; ++i)
    {
        l[i] *= scale;
        r[i] *= scale;
    }
}

} // namespace orva::kernels
