#pragma once

// The lane types the engine's kernels are written over: a lane type holds
// `width` floats side by side and offers the few operations the kernels
// use, each the same IEEE single-precision operation on every lane (no
// fused multiply-adds), so a kernel gives the same bits at every width.
//
//   Scalar  one float, on every processor (the build without vector code)
//   Sse2    four floats, the x86-64 baseline
//   Avx2    eight floats, for processors that have AVX2 (chosen at run time)
//   Neon    four floats, the aarch64 baseline (Neon.h)
//
// This header and the files beside it are the only places that name an
// instruction set.

#include <bit>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>

#if (defined(__SSE2__) || defined(_M_X64)) && ! ORVA_SCALAR_ONLY
 #include <emmintrin.h>
 #define ORVA_HAS_SSE2 1
#endif

// Every aarch64 processor has NEON; its lane type is written with GCC's and
// clang's vector types.
#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__GNUC__) && ! ORVA_SCALAR_ONLY
 #include <arm_neon.h>
 #define ORVA_HAS_NEON 1
#endif

// Whether the baseline lane type is a vector one, so that the scalar lane
// type's kernels are compiled as well, for the tests that hold the two to
// each other.
#if ORVA_HAS_SSE2 || ORVA_HAS_NEON
 #define ORVA_HAS_VECTOR_BASELINE 1
#endif

// The 256-bit kernels are compiled for AVX2 function by function (GCC and
// clang on x86-64), so the rest of the product keeps the baseline.
#if ORVA_HAS_SSE2 && defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVA_HAS_AVX2 1
 #define ORVA_AVX2 __attribute__ ((target ("avx2")))
#endif

// The lane operations, the kernels' steps and the block-wise runs are
// compiled into the AVX2 kernels only where they are inlined, so they are
// always inlined.
#if defined(__GNUC__)
 #define ORVA_INLINE __attribute__ ((always_inline)) inline
#elif defined(_MSC_VER)
 #define ORVA_INLINE __forceinline
#else
 #define ORVA_INLINE inline
#endif

namespace orva::simd
{

/** One float per lane: the kernels' schedule on single samples, the lane
    type of builds without vector code. */
struct Scalar
{
    using V = float;
    static constexpr int width = 1;

    /** The lane type of the samples left over after whole groups. */
    using One = Scalar;

    /** Integer lanes: counters, whole-sample delays, bits. */
    using I = int;

    ORVA_INLINE static V load (const float* p) noexcept { return *p; }
    ORVA_INLINE static V loadAligned (const float* p) noexcept { return *p; }
    ORVA_INLINE static void store (float* p, V v) noexcept { *p = v; }
    ORVA_INLINE static void storeAligned (float* p, V v) noexcept { *p = v; }
    ORVA_INLINE static V splat (float x) noexcept { return x; }
    ORVA_INLINE static V zero() noexcept { return 0.0f; }
    ORVA_INLINE static V abs (V v) noexcept { return std::abs (v); }

    ORVA_INLINE static V max (V a, V b) noexcept { return a > b ? a : b; } // a where neither is larger: NaN in a gives b
    ORVA_INLINE static V min (V a, V b) noexcept { return a < b ? a : b; }
    ORVA_INLINE static bool anyAtLeast (V a, float b) noexcept { return a >= b; }
    ORVA_INLINE static bool anyAbove (V a, float b) noexcept { return a > b; }
    ORVA_INLINE static V zeroNaN (V x) noexcept { return std::isnan (x) ? 0.0f : x; }
    ORVA_INLINE static V zeroNonFinite (V x) noexcept { return (std::bit_cast<uint32_t> (x) & 0x7f800000u) == 0x7f800000u ? 0.0f : x; }
    ORVA_INLINE static V signOf (V x) noexcept { return std::bit_cast<float> (std::bit_cast<uint32_t> (x) & 0x80000000u); }
    ORVA_INLINE static V withSign (V x, V sign) noexcept { return std::bit_cast<float> (std::bit_cast<uint32_t> (x) | std::bit_cast<uint32_t> (sign)); }
    ORVA_INLINE static V oneWhereAtLeast (V x, float b) noexcept { return x >= b ? 1.0f : 0.0f; }
    ORVA_INLINE static I wholeOf (V d) noexcept { return (int) d; } // truncated toward zero
    ORVA_INLINE static V toFloats (I x) noexcept { return (float) x; }
    ORVA_INLINE static I bitsOf (V x) noexcept { return std::bit_cast<int> (x); }
    ORVA_INLINE static V ofBits (I x) noexcept { return std::bit_cast<float> (x); }
    ORVA_INLINE static I zeroInts() noexcept { return 0; }
    ORVA_INLINE static I loadInts (const int* p) noexcept { return *p; }
    ORVA_INLINE static void storeInts (int* p, I x) noexcept { *p = x; }
    ORVA_INLINE static I splatInts (int x) noexcept { return x; }
    ORVA_INLINE static I plusInts (I a, I b) noexcept { return a + b; }
    ORVA_INLINE static I minusInts (I a, I b) noexcept { return a - b; }
    ORVA_INLINE static I andInts (I a, I b) noexcept { return a & b; }
    ORVA_INLINE static I orInts (I a, I b) noexcept { return a | b; }
    ORVA_INLINE static I xorInts (I a, I b) noexcept { return a ^ b; }
    ORVA_INLINE static I clampInts (I x, int lo, int hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }

