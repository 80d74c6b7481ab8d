/*
 * Tests at run time whether the wide kernels can run.
 */
#include "engine/simd/Lanes.h"

namespace orva::simd
{
bool hasAvx2() noexcept
{
#if ORVA_HAS_AVX2
    // Must precede the query, which may run before static constructors.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
} // namespace orva::simd
