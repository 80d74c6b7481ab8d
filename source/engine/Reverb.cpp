// The reverberation programs: input low-pass, pre-delay, four allpass
// diffusers per channel, eight modulated lines fed back through an 8x8
// Hadamard matrix with damping and a two-band decay, a fixed output matrix,
// plus 14 early reflections tapped from the pre-delay lines.

#include "engine/OrvaEngine.h"

#include "engine/InputStage.h" // ORVA_HAS_SSE2, ORVA_HAS_AVX2
#include "engine/Kernels.h"
#include "engine/Runs.h"
#include "engine/SoftClip.h"
#include "engine/kernels/LineParts.h"

#include <cmath>
#include <limits>

namespace orva
{

namespace
{
// Sylvester-ordered Hadamard matrix of order 8: +1 where row and column share
// an even number of 1-bits.
constexpr int hadamardSign (int k, int j) noexcept
{
    auto bits = k & j;
    int count = 0;
    while (bits != 0)
    {
        count += bits & 1;
        bits >>= 1;
    }
    return (count & 1) == 0 ? 1 : -1;
}

struct HadamardTable
{
    float h[8][8];
    constexpr HadamardTable() : h {}
    {
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 8; ++j)
                h[k][j] = (float) hadamardSign (k, j);
    }
};

constexpr HadamardTable hadamard;
constexpr float orthoScale = 0.35355338f; // 1/sqrt(8)

/** The eight reverb lines side by side, one lane per line; every lane does
    exactly the arithmetic of its own line. */
struct Lanes : LineState
{
    const OrvaEngine::LineCoefficients* c; // what changes only with the settings
    float* data[8];
    mx::RandomLfo* mods;
    float depth;

    /** The modulators whose segment ends draw their next target. */
    void refresh (size_t k) noexcept
    {
        auto& m = mods[k];
        m.seed = mx::Lcg::next (m.seed);
        m.target = mx::Lcg::toBipolar (m.seed);
        lfoCount[k] = m.period;
        lfoStep[k] = (m.target - lfoValue[k]) / (float) m.period;
    }
};

/** inputRun() where a run wraps its line or the input is shut out (a held
    FREEZE): through a scratch run, piece by piece. Kept out of the way of
    the code that runs in every block. */
[[gnu::noinline]] void inputRunWrapping (OrvaEngine& e, const float* inL, const float* inR, float g, int count) noexcept
{
    alignas (16) float a[2][256];
    e.filterInput (inL, inR, a[0], a[1], count);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& line = e.pre[ch];
        auto* b = line.buffer.data();
        const float* from = a[ch];
        pieces (line.writePos, count, line.mask, [&] (int off, int at, int len) {
            for (int i = 0; i < len; ++i)
                b[at + i] = from[off + i] * g;
        });
        line.writePos = (line.writePos + count) & line.mask;
    }
}

/** Input low-pass into the pre-delay lines for a run of samples, times g;
    g is 1 (the input feeds the lines) or 0 (a held FREEZE shuts it out). */
inline void inputRun (OrvaEngine& e, const float* inL, const float* inR, float g, bool unity, int count) noexcept
{
    auto& left = e.pre[0];
    auto& right = e.pre[1];
    if (unity && left.writePos + count <= left.mask + 1 && right.writePos + count <= right.mask + 1)
    {
        // Straight into the lines where the run does not wrap.
        e.filterInput (inL, inR, left.buffer.data() + left.writePos, right.buffer.data() + right.writePos, count);
        left.writePos = (left.writePos + count) & left.mask;
        right.writePos = (right.writePos + count) & right.mask;
        return;
    }

    inputRunWrapping (e, inL, inR, g, count);
}

/** The reflections of a run where some tap's stretch wraps its line: tap
    by tap, piece by piece, each sample still adding the taps in order. */
[[gnu::noinline, gnu::cold]] void reflectionsWrapping (const OrvaEngine& e, const float* erL, const float* erR, const int* wp0, int pi, float* el,
                                                       float* er, int c) noexcept
{
    std::fill (el, el + c, 0.0f);
    std::fill (er, er + c, 0.0f);
    for (size_t j = 0; j < 14; ++j)
    {
        const auto& line = e.pre[j & 1];
        const auto* b = line.buffer.data();
        const auto gain = e.erGain[j], left = erL[j], right = erR[j];
        pieces (wp0[j & 1] + 1 - (e.erDelay[j] + pi), c, line.mask, [&] (int off, int at, int len) {
            const float* __restrict from = b + at;
            float* __restrict l = el + off;
            float* __restrict r = er + off;
            for (int i = 0; i < len; ++i)
            {
                const auto v = from[i] * gain;
                l[i] += left * v;
                r[i] += right * v;
            }
        });
    }
}

/** One sample of the lines: read (all before any write), filter, mix, limit,
    write. Leaves the line outputs in o. */
