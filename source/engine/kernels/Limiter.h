#pragma once

// The output limiter over a run: a sample above the knee (0.9) bends toward
// full scale (softClip with width 0.1); the run reports whether any sample
// passed 0.98. Groups below the knee are copied as they are. Schedules the
// limiter of OutputStage::processPlain (PlainForms.cpp).

#include "engine/Kernels.h"
#include "engine/SoftClip.h"
#include "engine/simd/Lanes.h"

namespace orva::kernels
{

template <typename L>
ORVA_INLINE bool limitAt (const float* y, float* out, int i) noexcept
{
    const auto v = L::load (y + i);
    const auto a = L::abs (v);
    const auto over = L::anyAbove (a, 0.98f);
    if (! L::anyAtLeast (a, 0.9f))
        L::store (out + i, v);
    else
        for (int j = i; j < i + L::width; ++j)
            out[j] = mx::softClip (y[j], 0.9f, 0.1f);
    return over;
}

template <simd::Lane L>
bool limit (const float* y, float* out, int n) noexcept
{
    bool over = false;
    int i = 0;
    for (; i + L::width <= n; i += L::width)
        over = limitAt<L> (y, out, i) || over;
    for (; i < n; ++i)
        over = limitAt<typename L::One> (y, out, i) || over;
    return over;
}

} // namespace orva::kernels
