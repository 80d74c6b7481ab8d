#pragma once

#include "engine/Filters.h"
#include "engine/InputStage.h" // ORVA_HAS_SSE2, ORVA_HAS_AVX2

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstring>

namespace orva
{

struct PairTables;

/** A biquad advanced four samples per step. The four outputs and the next
    state of a step are fixed linear combinations of the state and the four
    inputs; the tables of those combinations are found by running the filter
    itself (in double precision) on unit states and unit impulses.

    The plain recurrence waits for each output before it can start the next
    one; a step's products and sums do not wait for each other, so four
    samples cost about as much as one did. The outputs differ from the plain
    recurrence by float rounding only.

    Steps fall on every fourth sample since the last reset, wherever the
    host's blocks begin: a run that ends inside a step keeps its inputs and
    the step's starting state, and the next run completes it. An output
    depends only on the inputs up to its own, so the outputs of a step can
    be given as they arrive; with that, how the host slices the audio does
    not change a single sample. The Biquad's z1 and z2 hold the state at the
    start of the step in progress. */
struct BiquadSteps
{
    // Coefficients the tables were made for; made = false until the first run.
    bool made = false;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    // Outputs j = 0..3 of a step, from z1, from z2 and from input m.
    alignas (16) float outFromZ1[4] {}, outFromZ2[4] {}, outFromX[4][4] {};
    // The next state (z1 in lane 0, z2 in lane 1), from the same.
    alignas (16) float stateFromZ1[4] {}, stateFromZ2[4] {}, stateFromX[4][4] {};

    // Inputs of the step in progress, and how many of them have arrived.
    alignas (16) float pending[4] {};
    int phase = 0;

    bool madeFor (const mx::Biquad& f) const noexcept
    {
        // The five coefficients lie side by side in both, compared as bits.
        return made && std::memcmp (&f.b0, &b0, 5 * sizeof (float)) == 0;
    }

    void makeFor (const mx::Biquad& f) noexcept;

    /** Forgets the step in progress; with the filter's state cleared. */
    void reset() noexcept { phase = 0; }

    /** f over n samples from in to out (which may be the same array). */
    void run (mx::Biquad& f, const float* in, float* out, int n) noexcept;

    /** The two channels' filters over the same n samples. With wide set
        (the processor has AVX2) both run in one 256-bit vector, to the bit
        as run() would give them. */
    static void runPair (PairTables& pair, BiquadSteps& left, mx::Biquad& fl, BiquadSteps& right, mx::Biquad& fr, const float* inL,
                         const float* inR, float* outL, float* outR, int n, bool wide) noexcept;

    /** How a run of n samples of two filters at the same point of their
        steps splits for a pass that does whole steps of both at once: the
        step in progress, then whole steps, then the next step begun.
        partial (from, count) runs the pieces that are not whole steps,
        whole (from, count) the whole steps, with the pair's tables made.
        Returns false, having done nothing, where the filters are at
        different points (then the caller runs them one by one). */
    template <typename Partial, typename Whole>
    static bool splitPair (PairTables& pair, BiquadSteps& left, const mx::Biquad& fl, BiquadSteps& right, const mx::Biquad& fr, int n,
                           Partial&& partial, Whole&& whole) noexcept;
};

/** Two filters' step tables side by side, the left filter's in the low
    half of each row and the right one's in the high half: what the 256-bit
    pass over both channels reads. Kept between blocks and made again, with
    the two filters' own tables, when either filter's coefficients differ
    from those it was made for. */
struct PairTables
{
    alignas (32) float rows[12][8] {};
    std::array<uint32_t, 10> madeFrom {}; // both filters' coefficients, as bits
    bool made = false;

    static std::array<uint32_t, 10> coefficientsOf (const mx::Biquad& fl, const mx::Biquad& fr) noexcept
    {
        const auto bits = [] (float v) { return std::bit_cast<uint32_t> (v); };
        return { bits (fl.b0), bits (fl.b1), bits (fl.b2), bits (fl.a1), bits (fl.a2),
                 bits (fr.b0), bits (fr.b1), bits (fr.b2), bits (fr.a1), bits (fr.a2) };
    }

    bool madeFor (const mx::Biquad& fl, const mx::Biquad& fr) const noexcept { return made && coefficientsOf (fl, fr) == madeFrom; }

