#pragma once

// The lane type of aarch64: four floats in a 128-bit NEON register. NEON
// (Advanced SIMD) is part of every aarch64 processor, so it is the
// baseline there, chosen when the engine is compiled, as SSE2 is on x86-64.
// Included by Lanes.h after the scalar lane and ORVA_INLINE, where the
// build has NEON (ORVA_HAS_NEON).
//
// The arithmetic is written with the compiler's vector types, as F4 and F8
// are; the loads, stores, shuffles, transposes, tests and integer lanes
// name NEON's intrinsics. What keeps every operation to the scalar lane's
// bits on the same processor:
//   - the engine is compiled with -ffp-contract=off, so neither lane fuses
//     a * b + c into one rounding (fmla, fmadd), which GCC does by default
//     for C++ on aarch64, -std=c++20 or not;
//   - float to int truncates toward zero (fcvtzs, as the scalar cast), int
//     to float rounds to nearest (scvtf, as the scalar one);
//   - max() and min() are the scalar lane's comparisons and selects: fmax
//     and fmaxnm would give NaN or the number where the scalar lane gives
//     its second operand;
//   - flushing denormals is the FZ bit of FPCR, which the audio callback
//     sets for each block (juce::ScopedNoDenormals) and which acts on the
//     vector and the scalar arithmetic alike.

#include <arm_neon.h>
#include <cstdint>

namespace orva::simd
{

/** Four floats in a NEON register, written like F4: q() and of() move
    between the compiler's vector type and NEON's, at() loads from an
    aligned address, spread<j>() copies lane j to all four. */
struct N4
{
    using Native = float __attribute__ ((vector_size (16)));
    Native v;
    ORVA_INLINE float32x4_t q() const noexcept { return (float32x4_t) v; }
    ORVA_INLINE static N4 of (float32x4_t x) noexcept { return { (Native) x }; }
    ORVA_INLINE friend N4 operator+ (N4 a, N4 b) noexcept { return { a.v + b.v }; }
    ORVA_INLINE friend N4 operator- (N4 a, N4 b) noexcept { return { a.v - b.v }; }
    ORVA_INLINE friend N4 operator* (N4 a, N4 b) noexcept { return { a.v * b.v }; }
    ORVA_INLINE friend N4 operator* (float a, N4 b) noexcept { return { a * b.v }; }
    ORVA_INLINE friend N4 operator* (N4 a, float b) noexcept { return { a.v * b }; }
    ORVA_INLINE static N4 at (const float* aligned) noexcept { return { *reinterpret_cast<const Native*> (aligned) }; }
    ORVA_INLINE static N4 set (float a, float b, float c, float d) noexcept { return { Native { a, b, c, d } }; }
    template <int j>
    ORVA_INLINE N4 spread() const noexcept
    {
        return of (vdupq_laneq_f32 (q(), j));
    }
};

struct Neon
{
    using V = N4;
    static constexpr int width = 4;
    using One = Scalar;
    using I = int32x4_t;

    ORVA_INLINE static V load (const float* p) noexcept { return V::of (vld1q_f32 (p)); }
    ORVA_INLINE static V loadAligned (const float* p) noexcept { return V::at (p); }
    ORVA_INLINE static void store (float* p, V x) noexcept { vst1q_f32 (p, x.q()); }
    ORVA_INLINE static void storeAligned (float* p, V x) noexcept { vst1q_f32 (p, x.q()); }
    ORVA_INLINE static V splat (float x) noexcept { return V::of (vdupq_n_f32 (x)); }
    ORVA_INLINE static V zero() noexcept { return V::of (vdupq_n_f32 (0.0f)); }
    ORVA_INLINE static V abs (V x) noexcept { return V::of (vabsq_f32 (x.q())); } // the sign bit cleared, as std::abs
    ORVA_INLINE static V max (V a, V b) noexcept { return V::of (vbslq_f32 (vcgtq_f32 (a.q(), b.q()), a.q(), b.q())); }
    ORVA_INLINE static V min (V a, V b) noexcept { return V::of (vbslq_f32 (vcltq_f32 (a.q(), b.q()), a.q(), b.q())); }
    ORVA_INLINE static bool anyAtLeast (V a, float b) noexcept { return anySet (vcgeq_f32 (a.q(), vdupq_n_f32 (b))); }
    ORVA_INLINE static bool anyAbove (V a, float b) noexcept { return anySet (vcgtq_f32 (a.q(), vdupq_n_f32 (b))); }
    ORVA_INLINE static V zeroNaN (V x) noexcept { return ofMask (vandq_u32 (maskOf (x), vceqq_f32 (x.q(), x.q()))); }

