#pragma once

// The eight modulated reverb lines over a run of samples, in four passes:
//   1. the modulators, sample by sample: each line's read delay
//   2. the reads: as four steady streams through each line's buffer where
//      no line's whole-sample delay moves during the run, otherwise sample
//      by sample, each line from its own position
//   3. damping, two-band decay, the 8 x 8 Hadamard mix and the limiter,
//      sample by sample
//   4. the writes into the lines and the output matrix, a group of samples
//      at a time
// The schedule of the lines of OrvaEngine::plainReverb (PlainForms.cpp):
// per sample and per line the same operations in the same order, so every
// lane width gives the plain form's bits. Scratch holds a row of eight
// floats per sample (one per line); a lane group of a row is width lines of
// one sample. At width 1 this is still the four-pass schedule, not the
// plain loop.

#include "engine/DelayLine.h"
#include "engine/Kernels.h"
#include "engine/SoftClip.h"
#include "engine/kernels/LineNetwork.h"
#include "engine/kernels/LineParts.h"
#include "engine/simd/Lanes.h"

#include <algorithm>
#include <cstddef>

namespace orva::kernels
{

/** One line's samples of a run in the scratch, with room for a last group
    of eight. */
inline constexpr int lineStride = lineRun + 8;

/** A row of the scratch as lane groups. */
template <typename L>
inline constexpr int groupsOf = 8 / L::width;

/** Exact clamped cubic reads of one sample, line by line, for delays w + t
    below two samples, where the read clamps its newest points. The lines
    are far longer than their modulation, but the rule is kept anyway. */
template <typename L>
ORVA_LANE_INLINE void clampedReads (const LineNetwork& ln, int wp, int mask, const int* w, const float* t, float* v) noexcept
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

/** Pass 1: the modulators. Leaves each sample's eight read delays in d (a
    row per sample) and returns whether every line keeps one whole-sample
    delay, at least 2, through the run. */
template <typename L>
ORVA_LANE_INLINE bool modulate (LineNetwork& ln, float* d, int count) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    using V = typename L::V;
    using I = typename L::I;
    const auto depth = L::splat (ln.depth);
    V lineDelay[groupsOf<L>], value[groupsOf<L>], step[groupsOf<L>];
    I countdown[groupsOf<L>], first[groupsOf<L>], moved[groupsOf<L>];
    for (int g = 0; g < G; ++g)
    {
        lineDelay[g] = L::loadAligned (ln.c->lineDelay + g * W);
        value[g] = L::loadAligned (ln.lfoValue + g * W);
        step[g] = L::loadAligned (ln.lfoStep + g * W);
        countdown[g] = L::loadInts (ln.lfoCount + g * W);
        first[g] = L::zeroInts();
        moved[g] = L::zeroInts();
    }

    // Sample i's modulator steps and read delays; w gets the delays' whole
    // samples. The run is steady when every sample's match the first's.
    const auto advance = [&] (int i, I (&w)[groupsOf<L>]) {
        bool ends = false;
        for (int g = 0; g < G; ++g)
        {
            countdown[g] = L::minusOne (countdown[g]);
            ends = ends | L::anyBelow (countdown[g], 1);
        }
        if (ends)
        {
            // A segment ends: its modulator draws the next target.
            for (int g = 0; g < G; ++g)
            {
                L::storeInts (ln.lfoCount + g * W, countdown[g]);
                L::storeAligned (ln.lfoValue + g * W, value[g]);
                L::storeAligned (ln.lfoStep + g * W, step[g]);
            }
            for (size_t k = 0; k < 8; ++k)
                if (ln.lfoCount[k] < 1)
                    ln.refresh (k);
            for (int g = 0; g < G; ++g)
            {
                countdown[g] = L::loadInts (ln.lfoCount + g * W);
                step[g] = L::loadAligned (ln.lfoStep + g * W);
            }
        }

        for (int g = 0; g < G; ++g)
        {
            value[g] = value[g] + step[g];
            const auto dg = lineDelay[g] - value[g] * depth;
            L::storeAligned (d + 8 * i + g * W, dg);
            w[g] = L::wholeOf (dg);
        }
    };

