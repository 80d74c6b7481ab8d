#pragma once

// Long decays reach the denormal range. The product flushes denormals to
// zero for each block; the engine tests do it once for the whole thread,
// on every processor the engine is built for.

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace enginetest
{
/** Flush to zero (and on x86 also treat denormal inputs as zero) in the
    calling thread's floating-point control register: MXCSR on x86, FPCR's
    FZ bit on aarch64, where it does both. */
inline void flushDenormals() noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    _mm_setcsr (_mm_getcsr() | 0x8040u);
#elif defined(__aarch64__)
    uint64_t fpcr = 0;
    asm volatile("mrs %0, fpcr"
                 : "=r"(fpcr));
    fpcr |= uint64_t { 1 } << 24;
    asm volatile("msr fpcr, %0"
                 :
                 : "r"(fpcr));
#else
 #error "no denormal guard for this processor"
#endif
}

inline const bool denormalsFlushed = [] {
    flushDenormals();
    return true;
}();
} // namespace enginetest
