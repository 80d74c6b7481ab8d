#include "engine/Chorus.h"

#include "engine/Kernels.h"
#include "engine/OutputStage.h"
#include "engine/Runs.h"
#include "engine/kernels/Modulators.h"

#include <algorithm>

namespace orva
{

namespace
{
constexpr float pans[numVoices] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }; // 0 is fully left
} // namespace

void Chorus::prepare (float rate)
{
    sampleRate = rate;
    // The modulators start a segment with the first sample; where they
    // stand carries on.
    for (size_t k = 0; k < numVoices; ++k)
    {
        voices[k].setMaxDelay ((int) (0.32f * rate));
        mods.seed[k] = 81u + 977u * (uint32_t) k;
        mods.countdown[k] = 0;
        mods.period[k] = std::max (16, (int) (rate / (0.6f + 0.17f * (float) k)));
    }
    tone.forget();
}

void Chorus::clear() noexcept
{
    for (auto& d : voices)
        d.clear();
    tone.clear();
}

Chorus::Block Chorus::blockFor (const Params& p) noexcept
{
    const auto fs = sampleRate;
    const auto base = p.predelay > 0.5f ? p.predelay * 0.001f * fs : 0.0005f * fs;
    Block b;
    b.depth = (p.decay / 9.9f) * 0.006f * fs;
    for (size_t k = 0; k < numVoices; ++k)
        b.offset[k] = (float) (k + 1) * base;
    tone.follow (p.high, fs);
    return b;
}

template <typename Out>
void Chorus::process (const Params& p, InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR, float* outL, float* outR,
                      int n) noexcept
{
    const auto block = blockFor (p);
    const auto& offset = block.offset;
    const auto depth = block.depth;

    // The voices have no feedback: a run of the mono input is written to all
    // five lines first, then each voice reads its whole run. The run stays
    // short enough that its writes never reach a point still to be read.
    const auto size = voices[0].mask + 1;
    const auto longest = (int) (offset[numVoices - 1] + 2.0f * depth + 2.0f) + 3;
    constexpr int chunk = chunkSize;
    const auto run = std::max (1, std::min (chunk, size - longest - 1));

    alignas (16) float mono[chunk], l[chunk], r[chunk], v[chunk];
    for (int i0 = 0; i0 < n; i0 += run)
    {
        const auto c = std::min (run, n - i0);
        input.run (inL + i0, inR + i0, l, r, c, path);
        for (int i = 0; i < c; ++i)
            mono[i] = 0.5f * (l[i] + r[i]);

        std::fill (l, l + c, 0.0f);
        std::fill (r, r + c, 0.0f);
        // The modulators side by side, so that their chains overlap.
        alignas (16) float voiceDelays[numVoices][chunk];
        {
            mx::RandomLfoLanes<simd::Scalar, numVoices> lanes (mods);
            for (int i = 0; i < c; ++i)
            {
                lanes.advance (mods);
                for (size_t k = 0; k < numVoices; ++k)
                    voiceDelays[k][i] = offset[k] + (lanes.value[k] + 1.0f) * depth + 2.0f;
            }
            lanes.keep (mods);
        }

        for (size_t k = 0; k < numVoices; ++k)
        {
            auto& line = voices[k];
            const auto wp0 = line.writePos;
            auto* buffer = line.buffer.data();
            pieces (wp0, c, line.mask, [&] (int off, int at, int len) { std::copy (mono + off, mono + off + len, buffer + at); });
            line.writePos = (wp0 + c) & line.mask;

            // Sample i reads right after its own write, at writePos wp0 + i + 1.
            const auto* b = buffer;
            const auto mask = line.mask;
            const float* delays = voiceDelays[k];

            simd::dispatch (path, [&] (auto lane) { kernels::voiceReads<decltype (lane)> (b, mask, wp0, delays, v, c); });
            const auto left = 1.0f - pans[k], right = pans[k];
            for (int s = 0; s < c; ++s)
            {
                l[s] += left * v[s];
                r[s] += right * v[s];
            }
        }

        for (int i = 0; i < c; ++i)
        {
            l[i] = tone.process (0, 0.55f * l[i]);
            r[i] = tone.process (1, 0.55f * r[i]);
        }
        out.run (outL + i0, outR + i0, l, r, c);
    }
}

template void Chorus::process<OutputStage> (const Params&, InputFilter&, OutputStage&, simd::Path, const float*, const float*, float*, float*, int) noexcept;
template void Chorus::process<RawOutput> (const Params&, InputFilter&, RawOutput&, simd::Path, const float*, const float*, float*, float*, int) noexcept;

} // namespace orva
