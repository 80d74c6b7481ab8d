#include "engine/Echo.h"

#include "engine/OutputStage.h"
#include "engine/Runs.h"
#include "engine/SoftClip.h"
#include "engine/Voicing.h"

#include <algorithm>
#include <cmath>

namespace orva
{

namespace
{
// Corner frequencies as 2 pi f: divided by the rate they give a one-pole's
// exp(-w / fs).
constexpr float highStartOmega = mx::twoPi * 12000.0f; // the high cut before the first update
constexpr float lowOmega = mx::twoPi * 120.0f;         // the low band
} // namespace

void Echo::prepare (float rate)
{
    sampleRate = rate;
    for (size_t s = 0; s < 2; ++s)
    {
        lines[s].setMaxDelay ((int) (1.3f * rate));
        high[s].coef = std::exp (-highStartOmega / rate);
        low[s].coef = std::exp (-lowOmega / rate);
    }
    key = {};
}

void Echo::clear() noexcept
{
    for (auto& d : lines)
        d.clear();
    for (size_t s = 0; s < 2; ++s)
        high[s].state = low[s].state = 0.0f;
}

void Echo::update (const Params& p) noexcept
{
    const auto fs = sampleRate;
    const Key k { fs, p.high, p.highB, p.low, p.lowB };
    if (k == key)
        return;
    key = k;
    high[0].coef = std::exp (-mx::twoPi * std::min (0.45f * fs, 1.5f * highCutoff (p.high)) / fs);
    high[1].coef = std::exp (-mx::twoPi * std::min (0.45f * fs, 1.5f * highCutoff (p.highB)) / fs);
    lowGains[0] = std::min (1.0f, std::pow (2.0f, (float) p.low / 4.5f));
    lowGains[1] = std::min (1.0f, std::pow (2.0f, (float) p.lowB / 4.5f));
}

Echo::Block Echo::blockFor (const Params& p) const noexcept
{
    const auto fs = sampleRate;
    return { { std::min (std::max (p.predelay, 1.0f), 1200.0f) * 0.001f * fs, std::min (std::max (p.predelayB, 1.0f), 400.0f) * 0.001f * fs },
             { std::min ((p.decay / 9.9f) * 0.98f, 0.98f), std::min ((p.decayB / 9.9f) * 0.98f, 0.98f) },
             { 1.0f - lowGains[0], 1.0f - lowGains[1] } };
}

template <typename Out>
void Echo::process (const Params& p, InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR, float* outL, float* outR,
                    int n) noexcept
{
    const auto block = blockFor (p);
    const auto& delay = block.delay;
    const auto& feedback = block.feedback;
    const auto& lowCut = block.lowCut;

    // Each side is read one delay back, so the reads of a run shorter than
    // the delay only see samples written before the run: they are done
    // first, in vector form, then filtered and fed back sample by sample.
    static constexpr int chunk = chunkSize;
    auto aheadOf = [] (float d) { return std::max (1, std::min (chunk, (int) d - 1)); };
    const auto run = std::min (aheadOf (delay[0]), aheadOf (delay[1]));
    alignas (16) float reads[2][chunk], in[2][chunk];

    for (int i0 = 0; i0 < n; i0 += run)
    {
        const auto c = std::min (run, n - i0);
        for (size_t s = 0; s < 2; ++s)
            tapFracRun (lines[s], lines[s].writePos - 1, delay[s], reads[s], c); // reads before each write
        input.run (inL + i0, inR + i0, in[0], in[1], c, path);

        for (int i = 0; i < c; ++i)
        {
            const float a[2] = { in[0][i], in[1][i] };
            for (size_t s = 0; s < 2; ++s)
            {
                // The first repeat is unfiltered; each further one has passed
                // the high cut and lost part of its low band once more.
                const auto e = reads[s][i];
                const auto h = high[s].process (e);
                const auto l = low[s].process (h);
                lines[s].write (mx::softClip ((h - lowCut[s] * l) * feedback[s] + a[s], 0.8f, 0.2f));
            }
        }
        out.run (outL + i0, outR + i0, reads[0], reads[1], c);
    }
}

template void Echo::process<OutputStage> (const Params&, InputFilter&, OutputStage&, simd::Path, const float*, const float*, float*, float*, int) noexcept;
template void Echo::process<RawOutput> (const Params&, InputFilter&, RawOutput&, simd::Path, const float*, const float*, float*, float*, int) noexcept;

} // namespace orva
