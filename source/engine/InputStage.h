#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/simd/Lanes.h"

namespace orva
{

/** Level knob law: 7 is unity, 10 is +9 dB, and the bottom of the travel up
    to 1.02 is fully off. */
inline float levelGain (float v) noexcept
{
    if (! (v > 1.02f))
        return 0.0f;

    const auto db = v <= 7.0f ? ((v - 1.0f) * 48.0f / 6.0f - 48.0f) * (1.0f - (7.0f - v) * 0.35f / 6.0f)
                              : (v - 7.0f) * 3.0f;
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

/** The unit's input converter: hard clip at full scale, then a quantiser
    whose step halves for each octave below half scale, three times (2^-11
    down to 2^-14), rounding halfway cases away from zero.

    A NaN sample is taken as silence: passed on, it would circulate in the
    feedback lines for ever. An infinity still clips to full scale.

    The step is found from the exponent bits, so the same arithmetic runs
    four samples at a time in convertBlock(). */
inline float convert (float x) noexcept
{
    if (std::isnan (x))
        x = 0.0f;
    const auto c = std::min (std::max (x, -1.0f), 1.0f);
    const auto a = std::abs (c);
    const auto e = (int) (std::bit_cast<uint32_t> (a) >> 23); // 126 on [0.5, 1)
    const auto shift = std::clamp (126 - e, 0, 3);
    const auto scale = std::bit_cast<float> ((uint32_t) (138 + shift) << 23); // 2^(11 + shift)
    const auto inverse = std::bit_cast<float> ((uint32_t) (116 - shift) << 23);
    const auto y = a * scale; // exact, at most 2048
    const auto whole = (float) (int) y;
    const auto r = whole + (y - whole >= 0.5f ? 1.0f : 0.0f);
    return std::copysign (r * inverse, c);
}

#if ORVA_HAS_SSE2
/** convert() on four samples. */
inline __m128 convert4 (__m128 v) noexcept
{
    const auto signMask = _mm_set1_ps (-0.0f);
    const auto one = _mm_set1_ps (1.0f);
    const auto minusOne = _mm_set1_ps (-1.0f);
    const auto half = _mm_set1_ps (0.5f);
    const auto zero = _mm_setzero_si128();
    const auto three = _mm_set1_epi32 (3);
    v = _mm_and_ps (v, _mm_cmpord_ps (v, v)); // NaN -> 0
    v = _mm_min_ps (_mm_max_ps (v, minusOne), one);
    const auto sign = _mm_and_ps (v, signMask);
    const auto a = _mm_andnot_ps (signMask, v);

    auto shift = _mm_sub_epi32 (_mm_set1_epi32 (126), _mm_srli_epi32 (_mm_castps_si128 (a), 23));
    shift = _mm_and_si128 (shift, _mm_cmpgt_epi32 (shift, zero));
    const auto big = _mm_cmpgt_epi32 (shift, three);
    shift = _mm_or_si128 (_mm_andnot_si128 (big, shift), _mm_and_si128 (big, three));

    const auto scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (shift, _mm_set1_epi32 (138)), 23));
    const auto inverse = _mm_castsi128_ps (_mm_slli_epi32 (_mm_sub_epi32 (_mm_set1_epi32 (116), shift), 23));
    const auto y = _mm_mul_ps (a, scale);
    const auto whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (y));
    const auto up = _mm_and_ps (_mm_cmpge_ps (_mm_sub_ps (y, whole), half), one);
    const auto q = _mm_mul_ps (_mm_add_ps (whole, up), inverse);
    return _mm_or_ps (q, sign);
}

/** Four samples with each NaN or infinity replaced by 0: a bit test on the
    exponent. */
inline __m128 finite4 (__m128 v) noexcept
{
    const auto exponent = _mm_set1_epi32 (0x7f800000);
    const auto bits = _mm_castps_si128 (v);
    return _mm_castsi128_ps (_mm_andnot_si128 (_mm_cmpeq_epi32 (_mm_and_si128 (bits, exponent), exponent), bits));
}
#endif

/** convert() over a block, in place. */
inline void convertBlock (float* x, int n) noexcept
{
    int i = 0;
#if ORVA_HAS_SSE2
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, convert4 (_mm_loadu_ps (x + i)));
#endif
    for (; i < n; ++i)
        x[i] = convert (x[i]);
}

/** The sample as it is if it is finite, else 0. */
inline float finiteOrZero (float x) noexcept
{
    return (std::bit_cast<uint32_t> (x) & 0x7f800000u) == 0x7f800000u ? 0.0f : x;
}

} // namespace orva

namespace orva
{
#if ORVA_HAS_SSE2
/** The largest of four non-negative lanes. */
inline float largestLane (__m128 m) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, m);
    float largest = 0.0f;
    for (auto v : lanes)
        largest = v > largest ? v : largest;
    return largest;
}
#endif

/** Largest magnitude in two channels; NaN samples are passed over. */
inline float blockPeak (const float* l, const float* r, int n) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if ORVA_HAS_SSE2
    const auto signMask = _mm_set1_ps (-0.0f);
    auto m = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        m = _mm_max_ps (_mm_andnot_ps (signMask, _mm_loadu_ps (l + i)), m);
        m = _mm_max_ps (_mm_andnot_ps (signMask, _mm_loadu_ps (r + i)), m);
    }
    peak = largestLane (m);
#endif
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
inline float convertChannel (float* __restrict dry, float* __restrict wet, float g, int n) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if ORVA_HAS_SSE2
    const auto signMask = _mm_set1_ps (-0.0f);
    const auto gain = _mm_set1_ps (g);
    auto m = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        const auto d = _mm_loadu_ps (dry + i);
        const auto w = _mm_mul_ps (d, gain);
        m = _mm_max_ps (_mm_andnot_ps (signMask, w), m);
        _mm_storeu_ps (wet + i, convert4 (w));
        _mm_storeu_ps (dry + i, finite4 (d));
    }
    peak = largestLane (m);
#endif
    for (; i < n; ++i)
    {
        const auto w = dry[i] * g;
        const auto a = std::abs (w);
        peak = a > peak ? a : peak;
        wet[i] = convert (w);
        dry[i] = finiteOrZero (dry[i]);
    }
    return peak;
}
} // namespace orva
