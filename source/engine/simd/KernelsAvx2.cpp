// The kernels for processors with AVX2. Everything the kernels share with
// the rest of the product is included first, compiled for the baseline;
// only what follows the target pragma (the kernels themselves, instantiated
// for the AVX2 lane type alone) is compiled for AVX2, so no function that
// a baseline processor may run is ever built with AVX2 instructions.

#include "engine/BiquadSteps.h"
#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/Kernels.h"
#include "engine/Runs.h"
#include "engine/SoftClip.h"
#include "engine/kernels/LineNetwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#if ORVA_HAS_AVX2
 #if defined(__clang__)
  #pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
 #else
  #pragma GCC push_options
  #pragma GCC target("avx2")
 #endif

 #include "engine/kernels/Diffusers.h"
 #include "engine/kernels/Limiter.h"
 #include "engine/kernels/Lines.h"
 #include "engine/kernels/MultiTap.h"
 #include "engine/kernels/PairSteps.h"
 #include "engine/kernels/Reflections.h"
 #include "engine/kernels/VoiceReads.h"

namespace orva::kernels
{
template void reflections<simd::Avx2> (const float* const*, const TapWeights*, float*, float*, int) noexcept;
template void multiTapSum<simd::Avx2> (const float*, int, int, int, int, const int*, const int*, const float*, const float*, float, float*,
                                       float*, int) noexcept;
template bool limit<simd::Avx2> (const float*, float*, int) noexcept;
template void voiceReads<simd::Avx2> (const float*, int, int, const float*, float*, int) noexcept;
template void pairSteps<simd::Avx2> (const PairTables&, mx::Biquad&, mx::Biquad&, const float*, const float*, float*, float*, int) noexcept;
template bool pairOutputSteps<simd::Avx2> (const PairTables&, mx::Biquad&, mx::Biquad&, float, const float*, const float*, float*, float*,
                                           int) noexcept;
template void diffuse<simd::Avx2> (std::array<mx::DelayLine, 2>&, std::array<Chain, 2>&, const int*, float, const int*, float (*)[256], int) noexcept;
template void lines<simd::Avx2> (LineNetwork&, bool, int, int, const float*, const float*, float, float*, float*, int) noexcept;
} // namespace orva::kernels

 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif
#endif