[[maybe_unused]] void linesScalar (Lanes& ln, bool modulated, int wp, int mask, float in0, float in1, float* o) noexcept
{
    alignas (16) float v[8];
    if (modulated)
    {
        for (size_t k = 0; k < 8; ++k)
            if (--ln.lfoCount[k] < 1)
                ln.refresh (k);

        for (size_t k = 0; k < 8; ++k)
        {
            ln.lfoValue[k] += ln.lfoStep[k];
            const auto d = ln.c->lineDelay[k] - ln.lfoValue[k] * ln.depth;
            const auto w = (int) d;
            const auto t = d - (float) w;
            const auto* b = ln.data[k];
            const auto p0 = b[(wp - (std::max (w, 2) - 1)) & mask];
            const auto p1 = b[(wp - std::max (w, 1)) & mask];
            const auto p2 = b[(wp - (w + 1)) & mask];
            const auto p3 = b[(wp - (w + 2)) & mask];
            v[k] = mx::catmullRom (p0, p1, p2, p3, t);
        }
    }
    else
    {
        for (size_t k = 0; k < 8; ++k)
            v[k] = ln.data[k][(wp - ln.c->lineLen[k]) & mask];
    }

    for (size_t k = 0; k < 8; ++k)
        o[k] = kernels::lineFilter (v[k], ln.dampState[k], ln.crossState[k], ln.c->dampCoef[k], ln.c->crossCoef[k], ln.c->gainHigh[k],
                                    ln.c->gainLow[k]);

    float mix[8] = {};
    for (size_t j = 0; j < 8; ++j)
        for (size_t k = 0; k < 8; ++k)
            mix[k] += hadamard.h[k][j] * o[j];

    for (size_t k = 0; k < 8; ++k)
        ln.data[k][wp] = mx::softClip (((k & 1) == 0 ? in0 : in1) + orthoScale * mix[k], 0.8f, 0.2f);
}

#if ORVA_HAS_SSE2
/** Exact clamped cubic reads, lane by lane, for delays w + t below two
    samples, where the read clamps its newest points. The lines are far
    longer than their modulation, but the rule is kept anyway. */
inline void clampedReads (const Lanes& ln, int wp, int mask, const int* w, const float* t, float* v) noexcept
{
    for (size_t k = 0; k < 8; ++k)
    {
        const auto* b = ln.data[k];
        const auto p0 = b[(wp - (std::max (w[k], 2) - 1)) & mask];
        const auto p1 = b[(wp - std::max (w[k], 1)) & mask];
        const auto p2 = b[(wp - (w[k] + 1)) & mask];
        const auto p3 = b[(wp - (w[k] + 2)) & mask];
        v[k] = mx::catmullRom (p0, p1, p2, p3, t[k]);
    }
}

/** The reads of linesScalar() four lines at a time: the same operations in
    the same order on each lane, so the reads are the same to the bit. */
inline void readLinesSse (Lanes& ln, bool modulated, int wp, int mask, float* out) noexcept
{
    __m128 v0, v1;
    alignas (16) int w[8];
    bool cubic = modulated;
    if (modulated)
    {
        const auto one = _mm_set1_epi32 (1);
        auto n0 = _mm_sub_epi32 (_mm_load_si128 ((const __m128i*) ln.lfoCount), one);
        auto n1 = _mm_sub_epi32 (_mm_load_si128 ((const __m128i*) (ln.lfoCount + 4)), one);
        _mm_store_si128 ((__m128i*) ln.lfoCount, n0);
        _mm_store_si128 ((__m128i*) (ln.lfoCount + 4), n1);
        if (_mm_movemask_ps (_mm_castsi128_ps (_mm_or_si128 (_mm_cmplt_epi32 (n0, one), _mm_cmplt_epi32 (n1, one)))) != 0)
            for (size_t k = 0; k < 8; ++k)
                if (ln.lfoCount[k] < 1)
                    ln.refresh (k);

        const auto depth = _mm_set1_ps (ln.depth);
        const auto val0 = _mm_add_ps (_mm_load_ps (ln.lfoValue), _mm_load_ps (ln.lfoStep));
        const auto val1 = _mm_add_ps (_mm_load_ps (ln.lfoValue + 4), _mm_load_ps (ln.lfoStep + 4));
        _mm_store_ps (ln.lfoValue, val0);
        _mm_store_ps (ln.lfoValue + 4, val1);
        const auto d0 = _mm_sub_ps (_mm_load_ps (ln.c->lineDelay), _mm_mul_ps (val0, depth));
        const auto d1 = _mm_sub_ps (_mm_load_ps (ln.c->lineDelay + 4), _mm_mul_ps (val1, depth));
        const auto w0 = _mm_cvttps_epi32 (d0);
        const auto w1 = _mm_cvttps_epi32 (d1);
        _mm_store_si128 ((__m128i*) w, w0);
        _mm_store_si128 ((__m128i*) (w + 4), w1);
        const auto t0 = _mm_sub_ps (d0, _mm_cvtepi32_ps (w0));
        const auto t1 = _mm_sub_ps (d1, _mm_cvtepi32_ps (w1));

        // Below two samples the read clamps its newest points; the lines are
        // far longer than their modulation, but keep the exact rule anyway.
        const auto two = _mm_set1_epi32 (2);
        if (_mm_movemask_ps (_mm_castsi128_ps (_mm_or_si128 (_mm_cmplt_epi32 (w0, two), _mm_cmplt_epi32 (w1, two)))) != 0)
            cubic = false;

        if (cubic)
        {
            auto q0 = fourBack (ln.data[0], wp, w[0], mask), q1 = fourBack (ln.data[1], wp, w[1], mask);
            auto q2 = fourBack (ln.data[2], wp, w[2], mask), q3 = fourBack (ln.data[3], wp, w[3], mask);
            _MM_TRANSPOSE4_PS (q0, q1, q2, q3); // q0 = p3 ... q3 = p0
            auto r0 = fourBack (ln.data[4], wp, w[4], mask), r1 = fourBack (ln.data[5], wp, w[5], mask);
            auto r2 = fourBack (ln.data[6], wp, w[6], mask), r3 = fourBack (ln.data[7], wp, w[7], mask);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);

            using simd::F4;
            v0 = mx::catmullRom (F4::of (q3), F4::of (q2), F4::of (q1), F4::of (q0), F4::of (t0)).m();
            v1 = mx::catmullRom (F4::of (r3), F4::of (r2), F4::of (r1), F4::of (r0), F4::of (t1)).m();
        }
        else
        {
            alignas (16) float t[8], v[8];
            _mm_store_ps (t, t0);
            _mm_store_ps (t + 4, t1);
            clampedReads (ln, wp, mask, w, t, v);
            v0 = _mm_load_ps (v);
            v1 = _mm_load_ps (v + 4);
        }
    }
    else
    {
        const auto at = [&] (size_t k) { return ln.data[k][(wp - ln.c->lineLen[k]) & mask]; };
        v0 = _mm_setr_ps (at (0), at (1), at (2), at (3));
        v1 = _mm_setr_ps (at (4), at (5), at (6), at (7));
    }
    _mm_store_ps (out, v0);
    _mm_store_ps (out + 4, v1);
}