    advance (0, first);
    for (int i = 1; i < count; ++i)
    {
        I w[groupsOf<L>];
        advance (i, w);
        for (int g = 0; g < G; ++g)
            moved[g] = L::either (moved[g], L::differ (w[g], first[g]));
    }

    bool steady = true;
    for (int g = 0; g < G; ++g)
    {
        L::storeAligned (ln.lfoValue + g * W, value[g]);
        L::storeAligned (ln.lfoStep + g * W, step[g]);
        L::storeInts (ln.lfoCount + g * W, countdown[g]);
        steady = steady & ! L::anyNonZero (moved[g]) & ! L::anyBelow (first[g], 2);
    }
    return steady;
}

/** Moves the scratch between a row per sample (rows) and a row per line
    (lines), a square of width samples by width lines at a time: the same
    transpose either way, only the source and the destination swap. */
template <typename L, bool intoLines>
ORVA_LANE_INLINE void reshape (const float* from, float* to, int padded) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    const auto rowAt = [] (int i, int j, int g) { return 8 * (i + j) + g * W; };
    const auto lineAt = [] (int i, int j, int g) { return (g * W + j) * lineStride + i; };
    for (int i = 0; i < padded; i += W)
        for (int g = 0; g < G; ++g)
        {
            typename L::V r[L::width];
            for (int j = 0; j < W; ++j)
                r[j] = L::loadAligned (from + (intoLines ? rowAt (i, j, g) : lineAt (i, j, g)));
            L::transpose (r);
            for (int j = 0; j < W; ++j)
                L::storeAligned (to + (intoLines ? lineAt (i, j, g) : rowAt (i, j, g)), r[j]);
        }
}

/** A row per sample (rows) to a row per line (lines). */
template <typename L>
ORVA_LANE_INLINE void toLines (const float* rows, float* lines, int padded) noexcept
{
    reshape<L, true> (rows, lines, padded);
}

/** toLines() the other way round. */
template <typename L>
ORVA_LANE_INLINE void toRows (const float* lines, float* rows, int padded) noexcept
{
    reshape<L, false> (lines, rows, padded);
}

/** Pass 2 where every line keeps its whole-sample delay: each line's reads
    are then four steady streams through its buffer, width samples at a
    time. d holds the delays (a row per sample) and is used as scratch;
    reads gets the values, a row per sample. */
