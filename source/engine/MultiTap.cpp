#include "engine/MultiTap.h"

#include "engine/Kernels.h"
#include "engine/OutputStage.h"
#include "engine/Runs.h"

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

/** The room's diffusers the multi-tap takes: the first and the third of each channel. */
constexpr size_t diffuserOf[2] = { 0, 2 };
} // namespace

void MultiTap::prepare (float rate)
{
    sampleRate = rate;
    // The latest tap lies a whole window (1.2 s) plus the longest pre-delay
    // of these programs (300 ms) back; 1.4 s rounded up to a power of two
    // misses it at 44.1, 88.2 and 176.4 kHz, so size for it.
    memory.setMaxDelay (std::max ((int) (1.4f * rate), (int) (1.5f * rate) + 8));
    for (auto& chain : diffusers)
        for (auto& ap : chain)
            ap.setMaxDelay ((int) (900.0f * (rate / 48000.0f)));
    tone.forget();
}

void MultiTap::clear() noexcept
{
    memory.clear();
    for (auto& chain : diffusers)
        for (auto& ap : chain)
            ap.clear();
    tone.clear();
}

void MultiTap::setup (const ReverbVoicing& room) noexcept
{
    for (size_t c = 0; c < 2; ++c)
        for (size_t j = 0; j < 2; ++j)
        {
            diffusers[c][j].delay = diffuserDelay (c, diffuserOf[j], sampleRate);
            diffusers[c][j].gain = diffuserGain (room, diffuserOf[j]);
        }
}

void MultiTap::updateTaps (const Params& p, const ProgramDef& program) noexcept
{
    const auto fs = sampleRate;
    const auto offset = p.predelay * 0.001f * fs;
    const auto w = ((p.decay - 0.1f) / 9.8f * 1.16f + 0.04f) * fs;
    tone.follow (p.high, fs);

    // The same seed gives the same taps in every block; only their positions
    // follow the panel.
    if (tapsOf != &program)
    {
        taps = makeTaps (program);
        tapsOf = &program;
    }

    // The tap delays follow only the offset and the window: recomputed when
    // either moves (or the pattern changes), not in every block.
    if (tapsOf != tapDelaysOf || ! sameBits (offset, tapDelaysP) || ! sameBits (w, tapDelaysW))
    {
        tapDelaysOf = tapsOf;
        tapDelaysP = offset;
        tapDelaysW = w;
        tapLongest = 0;
        auto shortest = std::numeric_limits<int>::max();
        for (size_t j = 0; j < numTaps; ++j)
        {
            tapDelays[j] = (int) (taps.pos[j] * w + offset) + 1;
            tapLongest = std::max (tapLongest, tapDelays[j]);
            shortest = std::min (shortest, tapDelays[j]);
        }
        tapSpread = tapLongest - shortest;
        for (size_t j = 0; j < numTaps; ++j)
            tapAhead[j] = tapLongest - tapDelays[j];
    }
}

template <typename Out>
void MultiTap::process (const Params& p, const ProgramDef& program, InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR,
                        float* outL, float* outR, int n) noexcept
{
    updateTaps (p, program);
    const bool diffuseRight = program.undiffused != Undiffused::right;

    // The taps only read the past, so a run of samples is written to the
    // line first and each tap then adds its contribution to the whole run;
    // every sample still sums its taps in order. The run stays short enough
    // that its writes never reach a position a tap of the run still reads.
    constexpr int chunk = chunkSize;
    const auto size = memory.mask + 1;
    const auto run = std::max (1, std::min (chunk, size - tapLongest - 1));

    alignas (16) float sumL[chunk], sumR[chunk];
    for (int i0 = 0; i0 < n; i0 += run)
    {
        const auto c = std::min (run, n - i0);
        const auto wp0 = memory.writePos;
        input.run (inL + i0, inR + i0, sumL, sumR, c, path);
        for (int i = 0; i < c; ++i)
            memory.write (0.5f * (sumL[i] + sumR[i]));

        simd::dispatch (path, [&] (auto lane) {
            kernels::multiTapSum<decltype (lane)> (memory.buffer.data(), memory.mask, wp0, tapLongest, tapSpread, tapDelays.data(), tapAhead.data(),
                                                   taps.gainL.data(), taps.gainR.data(), 0.34641019f, sumL, sumR, c);
        });

        allpassRun (diffusers[0][0], sumL, c);
        allpassRun (diffusers[0][1], sumL, c);
        if (diffuseRight)
        {
            allpassRun (diffusers[1][0], sumR, c);
            allpassRun (diffusers[1][1], sumR, c);
        }
        for (int i = 0; i < c; ++i)
        {
            sumL[i] = tone.process (0, sumL[i]);
            sumR[i] = tone.process (1, sumR[i]);
        }
        out.run (outL + i0, outR + i0, sumL, sumR, c);
    }
}

template void MultiTap::process<OutputStage> (const Params&, const ProgramDef&, InputFilter&, OutputStage&, simd::Path, const float*, const float*,
                                              float*, float*, int) noexcept;
template void MultiTap::process<RawOutput> (const Params&, const ProgramDef&, InputFilter&, RawOutput&, simd::Path, const float*, const float*, float*,
                                            float*, int) noexcept;

} // namespace orva