/** One butterfly stage of the fast Walsh-Hadamard transform inside a vector:
    lanes whose index differs in the bit of Shuffle pair up; the lower lane
    gets their sum, the upper one their difference. */
template <int Shuffle>
inline __m128 butterfly (__m128 v, __m128 upperSign) noexcept
{
    return _mm_add_ps (_mm_xor_ps (v, upperSign), _mm_shuffle_ps (v, v, Shuffle));
}

/** The 8x8 Sylvester Hadamard product of o (lanes 0..3 in a, 4..7 in b) as
    three butterfly stages: 24 additions instead of 64 multiply-adds, and a
    chain of three additions instead of eight. */
inline void hadamard8 (__m128 a, __m128 b, __m128& lo, __m128& hi) noexcept
{
    const auto odd = _mm_castsi128_ps (_mm_setr_epi32 (0, (int) 0x80000000, 0, (int) 0x80000000));
    const auto upper = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, (int) 0x80000000, (int) 0x80000000));
    auto x = _mm_add_ps (a, b);
    auto y = _mm_sub_ps (a, b);
    x = butterfly<_MM_SHUFFLE (2, 3, 0, 1)> (x, odd);
    y = butterfly<_MM_SHUFFLE (2, 3, 0, 1)> (y, odd);
    lo = butterfly<_MM_SHUFFLE (1, 0, 3, 2)> (x, upper);
    hi = butterfly<_MM_SHUFFLE (1, 0, 3, 2)> (y, upper);
}

/** The rest of a run of samples of the lines, from their outputs read
    before: filters, Hadamard mix, limiter, write; then the output matrix,
    added to the reflections in el and er. The filter states and
    coefficients live in registers for the whole run. */
inline void mixLinesRun (Lanes& ln, int& wp, int mask, const float (*reads)[8], const float* u0, const float* u1, float feed,
                         float* el, float* er, int count) noexcept
{
    auto damp0 = _mm_load_ps (ln.dampState), damp1 = _mm_load_ps (ln.dampState + 4);
    auto cross0 = _mm_load_ps (ln.crossState), cross1 = _mm_load_ps (ln.crossState + 4);
    const auto dc0 = _mm_load_ps (ln.c->dampCoef), dc1 = _mm_load_ps (ln.c->dampCoef + 4);
    const auto cc0 = _mm_load_ps (ln.c->crossCoef), cc1 = _mm_load_ps (ln.c->crossCoef + 4);
    const auto gh0 = _mm_load_ps (ln.c->gainHigh), gh1 = _mm_load_ps (ln.c->gainHigh + 4);
    const auto gl0 = _mm_load_ps (ln.c->gainLow), gl1 = _mm_load_ps (ln.c->gainLow + 4);
    const auto ortho = _mm_set1_ps (orthoScale);
    const auto signMask = _mm_set1_ps (-0.0f);
    const auto knee = _mm_set1_ps (0.8f);

    // Damping and the two-band decay of four lines.
    const auto filter = [] (__m128 x, __m128& ds, __m128& cs, __m128 dc, __m128 cc, __m128 gh, __m128 gl) {
        using simd::F4;
        auto d = F4::of (ds), c = F4::of (cs);
        const auto o = kernels::lineFilter (F4::of (x), d, c, F4::of (dc), F4::of (cc), F4::of (gh), F4::of (gl));
        ds = d.m();
        cs = c.m();
        return o.m();
    };

    for (int i = 0; i < count; ++i)
    {
        const auto o0 = filter (_mm_load_ps (reads[i]), damp0, cross0, dc0, cc0, gh0, gl0);
        const auto o1 = filter (_mm_load_ps (reads[i] + 4), damp1, cross1, dc1, cc1, gh1, gl1);

        __m128 m0, m1;
        hadamard8 (o0, o1, m0, m1);
        const auto in0 = u0[i] * feed, in1 = u1[i] * feed;
        const auto in = _mm_setr_ps (in0, in1, in0, in1);
        const auto s0 = _mm_add_ps (in, _mm_mul_ps (ortho, m0));
        const auto s1 = _mm_add_ps (in, _mm_mul_ps (ortho, m1));

        alignas (16) float s[8];
        _mm_store_ps (s, s0);
        _mm_store_ps (s + 4, s1);
        if (_mm_movemask_ps (_mm_or_ps (_mm_cmpge_ps (_mm_andnot_ps (signMask, s0), knee), _mm_cmpge_ps (_mm_andnot_ps (signMask, s1), knee))) != 0)
            for (auto& x : s)
                x = mx::softClip (x, 0.8f, 0.2f);
        for (size_t k = 0; k < 8; ++k)
            ln.data[k][wp] = s[k];
        wp = (wp + 1) & mask;

        alignas (16) float o[8];
        _mm_store_ps (o, o0);
        _mm_store_ps (o + 4, o1);
        el[i] = kernels::leftOutput (o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]) + el[i];
        er[i] = kernels::rightOutput (o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]) + er[i];
    }

    _mm_store_ps (ln.dampState, damp0);
    _mm_store_ps (ln.dampState + 4, damp1);
    _mm_store_ps (ln.crossState, cross0);
    _mm_store_ps (ln.crossState + 4, cross1);
}

