// Throughput of every program through the whole audio callback (levels,
// converter, algorithm, output stage, mix), raced block by block against
// juce::Reverb (the framework's Freeverb) on the same stereo noise at 48 kHz.
// Counters: xRealTime = seconds of audio processed per second of processing;
// juceReverbxRT = the same for juce::Reverb in the same run; vsJuceReverb =
// their ratio (above 1: faster than juce::Reverb).
//
//   build/release/bench/engine --benchmark_min_time=0.5

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/OrvaProcessor.h"

#include <chrono>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlocks[] = { 32, 256, 2048 };

/** One second of stereo noise, the same for every contender. */
const juce::AudioBuffer<float>& noise()
{
    static const auto buffer = [] {
        juce::AudioBuffer<float> b (2, (int) kRate);
        uint32_t seed = 12345u;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                b.setSample (c, i, 0.5f * ((float) (seed >> 8) / 8388608.0f - 1.0f));
            }
        return b;
    }();
    return buffer;
}

/** Block by block, alternately, the contender and juce::Reverb on the same
    input, each timed on its own: both see the same machine load, so their
    ratio holds even when the load changes during the run. */
template <typename Process>
void race (benchmark::State& state, int block, Process&& process)
{
    const auto& in = noise();
    juce::AudioBuffer<float> mine (2, block), theirs (2, block);
    juce::Reverb reverb;
    reverb.setSampleRate (kRate);
    int pos = 0;
    int64_t samples = 0;
    double mySeconds = 0.0, theirSeconds = 0.0;
    using clock = std::chrono::steady_clock;

    for (auto _ : state)
    {
        if (pos + block > in.getNumSamples())
            pos = 0;
        for (int c = 0; c < 2; ++c)
        {
            mine.copyFrom (c, 0, in, c, pos, block);
            theirs.copyFrom (c, 0, in, c, pos, block);
        }

        const auto t0 = clock::now();
        process (mine);
        const auto t1 = clock::now();
        {
            const juce::ScopedNoDenormals noDenormals;
            reverb.processStereo (theirs.getWritePointer (0), theirs.getWritePointer (1), block);
        }
        const auto t2 = clock::now();

        mySeconds += std::chrono::duration<double> (t1 - t0).count();
        theirSeconds += std::chrono::duration<double> (t2 - t1).count();
        benchmark::DoNotOptimize (mine.getReadPointer (0)[block - 1]);
        benchmark::DoNotOptimize (theirs.getReadPointer (0)[block - 1]);
        pos += block;
        samples += block;
    }

    const auto audio = (double) samples / kRate;
    state.counters["xRealTime"] = audio / mySeconds;
    state.counters["juceReverbxRT"] = audio / theirSeconds;
    state.counters["vsJuceReverb"] = theirSeconds / mySeconds;
}

void orvaProgram (benchmark::State& state)
{
    const auto program = (int) state.range (0);
    const auto block = (int) state.range (1);
    OrvaProcessor proc;
    proc.audioProgram.store (program);
    proc.setParam (orva::Param::program, (float) program);
    const auto& row = orva::kPrograms[program]; // the program's load values
    proc.setParam (orva::Param::predelay, (float) row.predelayDefault);
    proc.setParam (orva::Param::decay, row.decayDefault);
    proc.setParam (orva::Param::low, (float) row.lowDefault);
    proc.setParam (orva::Param::high, (float) row.highDefault);
    proc.prepareToPlay (kRate, block);
    juce::MidiBuffer midi;
    race (state, block, [&] (juce::AudioBuffer<float>& b) { proc.processBlock (b, midi); });
    state.SetLabel (row.name);
}
} // namespace

// Program by program, each at every block size.
void everyProgramAndBlock (benchmark::internal::Benchmark* b)
{
    for (int program = 0; program < orva::kNumPrograms; ++program)
        for (auto block : kBlocks)
            b->Args ({ program, block });
}

BENCHMARK (orvaProgram)->Name ("ORVA9")->Apply (everyProgramAndBlock);
