#pragma once

#include "engine/simd/Lanes.h"

#include <algorithm>
#include <vector>

namespace mx
{

/** The Catmull-Rom cubic through four successive points, p0 the newest:
    p1 at t = 0, p2 at t = 1. Every fractional read of the engine uses it,
    on single samples and on lanes of them (simd/Lanes.h). */
template <typename V>
ORVA_LANE_INLINE V catmullRom (V p0, V p1, V p2, V p3, V t) noexcept
{
    const auto c1 = 0.5f * (p2 - p0);
    const auto c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const auto c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
    return ((c3 * t + c2) * t + c1) * t + p1;
}

/** Circular sample memory of power-of-two size, wrapped by masking. A read at
    delay d returns the d-th most recent sample written: delay 1 is the last
    one. Sized in preparation only; reads and writes never allocate. */
struct DelayLine
{
    std::vector<float> buffer;
    int mask = 0;
    int writePos = 0;

    /** Room for delays up to n plus the two extra points of the cubic read. */
    static int sizeFor (int n) noexcept
    {
        int size = 1;
        while (size <= n + 3)
            size <<= 1;
        return size;
    }

    void setMaxDelay (int n)
    {
        const auto size = sizeFor (n);
        buffer.assign ((size_t) size, 0.0f); // keeps the memory when it is large enough
        mask = size - 1;
        writePos = 0;
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    void write (float x) noexcept
    {
        buffer[(size_t) writePos] = x;
        writePos = (writePos + 1) & mask;
    }

    float tap (int d) const noexcept { return buffer[(size_t) ((writePos - d) & mask)]; }

    /** Catmull-Rom read at a fractional delay: p1 at t = 0, p2 at t = 1. */
    float tapFrac (float d) const noexcept
    {
        const auto i = (int) d;
        const auto t = d - (float) i;
        const auto p0 = tap (std::max (i, 2) - 1);
        const auto p1 = tap (std::max (i, 1));
        const auto p2 = tap (i + 1);
        const auto p3 = tap (i + 2);
        return catmullRom (p0, p1, p2, p3, t);
    }
};

} // namespace mx