/** The lines over a run on the 128-bit path: the reads of the run first,
    then filters, mix and writes sample by sample. */
[[gnu::noinline]] void linesRunSse (Lanes& ln, bool modulated, int& wp, int mask, const float* u0, const float* u1, float feed, float* el,
                                    float* er, int len) noexcept
{
    alignas (16) float reads[256][8];
    for (int i = 0; i < len; ++i)
        readLinesSse (ln, modulated, (wp + i) & mask, mask, reads[i]);
    mixLinesRun (ln, wp, mask, reads, u0, u1, feed, el, er, len);
}
#endif

#if ORVA_HAS_AVX2
// The 256-bit clones, for processors that have AVX2 (checked at run time).
// The same operations in the same order on every lane, and no fused
// multiply-adds, so the output is the same to the bit as the 128-bit path;
// only the order in which the work is laid out differs. The lines keep all
// eight in one vector (readLinesSse() and mixLinesRun() at twice the width)
// and a run goes through four passes.

/** Longest run of the 256-bit lines; its scratch stays in the first-level
    cache. */
constexpr int wideRun = 128;
constexpr int wideStride = wideRun + 8; // one line's samples, with room for a last group of eight

/** fourBack() of line k in the low half and of line k + 4 in the high half:
    one transpose of both halves then gives the four points of all eight. */
ORVA_AVX2 inline __m256 pairBack (const Lanes& ln, size_t k, int wp, const int* w, int mask) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (fourBack (ln.data[k], wp, w[k], mask)), fourBack (ln.data[k + 4], wp, w[k + 4], mask), 1);
}

ORVA_AVX2 inline __m256 loadHalves (const float* a, const float* b) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (a)), _mm_loadu_ps (b), 1);
}

/** The rows of an 8 x 8 block become its columns. */
ORVA_AVX2 inline void transpose8 (__m256 (&r)[8]) noexcept
{
    const auto t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
    const auto t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
    const auto t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
    const auto t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
    const auto s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)), s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)), s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0)), s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
    const auto s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0)), s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
}

/** The cubic read of DelayLine::tapFrac on eight lanes. */
ORVA_AVX2 inline __m256 cubicAvx (__m256 p0, __m256 p1, __m256 p2, __m256 p3, __m256 t) noexcept
{
    using simd::F8;
    return mx::catmullRom (F8::of (p0), F8::of (p1), F8::of (p2), F8::of (p3), F8::of (t)).m();
}

/** Pass 1: the modulators, sample by sample, all eight in one vector. Leaves
    each sample's eight read delays in d (a row per sample) and returns
    whether every line keeps one whole-sample delay, at least 2, through
    the run. */
ORVA_AVX2 inline bool modulateRun (Lanes& ln, float* d, int count) noexcept
{
    const auto depth = _mm256_set1_ps (ln.depth);
    const auto lineDelay = _mm256_loadu_ps (ln.c->lineDelay);
    auto value = _mm256_loadu_ps (ln.lfoValue);
    auto step = _mm256_loadu_ps (ln.lfoStep);
    auto countdown = _mm256_loadu_si256 ((const __m256i*) ln.lfoCount);
    const auto one = _mm256_set1_epi32 (1);
    __m256i first {}, moved = _mm256_setzero_si256();
    for (int i = 0; i < count; ++i)
    {
        countdown = _mm256_sub_epi32 (countdown, one);
        if (_mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (one, countdown))) != 0)
        {
            // A segment ends: its modulator draws the next target.
            _mm256_storeu_si256 ((__m256i*) ln.lfoCount, countdown);
            _mm256_storeu_ps (ln.lfoValue, value);
            _mm256_storeu_ps (ln.lfoStep, step);
            for (size_t k = 0; k < 8; ++k)
                if (ln.lfoCount[k] < 1)
                    ln.refresh (k);
            countdown = _mm256_loadu_si256 ((const __m256i*) ln.lfoCount);
            step = _mm256_loadu_ps (ln.lfoStep);
        }
        value = _mm256_add_ps (value, step);
        const auto di = _mm256_sub_ps (lineDelay, _mm256_mul_ps (value, depth));
        _mm256_store_ps (d + 8 * i, di);
        const auto w = _mm256_cvttps_epi32 (di);
        if (i == 0)
            first = w;
        moved = _mm256_or_si256 (moved, _mm256_xor_si256 (w, first));
    }
    _mm256_storeu_ps (ln.lfoValue, value);
    _mm256_storeu_ps (ln.lfoStep, step);
    _mm256_storeu_si256 ((__m256i*) ln.lfoCount, countdown);

    const auto tooNear = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (2), first);
    return _mm256_testz_si256 (_mm256_or_si256 (moved, tooNear), _mm256_set1_epi32 (-1)) != 0;
}