    template <int n>
    ORVA_INLINE static I shiftLeftInts (I x) noexcept
    {
        return (int) ((uint32_t) x << n);
    }

    template <int n>
    ORVA_INLINE static I shiftRightInts (I x) noexcept
    {
        return (int) ((uint32_t) x >> n);
    }

    ORVA_INLINE static bool anyBelow (I x, int b) noexcept { return x < b; }
    ORVA_INLINE static bool anyAbove (I x, int b) noexcept { return x > b; }
    ORVA_INLINE static bool anyNonZero (I x) noexcept { return x != 0; }

    /** The four consecutive points of buffer b[0] from from[0] on (wrapped
        with mask): p0 the newest (from + 3), p3 the oldest. */
    ORVA_INLINE static void fourPoints (const float* const* b, const int* from, int mask, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        p3 = b[0][from[0] & mask];
        p2 = b[0][(from[0] + 1) & mask];
        p1 = b[0][(from[0] + 2) & mask];
        p0 = b[0][(from[0] + 3) & mask];
    }

    /** fourPoints() where no lane's four points cross the end of its
        buffer (from[k] + 3 within it). */
    ORVA_INLINE static void fourPointsWhole (const float* const* b, const int* from, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        p3 = b[0][from[0]];
        p2 = b[0][from[0] + 1];
        p1 = b[0][from[0] + 2];
        p0 = b[0][from[0] + 3];
    }