    void makeFor (BiquadSteps& left, const mx::Biquad& fl, BiquadSteps& right, const mx::Biquad& fr) noexcept;
};

template <typename Partial, typename Whole>
bool BiquadSteps::splitPair (PairTables& pair, BiquadSteps& left, const mx::Biquad& fl, BiquadSteps& right, const mx::Biquad& fr, int n,
                             Partial&& partial, Whole&& whole) noexcept
{
    if (left.phase != right.phase)
        return false;
    int i = left.phase > 0 ? std::min (4 - left.phase, n) : 0;
    if (i > 0)
        partial (0, i);
    const auto steps = (n - i) & ~3;
    if (steps > 0)
    {
        if (! pair.madeFor (fl, fr))
            pair.makeFor (left, fl, right, fr);
        whole (i, steps);
        i += steps;
    }
    if (i < n)
        partial (i, n - i);
    return true;
}

#if ORVA_HAS_SSE2
namespace detail
{
/** A step's tables in registers. */
struct StepTables
{
    __m128 oz1, oz2, ox0, ox1, ox2, ox3, sz1, sz2, sx0, sx1, sx2, sx3;

    explicit StepTables (const BiquadSteps& s) noexcept
        : oz1 (_mm_load_ps (s.outFromZ1)), oz2 (_mm_load_ps (s.outFromZ2)),
          ox0 (_mm_load_ps (s.outFromX[0])), ox1 (_mm_load_ps (s.outFromX[1])),
          ox2 (_mm_load_ps (s.outFromX[2])), ox3 (_mm_load_ps (s.outFromX[3])),
          sz1 (_mm_load_ps (s.stateFromZ1)), sz2 (_mm_load_ps (s.stateFromZ2)),
          sx0 (_mm_load_ps (s.stateFromX[0])), sx1 (_mm_load_ps (s.stateFromX[1])),
          sx2 (_mm_load_ps (s.stateFromX[2])), sx3 (_mm_load_ps (s.stateFromX[3]))
    {
    }

    /** One step: the four outputs of inputs x from state z (z1, z2 in lanes
        0 and 1), and the state after them. Output j takes nothing from
        inputs after j (their table entries are exactly zero), so a step
        whose later inputs are not known yet gives its first outputs right. */
    void step (__m128 x, __m128 z, __m128& y, __m128& next) const noexcept
    {
        const auto x0 = _mm_shuffle_ps (x, x, _MM_SHUFFLE (0, 0, 0, 0));
        const auto x1 = _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1));
        const auto x2 = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 2, 2));
        const auto x3 = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 3, 3));
        const auto z1 = _mm_shuffle_ps (z, z, _MM_SHUFFLE (0, 0, 0, 0));
        const auto z2 = _mm_shuffle_ps (z, z, _MM_SHUFFLE (1, 1, 1, 1));

        // The input terms first: they do not wait for the state.
        const auto yx = _mm_add_ps (_mm_add_ps (_mm_mul_ps (ox0, x0), _mm_mul_ps (ox1, x1)),
                                    _mm_add_ps (_mm_mul_ps (ox2, x2), _mm_mul_ps (ox3, x3)));
        const auto sx = _mm_add_ps (_mm_add_ps (_mm_mul_ps (sx0, x0), _mm_mul_ps (sx1, x1)),
                                    _mm_add_ps (_mm_mul_ps (sx2, x2), _mm_mul_ps (sx3, x3)));
        y = _mm_add_ps (yx, _mm_add_ps (_mm_mul_ps (oz1, z1), _mm_mul_ps (oz2, z2)));
        next = _mm_add_ps (sx, _mm_add_ps (_mm_mul_ps (sz1, z1), _mm_mul_ps (sz2, z2)));
    }
};
} // namespace detail
#endif

#if ORVA_HAS_AVX2
/** Two filters' step tables in 256-bit vectors, the left filter in the low
    half and the right one in the high half: step() is StepTables::step()
    on both at once, the same operations in the same order and no fused
    multiply-adds, so the results are the same to the bit. For processors
    with AVX2 only. */
struct PairSteps
{
    __m256 oz1, oz2, ox0, ox1, ox2, ox3, sz1, sz2, sx0, sx1, sx2, sx3;

    ORVA_AVX2 explicit PairSteps (const PairTables& t) noexcept
        : oz1 (row (t, 0)), oz2 (row (t, 1)), ox0 (row (t, 2)), ox1 (row (t, 3)), ox2 (row (t, 4)), ox3 (row (t, 5)),
          sz1 (row (t, 6)), sz2 (row (t, 7)), sx0 (row (t, 8)), sx1 (row (t, 9)), sx2 (row (t, 10)), sx3 (row (t, 11))
    {
    }

