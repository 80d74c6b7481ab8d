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
// The schedule of the lines of ReverbNetwork::processPlain (PlainForms.cpp):
// per sample and per line the same operations in the same order, so every
// lane width gives the plain form's bits. Scratch holds a row of eight
// floats per sample (one per line); a lane group of a row is width lines of
// one sample. At width 1 this is still the four-pass schedule, not the
// plain loop.

#include "engine/DelayLine.h"
#include "engine/Kernels.h"
#include "engine/ReverbLines.h"
#include "engine/SoftClip.h"
#include "engine/kernels/Modulators.h"
#include "engine/simd/Lanes.h"

#include <algorithm>
#include <cstddef>

namespace orva::kernels
{

/** The lines, as an int for the row arithmetic. */
inline constexpr int rowSize = (int) numLines;

/** One line's samples of a run in the scratch, with room for a last group
    of a row. */
inline constexpr int lineStride = lineRun + rowSize;

/** A row of the scratch as lane groups. */
template <typename L>
inline constexpr int groupsOf = rowSize / L::width;

/** The cubic reads of one sample, line by line, at the delays d (a row):
    where some delay is under two samples and the read clamps its newest
    points. The lines are far longer than their modulation, but the rule is
    kept anyway. */
ORVA_INLINE void clampedReads (const LineNetwork& ln, int wp, int mask, const float* d, float* v) noexcept
{
    for (size_t k = 0; k < numLines; ++k)
    {
        const auto* b = ln.data[k];
        v[k] = mx::cubicRead (d[k], [&] (int back) { return b[(wp - back) & mask]; });
    }
}

/** Pass 1: the modulators. Leaves each sample's eight read delays in d (a
    row per sample) and returns whether every line keeps one whole-sample
    delay, at least 2, through the run. */
template <typename L>
ORVA_INLINE bool modulate (LineNetwork& ln, float* d, int count) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    using V = typename L::V;
    using I = typename L::I;
    const auto depth = L::splat (ln.depth);
    mx::RandomLfoLanes<L, numLines> lfo (*ln.mods);
    V lineDelay[groupsOf<L>];
    I first[groupsOf<L>], moved[groupsOf<L>];
    for (int g = 0; g < G; ++g)
    {
        lineDelay[g] = L::loadAligned (ln.c->lineDelay + g * W);
        first[g] = L::zeroInts();
        moved[g] = L::zeroInts();
    }

    // Sample i's modulator steps and read delays; w gets the delays' whole
    // samples. The run is steady when every sample's match the first's.
    const auto advance = [&] (int i, I (&w)[groupsOf<L>]) {
        lfo.advance (*ln.mods);
        for (int g = 0; g < G; ++g)
        {
            const auto dg = lineDelay[g] - lfo.value[g] * depth;
            L::storeAligned (d + rowSize * i + g * W, dg);
            w[g] = L::wholeOf (dg);
        }
    };

    advance (0, first);
    for (int i = 1; i < count; ++i)
    {
        I w[groupsOf<L>];
        advance (i, w);
        for (int g = 0; g < G; ++g)
            moved[g] = L::orInts (moved[g], L::xorInts (w[g], first[g]));
    }

    lfo.keep (*ln.mods);
    bool steady = true;
    for (int g = 0; g < G; ++g)
    {
        steady = steady & ! L::anyNonZero (moved[g]) & ! L::anyBelow (first[g], 2);
    }
    return steady;
}

/** Moves the scratch between a row per sample (rows) and a row per line
    (lines), a square of width samples by width lines at a time: the same
    transpose either way, only the source and the destination swap. */
template <typename L, bool intoLines>
ORVA_INLINE void reshape (const float* from, float* to, int padded) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    const auto rowAt = [] (int i, int j, int g) { return rowSize * (i + j) + g * W; };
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
ORVA_INLINE void toLines (const float* rows, float* lines, int padded) noexcept
{
    reshape<L, true> (rows, lines, padded);
}

/** toLines() the other way round. */
template <typename L>
ORVA_INLINE void toRows (const float* lines, float* rows, int padded) noexcept
{
    reshape<L, false> (lines, rows, padded);
}

/** Pass 2 where every line keeps its whole-sample delay: each line's reads
    are then four steady streams through its buffer, width samples at a
    time. d holds the delays (a row per sample) and is used as scratch;
    reads gets the values, a row per sample. */
template <typename L>
ORVA_INLINE void readStreams (const LineNetwork& ln, int wp, int mask, float* d, float* reads, int count) noexcept
{
    constexpr int W = L::width;
    const auto padded = (count + W - 1) / W * W;
    for (int i = rowSize * count; i < rowSize * padded; ++i)
        d[i] = 0.0f;

    alignas (32) float byLine[rowSize * lineStride];
    toLines<L> (d, byLine, padded);

    // Each line's values, a row per line, into d.
    float* values = d;
    for (size_t k = 0; k < numLines; ++k)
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
                const auto di = L::loadAligned (dk + i);
                const auto t = di - L::toFloats (L::wholeOf (di));
                L::storeAligned (vk + i, mx::catmullRom (L::load (s + i + 3), L::load (s + i + 2), L::load (s + i + 1), L::load (s + i), t));
            }
        }
        else
        {
            // The stream crosses the end of the buffer.
            for (int i = 0; i < count; ++i)
            {
                const auto at = wp + i;
                vk[i] = mx::cubicRead (dk[i], [&] (int back) { return b[(at - back) & mask]; });
            }
        }
    }

    toRows<L> (values, reads, padded);
}

