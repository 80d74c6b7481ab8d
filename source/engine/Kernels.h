#pragma once

// The engine's kernels, each written once over a lane type (simd/Lanes.h)
// in kernels/, compiled for the baseline lane type and, where the build has
// it, for AVX2 (simd/KernelsBaseline.cpp, simd/KernelsAvx2.cpp). Callers
// pick the lane type with simd::dispatch().

#include "engine/BiquadSteps.h"
#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/simd/Lanes.h"

#include <array>

namespace orva::kernels
{

/** kernels/Reflections.h */
using TapWeights = float[3][8];
template <typename L>
void reflections (const float* const* src, const TapWeights* weights, float* l, float* r, int count) noexcept;

/** kernels/MultiTap.h */
template <typename L>
void multiTapSum (const float* b, int mask, int wp0, int longest, int spread, const int* delay, const int* ahead, const float* gl,
                  const float* gr, float scale, float* l, float* r, int c) noexcept;

/** kernels/Limiter.h: returns whether any sample passed 0.98. */
template <typename L>
bool limit (const float* y, float* out, int n) noexcept;

/** kernels/VoiceReads.h */
template <typename L>
void voiceReads (const float* b, int mask, int wp0, const float* delays, float* out, int c) noexcept;

/** kernels/Diffusers.h */
template <typename L>
void diffuse (std::array<mx::DelayLine, 2>& pre, std::array<std::array<mx::Allpass, 4>, 2>& diffusers, const int* wp0, float p, const int* shortest,
              float (*u)[256], int c) noexcept;

/** kernels/Lines.h: the eight reverb lines over a run of at most lineRun
    samples from write position wp, no longer than the nearest point any
    read touches, so that the run's reads only see earlier writes; the
    lines' inputs are u0 and u1 times feed, their output matrix is added to
    el and er. The caller moves the write position on. */
struct LineNetwork;
inline constexpr int lineRun = 128;
template <typename L>
void lines (LineNetwork& net, bool modulated, int wp, int mask, const float* u0, const float* u1, float feed, float* el, float* er,
            int count) noexcept;

/** kernels/PairSteps.h, for the wide lane type where simd::widePairs. */
template <typename L>
void pairSteps (const PairTables& pair, mx::Biquad& fa, mx::Biquad& fb, const float* inL, const float* inR, float* outL, float* outR,
                int n) noexcept;
template <typename L>
bool pairOutputSteps (const PairTables& pair, mx::Biquad& fa, mx::Biquad& fb, float trim, const float* l, const float* r, float* outL,
                      float* outR, int n) noexcept;

} // namespace orva::kernels
