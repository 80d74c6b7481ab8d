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
    ORVA_LANE_INLINE static void storeAligned (float* p, V v) noexcept { *p = v; }

    /** The four consecutive points of buffer b[0] from from[0] on (wrapped
        with mask): p0 the newest (from + 3), p3 the oldest. */
    ORVA_LANE_INLINE static void fourPoints (const float* const* b, const int* from, int mask, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        p3 = b[0][from[0] & mask];
        p2 = b[0][(from[0] + 1) & mask];
        p1 = b[0][(from[0] + 2) & mask];
        p0 = b[0][(from[0] + 3) & mask];
    }

    /** The whole-sample part (truncated toward zero) and the fraction left. */
    ORVA_LANE_INLINE static V split (V d, int* whole) noexcept
    {
        *whole = (int) d;
        return d - (float) *whole;
    }

    /** The lane type of the samples left over after whole groups. */
    using One = Scalar;
};

#if ORVA_HAS_SSE2
/** Four floats in a 128-bit register. The arithmetic is written with the
    compiler's vector types where it has them (GCC, clang), so that the same
    operators serve every function, whatever instruction set it is compiled
    for; the lane types' loads, stores and tests name the instructions.
    at() loads from an aligned address; spread<j>() copies lane j of each
    group of four to the whole group. */
struct F4
{
 #if defined(__GNUC__)
    using Native = float __attribute__ ((vector_size (16)));
    Native v;
    ORVA_LANE_INLINE __m128 m() const noexcept { return (__m128) v; }
    ORVA_LANE_INLINE static F4 of (__m128 x) noexcept { return { (Native) x }; }
    ORVA_LANE_INLINE friend F4 operator+ (F4 a, F4 b) noexcept { return { a.v + b.v }; }
    ORVA_LANE_INLINE friend F4 operator- (F4 a, F4 b) noexcept { return { a.v - b.v }; }
    ORVA_LANE_INLINE friend F4 operator* (F4 a, F4 b) noexcept { return { a.v * b.v }; }
    ORVA_LANE_INLINE friend F4 operator* (float a, F4 b) noexcept { return { a * b.v }; }
    ORVA_LANE_INLINE friend F4 operator* (F4 a, float b) noexcept { return { a.v * b }; }
    ORVA_LANE_INLINE static F4 at (const float* aligned) noexcept { return { *reinterpret_cast<const Native*> (aligned) }; }
    ORVA_LANE_INLINE static F4 set (float a, float b, float c, float d) noexcept { return { Native { a, b, c, d } }; }
    template <int j>
    ORVA_LANE_INLINE F4 spread() const noexcept
    {
        return { __builtin_shufflevector (v, v, j, j, j, j) };
    }
 #else
    __m128 v;
    ORVA_LANE_INLINE __m128 m() const noexcept { return v; }
    ORVA_LANE_INLINE static F4 of (__m128 x) noexcept { return { x }; }
    ORVA_LANE_INLINE friend F4 operator+ (F4 a, F4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    ORVA_LANE_INLINE friend F4 operator- (F4 a, F4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    ORVA_LANE_INLINE friend F4 operator* (F4 a, F4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    ORVA_LANE_INLINE friend F4 operator* (float a, F4 b) noexcept { return { _mm_mul_ps (_mm_set1_ps (a), b.v) }; }
    ORVA_LANE_INLINE friend F4 operator* (F4 a, float b) noexcept { return { _mm_mul_ps (a.v, _mm_set1_ps (b)) }; }
    ORVA_LANE_INLINE static F4 at (const float* aligned) noexcept { return { _mm_load_ps (aligned) }; }
    ORVA_LANE_INLINE static F4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    template <int j>
    ORVA_LANE_INLINE F4 spread() const noexcept
    {
        return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (j, j, j, j)) };
    }
 #endif
};

struct Sse2
{
    using V = F4;
    static constexpr int width = 4;
    using One = Scalar;

