// Calls a host should not make get the answer CLAP defines for them (an
// error status, false, nothing done), never a crash and never a changed
// sound: audio before activation or outside processing, the wrong thread,
// blocks beyond the announced size, buffers that do not match the ports,
// lifecycle calls out of order.

#include "ClapFixture.h"

#include <thread>

namespace
{
using namespace orvaclaptest;
using orva::Param;

using ClapHostile = ClapTest;

// Sends one block of silence with the given shape and hands back the status. Input and output
// share their memory, so this is in-place processing. The buffers hold 4096 samples, which bounds
// frames.
clap_process_status runOne (Host& host, uint32_t frames, uint32_t inChannels = 2, uint32_t outChannels = 2)
{
    std::vector<float> a (4096), b (4096), c (4096);
    std::vector<const float*> in { a.data(), b.data(), c.data() };
    std::vector<float*> out { a.data(), b.data(), c.data() };
    // Shortens the pointer lists to the wanted channel count: 1 leaves just the first buffer, 3
    // keeps the full list. A count above 3 would append null pointers.
    in.resize (inChannels);
    out.resize (outChannels);
    return host.process (in, out, frames);
}

// Walks one instance through its states and tries a block in each: inactive, active, processing,
// stopped, inactive again. The same 64 silent samples are accepted in the processing state and
// refused in the other four places.
TEST_F (ClapHostile, AudioBeforeActivationOrOutsideProcessingIsAnError)
{
    EXPECT_EQ (runOne (host, 64), CLAP_PROCESS_ERROR);
    EXPECT_FALSE (host.startProcessing()) << "not active";

    ASSERT_TRUE (host.activate (48000.0, 256));
    EXPECT_EQ (runOne (host, 64), CLAP_PROCESS_ERROR) << "not processing";
    ASSERT_TRUE (host.startProcessing());
    EXPECT_EQ (runOne (host, 64), CLAP_PROCESS_CONTINUE);
    host.stopProcessing();
    EXPECT_EQ (runOne (host, 64), CLAP_PROCESS_ERROR);
    host.deactivate();
    EXPECT_EQ (runOne (host, 64), CLAP_PROCESS_ERROR);
}

// Calls activate directly with bad arguments, whose order is rate, smallest block, largest block.
// The good activation further down also shows that the refusals left the instance usable.
TEST_F (ClapHostile, ActivationOutOfOrderOrOutOfRangeIsRefused)
{
    EXPECT_FALSE (host.plugin->activate (host.plugin, 0.0, 1, 256));
    EXPECT_FALSE (host.plugin->activate (host.plugin, -48000.0, 1, 256));
    // NaN compares false with everything, so a test such as rate <= 0 would not catch it; it needs
    // a check of its own.
    EXPECT_FALSE (host.plugin->activate (host.plugin, std::nan (""), 1, 256));
    EXPECT_FALSE (host.plugin->activate (host.plugin, 48000.0, 1, 0));
    // The smallest block, 512, is greater than the largest, 256.
    EXPECT_FALSE (host.plugin->activate (host.plugin, 48000.0, 512, 256));
    host.plugin->deactivate (host.plugin); // not active: nothing happens

    ASSERT_TRUE (host.activate (48000.0, 256));
    EXPECT_FALSE (host.plugin->activate (host.plugin, 48000.0, 1, 256)) << "already active";
    EXPECT_TRUE (host.plugin->init (host.plugin)) << "a second init changes nothing";
    host.deactivate();
}

// Starts with wrong shapes through runOne, then fills in the CLAP structures by hand to reach what
// a helper would not send, such as null channels.
TEST_F (ClapHostile, BuffersThatDoNotMatchThePortsAreAnError)
{
    ASSERT_TRUE (host.activate (48000.0, 256));
    ASSERT_TRUE (host.startProcessing());

    // One sample over the announced 256. The memory behind it is large enough, so the announced
    // limit alone is what refuses it.
    EXPECT_EQ (runOne (host, 257), CLAP_PROCESS_ERROR) << "longer than announced";
    EXPECT_EQ (runOne (host, 64, 1, 2), CLAP_PROCESS_ERROR) << "mono into the stereo layout";
    EXPECT_EQ (runOne (host, 64, 2, 1), CLAP_PROCESS_ERROR);
    EXPECT_EQ (runOne (host, 64, 2, 3), CLAP_PROCESS_ERROR);
    EXPECT_EQ (runOne (host, 0), CLAP_PROCESS_CONTINUE) << "an empty block is a block";

    std::vector<float> l (64), r (64);
    // The faults come one at a time: each pointer or count is put right before the next is broken,
    // so an error status can be traced to a single cause.
    float* outs[] = { l.data(), nullptr };
    const float* ins[] = { l.data(), r.data() };
    clap_audio_buffer_t in {}, out {};
    // CLAP uses one buffer type for both directions, with non-const channel pointers, hence the
    // cast.
    in.data32 = const_cast<float**> (ins);
    in.channel_count = 2;
    out.data32 = outs;
    out.channel_count = 2;
    // Zeroing leaves both event lists null, which the call without event lists below depends on.
    clap_process_t pr {};
    pr.frames_count = 64;
    pr.audio_inputs = &in;
    pr.audio_outputs = &out;
    pr.audio_inputs_count = 1;
    pr.audio_outputs_count = 1;
    EXPECT_EQ (host.processRaw (pr), CLAP_PROCESS_ERROR) << "a missing channel";
    outs[1] = r.data();
    ins[1] = nullptr;
    EXPECT_EQ (host.processRaw (pr), CLAP_PROCESS_ERROR) << "a missing input channel";
    ins[1] = r.data();
    pr.audio_inputs_count = 0;
    EXPECT_EQ (host.processRaw (pr), CLAP_PROCESS_ERROR) << "no input port";
    pr.audio_inputs_count = 1;
    out.data32 = nullptr;
    EXPECT_EQ (host.processRaw (pr), CLAP_PROCESS_ERROR) << "no 32-bit buffers";
    out.data32 = outs;
    EXPECT_EQ (host.processRaw (pr), CLAP_PROCESS_CONTINUE) << "no event lists at all is allowed";
    EXPECT_EQ (host.plugin->process (host.plugin, nullptr), CLAP_PROCESS_ERROR);

    host.stopProcessing();
    host.deactivate();
}

// No second thread is started here. A flag in the host stands in for one while the main-thread
// calls are tried, and afterwards the audio calls are made straight from the test's own thread.
TEST_F (ClapHostile, MainThreadCallsFromAnotherThreadAreRefused)
{
    const auto* params = host.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    // Taken before the flag is set, because saving is itself among the calls to be refused. It
    // serves as valid data for the refused load and as the yardstick at the end.
    const auto before = host.save();

    host.denyMainThread.store (true);
    EXPECT_FALSE (host.plugin->activate (host.plugin, 48000.0, 1, 256));
    EXPECT_EQ (params->count (host.plugin), 0u);
    clap_param_info_t info {};
    EXPECT_FALSE (params->get_info (host.plugin, 0, &info));
    // Starts as true so that the failed save has to clear it.
    bool saved = true;
    host.save (&saved);
    EXPECT_FALSE (saved);
    EXPECT_FALSE (host.load (before));
    host.flush ({ { 0, pid (Param::decay), 8.0 } }); // inactive flush belongs to the main thread
    host.denyMainThread.store (false);

    // Decay still has the value it had before, 4.0, so the refused flush of 8.0 did nothing. The
    // saved state is then compared as a whole to catch a change anywhere else.
    EXPECT_FLOAT_EQ ((float) host.value (pid (Param::decay)), 4.0f);
    EXPECT_TRUE (host.save() == before);

    // Audio-thread calls from the main thread.
    ASSERT_TRUE (host.activate (48000.0, 256));
    // Called on the plug-in directly and refused; the host's own helper on the next line succeeds
    // from the same state.
    EXPECT_FALSE (host.plugin->start_processing (host.plugin));
    ASSERT_TRUE (host.startProcessing());
    std::vector<float> l (64), r (64);
    clap_audio_buffer_t in {}, out {};
    float* ch[] = { l.data(), r.data() };
    in.data32 = ch;
    in.channel_count = 2;
    out.data32 = ch;
    out.channel_count = 2;
    clap_process_t pr {};
    pr.frames_count = 64;
    pr.audio_inputs = &in;
    pr.audio_outputs = &out;
    pr.audio_inputs_count = 1;
    pr.audio_outputs_count = 1;
    // The instance is processing and the buffers are well formed, so the calling thread is the one
    // thing left to refuse.
    EXPECT_EQ (host.plugin->process (host.plugin, &pr), CLAP_PROCESS_ERROR);
    host.stopProcessing();
    host.deactivate();
}

TEST_F (ClapHostile, AudioOnItsOwnThreadWhileTheMainThreadWorks)
{
    // The audio thread runs blocks with automation while the main thread
    // saves, restores, reads values and runs the message loop.
    host.flush (loadValues (2));
    ASSERT_TRUE (host.activate (48000.0, 128));
    const auto saved = host.save();
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // ASSERT_ macros in here leave the lambda, not the test. The main loop has a fixed number of
    // rounds and does not wait for blocks, so a thread that ends early cannot hang it.
    std::thread audio ([&] {
        // Must outlive start, the blocks and stop, so it is declared first and lasts until the
        // lambda returns.
        const Host::AudioScope scope;
        ASSERT_TRUE (host.plugin->start_processing (host.plugin));
        std::vector<float> l (128), r (128);
        std::mt19937 rng (3);
        // Goes on until the main thread has finished and at least 50 blocks have run, so a quick
        // main thread cannot cut the audio short.
        while (! stop.load() || blocks.load() < 50)
        {
            for (auto& v : l)
                v = (float) (rng() % 1000) / 2000.0f - 0.25f;
            r = l;
            const std::vector<ParamEvent> events { { (uint32_t) (rng() % 128), pid (Param::mix), (double) (rng() % 100) },
                                                   { (uint32_t) (rng() % 128), pid (Param::program), (double) (rng() % 18) } };
            std::vector<ParamEvent> sorted = events;
            // CLAP wants events in time order and the two times are random. When they are equal
            // either may come first, which does not matter to a check for finite samples.
            std::sort (sorted.begin(), sorted.end(), [] (auto& a, auto& b) { return a.time < b.time; });
            ASSERT_EQ (host.process ({ l.data(), r.data() }, { l.data(), r.data() }, 128, sorted), CLAP_PROCESS_CONTINUE);
            for (auto v : l)
                ASSERT_TRUE (std::isfinite (v));
            ++blocks;
        }
        host.plugin->stop_processing (host.plugin);
    });
    for (int i = 0; i < 20; ++i)
    {
        host.pump (5);
        const auto block = host.save();
        EXPECT_GT (block.size(), 9u);
        // Even rounds load the state saved a moment ago, odd rounds go back to the one from before
        // the thread started, so both near and far jumps happen under running audio.
        EXPECT_TRUE (host.load (i % 2 == 0 ? block : saved));
        for (clap_id id = 0; id < orva::kNumParams; ++id)
            EXPECT_TRUE (std::isfinite (host.value (id)));
    }
    stop.store (true);
    // The flag must be set before joining, or the loop would not end, and the join must come
    // before deactivate, which may not overlap with processing.
    audio.join();
    host.deactivate();
}

TEST (ClapHostileLifecycle, DestroyedWhileActiveOrNeverInitialised)
{
    {
        Host host;
        ASSERT_TRUE (host.create());
        ASSERT_TRUE (host.activate (44100.0, 64));
        ASSERT_TRUE (host.startProcessing());
        EXPECT_EQ (runOne (host, 64), CLAP_PROCESS_CONTINUE);
        host.destroy(); // still active: the plug-in deactivates itself
    }

    Host host;
    const auto& f = factory();
    // Made through the factory, not with host.create(), so that init is not called. The test
    // therefore owns the instance and has to destroy it itself.
    const auto* p = f.create_plugin (&f, &host.raw(), f.get_plugin_descriptor (&f, 0)->id);
    ASSERT_NE (p, nullptr);
    // Everything but init and destroy before init: refused.
    EXPECT_FALSE (p->activate (p, 48000.0, 1, 64));
    // The extension can be fetched before init, but it reports no parameters yet.
    const auto* params = static_cast<const clap_plugin_params_t*> (p->get_extension (p, CLAP_EXT_PARAMS));
    ASSERT_NE (params, nullptr);
    EXPECT_EQ (params->count (p), 0u);
    p->destroy (p);
}

// Plays the same noise through new instances, stepping through the programs. A comparison is made
// when program 0 comes round again, so kNumPrograms has to be below 20 for one to happen.
TEST (ClapHostileLifecycle, TwentyInstancesComeAndGo)
{
    // Each sounds as the first did: nothing is carried from one to the next.
    const auto input = noise (2048, 0.5f, 9);
    Stereo first;
    for (int i = 0; i < 20; ++i)
    {
        Host host;
        ASSERT_TRUE (host.create());
        host.flush (loadValues (i % orva::kNumPrograms));
        ASSERT_TRUE (host.activate (48000.0, 256));
        ASSERT_TRUE (host.startProcessing());
        const auto out = runClap (host, input, 256);
        if (i % orva::kNumPrograms == 0)
        {
            // Empty until round 0 fills it; later rounds with program 0 are measured against that
            // sound.
            if (first.size() == 0)
                first = out;
            else
                EXPECT_EQ (firstDifference (out, first), -1);
        }
        host.stopProcessing();
        host.deactivate();
    }
}
} // namespace
