// The kernels for processors with AVX2. Everything the kernels share with
// the rest of the product is included first, compiled for the baseline;
// only what follows the target pragma (the kernels themselves, instantiated
// for the AVX2 lane type alone) is compiled for AVX2, so no function that
// a baseline processor may run is ever built with AVX2 instructions.

#define ORVA_AVX2_KERNELS_FILE 1

#include "engine/BiquadSteps.h"
#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/Kernels.h"
#include "engine/ReverbLines.h"
#include "engine/Runs.h"
#include "engine/SoftClip.h"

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
 #define ORVA_KERNEL_LANE simd::Avx2
ORVA_KERNELS (ORVA_KERNEL_INSTANCE)
ORVA_PAIR_KERNELS (ORVA_KERNEL_INSTANCE)
 #undef ORVA_KERNEL_LANE
} // namespace orva::kernels

 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif
#endif