    /** A block of width x width floats turned over: nothing to do for one. */
    ORVA_INLINE static void transpose (V (&)[1]) noexcept {}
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
    ORVA_INLINE __m128 m() const noexcept { return (__m128) v; }
    ORVA_INLINE static F4 of (__m128 x) noexcept { return { (Native) x }; }
    ORVA_INLINE friend F4 operator+ (F4 a, F4 b) noexcept { return { a.v + b.v }; }
    ORVA_INLINE friend F4 operator- (F4 a, F4 b) noexcept { return { a.v - b.v }; }
    ORVA_INLINE friend F4 operator* (F4 a, F4 b) noexcept { return { a.v * b.v }; }
    ORVA_INLINE friend F4 operator* (float a, F4 b) noexcept { return { a * b.v }; }
    ORVA_INLINE friend F4 operator* (F4 a, float b) noexcept { return { a.v * b }; }
    ORVA_INLINE static F4 at (const float* aligned) noexcept { return { *reinterpret_cast<const Native*> (aligned) }; }
    ORVA_INLINE static F4 set (float a, float b, float c, float d) noexcept { return { Native { a, b, c, d } }; }
    template <int j>
    ORVA_INLINE F4 spread() const noexcept
    {
        return { __builtin_shufflevector (v, v, j, j, j, j) };
    }
 #else
    __m128 v;
    ORVA_INLINE __m128 m() const noexcept { return v; }
    ORVA_INLINE static F4 of (__m128 x) noexcept { return { x }; }
    ORVA_INLINE friend F4 operator+ (F4 a, F4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    ORVA_INLINE friend F4 operator- (F4 a, F4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    ORVA_INLINE friend F4 operator* (F4 a, F4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    ORVA_INLINE friend F4 operator* (float a, F4 b) noexcept { return { _mm_mul_ps (_mm_set1_ps (a), b.v) }; }
    ORVA_INLINE friend F4 operator* (F4 a, float b) noexcept { return { _mm_mul_ps (a.v, _mm_set1_ps (b)) }; }
    ORVA_INLINE static F4 at (const float* aligned) noexcept { return { _mm_load_ps (aligned) }; }
    ORVA_INLINE static F4 set (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    template <int j>
    ORVA_INLINE F4 spread() const noexcept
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
    using I = __m128i;

    ORVA_INLINE static V load (const float* p) noexcept { return V::of (_mm_loadu_ps (p)); }
    ORVA_INLINE static V loadAligned (const float* p) noexcept { return V::of (_mm_load_ps (p)); }
    ORVA_INLINE static void store (float* p, V x) noexcept { _mm_storeu_ps (p, x.m()); }
    ORVA_INLINE static void storeAligned (float* p, V x) noexcept { _mm_store_ps (p, x.m()); }
    ORVA_INLINE static V splat (float x) noexcept { return V::of (_mm_set1_ps (x)); }
    ORVA_INLINE static V zero() noexcept { return V::of (_mm_setzero_ps()); }
    ORVA_INLINE static V abs (V x) noexcept { return V::of (_mm_andnot_ps (_mm_set1_ps (-0.0f), x.m())); }
    ORVA_INLINE static V max (V a, V b) noexcept { return V::of (_mm_max_ps (a.m(), b.m())); }
    ORVA_INLINE static V min (V a, V b) noexcept { return V::of (_mm_min_ps (a.m(), b.m())); }
    ORVA_INLINE static bool anyAtLeast (V a, float b) noexcept { return _mm_movemask_ps (_mm_cmpge_ps (a.m(), _mm_set1_ps (b))) != 0; }
    ORVA_INLINE static bool anyAbove (V a, float b) noexcept { return _mm_movemask_ps (_mm_cmpgt_ps (a.m(), _mm_set1_ps (b))) != 0; }
    ORVA_INLINE static V zeroNaN (V x) noexcept { return V::of (_mm_and_ps (x.m(), _mm_cmpord_ps (x.m(), x.m()))); }

    ORVA_INLINE static V zeroNonFinite (V x) noexcept
    {
        const auto exponent = _mm_set1_epi32 (0x7f800000);
        const auto bits = _mm_castps_si128 (x.m());
        return V::of (_mm_castsi128_ps (_mm_andnot_si128 (_mm_cmpeq_epi32 (_mm_and_si128 (bits, exponent), exponent), bits)));
    }

    ORVA_INLINE static V signOf (V x) noexcept { return V::of (_mm_and_ps (x.m(), _mm_set1_ps (-0.0f))); }
    ORVA_INLINE static V withSign (V x, V sign) noexcept { return V::of (_mm_or_ps (x.m(), sign.m())); }
    ORVA_INLINE static V oneWhereAtLeast (V x, float b) noexcept { return V::of (_mm_and_ps (_mm_cmpge_ps (x.m(), _mm_set1_ps (b)), _mm_set1_ps (1.0f))); }
    ORVA_INLINE static I wholeOf (V d) noexcept { return _mm_cvttps_epi32 (d.m()); }
    ORVA_INLINE static V toFloats (I x) noexcept { return V::of (_mm_cvtepi32_ps (x)); }
    ORVA_INLINE static I bitsOf (V x) noexcept { return _mm_castps_si128 (x.m()); }
    ORVA_INLINE static V ofBits (I x) noexcept { return V::of (_mm_castsi128_ps (x)); }
    ORVA_INLINE static I zeroInts() noexcept { return _mm_setzero_si128(); }
    ORVA_INLINE static I loadInts (const int* p) noexcept { return _mm_loadu_si128 ((const __m128i*) p); }
    ORVA_INLINE static void storeInts (int* p, I x) noexcept { _mm_storeu_si128 ((__m128i*) p, x); }
    ORVA_INLINE static I splatInts (int x) noexcept { return _mm_set1_epi32 (x); }
    ORVA_INLINE static I plusInts (I a, I b) noexcept { return _mm_add_epi32 (a, b); }
    ORVA_INLINE static I minusInts (I a, I b) noexcept { return _mm_sub_epi32 (a, b); }
    ORVA_INLINE static I andInts (I a, I b) noexcept { return _mm_and_si128 (a, b); }
    ORVA_INLINE static I orInts (I a, I b) noexcept { return _mm_or_si128 (a, b); }
    ORVA_INLINE static I xorInts (I a, I b) noexcept { return _mm_xor_si128 (a, b); }

    ORVA_INLINE static I clampInts (I x, int lo, int hi) noexcept
    {
        const auto low = _mm_set1_epi32 (lo), high = _mm_set1_epi32 (hi);
        const auto small = _mm_cmpgt_epi32 (low, x);
        x = _mm_or_si128 (_mm_andnot_si128 (small, x), _mm_and_si128 (small, low));
        const auto big = _mm_cmpgt_epi32 (x, high);
        return _mm_or_si128 (_mm_andnot_si128 (big, x), _mm_and_si128 (big, high));
    }

    template <int n>
    ORVA_INLINE static I shiftLeftInts (I x) noexcept
    {
        return _mm_slli_epi32 (x, n);
    }

    template <int n>
    ORVA_INLINE static I shiftRightInts (I x) noexcept
    {
        return _mm_srli_epi32 (x, n);
    }

    ORVA_INLINE static bool anyBelow (I x, int b) noexcept { return _mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (x, _mm_set1_epi32 (b)))) != 0; }
    ORVA_INLINE static bool anyAbove (I x, int b) noexcept { return _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (x, _mm_set1_epi32 (b)))) != 0; }
    ORVA_INLINE static bool anyNonZero (I x) noexcept { return _mm_movemask_epi8 (_mm_cmpeq_epi32 (x, _mm_setzero_si128())) != 0xffff; }

