#pragma once

#include "engine/Filters.h"
#include "engine/simd/Lanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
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

    /** run() with lane type L: four-sample steps where it has four lanes,
        the plain recurrence otherwise. */
    template <typename L>
    void runWith (mx::Biquad& f, const float* in, float* out, int n) noexcept;

    /** The two channels' filters over the same n samples. On the wide path
        (the processor has AVX2) both run in one 256-bit vector, to the bit
        as run() would give them; on the scalar path, the plain recurrence. */
    static void runPair (PairTables& pair, BiquadSteps& left, mx::Biquad& fl, BiquadSteps& right, mx::Biquad& fr, const float* inL,
                         const float* inR, float* outL, float* outR, int n, simd::Path path) noexcept;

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

/** A step's tables in registers, over a vector of four lanes (one filter's
    four samples) or of eight (two filters side by side, each in its own
    half): the rows in the order outFromZ1, outFromZ2, outFromX[0..3],
    stateFromZ1, stateFromZ2, stateFromX[0..3]. */
template <typename V>
struct StepTables
{
    V oz1, oz2, ox0, ox1, ox2, ox3, sz1, sz2, sx0, sx1, sx2, sx3;

    explicit StepTables (const float* const* rows) noexcept
        : oz1 (V::at (rows[0])), oz2 (V::at (rows[1])), ox0 (V::at (rows[2])), ox1 (V::at (rows[3])), ox2 (V::at (rows[4])), ox3 (V::at (rows[5])),
          sz1 (V::at (rows[6])), sz2 (V::at (rows[7])), sx0 (V::at (rows[8])), sx1 (V::at (rows[9])), sx2 (V::at (rows[10])),
          sx3 (V::at (rows[11]))
    {
    }

    /** One step: the four outputs of inputs x from state z (z1, z2 in the
        first two lanes of each group of four), and the state after them.
        Output j takes nothing from inputs after j (their table entries are
        exactly zero), so a step whose later inputs are not known yet gives
        its first outputs right. */
    ORVA_INLINE void step (V x, V z, V& y, V& next) const noexcept
    {
        const auto x0 = x.template spread<0>(), x1 = x.template spread<1>(), x2 = x.template spread<2>(), x3 = x.template spread<3>();
        const auto z1 = z.template spread<0>(), z2 = z.template spread<1>();

        // The input terms first: they do not wait for the state.
        const auto yx = (ox0 * x0 + ox1 * x1) + (ox2 * x2 + ox3 * x3);
        const auto sx = (sx0 * x0 + sx1 * x1) + (sx2 * x2 + sx3 * x3);
        y = yx + (oz1 * z1 + oz2 * z2);
        next = sx + (sz1 * z1 + sz2 * z2);
    }
};

/** The rows of one filter's tables, in StepTables' order. */
inline std::array<const float*, 12> rowsOf (const BiquadSteps& s) noexcept
{
    return { s.outFromZ1, s.outFromZ2, s.outFromX[0], s.outFromX[1], s.outFromX[2], s.outFromX[3],
             s.stateFromZ1, s.stateFromZ2, s.stateFromX[0], s.stateFromX[1], s.stateFromX[2], s.stateFromX[3] };
}

/** The rows of a pair's tables. */
inline std::array<const float*, 12> rowsOf (const PairTables& t) noexcept
{
    std::array<const float*, 12> rows {};
    for (size_t k = 0; k < 12; ++k)
        rows[k] = t.rows[k];
    return rows;
}

/** Two filters' states in one vector of eight, each in its own half
    (z1, z2, 0, 0), and back. */
template <typename V>
ORVA_INLINE V pairState (const mx::Biquad& fa, const mx::Biquad& fb) noexcept
{
    return V::set (fa.z1, fa.z2, 0.0f, 0.0f, fb.z1, fb.z2, 0.0f, 0.0f);
}

template <typename V>
ORVA_INLINE void keepPairState (V z, mx::Biquad& fa, mx::Biquad& fb) noexcept
{
    alignas (32) float s[8];
    std::memcpy (s, &z, sizeof s);
    fa.z1 = s[0];
    fa.z2 = s[1];
    fb.z1 = s[4];
    fb.z2 = s[5];
}

static_assert (offsetof (mx::Biquad, a2) == 4 * sizeof (float) && offsetof (BiquadSteps, a2) - offsetof (BiquadSteps, b0) == 4 * sizeof (float),
               "madeFor() compares the five coefficients as one block");

template <typename L>
void BiquadSteps::runWith (mx::Biquad& f, const float* in, float* out, int n) noexcept
{
    if constexpr (L::width < 4)
    {
        // Without four lanes, the plain recurrence.
        for (int i = 0; i < n; ++i)
            out[i] = f.process (in[i]);
    }
    else
    {
        using V = typename L::V;
        if (n <= 0)
            return;
        if (! madeFor (f))
            makeFor (f);

        const StepTables<V> tables (rowsOf (*this).data());
        auto z = V::set (f.z1, f.z2, 0.0f, 0.0f);
        V y, next;
        alignas (16) float ys[4];
        int i = 0;

        if (phase > 0)
        {
            // Complete the step in progress as far as this run reaches.
            const auto m = std::min (4 - phase, n);
            for (int j = 0; j < m; ++j)
                pending[phase + j] = in[j];
            tables.step (V::at (pending), z, y, next);
            L::storeAligned (ys, y);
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
            tables.step (L::load (in + i), z, y, next);
            L::store (out + i, y);
            z = next;
        }

        if (i < n)
        {
            // A step begun: its outputs so far, its inputs kept for the next run.
            phase = n - i;
            for (int j = 0; j < 4; ++j)
                pending[j] = j < phase ? in[i + j] : 0.0f;
            tables.step (V::at (pending), z, y, next);
            L::storeAligned (ys, y);
            for (int j = 0; j < phase; ++j)
                out[i + j] = ys[j];
        }

        alignas (16) float state[4];
        L::storeAligned (state, z);
        f.z1 = state[0];
        f.z2 = state[1];
    }
}

inline void BiquadSteps::run (mx::Biquad& f, const float* in, float* out, int n) noexcept
{
    runWith<simd::Baseline> (f, in, out, n);
}

} // namespace orva