template <typename L>
ORVA_LANE_INLINE void readStreams (const LineNetwork& ln, int wp, int mask, float* d, float* reads, int count) noexcept
{
    constexpr int W = L::width;
    const auto padded = (count + W - 1) / W * W;
    for (int i = 8 * count; i < 8 * padded; ++i)
        d[i] = 0.0f;

    alignas (32) float byLine[8 * lineStride];
    toLines<L> (d, byLine, padded);

    // Each line's values, a row per line, into d.
    float* values = d;
    for (size_t k = 0; k < 8; ++k)
    {
        const float* dk = byLine + k * lineStride;
        float* vk = values + k * lineStride;
        const auto w = (int) dk[0];
        const auto* b = ln.data[k];
        const auto base = (wp - (w + 2)) & mask;
        if (base + padded + 3 <= mask + 1)
        {
            // Sample i's four points, oldest first, start at base + i.
            const float* s = b + base;
            for (int i = 0; i < padded; i += W)
            {
                const auto t = L::fraction (L::loadAligned (dk + i));
                L::storeAligned (vk + i, mx::catmullRom (L::load (s + i + 3), L::load (s + i + 2), L::load (s + i + 1), L::load (s + i), t));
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

    toRows<L> (values, reads, padded);
}

/** Pass 2 otherwise: sample by sample, each line from its own position. */
template <typename L>
ORVA_LANE_INLINE void readEach (const LineNetwork& ln, int wp, int mask, const float* d, float* reads, int count) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    for (int i = 0; i < count; ++i)
    {
        const auto at = (wp + i) & mask;
        typename L::I w[groupsOf<L>];
        typename L::V t[groupsOf<L>];
        bool near = false;
        for (int g = 0; g < G; ++g)
        {
            const auto dv = L::loadAligned (d + 8 * i + g * W);
            w[g] = L::wholeOf (dv);
            t[g] = L::fraction (dv);
            near = near | L::anyBelow (w[g], 2);
        }
        if (near)
        {
            alignas (32) int wk[8];
            alignas (32) float tk[8];
            for (int g = 0; g < G; ++g)
            {
                L::storeInts (wk + g * W, w[g]);
                L::storeAligned (tk + g * W, t[g]);
            }
            clampedReads<L> (ln, at, mask, wk, tk, reads + 8 * i);
            continue;
        }

        // Each line's four points, the oldest w + 2 samples back; where
        // none of them crosses the end of its buffer they are loaded as
        // they lie.
        alignas (32) int from[8];
        bool wraps = false;
        for (int g = 0; g < G; ++g)
        {
            const auto oldest = L::andInts (L::minusInts (L::splatInts (at - 2), w[g]), L::splatInts (mask));
            wraps = wraps | L::anyAbove (oldest, mask - 3);
            L::storeInts (from + g * W, oldest);
        }
        for (int g = 0; g < G; ++g)
        {
            typename L::V p0, p1, p2, p3;
            if (wraps)
                L::fourPoints (ln.data + g * W, from + g * W, mask, p0, p1, p2, p3);
            else
                L::fourPointsWhole (ln.data + g * W, from + g * W, p0, p1, p2, p3);
            L::storeAligned (reads + 8 * i + g * W, mx::catmullRom (p0, p1, p2, p3, t[g]));
        }
    }
}

/** Pass 2 without modulation: each line read at its own length. */
template <typename L>
ORVA_LANE_INLINE void readFixed (const LineNetwork& ln, int wp, int mask, float* reads, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        for (size_t k = 0; k < 8; ++k)
            reads[8 * i + (int) k] = ln.data[k][(wp + i - ln.c->lineLen[k]) & mask];
}

/** One stage of the fast Walsh-Hadamard transform over a row: lines whose
    index differs in bit m pair up; the lower one gets their sum, the upper
    one the lower minus the upper. Across lane groups where m reaches past
    a group, inside each group otherwise. */
template <typename L, int m>
ORVA_LANE_INLINE void hadamardStage (typename L::V (&v)[groupsOf<L>]) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    if constexpr (m >= W)
    {
        constexpr int gm = m / W;
        for (int g = 0; g < G; ++g)
            if ((g & gm) == 0)
            {
                const auto a = v[g], b = v[g + gm];
                v[g] = a + b;
                v[g + gm] = a - b;
            }
    }
    else
    {
        for (int g = 0; g < G; ++g)
            v[g] = L::template butterfly<m> (v[g]);
    }
}

/** The 8 x 8 Sylvester Hadamard product of a row as three butterfly stages:
    24 additions instead of 64 multiply-adds, and a chain of three additions
    instead of eight. */
template <typename L>
ORVA_LANE_INLINE void hadamard (typename L::V (&v)[groupsOf<L>]) noexcept
{
    hadamardStage<L, 4> (v);
    hadamardStage<L, 1> (v);
    hadamardStage<L, 2> (v);
}

/** Pass 3: filters, Hadamard mix and limiter, sample by sample; the limited
    writes go to s and the filtered line outputs to o, a row per sample. */
template <typename L>
ORVA_LANE_INLINE void mix (LineNetwork& ln, const float* reads, const float* u0, const float* u1, float feed, float* s, float* o,
                           int count) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    using V = typename L::V;

    // Each sample's two inputs side by side: the even lines take the left
    // one, the odd lines the right one.
    alignas (32) float in[2 * lineRun];
    for (int i = 0; i < count; ++i)
    {
        in[2 * i] = u0[i] * feed;
        in[2 * i + 1] = u1[i] * feed;
    }

    V damp[groupsOf<L>], cross[groupsOf<L>], dc[groupsOf<L>], cc[groupsOf<L>], gh[groupsOf<L>], gl[groupsOf<L>];
    for (int g = 0; g < G; ++g)
    {
        damp[g] = L::loadAligned (ln.dampState + g * W);
        cross[g] = L::loadAligned (ln.crossState + g * W);
        dc[g] = L::loadAligned (ln.c->dampCoef + g * W);
        cc[g] = L::loadAligned (ln.c->crossCoef + g * W);
        gh[g] = L::loadAligned (ln.c->gainHigh + g * W);
        gl[g] = L::loadAligned (ln.c->gainLow + g * W);
    }
    const auto ortho = L::splat (orthoScale);

    for (int i = 0; i < count; ++i)
    {
        V h[groupsOf<L>];
        for (int g = 0; g < G; ++g)
        {
            h[g] = lineFilter (L::loadAligned (reads + 8 * i + g * W), damp[g], cross[g], dc[g], cc[g], gh[g], gl[g]);
            L::storeAligned (o + 8 * i + g * W, h[g]);
        }
        hadamard<L> (h);

        float* si = s + 8 * i;
        bool loud = false;
        for (int g = 0; g < G; ++g)
        {
            V feedIn;
            if constexpr (W == 1)
                feedIn = in[2 * i + (g & 1)];
            else
                feedIn = L::alternate (in + 2 * i);
            const auto sv = feedIn + ortho * h[g];
            L::storeAligned (si + g * W, sv);
            loud = loud | L::anyAtLeast (L::abs (sv), 0.8f);
        }
        if (loud)
            for (int k = 0; k < 8; ++k)
                si[k] = mx::softClip (si[k], 0.8f, 0.2f);
    }

    for (int g = 0; g < G; ++g)
    {
        L::storeAligned (ln.dampState + g * W, damp[g]);
        L::storeAligned (ln.crossState + g * W, cross[g]);
    }
}