    /** Four consecutive points for each lane k from buffer b[k], the
        oldest at from[k] (wrapped with mask), gathered and transposed: p0
        gets the newest (from[k] + 3), p3 the oldest. */
    ORVA_INLINE static void fourPoints (const float* const* b, const int* from, int mask, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        auto q0 = pointsFrom (b[0], from[0], mask), q1 = pointsFrom (b[1], from[1], mask);
        auto q2 = pointsFrom (b[2], from[2], mask), q3 = pointsFrom (b[3], from[3], mask);
        _MM_TRANSPOSE4_PS (q0, q1, q2, q3); // q0 = oldest ... q3 = newest
        p0 = V::of (q3);
        p1 = V::of (q2);
        p2 = V::of (q1);
        p3 = V::of (q0);
    }

    ORVA_INLINE static void fourPointsWhole (const float* const* b, const int* from, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        auto q0 = _mm_loadu_ps (b[0] + from[0]), q1 = _mm_loadu_ps (b[1] + from[1]);
        auto q2 = _mm_loadu_ps (b[2] + from[2]), q3 = _mm_loadu_ps (b[3] + from[3]);
        _MM_TRANSPOSE4_PS (q0, q1, q2, q3); // q0 = oldest ... q3 = newest
        p0 = V::of (q3);
        p1 = V::of (q2);
        p2 = V::of (q1);
        p3 = V::of (q0);
    }

    /** The rows of a 4 x 4 block become its columns. */
    ORVA_INLINE static void transpose (V (&r)[4]) noexcept
    {
        auto r0 = r[0].m(), r1 = r[1].m(), r2 = r[2].m(), r3 = r[3].m();
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        r[0] = V::of (r0);
        r[1] = V::of (r1);
        r[2] = V::of (r2);
        r[3] = V::of (r3);
    }

    /** One stage of a Walsh-Hadamard butterfly inside the vector: lanes
        whose index differs in bit m pair up, the lower lane gets their
        sum, the upper one the lower minus the upper (added with its sign
        flipped, which is the same to the bit). */
    template <int m>
    ORVA_INLINE static V butterfly (V x) noexcept
    {
        static_assert (m == 1 || m == 2);
        const auto s = (int) 0x80000000;
        if constexpr (m == 1)
            return V::of (_mm_add_ps (_mm_xor_ps (x.m(), _mm_castsi128_ps (_mm_setr_epi32 (0, s, 0, s))), _mm_shuffle_ps (x.m(), x.m(), _MM_SHUFFLE (2, 3, 0, 1))));
        else
            return V::of (_mm_add_ps (_mm_xor_ps (x.m(), _mm_castsi128_ps (_mm_setr_epi32 (0, 0, s, s))), _mm_shuffle_ps (x.m(), x.m(), _MM_SHUFFLE (1, 0, 3, 2))));
    }

    /** two[0] in the even lanes, two[1] in the odd ones. */
    ORVA_INLINE static V alternate (const float* two) noexcept { return V::of (_mm_setr_ps (two[0], two[1], two[0], two[1])); }

