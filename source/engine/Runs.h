#pragma once

// Block-wise forms of the per-sample primitives, for stages whose input does
// not depend on their own output within the run: the same arithmetic per
// sample, laid out so that the compiler can use vector instructions.

#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/Sizes.h"

#include <algorithm>

namespace orva
{

/** Calls fn (offset, index, length) for the contiguous pieces of `length`
    consecutive buffer positions starting at index `start`. */
template <typename Fn>
ORVA_INLINE void pieces (int start, int length, int mask, Fn&& fn) noexcept
{
    int done = 0;
    while (done < length)
    {
        const auto at = (start + done) & mask;
        const auto len = std::min (length - done, mask + 1 - at);
        fn (done, at, len);
        done += len;
    }
}

/** Cubic read at a fixed delay for `count` successive samples of a line that
    was written `count` times since wp0: out[i] is what tapFrac (d) returns
    right after the write of sample i. */
ORVA_INLINE void tapFracRun (const mx::DelayLine& line, int wp0, float d, float* out, int count) noexcept
{
    const auto w = (int) d;
    const auto t = d - (float) w;
    const auto* b = line.buffer.data();
    const auto mask = line.mask;
    const auto back = mx::cubicBack (w);

    // Usually no stream crosses the end of the buffer and the points are
    // read in place; otherwise they are gathered first.
    const float* src[4];
    bool whole = true;
    for (size_t q = 0; q < 4; ++q)
    {
        const auto start = (wp0 + 1 - back[q]) & mask;
        src[q] = b + start;
        whole = whole && start + count <= mask + 1;
    }
    alignas (16) float p[4][chunkSize];
    if (! whole)
    {
        for (size_t q = 0; q < 4; ++q)
        {
            pieces (wp0 + 1 - back[q], count, mask, [&] (int off, int at, int len) {
                std::copy (b + at, b + at + len, p[q] + off);
            });
            src[q] = p[q];
        }
    }

    const float* __restrict s0 = src[0];
    const float* __restrict s1 = src[1];
    const float* __restrict s2 = src[2];
    const float* __restrict s3 = src[3];
    for (int i = 0; i < count; ++i)
    {
        const auto p0 = s0[i], p1 = s1[i], p2 = s2[i], p3 = s3[i];
        out[i] = mx::catmullRom (p0, p1, p2, p3, t);
    }
}

/** An allpass over `count` samples in place. Runs of at most its delay
    read only what earlier runs wrote, so each run is a plain vector loop. */
ORVA_INLINE void allpassRun (mx::Allpass& ap, float* x, int count) noexcept
{
    const auto d = (int) ap.delay;
    const auto g = ap.gain;
    auto* b = ap.buffer.data();
    const auto mask = ap.mask;
    int m = 0;
    while (m < count)
    {
        const auto r = (ap.writePos - d) & mask;
        const auto wi = ap.writePos;
        const auto len = std::min ({ count - m, d, mask + 1 - r, mask + 1 - wi });
        const float* __restrict src = b + r;
        float* __restrict dst = b + wi;
        float* __restrict io = x + m;
        for (int i = 0; i < len; ++i)
        {
            const auto v = src[i];
            const auto w = io[i] + g * v;
            dst[i] = w;
            io[i] = v - g * w;
        }
        ap.writePos = (wi + len) & mask;
        m += len;
    }
}

} // namespace orva
