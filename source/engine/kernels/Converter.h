#pragma once

// The unit's input converter and the input meter, written over a lane type:
// hard clip at full scale, then a quantiser whose step halves for each
// octave below half scale, three times (2^-11 down to 2^-14), rounding
// halfway cases away from zero. The step is found from the exponent bits,
// so every lane does the same arithmetic.
//
// A NaN sample is taken as silence: passed on, it would circulate in the
// feedback lines for ever. An infinity still clips to full scale.

#include "engine/simd/Lanes.h"

#include <algorithm>
#include <cmath>

namespace orva::kernels
{

/** The converter on each lane. */
template <typename L>
ORVA_INLINE typename L::V convert (typename L::V x) noexcept
{
    const auto c = L::min (L::max (L::zeroNaN (x), L::splat (-1.0f)), L::splat (1.0f));
    const auto sign = L::signOf (c);
    const auto a = L::abs (c);
    const auto e = L::template shiftRightInts<23> (L::bitsOf (a)); // 126 on [0.5, 1)
    const auto shift = L::clampInts (L::minusInts (L::splatInts (126), e), 0, 3);
    const auto scale = L::ofBits (L::template shiftLeftInts<23> (L::plusInts (shift, L::splatInts (138)))); // 2^(11 + shift)
    const auto inverse = L::ofBits (L::template shiftLeftInts<23> (L::minusInts (L::splatInts (116), shift)));
    const auto y = a * scale; // exact, at most 2048
    const auto whole = L::toFloats (L::wholeOf (y));
    const auto r = whole + L::oneWhereAtLeast (y - whole, 0.5f);
    return L::withSign (r * inverse, sign);
}

/** convert() over a block, in place. */
template <typename L>
ORVA_INLINE void convertBlock (float* x, int n) noexcept
{
    int i = 0;
    for (; i + L::width <= n; i += L::width)
        L::store (x + i, convert<L> (L::load (x + i)));
    for (; i < n; ++i)
        x[i] = convert<typename L::One> (x[i]);
}

/** Each NaN or infinity of a block replaced by 0, in place. */
template <typename L>
ORVA_INLINE void silenceNonFinite (float* x, int n) noexcept
{
    int i = 0;
    for (; i + L::width <= n; i += L::width)
        L::store (x + i, L::zeroNonFinite (L::load (x + i)));
    for (; i < n; ++i)
        x[i] = L::One::zeroNonFinite (x[i]);
}

/** Largest magnitude in two channels; NaN samples are passed over. Whole
    groups of lanes keep a running largest per lane, the samples left over
    are taken one by one. */
template <typename L>
ORVA_INLINE float blockPeak (const float* l, const float* r, int n) noexcept
{
    float peak = 0.0f;
    int i = 0;
    if constexpr (L::width > 1)
    {
        auto m = L::zero();
        for (; i + L::width <= n; i += L::width)
        {
            m = L::max (L::abs (L::load (l + i)), m);
            m = L::max (L::abs (L::load (r + i)), m);
        }
        peak = L::largest (m);
    }
    for (; i < n; ++i)
    {
        const auto a = std::max (std::abs (l[i]), std::abs (r[i]));
        peak = a > peak ? a : peak;
    }
    return peak;
}

/** One channel of the input at a steady level, in one pass: wet gets
    dry * g through the converter, dry loses its non-finite samples (the wet
    copy keeps them for the converter), and the largest magnitude of dry * g
    is returned, NaN passed over: what the separate passes give. */
template <typename L>
ORVA_INLINE float convertChannel (float* __restrict dry, float* __restrict wet, float g, int n) noexcept
{
    float peak = 0.0f;
    int i = 0;
    if constexpr (L::width > 1)
    {
        const auto gain = L::splat (g);
        auto m = L::zero();
        for (; i + L::width <= n; i += L::width)
        {
            const auto d = L::load (dry + i);
            const auto w = d * gain;
            m = L::max (L::abs (w), m);
            L::store (wet + i, convert<L> (w));
            L::store (dry + i, L::zeroNonFinite (d));
        }
        peak = L::largest (m);
    }
    for (; i < n; ++i)
    {
        const auto w = dry[i] * g;
        const auto a = std::abs (w);
        peak = a > peak ? a : peak;
        wet[i] = convert<typename L::One> (w);
        dry[i] = L::One::zeroNonFinite (dry[i]);
    }
    return peak;
}

} // namespace orva::kernels