    ORVA_AVX2 static __m256 row (const PairTables& t, size_t k) noexcept { return _mm256_load_ps (t.rows[k]); }

    ORVA_AVX2 static __m256 state (const mx::Biquad& fa, const mx::Biquad& fb) noexcept
    {
        return _mm256_setr_ps (fa.z1, fa.z2, 0.0f, 0.0f, fb.z1, fb.z2, 0.0f, 0.0f);
    }

    ORVA_AVX2 static void keep (__m256 z, mx::Biquad& fa, mx::Biquad& fb) noexcept
    {
        alignas (32) float s[8];
        _mm256_store_ps (s, z);
        fa.z1 = s[0];
        fa.z2 = s[1];
        fb.z1 = s[4];
        fb.z2 = s[5];
    }

    /** Four samples of each: x holds the left inputs low, the right high. */
    ORVA_AVX2 void step (__m256 x, __m256 z, __m256& y, __m256& next) const noexcept
    {
        const auto x0 = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (0, 0, 0, 0));
        const auto x1 = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1));
        const auto x2 = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 2, 2));
        const auto x3 = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 3, 3));
        const auto z1 = _mm256_shuffle_ps (z, z, _MM_SHUFFLE (0, 0, 0, 0));
        const auto z2 = _mm256_shuffle_ps (z, z, _MM_SHUFFLE (1, 1, 1, 1));
        const auto yx = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (ox0, x0), _mm256_mul_ps (ox1, x1)),
                                       _mm256_add_ps (_mm256_mul_ps (ox2, x2), _mm256_mul_ps (ox3, x3)));
        const auto sx = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (sx0, x0), _mm256_mul_ps (sx1, x1)),
                                       _mm256_add_ps (_mm256_mul_ps (sx2, x2), _mm256_mul_ps (sx3, x3)));
        y = _mm256_add_ps (yx, _mm256_add_ps (_mm256_mul_ps (oz1, z1), _mm256_mul_ps (oz2, z2)));
        next = _mm256_add_ps (sx, _mm256_add_ps (_mm256_mul_ps (sz1, z1), _mm256_mul_ps (sz2, z2)));
    }
};
#endif

static_assert (offsetof (mx::Biquad, a2) == 4 * sizeof (float) && offsetof (BiquadSteps, a2) - offsetof (BiquadSteps, b0) == 4 * sizeof (float),
               "madeFor() compares the five coefficients as one block");

inline void BiquadSteps::run (mx::Biquad& f, const float* in, float* out, int n) noexcept
{
#if ORVA_HAS_SSE2
    if (n <= 0)
        return;
    if (! madeFor (f))
        makeFor (f);

    const detail::StepTables tables (*this);
    auto z = _mm_setr_ps (f.z1, f.z2, 0.0f, 0.0f);
    __m128 y, next;
    alignas (16) float ys[4];
    int i = 0;

    if (phase > 0)
    {
        // Complete the step in progress as far as this run reaches.
        const auto m = std::min (4 - phase, n);
        for (int j = 0; j < m; ++j)
            pending[phase + j] = in[j];
        tables.step (_mm_load_ps (pending), z, y, next);
        _mm_store_ps (ys, y);
        for (int j = 0; j < m; ++j)
            out[j] = ys[phase + j];
        phase += m;
        if (phase < 4)
            return;
        z = next;
        phase = 0;
        i = m;
    }

    for (; i + 4 <= n; i += 4)
    {
        tables.step (_mm_loadu_ps (in + i), z, y, next);
        _mm_storeu_ps (out + i, y);
        z = next;
    }

    if (i < n)
    {
        // A step begun: its outputs so far, its inputs kept for the next run.
        phase = n - i;
        for (int j = 0; j < 4; ++j)
            pending[j] = j < phase ? in[i + j] : 0.0f;
        tables.step (_mm_load_ps (pending), z, y, next);
        _mm_store_ps (ys, y);
        for (int j = 0; j < phase; ++j)
            out[i + j] = ys[j];
    }

    alignas (16) float state[4];
    _mm_store_ps (state, z);
    f.z1 = state[0];
    f.z2 = state[1];
#else
    for (int i = 0; i < n; ++i)
        out[i] = f.process (in[i]);
#endif
}

} // namespace orva
