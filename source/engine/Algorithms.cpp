// The programs that are not reverberation networks: chorus, the two-sided
// echo, the delay, and the multi-tap algorithm behind NONLIN, REVERSE and
// IMAGE. Each reads the converted input, passes it through the input
// low-pass and writes wet output only. Each is the schedule of the plain
// form of the same name in PlainForms.cpp, the form to read first.

#include "engine/OrvaEngine.h"

#include "engine/Kernels.h"
#include "engine/Runs.h"
#include "engine/SoftClip.h"
#include "engine/kernels/Modulators.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace orva
{

namespace
{
/** Bitwise equality, so that a NaN never matches and forces a recompute. */
inline bool sameBits (float a, float b) noexcept
{
    return std::bit_cast<uint32_t> (a) == std::bit_cast<uint32_t> (b);
}

constexpr float pans[numVoices] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }; // 0 is fully left

} // namespace

OrvaEngine::ChorusBlock OrvaEngine::chorusBlock() noexcept
{
    const auto fs = sampleRate;
    const auto base = params.predelay > 0.5f ? params.predelay * 0.001f * fs : 0.0005f * fs;
    ChorusBlock b;
    b.depth = (params.decay / 9.9f) * 0.006f * fs;
    for (size_t k = 0; k < numVoices; ++k)
        b.offset[k] = (float) (k + 1) * base;
    updateTone();
    return b;
}

void OrvaEngine::processChorus (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto block = chorusBlock();
    const auto& offset = block.offset;
    const auto depth = block.depth;

    // The voices have no feedback: a run of the mono input is written to all
    // five lines first, then each voice reads its whole run. The run stays
    // short enough that its writes never reach a point still to be read.
    const auto size = voices[0].mask + 1;
    const auto longest = (int) (offset[numVoices - 1] + 2.0f * depth + 2.0f) + 3;
    constexpr int chunk = chunkSize;
    const auto run = std::max (1, std::min (chunk, size - longest - 1));

    OutputStage stage (*this);
    alignas (16) float mono[chunk], l[chunk], r[chunk], v[chunk];
    for (int i0 = 0; i0 < n; i0 += run)
    {
        const auto c = std::min (run, n - i0);
        filterInput (inL + i0, inR + i0, l, r, c);
        for (int i = 0; i < c; ++i)
            mono[i] = 0.5f * (l[i] + r[i]);

        std::fill (l, l + c, 0.0f);
        std::fill (r, r + c, 0.0f);
        // The modulators side by side, so that their chains overlap.
        alignas (16) float voiceDelays[numVoices][chunk];
        {
            mx::RandomLfoLanes<simd::Scalar, numVoices> mods (voiceMod);
            for (int i = 0; i < c; ++i)
            {
                mods.advance (voiceMod);
                for (size_t k = 0; k < numVoices; ++k)
                    voiceDelays[k][i] = offset[k] + (mods.value[k] + 1.0f) * depth + 2.0f;
            }
            mods.keep (voiceMod);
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
            l[i] = tone[0].process (0.55f * l[i]);
            r[i] = tone[1].process (0.55f * r[i]);
        }
        stage.run (outL + i0, outR + i0, l, r, c);
    }
    stage.finish();
}

OrvaEngine::EchoBlock OrvaEngine::echoBlock() const noexcept
{
    const auto fs = sampleRate;
    return { { std::min (std::max (params.predelay, 1.0f), 1200.0f) * 0.001f * fs, std::min (std::max (params.predelayB, 1.0f), 400.0f) * 0.001f * fs },
             { std::min ((params.decay / 9.9f) * 0.98f, 0.98f), std::min ((params.decayB / 9.9f) * 0.98f, 0.98f) },
             { 1.0f - lowGain[0], 1.0f - lowGain[1] } };
}

void OrvaEngine::processEcho (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto block = echoBlock();
    const auto& delay = block.delay;
    const auto& feedback = block.feedback;
    const auto& lowCut = block.lowCut;
    OutputStage stage (*this);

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
            tapFracRun (echo[s], echo[s].writePos - 1, delay[s], reads[s], c); // reads before each write
        filterInput (inL + i0, inR + i0, in[0], in[1], c);

        for (int i = 0; i < c; ++i)
        {
            const float a[2] = { in[0][i], in[1][i] };
            for (size_t s = 0; s < 2; ++s)
            {
                // The first repeat is unfiltered; each further one has passed
                // the high cut and lost part of its low band once more.
                const auto e = reads[s][i];
                const auto h = echoHigh[s].process (e);
                const auto l = echoLow[s].process (h);
                echo[s].write (mx::softClip ((h - lowCut[s] * l) * feedback[s] + a[s], 0.8f, 0.2f));
            }
        }
        stage.run (outL + i0, outR + i0, reads[0], reads[1], c);
    }
    stage.finish();
}