    /** The largest of the lanes, none of them negative. */
    ORVA_INLINE static float largest (V x) noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, x.m());
        float m = 0.0f;
        for (auto v : lanes)
            m = v > m ? v : m;
        return m;
    }

    ORVA_INLINE static __m128 pointsFrom (const float* b, int base, int mask) noexcept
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
    ORVA_AVX2 ORVA_INLINE __m256 m() const noexcept { return (__m256) v; }
    ORVA_AVX2 ORVA_INLINE static F8 of (__m256 x) noexcept { return { (Native) x }; }
    ORVA_INLINE friend F8 operator+ (F8 a, F8 b) noexcept { return { a.v + b.v }; }
    ORVA_INLINE friend F8 operator- (F8 a, F8 b) noexcept { return { a.v - b.v }; }
    ORVA_INLINE friend F8 operator* (F8 a, F8 b) noexcept { return { a.v * b.v }; }
    ORVA_INLINE friend F8 operator* (float a, F8 b) noexcept { return { a * b.v }; }
    ORVA_INLINE friend F8 operator* (F8 a, float b) noexcept { return { a.v * b }; }
    ORVA_INLINE static F8 at (const float* aligned) noexcept { return { *reinterpret_cast<const Native*> (aligned) }; }
    ORVA_INLINE static F8 set (float a, float b, float c, float d, float e, float f, float g, float h) noexcept
    {
        return { Native { a, b, c, d, e, f, g, h } };
    }
    template <int j>
    ORVA_INLINE F8 spread() const noexcept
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
    using I = __m256i;

    ORVA_AVX2 ORVA_INLINE static V load (const float* p) noexcept { return V::of (_mm256_loadu_ps (p)); }
    ORVA_AVX2 ORVA_INLINE static V loadAligned (const float* p) noexcept { return V::of (_mm256_load_ps (p)); }
    ORVA_AVX2 ORVA_INLINE static void store (float* p, V x) noexcept { _mm256_storeu_ps (p, x.m()); }
    ORVA_AVX2 ORVA_INLINE static void storeAligned (float* p, V x) noexcept { _mm256_store_ps (p, x.m()); }
    ORVA_AVX2 ORVA_INLINE static V splat (float x) noexcept { return V::of (_mm256_set1_ps (x)); }
    ORVA_AVX2 ORVA_INLINE static V zero() noexcept { return V::of (_mm256_setzero_ps()); }
    ORVA_AVX2 ORVA_INLINE static V abs (V x) noexcept { return V::of (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), x.m())); }
    ORVA_AVX2 ORVA_INLINE static V max (V a, V b) noexcept { return V::of (_mm256_max_ps (a.m(), b.m())); }
    ORVA_AVX2 ORVA_INLINE static V min (V a, V b) noexcept { return V::of (_mm256_min_ps (a.m(), b.m())); }

    ORVA_AVX2 ORVA_INLINE static bool anyAtLeast (V a, float b) noexcept
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (a.m(), _mm256_set1_ps (b), _CMP_GE_OQ)) != 0;
    }

    ORVA_AVX2 ORVA_INLINE static bool anyAbove (V a, float b) noexcept
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (a.m(), _mm256_set1_ps (b), _CMP_GT_OQ)) != 0;
    }

    ORVA_AVX2 ORVA_INLINE static V zeroNaN (V x) noexcept { return V::of (_mm256_and_ps (x.m(), _mm256_cmp_ps (x.m(), x.m(), _CMP_ORD_Q))); }

    ORVA_AVX2 ORVA_INLINE static V zeroNonFinite (V x) noexcept
    {
        const auto exponent = _mm256_set1_epi32 (0x7f800000);
        const auto bits = _mm256_castps_si256 (x.m());
        return V::of (_mm256_castsi256_ps (_mm256_andnot_si256 (_mm256_cmpeq_epi32 (_mm256_and_si256 (bits, exponent), exponent), bits)));
    }

    ORVA_AVX2 ORVA_INLINE static V signOf (V x) noexcept { return V::of (_mm256_and_ps (x.m(), _mm256_set1_ps (-0.0f))); }
    ORVA_AVX2 ORVA_INLINE static V withSign (V x, V sign) noexcept { return V::of (_mm256_or_ps (x.m(), sign.m())); }

    ORVA_AVX2 ORVA_INLINE static V oneWhereAtLeast (V x, float b) noexcept
    {
        return V::of (_mm256_and_ps (_mm256_cmp_ps (x.m(), _mm256_set1_ps (b), _CMP_GE_OQ), _mm256_set1_ps (1.0f)));
    }

    ORVA_AVX2 ORVA_INLINE static I wholeOf (V d) noexcept { return _mm256_cvttps_epi32 (d.m()); }
    ORVA_AVX2 ORVA_INLINE static V toFloats (I x) noexcept { return V::of (_mm256_cvtepi32_ps (x)); }
    ORVA_AVX2 ORVA_INLINE static I bitsOf (V x) noexcept { return _mm256_castps_si256 (x.m()); }
    ORVA_AVX2 ORVA_INLINE static V ofBits (I x) noexcept { return V::of (_mm256_castsi256_ps (x)); }
    ORVA_AVX2 ORVA_INLINE static I zeroInts() noexcept { return _mm256_setzero_si256(); }
    ORVA_AVX2 ORVA_INLINE static I loadInts (const int* p) noexcept { return _mm256_loadu_si256 ((const __m256i*) p); }
    ORVA_AVX2 ORVA_INLINE static void storeInts (int* p, I x) noexcept { _mm256_storeu_si256 ((__m256i*) p, x); }
    ORVA_AVX2 ORVA_INLINE static I splatInts (int x) noexcept { return _mm256_set1_epi32 (x); }
    ORVA_AVX2 ORVA_INLINE static I plusInts (I a, I b) noexcept { return _mm256_add_epi32 (a, b); }
    ORVA_AVX2 ORVA_INLINE static I minusInts (I a, I b) noexcept { return _mm256_sub_epi32 (a, b); }
    ORVA_AVX2 ORVA_INLINE static I andInts (I a, I b) noexcept { return _mm256_and_si256 (a, b); }
    ORVA_AVX2 ORVA_INLINE static I orInts (I a, I b) noexcept { return _mm256_or_si256 (a, b); }
    ORVA_AVX2 ORVA_INLINE static I xorInts (I a, I b) noexcept { return _mm256_xor_si256 (a, b); }

    ORVA_AVX2 ORVA_INLINE static I clampInts (I x, int lo, int hi) noexcept
    {
        return _mm256_min_epi32 (_mm256_max_epi32 (x, _mm256_set1_epi32 (lo)), _mm256_set1_epi32 (hi));
    }

    template <int n>
    ORVA_AVX2 ORVA_INLINE static I shiftLeftInts (I x) noexcept
    {
        return _mm256_slli_epi32 (x, n);
    }

    template <int n>
    ORVA_AVX2 ORVA_INLINE static I shiftRightInts (I x) noexcept
    {
        return _mm256_srli_epi32 (x, n);
    }

    ORVA_AVX2 ORVA_INLINE static bool anyBelow (I x, int b) noexcept
    {
        return _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (b), x))) != 0;
    }

    ORVA_AVX2 ORVA_INLINE static bool anyAbove (I x, int b) noexcept
    {
        return _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (x, _mm256_set1_epi32 (b)))) != 0;
    }

    ORVA_AVX2 ORVA_INLINE static bool anyNonZero (I x) noexcept { return _mm256_testz_si256 (x, x) == 0; }

    /** Sse2::fourPoints() on eight lanes: lanes k and k + 4 share a
        register until one transpose sorts out all eight. */
    ORVA_AVX2 ORVA_INLINE static void fourPoints (const float* const* b, const int* from, int mask, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        transposePairs (V::of (pairFrom (b, from, mask, 0)), V::of (pairFrom (b, from, mask, 1)), V::of (pairFrom (b, from, mask, 2)),
                        V::of (pairFrom (b, from, mask, 3)), p0, p1, p2, p3);
    }

    ORVA_AVX2 ORVA_INLINE static void fourPointsWhole (const float* const* b, const int* from, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        transposePairs (loadHalves (b[0] + from[0], b[4] + from[4]), loadHalves (b[1] + from[1], b[5] + from[5]),
                        loadHalves (b[2] + from[2], b[6] + from[6]), loadHalves (b[3] + from[3], b[7] + from[7]), p0, p1, p2, p3);
    }

    /** The rows of an 8 x 8 block become its columns. */
    ORVA_AVX2 ORVA_INLINE static void transpose (V (&x)[8]) noexcept
    {
        __m256 r[8];
        for (int j = 0; j < 8; ++j)
            r[j] = x[j].m();
        const auto t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
        const auto t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
        const auto t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
        const auto t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
        const auto s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)), s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const auto s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)), s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        const auto s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0)), s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
        const auto s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0)), s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
        x[0] = V::of (_mm256_permute2f128_ps (s0, s4, 0x20));
        x[1] = V::of (_mm256_permute2f128_ps (s1, s5, 0x20));
        x[2] = V::of (_mm256_permute2f128_ps (s2, s6, 0x20));
        x[3] = V::of (_mm256_permute2f128_ps (s3, s7, 0x20));
        x[4] = V::of (_mm256_permute2f128_ps (s0, s4, 0x31));
        x[5] = V::of (_mm256_permute2f128_ps (s1, s5, 0x31));
        x[6] = V::of (_mm256_permute2f128_ps (s2, s6, 0x31));
        x[7] = V::of (_mm256_permute2f128_ps (s3, s7, 0x31));
    }

    /** Sse2::butterfly() on eight lanes, and the stage across the halves. */
    template <int m>
    ORVA_AVX2 ORVA_INLINE static V butterfly (V x) noexcept
    {
        static_assert (m == 1 || m == 2 || m == 4);
        const auto s = (int) 0x80000000;
        const auto v = x.m();
        if constexpr (m == 4)
            return V::of (_mm256_add_ps (_mm256_xor_ps (v, _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, 0, 0, s, s, s, s))), _mm256_permute2f128_ps (v, v, 1)));
        else if constexpr (m == 1)
            return V::of (_mm256_add_ps (_mm256_xor_ps (v, _mm256_castsi256_ps (_mm256_setr_epi32 (0, s, 0, s, 0, s, 0, s))), _mm256_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1))));
        else
            return V::of (_mm256_add_ps (_mm256_xor_ps (v, _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, s, s, 0, 0, s, s))), _mm256_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2))));
    }

    ORVA_AVX2 ORVA_INLINE static V alternate (const float* two) noexcept { return V::of (_mm256_castpd_ps (_mm256_broadcast_sd ((const double*) two))); }

    /** The largest of the lanes, none of them negative. */
    ORVA_AVX2 ORVA_INLINE static float largest (V x) noexcept
    {
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, x.m());
        float m = 0.0f;
        for (auto v : lanes)
            m = v > m ? v : m;
        return m;
    }

    /** Four floats from lo in the low half, four from hi in the high one. */
    ORVA_AVX2 ORVA_INLINE static V loadHalves (const float* lo, const float* hi) noexcept
    {
        return V::of (_mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (lo)), _mm_loadu_ps (hi), 1));
    }

    ORVA_AVX2 ORVA_INLINE static void storeHalves (float* lo, float* hi, V x) noexcept
    {
        _mm_storeu_ps (lo, _mm256_castps256_ps128 (x.m()));
        _mm_storeu_ps (hi, _mm256_extractf128_ps (x.m(), 1));
    }

    /** A running mark of the lanes above b: seen or a's lanes above b. */
    ORVA_AVX2 ORVA_INLINE static V markAbove (V seen, V a, float b) noexcept
    {
        return V::of (_mm256_or_ps (seen.m(), _mm256_cmp_ps (a.m(), _mm256_set1_ps (b), _CMP_GT_OQ)));
    }

    ORVA_AVX2 ORVA_INLINE static bool anyMarked (V seen) noexcept { return _mm256_movemask_ps (seen.m()) != 0; }

    ORVA_AVX2 ORVA_INLINE static __m256 pairFrom (const float* const* b, const int* from, int mask, int k) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (Sse2::pointsFrom (b[k], from[k], mask)), Sse2::pointsFrom (b[k + 4], from[k + 4], mask), 1);
    }

    /** Four points of lanes k (low half) and k + 4 (high half) in qk,
        oldest first, sorted out into the newest (p0) to the oldest (p3). */
    ORVA_AVX2 ORVA_INLINE static void transposePairs (V q0, V q1, V q2, V q3, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        const auto t0 = _mm256_unpacklo_ps (q0.m(), q1.m()), t1 = _mm256_unpacklo_ps (q2.m(), q3.m());
        const auto t2 = _mm256_unpackhi_ps (q0.m(), q1.m()), t3 = _mm256_unpackhi_ps (q2.m(), q3.m());
        p3 = V::of (_mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0)));
        p2 = V::of (_mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2)));
        p1 = V::of (_mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0)));
        p0 = V::of (_mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2)));
    }
};
#endif

} // namespace orva::simd

