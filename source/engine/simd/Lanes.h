#pragma once

// The lane types the engine's kernels are written over: a lane type holds
// `width` floats side by side and offers the few operations the kernels
// use, each the same IEEE single-precision operation on every lane (no
// fused multiply-adds), so a kernel gives the same bits at every width.
//
//   Scalar  one float: the plain per-sample form, on every processor
//   Sse2    four floats, the x86-64 baseline
//   Avx2    eight floats, for processors that have AVX2 (chosen at run time)
//
// This header and the files beside it are the only places that name an
// instruction set.

#include <cmath>
#include <cstdint>

#if (defined(__SSE2__) || defined(_M_X64)) && ! ORVA_SCALAR_ONLY
 #include <emmintrin.h>
 #define ORVA_HAS_SSE2 1
#endif

// The 256-bit kernels are compiled for AVX2 function by function (GCC and
// clang on x86-64), so the rest of the product keeps the baseline.
#if ORVA_HAS_SSE2 && defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVA_HAS_AVX2 1
 #define ORVA_AVX2 __attribute__ ((target ("avx2")))
#endif

#if defined(__GNUC__)
 #define ORVA_LANE_INLINE __attribute__ ((always_inline)) inline
#elif defined(_MSC_VER)
 #define ORVA_LANE_INLINE __forceinline
#else
 #define ORVA_LANE_INLINE inline
#endif

namespace orva::simd
{

/** One float per lane: the readable form. */
struct Scalar
{
    using V = float;
    static constexpr int width = 1;

    ORVA_LANE_INLINE static V load (const float* p) noexcept { return *p; }
    ORVA_LANE_INLINE static V loadAligned (const float* p) noexcept { return *p; }
    ORVA_LANE_INLINE static void store (float* p, V v) noexcept { *p = v; }
    ORVA_LANE_INLINE static V splat (float x) noexcept { return x; }
    ORVA_LANE_INLINE static V zero() noexcept { return 0.0f; }
    ORVA_LANE_INLINE static V abs (V v) noexcept { return std::abs (v); }
    ORVA_LANE_INLINE static bool anyAtLeast (V a, float b) noexcept { return a >= b; }
    ORVA_LANE_INLINE static bool anyAbove (V a, float b) noexcept { return a > b; }

    /** The lane type of the samples left over after whole groups. */
    using One = Scalar;
};

#if ORVA_HAS_SSE2
/** Four floats in a 128-bit register. */
struct F4
{
    __m128 v;

    ORVA_LANE_INLINE friend F4 operator+ (F4 a, F4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    ORVA_LANE_INLINE friend F4 operator- (F4 a, F4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    ORVA_LANE_INLINE friend F4 operator* (F4 a, F4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
};

struct Sse2
{
    using V = F4;
    static constexpr int width = 4;
    using One = Scalar;

    ORVA_LANE_INLINE static V load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    ORVA_LANE_INLINE static V loadAligned (const float* p) noexcept { return { _mm_load_ps (p) }; }
    ORVA_LANE_INLINE static void store (float* p, V x) noexcept { _mm_storeu_ps (p, x.v); }
    ORVA_LANE_INLINE static V splat (float x) noexcept { return { _mm_set1_ps (x) }; }
    ORVA_LANE_INLINE static V zero() noexcept { return { _mm_setzero_ps() }; }
    ORVA_LANE_INLINE static V abs (V x) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v) }; }
    ORVA_LANE_INLINE static bool anyAtLeast (V a, float b) noexcept { return _mm_movemask_ps (_mm_cmpge_ps (a.v, _mm_set1_ps (b))) != 0; }
    ORVA_LANE_INLINE static bool anyAbove (V a, float b) noexcept { return _mm_movemask_ps (_mm_cmpgt_ps (a.v, _mm_set1_ps (b))) != 0; }
};
#endif

#if ORVA_HAS_AVX2
/** Eight floats in a 256-bit register. */
struct F8
{
    __m256 v;

    ORVA_AVX2 ORVA_LANE_INLINE friend F8 operator+ (F8 a, F8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    ORVA_AVX2 ORVA_LANE_INLINE friend F8 operator- (F8 a, F8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    ORVA_AVX2 ORVA_LANE_INLINE friend F8 operator* (F8 a, F8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
};

/** The scalar lane inside the AVX2 kernels: a type of its own, so that the
    leftover samples of an AVX2 kernel never share compiled code with the
    baseline's. */
struct Avx2One : Scalar
{
};

struct Avx2
{
    using V = F8;
    static constexpr int width = 8;
    using One = Avx2One;

    ORVA_AVX2 ORVA_LANE_INLINE static V load (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
    ORVA_AVX2 ORVA_LANE_INLINE static V loadAligned (const float* p) noexcept { return { _mm256_load_ps (p) }; }
    ORVA_AVX2 ORVA_LANE_INLINE static void store (float* p, V x) noexcept { _mm256_storeu_ps (p, x.v); }
    ORVA_AVX2 ORVA_LANE_INLINE static V splat (float x) noexcept { return { _mm256_set1_ps (x) }; }
    ORVA_AVX2 ORVA_LANE_INLINE static V zero() noexcept { return { _mm256_setzero_ps() }; }
    ORVA_AVX2 ORVA_LANE_INLINE static V abs (V x) noexcept { return { _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x.v) }; }
    ORVA_AVX2 ORVA_LANE_INLINE static bool anyAtLeast (V a, float b) noexcept
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (a.v, _mm256_set1_ps (b), _CMP_GE_OQ)) != 0;
    }
    ORVA_AVX2 ORVA_LANE_INLINE static bool anyAbove (V a, float b) noexcept
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (a.v, _mm256_set1_ps (b), _CMP_GT_OQ)) != 0;
    }
};
#endif

/** The widest lane type of the x86-64 baseline, or the scalar one where the
    build has no vector code. */
#if ORVA_HAS_SSE2
using Baseline = Sse2;
#else
using Baseline = Scalar;
#endif

} // namespace orva::simd

namespace orva::simd
{
/** The lane type of the wide path: AVX2 where the build has it. */
#if ORVA_HAS_AVX2
using Wide = Avx2;
#else
using Wide = Baseline;
#endif

/** Calls fn with the lane type the engine runs with: the wide one where
    the processor has AVX2 (wide set), the baseline one otherwise. The
    kernels of each lane type are compiled in their own file (simd/). */
template <typename Fn>
ORVA_LANE_INLINE void dispatch (bool wide, Fn&& fn)
{
    if (wide)
        fn (Wide {});
    else
        fn (Baseline {});
}

/** Whether this processor has AVX2 (x86-64 builds with GCC or clang). */
bool hasAvx2() noexcept;
} // namespace orva::simd
