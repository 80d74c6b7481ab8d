// CPU per block must stay flat when the sound dies away: a reverb tail that
// decays into the denormal range would otherwise cost many times more than
// loud input on x86.
//
//   build/release/bench/denormals
//
// Each run measures, side by side on the same instance, the blocks of
// silence that carry a tail from full scale down to nothing (through the
// whole denormal range) and as many blocks of full-scale noise. The counter
// tail/noise is the ratio of the two costs per block: about 1 when the
// flush-to-zero mode of the audio callback works. The "engine, no flush"
// rows run the engine's algorithm without the callback's floating-point
// mode, to show what the ratio would be without it.

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/OrvaProcessor.h"

#include <chrono>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Seconds of silence after the burst: at the shortest decay times a tail
// falls from full scale to below the smallest denormal (about -900 dBFS)
// within this time.
constexpr double kTailSeconds = 12.0;
constexpr double kBurstSeconds = 0.5;

struct Rig
{
    explicit Rig (int program)
    {
        proc.panel.loadProgram (program);
        // Short decays get through the whole range within the tail time.
        proc.setParam (orva::Param::decay, orva::kPrograms[program].decayMin + 0.4f);
        proc.prepareToPlay (kRate, kBlock);
        noise.setSize (2, kBlock);
        juce::Random rng (program + 1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                noise.setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);
        buf.setSize (2, kBlock);
    }

    void block (bool loud, bool throughCallback)
    {
        if (loud)
            buf.makeCopyOf (noise, true);
        else
            buf.clear();

        if (throughCallback)
        {
            proc.processBlock (buf, midi);
        }
        else
        {
            // The algorithm alone, in the caller's floating-point mode.
            proc.dsp.update (proc.gather());
            proc.dsp.process (buf.getWritePointer (0), buf.getWritePointer (1), kBlock);
        }
        benchmark::DoNotOptimize (buf.getReadPointer (0));
    }

    OrvaProcessor proc;
    juce::AudioBuffer<float> noise, buf;
    juce::MidiBuffer midi;
};

void tailAgainstNoise (benchmark::State& state, bool throughCallback)
{
    const auto program = (int) state.range (0);
    Rig rig (program);
    const auto tailBlocks = (int) (kTailSeconds * kRate / kBlock);
    const auto burstBlocks = (int) (kBurstSeconds * kRate / kBlock);
    using clock = std::chrono::steady_clock;
    double tailSeconds = 0.0, noiseSeconds = 0.0;

    for (auto _ : state)
    {
        // Untimed: a fresh, loud sound.
        for (int b = 0; b < burstBlocks; ++b)
            rig.block (true, throughCallback);

        const auto t0 = clock::now();
        for (int b = 0; b < tailBlocks; ++b)
            rig.block (false, throughCallback);
        const auto t1 = clock::now();
        for (int b = 0; b < tailBlocks; ++b)
            rig.block (true, throughCallback);
        const auto t2 = clock::now();

        const auto tail = std::chrono::duration<double> (t1 - t0).count();
        const auto loud = std::chrono::duration<double> (t2 - t1).count();
        tailSeconds += tail;
        noiseSeconds += loud;
        state.SetIterationTime (tail + loud);
    }

    const auto blocks = (double) tailBlocks * (double) state.iterations();
    state.counters["tail_us_per_block"] = 1e6 * tailSeconds / blocks;
    state.counters["noise_us_per_block"] = 1e6 * noiseSeconds / blocks;
    state.counters["tail/noise"] = tailSeconds / noiseSeconds;
    state.SetLabel (orva::kPrograms[program].name);
}

void throughTheCallback (benchmark::State& state) { tailAgainstNoise (state, true); }
void engineWithoutFlush (benchmark::State& state) { tailAgainstNoise (state, false); }

// A reverb of each family, the chorus, the echo, the delay and a multi-tap.
void programs (benchmark::internal::Benchmark* b)
{
    for (int program : { 0, 1, 2, 3, 4, 5, 6, 8, 13, 14, 15 })
        b->Arg (program);
    b->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);
}
} // namespace

BENCHMARK (throughTheCallback)->Apply (programs)->Name ("tail vs noise");
BENCHMARK (engineWithoutFlush)->Apply (programs)->Name ("tail vs noise, engine, no flush");