/** Pass 2 otherwise: sample by sample, each line from its own position. */
template <typename L>
ORVA_INLINE void readEach (const LineNetwork& ln, int wp, int mask, const float* d, float* reads, int count) noexcept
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
            const auto dv = L::loadAligned (d + rowSize * i + g * W);
            w[g] = L::wholeOf (dv);
            t[g] = dv - L::toFloats (w[g]);
            near = near | L::anyBelow (w[g], 2);
        }
        if (near)
        {
            clampedReads (ln, at, mask, d + rowSize * i, reads + rowSize * i);
            continue;
        }

        // Each line's four points, the oldest w + 2 samples back; where
        // none of them crosses the end of its buffer they are loaded as
        // they lie.
        alignas (32) int from[numLines];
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
            L::storeAligned (reads + rowSize * i + g * W, mx::catmullRom (p0, p1, p2, p3, t[g]));
        }
    }
}

/** Pass 2 without modulation: each line read at its own length. */
template <typename L>
ORVA_INLINE void readFixed (const LineNetwork& ln, int wp, int mask, float* reads, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        for (size_t k = 0; k < numLines; ++k)
            reads[rowSize * i + (int) k] = ln.data[k][(wp + i - ln.c->lineLen[k]) & mask];
}

/** One stage of the fast Walsh-Hadamard transform over a row: lines whose
    index differs in bit m pair up; the lower one gets their sum, the upper
    one the lower minus the upper. Across lane groups where m reaches past
    a group, inside each group otherwise. */
template <typename L, int m>
ORVA_INLINE void hadamardStage (typename L::V (&v)[groupsOf<L>]) noexcept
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
ORVA_INLINE void hadamard (typename L::V (&v)[groupsOf<L>]) noexcept
{
    hadamardStage<L, 4> (v);
    hadamardStage<L, 1> (v);
    hadamardStage<L, 2> (v);
}

/** Pass 3: filters, Hadamard mix and limiter, sample by sample; the limited
    writes go to s and the filtered line outputs to o, a row per sample. */
template <typename L>
ORVA_INLINE void mix (LineNetwork& ln, const float* reads, const float* u0, const float* u1, float feed, float* s, float* o,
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
            h[g] = lineFilter (L::loadAligned (reads + rowSize * i + g * W), damp[g], cross[g], dc[g], cc[g], gh[g], gl[g]);
            L::storeAligned (o + rowSize * i + g * W, h[g]);
        }
        hadamard<L> (h);

        float* si = s + rowSize * i;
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
            for (int k = 0; k < rowSize; ++k)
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
ORVA_INLINE void linesOf (const float* rows, int i, typename L::V (&r)[numLines]) noexcept
{
    constexpr int W = L::width, G = groupsOf<L>;
    for (int g = 0; g < G; ++g)
    {
        typename L::V q[L::width];
        for (int j = 0; j < W; ++j)
            q[j] = L::loadAligned (rows + rowSize * (i + j) + g * W);
        L::transpose (q);
        for (int j = 0; j < W; ++j)
            r[g * W + j] = q[j];
    }
}

/** Pass 4: the writes into the lines and the output matrix added to the
    reflections, width samples at a time, a line per vector. */
template <typename L>
ORVA_INLINE void write (const LineNetwork& ln, int wp, int mask, const float* s, const float* o, float* el, float* er, int count) noexcept
{
    constexpr int W = L::width;
    using V = typename L::V;
    int i = 0;
    for (; i + W <= count; i += W)
    {
        V r[numLines];
        linesOf<L> (s, i, r);
        const auto at = (wp + i) & mask;
        if (at + W <= mask + 1)
        {
            for (size_t k = 0; k < numLines; ++k)
                L::store (ln.data[k] + at, r[k]);
        }
        else
        {
            for (size_t k = 0; k < numLines; ++k)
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
        const float* si = s + rowSize * i;
        const float* ov = o + rowSize * i;
        for (size_t k = 0; k < numLines; ++k)
            ln.data[k][(wp + i) & mask] = si[k];
        el[i] = leftOutput (ov[0], ov[1], ov[2], ov[3], ov[4], ov[5], ov[6], ov[7]) + el[i];
        er[i] = rightOutput (ov[0], ov[1], ov[2], ov[3], ov[4], ov[5], ov[6], ov[7]) + er[i];
    }
}

template <simd::Lane L>
void lines (LineNetwork& ln, bool modulated, int wp, int mask, const float* u0, const float* u1, float feed, float* el, float* er,
            int count) noexcept
{
    alignas (32) float a[rowSize * lineStride], b[rowSize * lineStride], c[rowSize * lineRun];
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