OrvaEngine::DelayBlock OrvaEngine::delayBlock() const noexcept
{
    return { std::min (std::max (params.predelay, 1.0f), 810.0f) * 0.001f * sampleRate, std::min ((params.decay / 9.9f) * 0.97f, 0.97f) };
}

void OrvaEngine::processDelay (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto block = delayBlock();
    const auto d = block.delay;
    const auto f = block.feedback;
    auto& line = echo[0];
    OutputStage stage (*this);

    constexpr int chunk = chunkSize;
    alignas (16) float l[chunk], r[chunk];
    for (int i0 = 0; i0 < n; i0 += chunk)
    {
        const auto c = std::min (chunk, n - i0);
        filterInput (inL + i0, inR + i0, l, r, c);
        for (int i = 0; i < c; ++i)
        {
            const auto m = 0.5f * (l[i] + r[i]);
            const auto t = line.tapFrac (d);
            line.write (mx::softClip (f * t + m, 0.8f, 0.2f));
            l[i] = m;
            r[i] = t;
        }
        stage.run (outL + i0, outR + i0, l, r, c);
    }
    stage.finish();
}

void OrvaEngine::updateTaps() noexcept
{
    const auto fs = sampleRate;
    const auto p = params.predelay * 0.001f * fs;
    const auto w = ((params.decay - 0.1f) / 9.8f * 1.16f + 0.04f) * fs;
    updateTone();

    // The same seed gives the same taps in every block; only their positions
    // follow the panel.
    if (tapsType != type)
    {
        taps = makeTaps (type);
        tapsType = type;
    }

    // The tap delays follow only the offset and the window: recomputed when
    // either moves (or the pattern changes), not in every block.
    if (tapsType != tapDelaysType || ! sameBits (p, tapDelaysP) || ! sameBits (w, tapDelaysW))
    {
        tapDelaysType = tapsType;
        tapDelaysP = p;
        tapDelaysW = w;
        tapLongest = 0;
        auto shortest = std::numeric_limits<int>::max();
        for (size_t j = 0; j < numTaps; ++j)
        {
            tapDelays[j] = (int) (taps.pos[j] * w + p) + 1;
            tapLongest = std::max (tapLongest, tapDelays[j]);
            shortest = std::min (shortest, tapDelays[j]);
        }
        tapSpread = tapLongest - shortest;
        for (size_t j = 0; j < numTaps; ++j)
            tapAhead[j] = tapLongest - tapDelays[j];
    }
}

void OrvaEngine::processMultiTap (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    updateTaps();
    const auto& delay = tapDelays;
    const bool diffuseRight = diffusesRight (type);

    // The taps only read the past, so a run of samples is written to the
    // line first and each tap then adds its contribution to the whole run;
    // every sample still sums its taps in order. The run stays short enough
    // that its writes never reach a position a tap of the run still reads.
    const auto longest = tapLongest;
    constexpr int chunk = chunkSize;
    const auto size = tapLine.mask + 1;
    const auto run = std::max (1, std::min (chunk, size - longest - 1));

    OutputStage stage (*this);
    alignas (16) float sumL[chunk], sumR[chunk];
    for (int i0 = 0; i0 < n; i0 += run)
    {
        const auto c = std::min (run, n - i0);
        const auto wp0 = tapLine.writePos;
        filterInput (inL + i0, inR + i0, sumL, sumR, c);
        for (int i = 0; i < c; ++i)
            tapLine.write (0.5f * (sumL[i] + sumR[i]));

        simd::dispatch (path, [&] (auto lane) {
            kernels::multiTapSum<decltype (lane)> (tapLine.buffer.data(), tapLine.mask, wp0, tapLongest, tapSpread, delay.data(), tapAhead.data(),
                                                   taps.gainL.data(), taps.gainR.data(), 0.34641019f, sumL, sumR, c);
        });

        allpassRun (diffusers[0][0], sumL, c);
        allpassRun (diffusers[0][2], sumL, c);
        if (diffuseRight)
        {
            allpassRun (diffusers[1][0], sumR, c);
            allpassRun (diffusers[1][2], sumR, c);
        }
        for (int i = 0; i < c; ++i)
        {
            sumL[i] = tone[0].process (sumL[i]);
            sumR[i] = tone[1].process (sumR[i]);
        }
        stage.run (outL + i0, outR + i0, sumL, sumR, c);
    }
    stage.finish();
}

} // namespace orva
