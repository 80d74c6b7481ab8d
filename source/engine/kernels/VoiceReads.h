#pragma once

// The reads of one chorus voice over a run of samples: out[i] is the cubic
// read (DelayLine::tapFrac) at delays[i] right after the write of sample i,
// on a line of size mask + 1 whose writes of the run began at wp0.
// Schedules the voice reads of Chorus::processPlain (PlainForms.cpp).

#include "engine/DelayLine.h"
#include "engine/Kernels.h"
#include "engine/simd/Lanes.h"

#include <algorithm>

namespace orva::kernels
{

template <simd::Lane L>
void voiceReads (const float* b, int mask, int wp0, const float* delays, float* out, int c) noexcept
{
    int i = 0;
    // A lane's points: delays w - 1 .. w + 2 from its own write position.
    const float* lines[L::width];
    for (auto& line : lines)
        line = b;
    for (; i + L::width <= c; i += L::width)
    {
        const auto d = L::load (delays + i);
        const auto w = L::wholeOf (d);
        const auto t = d - L::toFloats (w);
        int whole[L::width];
        L::storeInts (whole, w);
        bool near = false;
        int from[L::width];
        for (int k = 0; k < L::width; ++k)
        {
            near = near || whole[k] < 2;
            from[k] = wp0 + i + k + 1 - (whole[k] + 2);
        }
        if (near)
            break; // the clamped read near the newest sample: done below
        typename L::V p0, p1, p2, p3;
        L::fourPoints (lines, from, mask, p0, p1, p2, p3);
        L::store (out + i, mx::catmullRom (p0, p1, p2, p3, t));
    }
    for (; i < c; ++i)
    {
        const auto wp = wp0 + i + 1;
        out[i] = mx::cubicRead (delays[i], [&] (int back) { return b[(wp - back) & mask]; });
    }
}

} // namespace orva::kernels
