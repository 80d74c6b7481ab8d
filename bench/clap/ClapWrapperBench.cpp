// What each plug-in format costs per block: the built ORVA9.clap through our
// CLAP host (tests/clap/host) raced block by block against the built
// ORVA9.vst3 through JUCE's VST3 hosting (as orva9-render hosts it), on the
// same stereo noise at 48 kHz, in three conditions:
//   running   HALL C1 at its load values: the engine's work plus the wrapper's
//   off       the power switch off: the unit only clears the buffer, so what
//             is left is almost all the wrapper's own cost
//   automated running, with the mix moving once a block: a CLAP parameter
//             event at the block's first sample, the VST3 host's parameter
//             change queued for the block (which the VST3 wrapper applies
//             at the block's start), so both do the same work
//   split     the same with the CLAP event in the middle of the block: the
//             CLAP splits the block there (two processor calls), the VST3
//             cannot and applies it at the start
// Counters: clapNsPerBlock, vst3NsPerBlock, and clapVsVst3 = VST3 time over
// CLAP time (above 1: the CLAP costs less).
//
//   build/release/bench/clap --benchmark_min_time=0.5

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ClapHost.h"
#include "HeadlessJuce.h"
#include "OrvaHost.h"
#include "engine/Programs.h"
#include "processor/ParameterTable.h"
#include "support/PrivateHome.h"

#include <chrono>
#include <vector>

namespace
{
using orva::Param;
constexpr double kRate = 48000.0;
constexpr int kHallC1 = 2;

enum Condition
{
    running,
    off,
    automated,
    split
};

const juce::AudioBuffer<float>& noise()
{
    static const auto buffer = [] {
        juce::AudioBuffer<float> b (2, (int) kRate);
        uint32_t seed = 777u;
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

void formats (benchmark::State& state)
{
    const auto condition = (Condition) state.range (0);
    const auto block = (int) state.range (1);

    juce::String error;
    auto vst3 = orvarender::OrvaHost::load (juce::File (ORVA9_VST3_BUNDLE), kRate, block, 2, error);
    if (vst3 == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    vst3->loadProgram (kHallC1);
    juce::String setError;
    if (condition == off)
        vst3->setParam (*vst3->findParam (orva::paramId (orva::Param::power)), "Off", setError);
    vst3->start (0.25);
    auto* vst3Mix = vst3->findParam (orva::paramId (orva::Param::mix))->param;

    orvaclaptest::Host clap;
    if (! clap.create())
    {
        state.SkipWithError ("the CLAP did not start");
        return;
    }
    const auto& row = orva::kPrograms[kHallC1];
    std::vector<orvaclaptest::ParamEvent> load { { 0, (clap_id) Param::program, (double) kHallC1 },
                                                 { 0, (clap_id) Param::predelay, (double) row.predelayDefault },
                                                 { 0, (clap_id) Param::decay, (double) row.decayDefault },
                                                 { 0, (clap_id) Param::low, (double) row.lowDefault },
                                                 { 0, (clap_id) Param::high, (double) row.highDefault } };
    if (condition == off)
        load.push_back ({ 0, (clap_id) Param::power, 0.0 });
    clap.flush (load);
    clap.activate (kRate, (uint32_t) block);
    clap.startProcessing();

    // The host's side of a CLAP block, made once: buffers and event lists.
    std::vector<float> l ((size_t) block), r ((size_t) block);
    float* channels[] = { l.data(), r.data() };
    clap_audio_buffer_t in {}, out {};
    in.data32 = channels;
    in.channel_count = 2;
    out.data32 = channels;
    out.channel_count = 2;
    const orvaclaptest::EventList none ({});
    const auto at = condition == split ? (uint32_t) block / 2 : 0u;
    const orvaclaptest::EventList mixLow ({ { at, (clap_id) Param::mix, 40.0 } });
    const orvaclaptest::EventList mixHigh ({ { at, (clap_id) Param::mix, 60.0 } });
    clap_output_events_t discard { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };
    clap_process_t pr {};
    pr.frames_count = (uint32_t) block;
    pr.audio_inputs = &in;
    pr.audio_outputs = &out;
    pr.audio_inputs_count = 1;
    pr.audio_outputs_count = 1;
    pr.out_events = &discard;

    const auto& input = noise();
    juce::AudioBuffer<float> vst3Buffer (2, block);
    int pos = 0;
    int64_t blocks = 0;
    double clapSeconds = 0.0, vst3Seconds = 0.0;
    using clock = std::chrono::steady_clock;
    const orvaclaptest::Host::AudioScope audio;

    for (auto _ : state)
    {
        if (pos + block > input.getNumSamples())
            pos = 0;
        std::copy (input.getReadPointer (0, pos), input.getReadPointer (0, pos) + block, l.begin());
        std::copy (input.getReadPointer (1, pos), input.getReadPointer (1, pos) + block, r.begin());
        for (int c = 0; c < 2; ++c)
            vst3Buffer.copyFrom (c, 0, input, c, pos, block);
        const bool odd = (blocks % 2) != 0;
        const auto moving = condition == automated || condition == split;
        pr.in_events = moving ? (odd ? mixHigh.list() : mixLow.list()) : none.list();

        // The host's own share of an automated VST3 block: the parameter
        // change it queues for the block, timed with the block.
        const auto t0 = clock::now();
        benchmark::DoNotOptimize (clap.plugin->process (clap.plugin, &pr));
        const auto t1 = clock::now();
        if (moving)
            vst3Mix->setValueNotifyingHost (odd ? 0.6f : 0.4f);
        vst3->process (vst3Buffer);
        const auto t2 = clock::now();

        clapSeconds += std::chrono::duration<double> (t1 - t0).count();
        vst3Seconds += std::chrono::duration<double> (t2 - t1).count();
        benchmark::DoNotOptimize (l[(size_t) block - 1]);
        benchmark::DoNotOptimize (vst3Buffer.getReadPointer (0)[block - 1]);
        pos += block;
        ++blocks;
    }

    state.counters["clapNsPerBlock"] = 1.0e9 * clapSeconds / (double) blocks;
    state.counters["vst3NsPerBlock"] = 1.0e9 * vst3Seconds / (double) blocks;
    state.counters["clapVsVst3"] = vst3Seconds / clapSeconds;
    const char* labels[] = { "running", "off", "automated", "split" };
    state.SetLabel (labels[condition]);
    clap.stopProcessing();
    clap.deactivate();
}
} // namespace

BENCHMARK (formats)->Name ("CLAPvsVST3")->ArgsProduct ({ { running, off, automated, split }, { 32, 256 } });

int main (int argc, char** argv)
{
    orvatools::keepJuceHeadless();
    orvatest::PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