/** Pass 2, when every line keeps its whole-sample delay: each line's reads
    are then four steady streams through its buffer, read eight samples at a
    time. d holds the delays (a row per sample) and is used as scratch;
    reads gets the values, a row per sample. */
ORVA_AVX2 inline void readStreams (const Lanes& ln, int wp, int mask, float* d, float* reads, int count) noexcept
{
    const auto padded = (count + 7) & ~7;
    for (int i = count; i < padded; ++i)
        _mm256_store_ps (d + 8 * i, _mm256_setzero_ps());

    // The delays, a row per line.
    alignas (32) float byLine[8 * wideStride];
    for (int i = 0; i < padded; i += 8)
    {
        __m256 r[8];
        for (size_t j = 0; j < 8; ++j)
            r[j] = _mm256_load_ps (d + 8 * (i + (int) j));
        transpose8 (r);
        for (size_t k = 0; k < 8; ++k)
            _mm256_store_ps (byLine + k * wideStride + i, r[k]);
    }

    // Each line's values, a row per line, into d.
    float* values = d;
    for (size_t k = 0; k < 8; ++k)
    {
        const float* dk = byLine + k * wideStride;
        float* vk = values + k * wideStride;
        const auto w = (int) dk[0];
        const auto* b = ln.data[k];
        const auto base = (wp - (w + 2)) & mask;
        if (base + padded + 3 <= mask + 1)
        {
            // Sample i's four points, oldest first, start at base + i.
            const float* s = b + base;
            for (int i = 0; i < padded; i += 8)
            {
                const auto dv = _mm256_load_ps (dk + i);
                const auto t = _mm256_sub_ps (dv, _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (dv)));
                _mm256_store_ps (vk + i, cubicAvx (_mm256_loadu_ps (s + i + 3), _mm256_loadu_ps (s + i + 2), _mm256_loadu_ps (s + i + 1),
                                                   _mm256_loadu_ps (s + i), t));
            }
        }
        else
        {
            // The stream crosses the end of the buffer.
            for (int i = 0; i < count; ++i)
            {
                const auto t = dk[i] - (float) (int) dk[i];
                const auto at = wp + i;
                vk[i] = mx::catmullRom (b[(at - (w - 1)) & mask], b[(at - w) & mask], b[(at - (w + 1)) & mask], b[(at - (w + 2)) & mask], t);
            }
        }
    }

    // Back to a row per sample.
    for (int i = 0; i < padded; i += 8)
    {
        __m256 r[8];
        for (size_t k = 0; k < 8; ++k)
            r[k] = _mm256_load_ps (values + k * wideStride + i);
        transpose8 (r);
        for (size_t j = 0; j < 8; ++j)
            _mm256_store_ps (reads + 8 * (i + (int) j), r[j]);
    }
}

/** Pass 2 otherwise: sample by sample, each line from its own position. */
ORVA_AVX2 inline void readEach (const Lanes& ln, int wp, int mask, const float* d, float* reads, int count) noexcept
{
    const auto two = _mm256_set1_epi32 (2);
    const auto maskv = _mm256_set1_epi32 (mask), lastWhole = _mm256_set1_epi32 (mask - 3);
    for (int i = 0; i < count; ++i)
    {
        const auto at = (wp + i) & mask;
        const auto dv = _mm256_load_ps (d + 8 * i);
        const auto wv = _mm256_cvttps_epi32 (dv);
        const auto t = _mm256_sub_ps (dv, _mm256_cvtepi32_ps (wv));
        alignas (32) int w[8];
        _mm256_store_si256 ((__m256i*) w, wv);

        if (_mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (two, wv))) != 0)
        {
            alignas (32) float tt[8];
            _mm256_store_ps (tt, t);
            clampedReads (ln, at, mask, w, tt, reads + 8 * i);
            continue;
        }

        // The oldest of each line's four points, all eight at once; a read
        // that crosses the end of its buffer takes fourBack()'s wrapping path.
        const auto oldest = _mm256_and_si256 (_mm256_sub_epi32 (_mm256_set1_epi32 (at), _mm256_add_epi32 (wv, two)), maskv);
        __m256 q0, q1, q2, q3;
        if (_mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (oldest, lastWhole))) == 0)
        {
            alignas (32) int from[8];
            _mm256_store_si256 ((__m256i*) from, oldest);
            q0 = loadHalves (ln.data[0] + from[0], ln.data[4] + from[4]);
            q1 = loadHalves (ln.data[1] + from[1], ln.data[5] + from[5]);
            q2 = loadHalves (ln.data[2] + from[2], ln.data[6] + from[6]);
            q3 = loadHalves (ln.data[3] + from[3], ln.data[7] + from[7]);
        }
        else
        {
            q0 = pairBack (ln, 0, at, w, mask);
            q1 = pairBack (ln, 1, at, w, mask);
            q2 = pairBack (ln, 2, at, w, mask);
            q3 = pairBack (ln, 3, at, w, mask);
        }
        const auto t0 = _mm256_unpacklo_ps (q0, q1), t1 = _mm256_unpacklo_ps (q2, q3);
        const auto t2 = _mm256_unpackhi_ps (q0, q1), t3 = _mm256_unpackhi_ps (q2, q3);
        const auto p3 = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (1, 0, 1, 0));
        const auto p2 = _mm256_shuffle_ps (t0, t1, _MM_SHUFFLE (3, 2, 3, 2));
        const auto p1 = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (1, 0, 1, 0));
        const auto p0 = _mm256_shuffle_ps (t2, t3, _MM_SHUFFLE (3, 2, 3, 2));
        _mm256_store_ps (reads + 8 * i, cubicAvx (p0, p1, p2, p3, t));
    }
}