    ORVA_LANE_INLINE static V load (const float* p) noexcept { return V::of (_mm_loadu_ps (p)); }
    ORVA_LANE_INLINE static V loadAligned (const float* p) noexcept { return V::of (_mm_load_ps (p)); }
    ORVA_LANE_INLINE static void store (float* p, V x) noexcept { _mm_storeu_ps (p, x.m()); }
    ORVA_LANE_INLINE static void storeAligned (float* p, V x) noexcept { _mm_store_ps (p, x.m()); }
    ORVA_LANE_INLINE static V splat (float x) noexcept { return V::of (_mm_set1_ps (x)); }
    ORVA_LANE_INLINE static V zero() noexcept { return V::of (_mm_setzero_ps()); }
    ORVA_LANE_INLINE static V abs (V x) noexcept { return V::of (_mm_andnot_ps (_mm_set1_ps (-0.0f), x.m())); }
    ORVA_LANE_INLINE static bool anyAtLeast (V a, float b) noexcept { return _mm_movemask_ps (_mm_cmpge_ps (a.m(), _mm_set1_ps (b))) != 0; }
    ORVA_LANE_INLINE static bool anyAbove (V a, float b) noexcept { return _mm_movemask_ps (_mm_cmpgt_ps (a.m(), _mm_set1_ps (b))) != 0; }

    /** Four consecutive points for each lane k from buffer b[k], the
        oldest at from[k] (wrapped with mask), gathered and transposed: p0
        gets the newest (from[k] + 3), p3 the oldest. */
    ORVA_LANE_INLINE static void fourPoints (const float* const* b, const int* from, int mask, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        auto q0 = pointsFrom (b[0], from[0], mask), q1 = pointsFrom (b[1], from[1], mask);
        auto q2 = pointsFrom (b[2], from[2], mask), q3 = pointsFrom (b[3], from[3], mask);
        _MM_TRANSPOSE4_PS (q0, q1, q2, q3); // q0 = oldest ... q3 = newest
        p0 = V::of (q3);
        p1 = V::of (q2);
        p2 = V::of (q1);
        p3 = V::of (q0);
    }

    /** The whole-sample part of each lane (truncated toward zero) into
        whole, and the fraction left. */
    ORVA_LANE_INLINE static V split (V d, int* whole) noexcept
    {
        const auto w = _mm_cvttps_epi32 (d.m());
        _mm_storeu_si128 ((__m128i*) whole, w);
        return d - V::of (_mm_cvtepi32_ps (w));
    }

    ORVA_LANE_INLINE static __m128 pointsFrom (const float* b, int base, int mask) noexcept
    {
        base &= mask;
        if (base + 3 <= mask)
            return _mm_loadu_ps (b + base);
        return _mm_setr_ps (b[base], b[(base + 1) & mask], b[(base + 2) & mask], b[(base + 3) & mask]);
    }
};
#endif

#if ORVA_HAS_AVX2
/** Eight floats in a 256-bit register, written like F4. */
struct F8
{
    using Native = float __attribute__ ((vector_size (32)));
    Native v;
    ORVA_AVX2 ORVA_LANE_INLINE __m256 m() const noexcept { return (__m256) v; }
    ORVA_AVX2 ORVA_LANE_INLINE static F8 of (__m256 x) noexcept { return { (Native) x }; }
    ORVA_LANE_INLINE friend F8 operator+ (F8 a, F8 b) noexcept { return { a.v + b.v }; }
    ORVA_LANE_INLINE friend F8 operator- (F8 a, F8 b) noexcept { return { a.v - b.v }; }
    ORVA_LANE_INLINE friend F8 operator* (F8 a, F8 b) noexcept { return { a.v * b.v }; }
    ORVA_LANE_INLINE friend F8 operator* (float a, F8 b) noexcept { return { a * b.v }; }
    ORVA_LANE_INLINE friend F8 operator* (F8 a, float b) noexcept { return { a.v * b }; }
    ORVA_LANE_INLINE static F8 at (const float* aligned) noexcept { return { *reinterpret_cast<const Native*> (aligned) }; }
    ORVA_LANE_INLINE static F8 set (float a, float b, float c, float d, float e, float f, float g, float h) noexcept
    {
        return { Native { a, b, c, d, e, f, g, h } };
    }
    template <int j>
    ORVA_LANE_INLINE F8 spread() const noexcept
    {
        return { __builtin_shufflevector (v, v, j, j, j, j, j + 4, j + 4, j + 4, j + 4) };
    }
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