    ORVA_INLINE static V zeroNonFinite (V x) noexcept
    {
        const auto exponent = vdupq_n_u32 (0x7f800000u);
        const auto bits = maskOf (x);
        return ofMask (vbicq_u32 (bits, vceqq_u32 (vandq_u32 (bits, exponent), exponent)));
    }

    ORVA_INLINE static V signOf (V x) noexcept { return ofMask (vandq_u32 (maskOf (x), vdupq_n_u32 (0x80000000u))); }
    ORVA_INLINE static V withSign (V x, V sign) noexcept { return ofMask (vorrq_u32 (maskOf (x), maskOf (sign))); }
    ORVA_INLINE static V oneWhereAtLeast (V x, float b) noexcept { return ofMask (vandq_u32 (vcgeq_f32 (x.q(), vdupq_n_f32 (b)), maskOf (splat (1.0f)))); }
    ORVA_INLINE static I wholeOf (V d) noexcept { return vcvtq_s32_f32 (d.q()); } // truncated toward zero
    ORVA_INLINE static V toFloats (I x) noexcept { return V::of (vcvtq_f32_s32 (x)); }
    ORVA_INLINE static I bitsOf (V x) noexcept { return vreinterpretq_s32_f32 (x.q()); }
    ORVA_INLINE static V ofBits (I x) noexcept { return V::of (vreinterpretq_f32_s32 (x)); }
    ORVA_INLINE static I zeroInts() noexcept { return vdupq_n_s32 (0); }
    ORVA_INLINE static I loadInts (const int* p) noexcept { return vld1q_s32 (p); }
    ORVA_INLINE static void storeInts (int* p, I x) noexcept { vst1q_s32 (p, x); }
    ORVA_INLINE static I splatInts (int x) noexcept { return vdupq_n_s32 (x); }
    ORVA_INLINE static I plusInts (I a, I b) noexcept { return vaddq_s32 (a, b); }
    ORVA_INLINE static I minusInts (I a, I b) noexcept { return vsubq_s32 (a, b); }
    ORVA_INLINE static I andInts (I a, I b) noexcept { return vandq_s32 (a, b); }
    ORVA_INLINE static I orInts (I a, I b) noexcept { return vorrq_s32 (a, b); }
    ORVA_INLINE static I xorInts (I a, I b) noexcept { return veorq_s32 (a, b); }
    ORVA_INLINE static I clampInts (I x, int lo, int hi) noexcept { return vminq_s32 (vmaxq_s32 (x, vdupq_n_s32 (lo)), vdupq_n_s32 (hi)); }

    template <int n>
    ORVA_INLINE static I shiftLeftInts (I x) noexcept
    {
        return vshlq_n_s32 (x, n);
    }

    template <int n>
    ORVA_INLINE static I shiftRightInts (I x) noexcept
    {
        return vreinterpretq_s32_u32 (vshrq_n_u32 (vreinterpretq_u32_s32 (x), n)); // zeros shifted in, as the scalar lane's
    }

    ORVA_INLINE static bool anyBelow (I x, int b) noexcept { return vminvq_s32 (x) < b; }
    ORVA_INLINE static bool anyAbove (I x, int b) noexcept { return vmaxvq_s32 (x) > b; }
    ORVA_INLINE static bool anyNonZero (I x) noexcept { return vmaxvq_u32 (vreinterpretq_u32_s32 (x)) != 0; }

    /** Four consecutive points for each lane k from buffer b[k], the
        oldest at from[k] (wrapped with mask), gathered and transposed: p0
        gets the newest (from[k] + 3), p3 the oldest. */
    ORVA_INLINE static void fourPoints (const float* const* b, const int* from, int mask, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        float32x4_t q[4] = { pointsFrom (b[0], from[0], mask), pointsFrom (b[1], from[1], mask), pointsFrom (b[2], from[2], mask),
                             pointsFrom (b[3], from[3], mask) };
        newestFirst (q, p0, p1, p2, p3);
    }

