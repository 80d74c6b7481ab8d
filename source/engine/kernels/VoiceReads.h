#pragma once

// The reads of one chorus voice over a run of samples: out[i] is the cubic
// read (DelayLine::tapFrac) at delays[i] right after the write of sample i,
// on a line of size mask + 1 whose writes of the run began at wp0.
// Schedules the voice reads of OrvaEngine::plainChorus (PlainForms.cpp).

#include "engine/DelayLine.h"
#include "engine/simd/Lanes.h"

#include <algorithm>

namespace orva::kernels
{

template <typename L>
void voiceReads (const float* b, int mask, int wp0, const float* delays, float* out, int c) noexcept
{
    int i = 0;
    // A lane's points: delays w - 1 .. w + 2 from its own write position.
    const float* lines[L::width];
    for (auto& line : lines)
        line = b;
    for (; i + L::width <= c; i += L::width)
    {
        int whole[L::width];
        const auto t = L::split (L::load (delays + i), whole);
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
        const auto d = delays[i];
        const auto w = (int) d;
        const auto t = d - (float) w;
        const auto wp = wp0 + i + 1;
        const auto p0 = b[(wp - (std::max (w, 2) - 1)) & mask];
        const auto p1 = b[(wp - std::max (w, 1)) & mask];
        const auto p2 = b[(wp - (w + 1)) & mask];
        const auto p3 = b[(wp - (w + 2)) & mask];
        out[i] = mx::catmullRom (p0, p1, p2, p3, t);
    }
}

} // namespace orva::kernels
