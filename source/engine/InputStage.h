#pragma once

#include "engine/kernels/Converter.h"
#include "engine/simd/Lanes.h"

#include <cmath>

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

/** The unit's input converter on one sample (kernels/Converter.h). */
inline float convert (float x) noexcept
{
    return kernels::convert<simd::Scalar> (x);
}

/** The converter over a block, in place. */
inline void convertBlock (float* x, int n) noexcept
{
    kernels::convertBlock<simd::Baseline> (x, n);
}

/** The sample as it is if it is finite, else 0. */
inline float finiteOrZero (float x) noexcept
{
    return simd::Scalar::zeroNonFinite (x);
}

/** Each NaN or infinity of a block replaced by 0, in place. */
inline void silenceNonFinite (float* x, int n) noexcept
{
    kernels::silenceNonFinite<simd::Baseline> (x, n);
}

/** Largest magnitude in two channels; NaN samples are passed over. */
inline float blockPeak (const float* l, const float* r, int n) noexcept
{
    return kernels::blockPeak<simd::Baseline> (l, r, n);
}

/** One channel of the input at a steady level, in one pass: wet gets
    dry * g through the converter, dry loses its non-finite samples, and the
    largest magnitude of dry * g is returned (kernels/Converter.h). */
inline float convertChannel (float* __restrict dry, float* __restrict wet, float g, int n) noexcept
{
    return kernels::convertChannel<simd::Baseline> (dry, wet, g, n);
}

} // namespace orva
