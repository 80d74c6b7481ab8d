#pragma once

// The pre-delay read and the four allpass diffusers of both channels over a
// run of samples: per sample, the cubic read of the pre-delay line at p
// (DelayLine::tapFrac) through the channel's four Allpass steps in series.
// Schedules that stage of ReverbNetwork::processPlain (PlainForms.cpp).

#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/Kernels.h"
#include "engine/Runs.h"
#include "engine/simd/Lanes.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace orva::kernels
{

/** One sample group of a channel from sample i on: the read from its four
    point streams (newest first), then the four diffusers, each reading
    src[j] and writing dst[j]. */
template <typename L>
ORVA_INLINE void diffuseAt (const float* const* points, typename L::V t, const float* const* src, float* const* dst, const float* g,
                            float* out, int i) noexcept
{
    auto x = mx::catmullRom (L::load (points[0] + i), L::load (points[1] + i), L::load (points[2] + i), L::load (points[3] + i), t);
    for (size_t j = 0; j < numDiffusers; ++j)
    {
        const auto gv = L::splat (g[j]);
        const auto v = L::load (src[j] + i);
        const auto w = x + gv * v;
        L::store (dst[j] + i, w);
        x = v - gv * w;
    }
    L::store (out + i, x);
}

/** One channel over a run in a single pass, each value kept in a register
    from one stage to the next. For a run no longer than the shortest
    diffuser (so that it reads only what earlier runs wrote) whose
    pre-delay points do not wrap. The pass stops where a diffuser's buffer
    ends and returns how many samples it did (at least one): the caller
    goes on from there. `oldest` is the oldest point's stream, back the
    points' delays (mx::cubicBack()). */
template <typename L>
ORVA_INLINE int diffuseChannel (const float* oldest, const std::array<int, 4>& back, float t, Chain& chain, float* out, int count) noexcept
{
    const float* src[numDiffusers];
    float* dst[numDiffusers];
    float g[numDiffusers];
    for (size_t j = 0; j < numDiffusers; ++j)
    {
        auto& ap = chain[j];
        const auto from = (ap.writePos - (int) ap.delay) & ap.mask;
        count = std::min (count, ap.mask + 1 - std::max (from, ap.writePos));
        src[j] = ap.buffer.data() + from;
        dst[j] = ap.buffer.data() + ap.writePos;
        g[j] = ap.gain;
    }
    // Sample i's four points, newest first.
    const float* points[4] = { oldest + (back[3] - back[0]), oldest + (back[3] - back[1]), oldest + (back[3] - back[2]), oldest };

    int i = 0;
    for (; i + L::width <= count; i += L::width)
        diffuseAt<L> (points, L::splat (t), src, dst, g, out, i);
    for (; i < count; ++i)
        diffuseAt<typename L::One> (points, t, src, dst, g, out, i);
    for (auto& ap : chain)
        ap.writePos = (ap.writePos + count) & ap.mask;
    return count;
}

/** Both channels over a run of c samples whose pre-delay writes began at
    wp0: runs of at most each channel's shortest diffuser delay through
    diffuseChannel(); only the few samples whose pre-delay points wrap go
    stage by stage. */
template <simd::Lane L>
void diffuse (std::array<mx::DelayLine, 2>& pre, std::array<Chain, 2>& diffusers, const int* wp0, float p, const int* shortest, float (*u)[chunkSize],
              int c) noexcept
{
    const auto w = (int) p;
    const auto t = p - (float) w;
    const auto back = mx::cubicBack (w);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& line = pre[ch];
        auto& chain = diffusers[ch];
        const auto run = std::max (1, std::min (c, shortest[ch]));

        const auto size = line.mask + 1;
        for (int done = 0; done < c;)
        {
            auto len = std::min (run, c - done);
            // Sample i's four points lie back[] after its own write. The run
            // is cut where the newest stream would pass the end of the buffer.
            const auto oldest = (wp0[ch] + done + 1 - back[3]) & line.mask;
            if (oldest + 3 < size)
            {
                len = diffuseChannel<L> (line.buffer.data() + oldest, back, t, chain, u[ch] + done, std::min (len, size - 3 - oldest));
            }
            else
            {
                tapFracRun (line, wp0[ch] + done, p, u[ch] + done, len);
                for (auto& ap : chain)
                    allpassRun (ap, u[ch] + done, len);
            }
            done += len;
        }
    }
}

} // namespace orva::kernels
