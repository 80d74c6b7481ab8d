// The kernels for the x86-64 baseline and the scalar lane (one and the same
// where the build has no vector code).

#include "engine/Kernels.h"
#include "engine/kernels/Diffusers.h"
#include "engine/kernels/Limiter.h"
#include "engine/kernels/Lines.h"
#include "engine/kernels/MultiTap.h"
#include "engine/kernels/Reflections.h"
#include "engine/kernels/VoiceReads.h"

namespace orva::kernels
{
#define ORVA_KERNELS_FOR(L)                                                                                                                    \
 template void reflections<L> (const float* const*, const TapWeights*, float*, float*, int) noexcept;                                          \
 template void multiTapSum<L> (const float*, int, int, int, int, const int*, const int*, const float*, const float*, float, float*, float*,    \
                               int) noexcept;                                                                                                  \
 template bool limit<L> (const float*, float*, int) noexcept;                                                                                  \
 template void voiceReads<L> (const float*, int, int, const float*, float*, int) noexcept;                                                     \
 template void diffuse<L> (std::array<mx::DelayLine, 2>&, std::array<Chain, 2>&, const int*, float, const int*, float (*)[256], int) noexcept; \
 template void lines<L> (LineNetwork&, bool, int, int, const float*, const float*, float, float*, float*, int) noexcept;

ORVA_KERNELS_FOR (simd::Baseline)
#if ORVA_HAS_SSE2
// The scalar lane as well, so that a test can hold every path to the plain
// forms on one machine.
ORVA_KERNELS_FOR (simd::Scalar)
#endif
} // namespace orva::kernels