    ORVA_INLINE static void fourPointsWhole (const float* const* b, const int* from, V& p0, V& p1, V& p2, V& p3) noexcept
    {
        float32x4_t q[4] = { vld1q_f32 (b[0] + from[0]), vld1q_f32 (b[1] + from[1]), vld1q_f32 (b[2] + from[2]), vld1q_f32 (b[3] + from[3]) };
        newestFirst (q, p0, p1, p2, p3);
    }

    /** The rows of a 4 x 4 block become its columns. */
    ORVA_INLINE static void transpose (V (&r)[4]) noexcept
    {
        float32x4_t q[4] = { r[0].q(), r[1].q(), r[2].q(), r[3].q() };
        transposeRows (q);
        for (int j = 0; j < 4; ++j)
            r[j] = V::of (q[j]);
    }

    /** One stage of a Walsh-Hadamard butterfly inside the vector, as
        Sse2::butterfly(): lanes whose index differs in bit m pair up, the
        lower lane gets their sum, the upper one the lower minus the upper
        (added with its sign flipped, which is the same to the bit). */
    template <int m>
    ORVA_INLINE static V butterfly (V x) noexcept
    {
        static_assert (m == 1 || m == 2);
        const auto s = 0x80000000u;
        if constexpr (m == 1)
            return ofMask (veorq_u32 (maskOf (x), uint32x4_t { 0, s, 0, s })) + V::of (vrev64q_f32 (x.q()));
        else
            return ofMask (veorq_u32 (maskOf (x), uint32x4_t { 0, 0, s, s })) + V::of (vextq_f32 (x.q(), x.q(), 2));
    }

    /** two[0] in the even lanes, two[1] in the odd ones. */
    ORVA_INLINE static V alternate (const float* two) noexcept
    {
        const auto pair = vld1_f32 (two);
        return V::of (vcombine_f32 (pair, pair));
    }

    /** The largest of the lanes, none of them negative: what Sse2's loop
        over the lanes from 0 gives, a NaN lane passed over (max() turns it
        into 0 first, so fmaxv sees none). */
    ORVA_INLINE static float largest (V x) noexcept { return vmaxvq_f32 (max (x, zero()).q()); }

    ORVA_INLINE static float32x4_t pointsFrom (const float* b, int base, int mask) noexcept
    {
        base &= mask;
        if (base + 3 <= mask)
            return vld1q_f32 (b + base);
        return V::set (b[base], b[(base + 1) & mask], b[(base + 2) & mask], b[(base + 3) & mask]).q();
    }

    /** Rows q[0..3] of a 4 x 4 block turned into its columns, in place. */
    ORVA_INLINE static void transposeRows (float32x4_t (&q)[4]) noexcept
    {
        // Pairs of lanes first, then pairs of pairs (as 64-bit lanes).
        const auto t0 = vtrn1q_f32 (q[0], q[1]), t1 = vtrn2q_f32 (q[0], q[1]);
        const auto t2 = vtrn1q_f32 (q[2], q[3]), t3 = vtrn2q_f32 (q[2], q[3]);
        const auto half = [] (float32x4_t a) { return vreinterpretq_f64_f32 (a); };
        const auto back = [] (float64x2_t a) { return vreinterpretq_f32_f64 (a); };
        q[0] = back (vtrn1q_f64 (half (t0), half (t2)));
        q[1] = back (vtrn1q_f64 (half (t1), half (t3)));
        q[2] = back (vtrn2q_f64 (half (t0), half (t2)));
        q[3] = back (vtrn2q_f64 (half (t1), half (t3)));
    }

    /** Each lane's four points, a row per lane oldest first, turned into
        the points newest first. */
    ORVA_INLINE static void newestFirst (float32x4_t (&q)[4], V& p0, V& p1, V& p2, V& p3) noexcept
    {
        transposeRows (q); // q[0] = oldest ... q[3] = newest
        p0 = V::of (q[3]);
        p1 = V::of (q[2]);
        p2 = V::of (q[1]);
        p3 = V::of (q[0]);
    }

    ORVA_INLINE static uint32x4_t maskOf (V x) noexcept { return vreinterpretq_u32_f32 (x.q()); }
    ORVA_INLINE static V ofMask (uint32x4_t bits) noexcept { return V::of (vreinterpretq_f32_u32 (bits)); }
    ORVA_INLINE static bool anySet (uint32x4_t mask) noexcept { return vmaxvq_u32 (mask) != 0; }
};

} // namespace orva::simd