    ORVA_AVX2 ORVA_LANE_INLINE static V load (const float* p) noexcept { return V::of (_mm256_loadu_ps (p)); }
    ORVA_AVX2 ORVA_LANE_INLINE static V loadAligned (const float* p) noexcept { return V::of (_mm256_load_ps (p)); }
    ORVA_AVX2 ORVA_LANE_INLINE static void store (float* p, V x) noexcept { _mm256_storeu_ps (p, x.m()); }
    ORVA_AVX2 ORVA_LANE_INLINE static void storeAligned (float* p, V x) noexcept { _mm256_store_ps (p, x.m()); }
    ORVA_AVX2 ORVA_LANE_INLINE static V splat (float x) noexcept { return V::of (_mm256_set1_ps (x)); }
    ORVA_AVX2 ORVA_LANE_INLINE static V zero() noexcept { return V::of (_mm256_setzero_ps()); }
    ORVA_AVX2 ORVA_LANE_INLINE static V abs (V x) noexcept { return V::of (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), x.m())); }
    ORVA_AVX2 ORVA_LANE_INLINE static bool anyAtLeast (V a, float b) noexcept
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (a.m(), _mm256_set1_ps (b), _CMP_GE_OQ)) != 0;
    }
    ORVA_AVX2 ORVA_LANE_INLINE static bool anyAbove (V a, float b) noexcept
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (a.m(), _mm256_set1_ps (b), _CMP_GT_OQ)) != 0;
    }

    /** A running mark of the lanes above b: seen or a's lanes above b. */
    ORVA_AVX2 ORVA_LANE_INLINE static V markAbove (V seen, V a, float b) noexcept
    {
        return V::of (_mm256_or_ps (seen.m(), _mm256_cmp_ps (a.m(), _mm256_set1_ps (b), _CMP_GT_OQ)));
    }

    ORVA_AVX2 ORVA_LANE_INLINE static bool anyMarked (V seen) noexcept { return _mm256_movemask_ps (seen.m()) != 0; }

    /** Sse2::fourPoints() on eight lanes: lanes k and k + 4 share a
        register until one transpose sorts out all eight. */
    ORVA_AVX2 ORVA_LANE_INLINE static void fourPoints (const float* const* b, const int* from, int mask, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        const auto q0 = pairFrom (b, from, mask, 0), q1 = pairFrom (b, from, mask, 1);
        const auto q2 = pairFrom (b, from, mask, 2), q3 = pairFrom (b, from, mask, 3);
        const auto t0 = _mm256_unpacklo_ps (q0, q1), t1 = _mm256_unpacklo_ps (q2, q3);
        const auto t2 = _mm256_unpackhi_ps (q0, q1), t3 = _mm256_unpackhi_ps (q2, q3);
        p3 = V::of (_mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0)));
        p2 = V::of (_mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2)));
        p1 = V::of (_mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0)));
        p0 = V::of (_mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2)));
    }

    /** Four floats from lo in the low half, four from hi in the high one. */
    ORVA_AVX2 ORVA_LANE_INLINE static V loadHalves (const float* lo, const float* hi) noexcept
    {
        return V::of (_mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (lo)), _mm_loadu_ps (hi), 1));
    }

    ORVA_AVX2 ORVA_LANE_INLINE static void storeHalves (float* lo, float* hi, V x) noexcept
    {
        _mm_storeu_ps (lo, _mm256_castps256_ps128 (x.m()));
        _mm_storeu_ps (hi, _mm256_extractf128_ps (x.m(), 1));
    }

    ORVA_AVX2 ORVA_LANE_INLINE static __m256 pairFrom (const float* const* b, const int* from, int mask, int k) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (Sse2::pointsFrom (b[k], from[k], mask)), Sse2::pointsFrom (b[k + 4], from[k + 4], mask), 1);
    }

    ORVA_AVX2 ORVA_LANE_INLINE static V split (V d, int* whole) noexcept
    {
        const auto w = _mm256_cvttps_epi32 (d.m());
        _mm256_storeu_si256 ((__m256i*) whole, w);
        return d - V::of (_mm256_cvtepi32_ps (w));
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

/** Whether the wide lane type holds both channels' four-sample filter
    steps side by side (eight lanes). */
inline constexpr bool widePairs = Wide::width == 8;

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
