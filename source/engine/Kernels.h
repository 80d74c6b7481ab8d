#pragma once

// The engine's kernels, each written once over a lane type (simd/Lanes.h)
// in kernels/, compiled for the baseline and scalar lane types and, where
// the build has it, for AVX2 (simd/KernelsBaseline.cpp, simd/KernelsAvx2.cpp).
// Callers pick the lane type with simd::dispatch().

#include "engine/BiquadSteps.h"
#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/Sizes.h"
#include "engine/simd/Lanes.h"

#include <array>

namespace orva
{
struct LineNetwork;
}

namespace orva::kernels
{

/** Each reflection's gain, left and right weight, spread over every lane: a
    load of the first width lanes gives them to a lane type of any width. */
using TapWeights = float[3][simd::maxWidth];

/** One channel's diffusers, in series. */
using Chain = std::array<mx::Allpass, numDiffusers>;

/** The eight reverb lines run at most this many samples at a time. */
inline constexpr int lineRun = 128;

// Every kernel once: result, name and parameters, each with the file that
// defines it. The list is expanded for the declarations below, and for the
// instantiations for each lane type in simd/.
//
//   reflections      kernels/Reflections.h
//   multiTapSum      kernels/MultiTap.h
//   limit            kernels/Limiter.h: returns whether any sample passed 0.98
//   voiceReads       kernels/VoiceReads.h
//   diffuse          kernels/Diffusers.h
//   lines            kernels/Lines.h: the eight reverb lines over a run of
//                    at most lineRun samples from write position wp, no
//                    longer than the nearest point any read touches, so that
//                    the run's reads only see earlier writes; the lines'
//                    inputs are u0 and u1 times feed, their output matrix is
//                    added to el and er. The caller moves the write position on.
//   pairSteps,       kernels/PairSteps.h, for lane types of eight lanes only
//   pairOutputSteps
#define ORVA_KERNELS(X)                                                                                                                         \
 X (void, reflections, (const float* const* src, const TapWeights* weights, float* l, float* r, int count))                                     \
 X (void, multiTapSum,                                                                                                                          \
    (const float* b, int mask, int wp0, int longest, int spread, const int* delay, const int* ahead, const float* gl, const float* gr,          \
     float scale, float* l, float* r, int c))                                                                                                   \
 X (bool, limit, (const float* y, float* out, int n))                                                                                           \
 X (void, voiceReads, (const float* b, int mask, int wp0, const float* delays, float* out, int c))                                              \
 X (void, diffuse,                                                                                                                              \
    (std::array<mx::DelayLine, 2> & pre, std::array<Chain, 2> & diffusers, const int* wp0, float p, const int* shortest, float (*u)[chunkSize], \
     int c))                                                                                                                                    \
 X (void, lines, (LineNetwork & net, bool modulated, int wp, int mask, const float* u0, const float* u1, float feed, float* el, float* er, int count))

#define ORVA_PAIR_KERNELS(X)                                                                                                                        \
 X (void, pairSteps, (const PairTables& pair, mx::Biquad& fa, mx::Biquad& fb, const float* inL, const float* inR, float* outL, float* outR, int n)) \
 X (bool, pairOutputSteps,                                                                                                                          \
    (const PairTables& pair, mx::Biquad& fa, mx::Biquad& fb, float trim, const float* l, const float* r, float* outL, float* outR, int n))

// The pair kernels take any lane type here, so that a build whose widest
// lane type has fewer lanes still compiles the calls it never makes; their
// definitions require a PairLane.
#define ORVA_DECLARE_KERNEL(result, name, parameters) \
 template <simd::Lane L>                              \
 result name parameters noexcept;
ORVA_KERNELS (ORVA_DECLARE_KERNEL)
ORVA_PAIR_KERNELS (ORVA_DECLARE_KERNEL)
#undef ORVA_DECLARE_KERNEL

// The instances of every kernel for the lane type ORVA_KERNEL_LANE: defined
// in simd/ for each lane type the build has, and declared here for each of
// them, so that no other file compiles its own.
#define ORVA_KERNEL_INSTANCE(result, name, parameters) template result name<ORVA_KERNEL_LANE> parameters noexcept;
#define ORVA_EXTERN_KERNEL_INSTANCE(result, name, parameters) extern ORVA_KERNEL_INSTANCE (result, name, parameters)

#define ORVA_KERNEL_LANE simd::Baseline
ORVA_KERNELS (ORVA_EXTERN_KERNEL_INSTANCE)
#undef ORVA_KERNEL_LANE
#if ORVA_HAS_VECTOR_BASELINE
 #define ORVA_KERNEL_LANE simd::Scalar
ORVA_KERNELS (ORVA_EXTERN_KERNEL_INSTANCE)
 #undef ORVA_KERNEL_LANE
#endif
// Not in the file that defines the AVX2 instances: clang takes the target of an
// instance from its first declaration, and this one would come before the
// kernels' definitions are compiled for AVX2 (it then refuses to inline the
// AVX2 steps into the instance).
#if ORVA_HAS_AVX2 && ! defined(ORVA_AVX2_KERNELS_FILE)
 #define ORVA_KERNEL_LANE simd::Avx2
ORVA_KERNELS (ORVA_EXTERN_KERNEL_INSTANCE)
ORVA_PAIR_KERNELS (ORVA_EXTERN_KERNEL_INSTANCE)
 #undef ORVA_KERNEL_LANE
#endif

} // namespace orva::kernels
