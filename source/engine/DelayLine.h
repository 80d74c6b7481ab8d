#pragma once

#include "engine/simd/Lanes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace mx
{

/** The Catmull-Rom cubic through four successive points, p0 the newest:
    p1 at t = 0, p2 at t = 1. Every fractional read of the engine uses it,
    on single samples and on lanes of them (simd/Lanes.h). */
template <typename V>
ORVA_INLINE V catmullRom (V p0, V p1, V p2, V p3, V t) noexcept
{
    const auto c1 = 0.5f * (p2 - p0);
    const auto c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const auto c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
    return ((c3 * t + c2) * t + c1) * t + p1;
}

/** How far back the four points of a cubic read lie, newest first, for a
    delay of w whole samples and a fraction: w - 1 .. w + 2, except that
    under two samples the newest two never come nearer than one sample
    back, the newest sample there is. */
ORVA_INLINE std::array<int, 4> cubicBack (int w) noexcept
{
    return { std::max (w, 2) - 1, std::max (w, 1), w + 1, w + 2 };
}

/** The cubic read at a fractional delay d, where at (k) gives the sample k
    back: every fractional read of the engine that is not a vector gather. */
template <typename At>
ORVA_INLINE float cubicRead (float d, At&& at) noexcept
{
    const auto w = (int) d;
    const auto back = cubicBack (w);
    return catmullRom (at (back[0]), at (back[1]), at (back[2]), at (back[3]), d - (float) w);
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

    /** Catmull-Rom read at a fractional delay (cubicRead()). */
    float tapFrac (float d) const noexcept
    {
        return cubicRead (d, [this] (int k) { return tap (k); });
    }
};

} // namespace mx
