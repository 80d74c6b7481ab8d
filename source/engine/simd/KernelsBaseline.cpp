// The kernels for the baseline lane type (SSE2 on x86-64, NEON on aarch64)
// and the scalar one (one and the same where the build has no vector code).

#include "engine/Kernels.h"
#include "engine/kernels/Diffusers.h"
#include "engine/kernels/Limiter.h"
#include "engine/kernels/Lines.h"
#include "engine/kernels/MultiTap.h"
#include "engine/kernels/Reflections.h"
#include "engine/kernels/VoiceReads.h"

namespace orva::kernels
{
#define ORVA_KERNEL_LANE simd::Baseline
ORVA_KERNELS (ORVA_KERNEL_INSTANCE)
#undef ORVA_KERNEL_LANE

#if ORVA_HAS_VECTOR_BASELINE
// The scalar lane as well, so that a test can hold every path to the plain
// forms on one machine.
 #define ORVA_KERNEL_LANE simd::Scalar
ORVA_KERNELS (ORVA_KERNEL_INSTANCE)
 #undef ORVA_KERNEL_LANE
#endif
} // namespace orva::kernels