/** Pass 3: filters, Hadamard mix and limiter, sample by sample; the limited
    writes go to s and the filtered line outputs to o, a row per sample. */
ORVA_AVX2 inline void mixRun (Lanes& ln, const float* reads, const float* u0, const float* u1, float feed, float* s, float* o, int count) noexcept
{
    // Each sample's two inputs side by side, so that one load spreads them
    // over the eight lanes.
    alignas (32) float in[2 * wideRun];
    for (int i = 0; i < count; ++i)
    {
        in[2 * i] = u0[i] * feed;
        in[2 * i + 1] = u1[i] * feed;
    }

    auto damp = _mm256_loadu_ps (ln.dampState), cross = _mm256_loadu_ps (ln.crossState);
    const auto dc = _mm256_loadu_ps (ln.c->dampCoef), cc = _mm256_loadu_ps (ln.c->crossCoef);
    const auto gh = _mm256_loadu_ps (ln.c->gainHigh), gl = _mm256_loadu_ps (ln.c->gainLow);
    const auto ortho = _mm256_set1_ps (orthoScale);
    const auto signMask = _mm256_set1_ps (-0.0f);
    const auto knee = _mm256_set1_ps (0.8f);
    const auto m = (int) 0x80000000;
    const auto highHalf = _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, 0, 0, m, m, m, m));
    const auto odd = _mm256_castsi256_ps (_mm256_setr_epi32 (0, m, 0, m, 0, m, 0, m));
    const auto upper = _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, m, m, 0, 0, m, m));
    for (int i = 0; i < count; ++i)
    {
        const auto x = _mm256_load_ps (reads + 8 * i);
        using simd::F8;
        auto d = F8::of (damp), c = F8::of (cross);
        const auto ov = kernels::lineFilter (F8::of (x), d, c, F8::of (dc), F8::of (cc), F8::of (gh), F8::of (gl)).m();
        damp = d.m();
        cross = c.m();
        _mm256_store_ps (o + 8 * i, ov);

        // The butterflies of hadamard8(), in the same order.
        auto h = _mm256_add_ps (_mm256_xor_ps (ov, highHalf), _mm256_permute2f128_ps (ov, ov, 1));
        h = _mm256_add_ps (_mm256_xor_ps (h, odd), _mm256_shuffle_ps (h, h, _MM_SHUFFLE (2, 3, 0, 1)));
        h = _mm256_add_ps (_mm256_xor_ps (h, upper), _mm256_shuffle_ps (h, h, _MM_SHUFFLE (1, 0, 3, 2)));

        const auto feedIn = _mm256_castpd_ps (_mm256_broadcast_sd ((const double*) (in + 2 * i)));
        const auto sv = _mm256_add_ps (feedIn, _mm256_mul_ps (ortho, h));
        float* si = s + 8 * i;
        _mm256_store_ps (si, sv);
        if (_mm256_movemask_ps (_mm256_cmp_ps (_mm256_andnot_ps (signMask, sv), knee, _CMP_GE_OQ)) != 0)
            for (int k = 0; k < 8; ++k)
                si[k] = mx::softClip (si[k], 0.8f, 0.2f);
    }
    _mm256_storeu_ps (ln.dampState, damp);
    _mm256_storeu_ps (ln.crossState, cross);
}

/** Pass 4: the writes into the lines and the output matrix added to the
    reflections, eight samples at a time, a line per vector. */