#if ORVA_HAS_NEON
 #include "engine/simd/Neon.h"
#endif

namespace orva::simd
{

/** The written interface of a lane type: what every kernel may use. Each
    operation does on every lane what Scalar does on its one float, with no
    fused multiply-add, so that a kernel gives the same bits at every width.
    The any...() tests ask whether any lane passes; the ...Ints operations
    work on the integer lanes I (counters, whole-sample delays, bits). */
template <typename L>
concept Lane = requires (const float* from, float* to, const int* fromInts, int* toInts, float x, int k, typename L::V v, typename L::I i,
                         const float* const* buffers, typename L::V& point, typename L::V (&block)[L::width])
{
    typename L::One; // the lane type of the samples left over after whole groups
    requires L::width >= 1 && L::width <= 8;

    // Loads, stores and arithmetic on the float lanes V.
    {
        L::load (from)
        } -> std::same_as<typename L::V>;
    {
        L::loadAligned (from)
        } -> std::same_as<typename L::V>;
    L::store (to, v);
    L::storeAligned (to, v);
    {
        L::splat (x)
        } -> std::same_as<typename L::V>;
    {
        L::zero()
        } -> std::same_as<typename L::V>;
    {
        v + v
        } -> std::same_as<typename L::V>;
    {
        v - v
        } -> std::same_as<typename L::V>;
    {
        v* v
        } -> std::same_as<typename L::V>;
    {
        x* v
        } -> std::same_as<typename L::V>;
    {
        v* x
        } -> std::same_as<typename L::V>;
    {
        L::abs (v)
        } -> std::same_as<typename L::V>;
    {
        L::max (v, v)
        } -> std::same_as<typename L::V>; // a where neither is larger: NaN in a gives b
    {
        L::min (v, v)
        } -> std::same_as<typename L::V>;
    {
        L::anyAtLeast (v, x)
        } -> std::same_as<bool>;
    {
        L::anyAbove (v, x)
        } -> std::same_as<bool>;

    // The input converter's and the meters' operations.
    {
        L::zeroNaN (v)
        } -> std::same_as<typename L::V>;
    {
        L::zeroNonFinite (v)
        } -> std::same_as<typename L::V>;
    {
        L::signOf (v)
        } -> std::same_as<typename L::V>;
    {
        L::withSign (v, v)
        } -> std::same_as<typename L::V>;
    {
        L::oneWhereAtLeast (v, x)
        } -> std::same_as<typename L::V>;

    // Integer lanes.
    {
        L::wholeOf (v)
        } -> std::same_as<typename L::I>;
    {
        L::toFloats (i)
        } -> std::same_as<typename L::V>;
    {
        L::bitsOf (v)
        } -> std::same_as<typename L::I>;
    {
        L::ofBits (i)
        } -> std::same_as<typename L::V>;
    {
        L::zeroInts()
        } -> std::same_as<typename L::I>;
    {
        L::loadInts (fromInts)
        } -> std::same_as<typename L::I>;
    L::storeInts (toInts, i);
    {
        L::splatInts (k)
        } -> std::same_as<typename L::I>;
    {
        L::plusInts (i, i)
        } -> std::same_as<typename L::I>;
    {
        L::minusInts (i, i)
        } -> std::same_as<typename L::I>;
    {
        L::andInts (i, i)
        } -> std::same_as<typename L::I>;
    {
        L::orInts (i, i)
        } -> std::same_as<typename L::I>;
    {
        L::xorInts (i, i)
        } -> std::same_as<typename L::I>;
    {
        L::clampInts (i, k, k)
        } -> std::same_as<typename L::I>;
    {
        L::template shiftLeftInts<23> (i)
        } -> std::same_as<typename L::I>;
    {
        L::template shiftRightInts<23> (i)
        } -> std::same_as<typename L::I>;
    {
        L::anyBelow (i, k)
        } -> std::same_as<bool>;
    {
        L::anyAbove (i, k)
        } -> std::same_as<bool>;
    {
        L::anyNonZero (i)
        } -> std::same_as<bool>;

    // The four points of a cubic read for each lane k from buffers[k], the
    // oldest at fromInts[k] (wrapped with mask k, or lying whole), newest
    // first; a width x width block turned over.
    L::fourPoints (buffers, fromInts, k, point, point, point, point);
    L::fourPointsWhole (buffers, fromInts, point, point, point, point);
    L::transpose (block);
};

/** A lane type of several lanes adds the operations across its lanes: the
    Hadamard butterflies inside a vector, two values alternating over the
    lanes, and the largest lane. */
template <typename L>
concept VectorLane = Lane<L> && L::width >= 4 && requires (const float* from, typename L::V v)
{
    {
        L::template butterfly<1> (v)
        } -> std::same_as<typename L::V>;
    {
        L::template butterfly<2> (v)
        } -> std::same_as<typename L::V>;
    {
        L::alternate (from)
        } -> std::same_as<typename L::V>;
    {
        L::largest (v)
        } -> std::same_as<float>;
};

/** A lane type of eight lanes holds both channels' four-sample filter steps
    side by side, four lanes each. */
template <typename L>
concept PairLane = VectorLane<L> && L::width == 8 && requires (const float* from, float* to, typename L::V v, float x)
{
    {
        L::loadHalves (from, from)
        } -> std::same_as<typename L::V>;
    L::storeHalves (to, to, v);
    {
        L::markAbove (v, v, x)
        } -> std::same_as<typename L::V>;
    {
        L::anyMarked (v)
        } -> std::same_as<bool>;
};

/** The widest lane type: a row of it holds eight floats at most. */
inline constexpr int maxWidth = 8;

static_assert (Lane<Scalar>);
#if ORVA_HAS_SSE2
static_assert (Lane<Sse2> && VectorLane<Sse2>);
#endif
#if ORVA_HAS_AVX2
static_assert (Lane<Avx2One> && Lane<Avx2> && VectorLane<Avx2> && PairLane<Avx2>);
#endif
#if ORVA_HAS_NEON
static_assert (Lane<Neon> && VectorLane<Neon> && ! PairLane<Neon>);
#endif

/** The widest lane type every processor of the build's kind has: SSE2 on
    x86-64, NEON on aarch64, the scalar one where the build has no vector
    code. */
#if ORVA_HAS_SSE2
using Baseline = Sse2;
#elif ORVA_HAS_NEON
using Baseline = Neon;
#else
using Baseline = Scalar;
#endif

} // namespace orva::simd

