// The CLAP's process() and its audio-thread flush() allocate nothing, free
// nothing and take no lock once active: parameter events at every sample
// position, program switches, the power switch, the freeze modes, a reset.
// This binary's counting allocator and mutex lock (tests/realtime) are
// exported to the module it loads, so the module's calls are counted too.

#include "ClapHost.h"
#include "CountingHooks.h"

#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace orvaclaptest;
using orva::Param;

TEST (ClapAudioThread, TakesNoLockAndAllocatesNothing)
{
    Host host;
    ASSERT_TRUE (host.create());
    ASSERT_TRUE (host.activate (48000.0, 512));
    ASSERT_TRUE (host.startProcessing());

    std::vector<float> l (512), r (512);
    float* channels[] = { l.data(), r.data() };
    clap_audio_buffer_t in {}, out {};
    in.data32 = channels;
    in.channel_count = 2;
    out.data32 = channels;
    out.channel_count = 2;
    clap_output_events_t noOutput { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };

    std::mt19937 rng (5);
    rt::Counts total;
    const auto* params = host.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    for (int block = 0; block < 400; ++block)
    {
        // Made by the host before the block, outside the watch.
        std::vector<ParamEvent> events;
        for (uint32_t t = 0; t < 512; t += 1 + rng() % 200)
            events.push_back ({ t, (clap_id) (rng() % orva::kNumParams), (double) (rng() % 20) - 9.0 });
        if (block % 50 == 10)
            events.push_back ({ 511, (clap_id) Param::power, (block / 50) % 2 == 0 ? 0.0 : 1.0 });
        if (block % 30 == 0)
            events.push_back ({ 511, (clap_id) Param::program, (double) (block / 30 % 18) });
        const EventList list (events);
        for (auto& v : l)
            v = (float) (rng() % 2000) / 2000.0f - 0.5f;
        r = l;

        clap_process_t pr {};
        pr.frames_count = 1 + rng() % 512;
        pr.audio_inputs = &in;
        pr.audio_outputs = &out;
        pr.audio_inputs_count = 1;
        pr.audio_outputs_count = 1;
        pr.in_events = list.list();
        pr.out_events = &noOutput;

        const Host::AudioScope audio;
        rt::Watch watch;
        EXPECT_EQ (host.plugin->process (host.plugin, &pr), CLAP_PROCESS_CONTINUE);
        if (block % 40 == 5)
        {
            params->flush (host.plugin, list.list(), &noOutput);
            host.plugin->reset (host.plugin);
        }
        const auto c = watch.counts();
        total.allocations += c.allocations;
        total.frees += c.frees;
        total.locks += c.locks;
    }
    EXPECT_EQ (total.allocations, 0u);
    EXPECT_EQ (total.frees, 0u);
    EXPECT_EQ (total.locks, 0u);

    // The hooks do count the module: a text it makes on the main thread
    // (into the host's own stack buffer) allocates inside the module.
    {
        char text[64];
        rt::Watch watch;
        ASSERT_TRUE (params->value_to_text (host.plugin, (clap_id) Param::decay, 3.0, text, sizeof (text)));
        EXPECT_GT (watch.counts().allocations, 0u);
    }
    host.stopProcessing();
    host.deactivate();
}
} // namespace