ORVA_AVX2 inline void writeRun (const Lanes& ln, int wp, int mask, const float* s, const float* o, float* el, float* er, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        __m256 r[8];
        for (size_t j = 0; j < 8; ++j)
            r[j] = _mm256_load_ps (s + 8 * (i + (int) j));
        transpose8 (r);
        const auto at = (wp + i) & mask;
        if (at + 8 <= mask + 1)
        {
            for (size_t k = 0; k < 8; ++k)
                _mm256_storeu_ps (ln.data[k] + at, r[k]);
        }
        else
        {
            for (size_t k = 0; k < 8; ++k)
            {
                alignas (32) float v[8];
                _mm256_store_ps (v, r[k]);
                for (int j = 0; j < 8; ++j)
                    ln.data[k][(at + j) & mask] = v[j];
            }
        }

        for (size_t j = 0; j < 8; ++j)
            r[j] = _mm256_load_ps (o + 8 * (i + (int) j));
        transpose8 (r);
        using L = simd::Avx2;
        L::V q[8];
        for (size_t k = 0; k < 8; ++k)
            q[k] = L::V::of (r[k]);
        L::store (el + i, kernels::leftOutput (q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]) + L::load (el + i));
        L::store (er + i, kernels::rightOutput (q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]) + L::load (er + i));
    }
    for (; i < count; ++i)
    {
        const float* si = s + 8 * i;
        const float* ov = o + 8 * i;
        for (size_t k = 0; k < 8; ++k)
            ln.data[k][(wp + i) & mask] = si[k];
        el[i] = kernels::leftOutput (ov[0], ov[1], ov[2], ov[3], ov[4], ov[5], ov[6], ov[7]) + el[i];
        er[i] = kernels::rightOutput (ov[0], ov[1], ov[2], ov[3], ov[4], ov[5], ov[6], ov[7]) + er[i];
    }
}

/** A run of at most wideRun samples of the lines, no longer than the
    nearest point any read touches: its reads only see earlier writes. */
ORVA_AVX2 void linesRunAvx2 (Lanes& ln, int& wp, int mask, const float* u0, const float* u1, float feed, float* el, float* er, int count) noexcept
{
    alignas (32) float a[8 * wideStride], b[8 * wideStride], c[8 * wideRun];
    if (modulateRun (ln, a, count))
        readStreams (ln, wp, mask, a, b, count);
    else
        readEach (ln, wp, mask, a, b, count);
    mixRun (ln, b, u0, u1, feed, a, c, count);
    writeRun (ln, wp, mask, a, c, el, er, count);
    wp = (wp + count) & mask;
}
#endif
} // namespace

void OrvaEngine::gatherLineCoefficients() noexcept
{
    auto& c = lineCoefs;
    for (size_t k = 0; k < 8; ++k)
    {
        const auto& f = lineFilters[k];
        c.dampCoef[k] = f.dampCoef;
        c.crossCoef[k] = f.crossCoef;
        c.gainLow[k] = f.gainLow;
        c.gainHigh[k] = f.gainHigh;
        c.lineDelay[k] = (float) lineLen[k] - modDepth;
    }
    for (size_t j = 0; j < 14; ++j)
    {
        c.erLeft[j] = 1.0f - erPan[j];
        c.erRight[j] = erPan[j];
        for (size_t lane = 0; lane < 8; ++lane)
        {
            c.erSplat[j][0][lane] = erGain[j];
            c.erSplat[j][1][lane] = c.erLeft[j];
            c.erSplat[j][2][lane] = c.erRight[j];
        }
    }

    for (size_t ch = 0; ch < 2; ++ch)
    {
        int shortest = std::numeric_limits<int>::max();
        for (const auto& ap : diffusers[ch])
            shortest = std::min (shortest, (int) ap.delay);
        c.diffShortest[ch] = shortest;
    }
    for (size_t side = 0; side < 2; ++side)
    {
        int far = 0, near = std::numeric_limits<int>::max();
        for (size_t j = side; j < 14; j += 2)
        {
            far = std::max (far, erDelay[j]);
            near = std::min (near, erDelay[j]);
        }
        c.erFar[side] = far;
        c.erSpread[side] = far - near;
        for (size_t j = side; j < 14; j += 2)
            c.erAhead[j] = far - erDelay[j];
    }

    // The nearest point a cubic read touches lies floor(len - 2 depth) - 1
    // samples back.
    int ahead = 256;
    for (auto len : lineLen)
        ahead = std::min (ahead, (int) ((float) len - 2.0f * modDepth) - 2);
    c.ahead = std::max (ahead, 1);

    c.lineLen = lineLen;
    lineCoefsStale = false;
}

OrvaEngine::Hold OrvaEngine::holdForBlock() noexcept
{
    float g = 1.0f;
    bool inputShut = false;
    if (type == 10)
    {
        const auto k = (int) std::lround (params.decay * 10.0f);
        if (k <= 0)
        {
            // Mode 0: the held sound is wiped once and the network rings out
            // with the shortest decay.
            if (! freezeCleared)
            {
                for (auto& line : lines)
                    line.clear();
                freezeCleared = true;
            }
            frozen = false;
        }
        else
        {
            // Mode 0.1 holds the sound and shuts the input out; 0.2 and
            // above hold it and keep adding to it.
            freezeCleared = false;
            frozen = true;
            inputShut = k == 1;
            g = inputShut ? 0.0f : 1.0f;
        }
        update (params);
    }
    else if (type == 0 && params.decay >= 9.85f && params.low == 0 && params.high == 0)
    {
        // AMBIENCE at the top of its range with flat filters holds for ever.
        if (! frozen)
        {
            frozen = true;
            update (params);
        }
    }
    else if (frozen)
    {
        frozen = false;
        update (params);
    }

    return { g, inputShut, (inputShut && frozen) ? 0.0f : 1.0f };
}