/** width rows of a row per sample, from sample i on, turned into one
    vector per line. */
template <typename L>
ORVA_LANE_INLINE void linesOf (const float* rows, int i, typename L::V (&r)[8]) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    for (int g = 0; g < G; ++g)
    {
        typename L::V q[L::width];
        for (int j = 0; j < W; ++j)
            q[j] = L::loadAligned (rows + 8 * (i + j) + g * W);
        L::transpose (q);
        for (int j = 0; j < W; ++j)
            r[g * W + j] = q[j];
    }
}

/** Pass 4: the writes into the lines and the output matrix added to the
    reflections, width samples at a time, a line per vector. */
template <typename L>
ORVA_LANE_INLINE void write (const LineNetwork& ln, int wp, int mask, const float* s, const float* o, float* el, float* er, int count) noexcept
{
    constexpr int W = L::width;
    using V = typename L::V;
    int i = 0;
    for (; i + W <= count; i += W)
    {
        V r[8];
        linesOf<L> (s, i, r);
        const auto at = (wp + i) & mask;
        if (at + W <= mask + 1)
        {
            for (size_t k = 0; k < 8; ++k)
                L::store (ln.data[k] + at, r[k]);
        }
        else
        {
            for (size_t k = 0; k < 8; ++k)
            {
                alignas (32) float v[L::width];
                L::storeAligned (v, r[k]);
                for (int j = 0; j < W; ++j)
                    ln.data[k][(at + j) & mask] = v[j];
            }
        }

        linesOf<L> (o, i, r);
        L::store (el + i, leftOutput (r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]) + L::load (el + i));
        L::store (er + i, rightOutput (r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]) + L::load (er + i));
    }
    for (; i < count; ++i)
    {
        const float* si = s + 8 * i;
        const float* ov = o + 8 * i;
        for (size_t k = 0; k < 8; ++k)
            ln.data[k][(wp + i) & mask] = si[k];
        el[i] = leftOutput (ov[0], ov[1], ov[2], ov[3], ov[4], ov[5], ov[6], ov[7]) + el[i];
        er[i] = rightOutput (ov[0], ov[1], ov[2], ov[3], ov[4], ov[5], ov[6], ov[7]) + er[i];
    }
}

template <typename L>
void lines (LineNetwork& ln, bool modulated, int wp, int mask, const float* u0, const float* u1, float feed, float* el, float* er,
            int count) noexcept
{
    alignas (32) float a[8 * lineStride], b[8 * lineStride], c[8 * lineRun];
    if (! modulated)
        readFixed<L> (ln, wp, mask, b, count);
    else if (modulate<L> (ln, a, count))
        readStreams<L> (ln, wp, mask, a, b, count);
    else
        readEach<L> (ln, wp, mask, a, b, count);
    mix<L> (ln, b, u0, u1, feed, a, c, count);
    write<L> (ln, wp, mask, a, c, el, er, count);
}

} // namespace orva::kernels
