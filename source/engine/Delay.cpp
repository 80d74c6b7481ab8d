/*
 * Mixes the filtered input to mono and feeds it through one delay line with soft-clipped feedback.
 * The left output gets the mono signal, the right the delayed tap. prepare() sizes the line for
 * the rate that blockFor() later uses to turn milliseconds into samples, so it comes before
 * processing.
 */
#include "engine/Delay.h"

#include "engine/OutputStage.h"
#include "engine/Sizes.h"
#include "engine/SoftClip.h"

#include <algorithm>

namespace orva
{

void Delay::prepare (float rate)
{
    sampleRate = rate;
    memory.setMaxDelay ((int) (0.81f * rate) + 3); // the longest delay, 810 ms
}

Delay::Block Delay::blockFor (const Params& p) const noexcept
{
    // At 48 kHz a predelay of 0 is raised to 1 ms, or 48 samples; a decay of 9.9 or more gives
    // feedback 0.97, keeping the loop gain below one.
    return { std::min (std::max (p.predelay, 1.0f), 810.0f) * 0.001f * sampleRate, std::min ((p.decay / 9.9f) * 0.97f, 0.97f) };
}

template <typename Out>
void Delay::process (const Params& p, InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR, float* outL, float* outR,
                     int n) noexcept
{
    const auto block = blockFor (p);
    const auto d = block.delay;
    const auto f = block.feedback;

    constexpr int chunk = chunkSize;
    alignas (16) float l[chunk], r[chunk];
    for (int i0 = 0; i0 < n; i0 += chunk)
    {
        const auto c = std::min (chunk, n - i0);
        input.run (inL + i0, inR + i0, l, r, c, path);
        for (int i = 0; i < c; ++i)
        {
            const auto m = 0.5f * (l[i] + r[i]);
            // Read before this sample's write, since the tap is part of what gets written.
            const auto t = memory.tapFrac (d);
            memory.write (mx::softClip (f * t + m, 0.8f, 0.2f));
            l[i] = m;
            r[i] = t;
        }
        out.run (outL + i0, outR + i0, l, r, c);
    }
}

template void Delay::process<OutputStage> (const Params&, InputFilter&, OutputStage&, simd::Path, const float*, const float*, float*, float*, int) noexcept;
template void Delay::process<RawOutput> (const Params&, InputFilter&, RawOutput&, simd::Path, const float*, const float*, float*, float*, int) noexcept;

} // namespace orva