void OrvaEngine::processReverb (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto fs = sampleRate;
    const auto p = std::max (1.0f, params.predelay * 0.001f * fs);
    const auto pi = (int) p;

    // Input feed and the freeze modes.
    const auto hold = holdForBlock();
    const auto g = hold.input;
    const bool inputShut = hold.inputShut;
    const auto gate = hold.gate;
    const auto feed = lineInput * gate;

    // What follows only from the settings is gathered when they change.
    if (lineCoefsStale)
        gatherLineCoefficients();
    const auto& erL = lineCoefs.erLeft;
    const auto& erR = lineCoefs.erRight;
    const bool hasEr = erLevel > 0.0f;

    Lanes ln;
    static_cast<LineState&> (ln) = lineState;
    ln.c = &lineCoefs;
    for (size_t k = 0; k < 8; ++k)
        ln.data[k] = lines[k].buffer.data();
    ln.mods = lineMod.data();
    ln.depth = modDepth;

    // All eight lines share one size and advance together.
    const auto mask = lines[0].mask;
    auto wp = lines[0].writePos;
    const bool modulated = modDepth > 0.0f;
    [[maybe_unused]] const bool wide = wideVectors;

    // Everything ahead of the lines depends only on the input, so it runs a
    // chunk at a time, stage by stage; the lines then run sample by sample.
    // Each stage does per sample exactly what it would do interleaved.
    OutputStage stage (*this);
    constexpr int chunk = 256;
    alignas (16) float u[2][chunk], el[chunk], er[chunk];
#if ORVA_HAS_SSE2
    // The nearest point a cubic read touches lies floor(len - 2 depth) - 1
    // samples back.
    const auto ahead = lineCoefs.ahead;
#endif
    for (int i0 = 0; i0 < n; i0 += chunk)
    {
        const auto c = std::min (chunk, n - i0);
        const int wp0[2] = { pre[0].writePos, pre[1].writePos };

        inputRun (*this, inL + i0, inR + i0, g, ! inputShut, c);

        if (hasEr)
        {
            // Usually no tap's run crosses the end of its line: then all 14
            // are summed in one pass, each sample still adding them in order.
            // Each line's taps read one stretch, from its longest tap's
            // position on; when that stretch does not wrap, none of them does.
            const float* farthest[2];
            bool whole = true;
            for (size_t side = 0; side < 2; ++side)
            {
                const auto& line = pre[side];
                const auto at = (wp0[side] + 1 - pi - lineCoefs.erFar[side]) & line.mask;
                farthest[side] = line.buffer.data() + at;
                whole = whole && at + lineCoefs.erSpread[side] + c <= line.mask + 1;
            }
            if (whole)
            {
                const float* src[14];
                for (size_t j = 0; j < 14; ++j)
                    src[j] = farthest[j & 1] + lineCoefs.erAhead[j];
                simd::dispatch (wide, [&] (auto lane) {
                    kernels::reflections<decltype (lane)> (src, lineCoefs.erSplat, el, er, c);
                });
            }
            else
            {
                reflectionsWrapping (*this, erL.data(), erR.data(), wp0, pi, el, er, c);
            }
        }
        else
        {
            std::fill (el, el + c, 0.0f);
            std::fill (er, er + c, 0.0f);
        }

        simd::dispatch (wide, [&] (auto lane) { kernels::diffuse<decltype (lane)> (pre, diffusers, wp0, p, lineCoefs.diffShortest.data(), u, c); });

#if ORVA_HAS_SSE2
        // A line is read at least `ahead` samples back, so the reads of that
        // many samples only see what earlier samples wrote: do them first,
        // then filter, mix and write sample by sample. The output stage runs
        // last, over the whole chunk, so that its filters' chains do not
        // lengthen the lines' critical path.
 #if ORVA_HAS_AVX2
        const auto runMax = wide && modulated ? std::min (ahead, wideRun) : ahead;
 #else
        const auto runMax = ahead;
 #endif
        for (int s0 = 0; s0 < c; s0 += runMax)
        {
            const auto len = std::min (runMax, c - s0);
 #if ORVA_HAS_AVX2
            if (wide && modulated)
            {
                linesRunAvx2 (ln, wp, mask, u[0] + s0, u[1] + s0, feed, el + s0, er + s0, len);
                continue;
            }
 #endif
            linesRunSse (ln, modulated, wp, mask, u[0] + s0, u[1] + s0, feed, el + s0, er + s0, len);
        }
        stage.run (outL + i0, outR + i0, el, er, c);
#else
        for (int i = 0; i < c; ++i)
        {
            alignas (16) float o[8];
            linesScalar (ln, modulated, wp, mask, u[0][i] * feed, u[1][i] * feed, o);
            wp = (wp + 1) & mask;
            el[i] = kernels::leftOutput (o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]) + el[i];
            er[i] = kernels::rightOutput (o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]) + er[i];
        }
        stage.run (outL + i0, outR + i0, el, er, c);
#endif
    }

    stage.finish();
    lineState = ln;
    for (auto& line : lines)
        line.writePos = wp;
}

} // namespace orva