namespace orva::simd
{
/** The lane type of the wide path: AVX2 where the build has it. NEON has
    no eight-lane type, so on aarch64 the wide path is the baseline. */
#if ORVA_HAS_AVX2
using Wide = Avx2;
#else
using Wide = Baseline;
#endif

/** Whether the wide lane type holds both channels' four-sample filter
    steps side by side (eight lanes). */
inline constexpr bool widePairs = Wide::width == 8;

/** Which lane type the engine's kernels run with: the wide one where the
    processor has AVX2, the baseline one otherwise. The scalar one gives the
    same bits and is chosen only to check that (tests). */
enum class Path
{
    scalar,
    baseline,
    wide
};

/** Calls fn with the lane type of path. The kernels of each lane type are
    compiled in their own file (simd/). */
template <typename Fn>
ORVA_INLINE void dispatch (Path path, Fn&& fn)
{
    if (path == Path::wide)
        fn (Wide {});
    else if (path == Path::baseline)
        fn (Baseline {});
    else
        fn (Scalar {});
}

/** Whether this processor has AVX2 (x86-64 builds with GCC or clang). */
bool hasAvx2() noexcept;

/** The fastest path this processor runs. */
inline Path fastestPath() noexcept
{
    return hasAvx2() ? Path::wide : Path::baseline;
}
} // namespace orva::simd
