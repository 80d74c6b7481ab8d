// Create, initialise, activate at each rate for blocks of 1 to 4096 samples
// (host blocks of every length up to the announced maximum), process, stop,
// deactivate and destroy; the ports, the layouts, latency and tail.

#include "ClapFixture.h"

#include <tuple>

namespace
{
using namespace orvaclaptest;

// The parameter is the sample rate and the largest block announced to the plug-in.
class ClapRatesAndBlocks : public ::testing::TestWithParam<std::tuple<double, uint32_t>>
{
};

// Feeds the plug-in and a bare processor the same noise in the same uneven blocks and wants
// identical output, then activates the instance a second time.
TEST_P (ClapRatesAndBlocks, RunsAndSoundsAsTheProcessorDoes)
{
    const auto [rate, block] = GetParam();
    Host host;
    ASSERT_TRUE (host.create());
    ASSERT_TRUE (host.activate (rate, block));
    ASSERT_TRUE (host.startProcessing());

    OrvaProcessor reference;
    reference.setRateAndBufferSizeDetails (rate, (int) block);
    reference.prepareToPlay (rate, (int) block);

    // Half a second of noise in host blocks of varying length, each at most block.
    const auto input = noise ((size_t) (rate / 2), 0.5f, 11);
    // The copies set the length of both outputs. For the reference the content counts too, as it
    // is processed in place and reads its input from there; the plug-in reads from input itself.
    Stereo clapOut = input, refOut = input;
    // Seeded with the block size, so the sequence of lengths is the same on each run of a case.
    std::mt19937 rng (block);
    juce::MidiBuffer midi;
    for (size_t at = 0; at < input.size();)
    {
        // Gives 1 to block samples, cut to what is left. At 44100 Hz there are 22050 samples to
        // cover; with a maximum of 1 the remainder is 0 and the blocks are single samples. The
        // length is at least 1, so the loop moves on.
        const auto n = (uint32_t) std::min<size_t> (input.size() - at, 1 + rng() % block);
        std::vector<const float*> in { input.left.data() + at, input.right.data() + at };
        std::vector<float*> out { clapOut.left.data() + at, clapOut.right.data() + at };
        ASSERT_EQ (host.process (in, out, n), CLAP_PROCESS_CONTINUE);

        float* channels[] = { refOut.left.data() + at, refOut.right.data() + at };
        // Wraps the channel pointers without copying, so processBlock writes straight into refOut.
        juce::AudioBuffer<float> buffer (channels, 2, (int) n);
        reference.processBlock (buffer, midi);
        at += n;
    }
    EXPECT_EQ (firstDifference (clapOut, refOut), -1);
    // Two silent outputs would also be equal; this makes sure there was something to compare.
    EXPECT_GT (*std::max_element (clapOut.left.begin(), clapOut.left.end()), 0.01f);

    host.stopProcessing();
    host.deactivate();
    // Once more after deactivation: the instance starts again.
    ASSERT_TRUE (host.activate (rate, block));
    ASSERT_TRUE (host.startProcessing());
    auto again = runClap (host, noise (block, 0.5f, 2), block);
    for (auto v : again.left)
        ASSERT_TRUE (std::isfinite (v));
    host.stopProcessing();
    host.deactivate();
}

INSTANTIATE_TEST_SUITE_P (Clap, ClapRatesAndBlocks,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (1u, 17u, 512u, 4096u)),
                          [] (const auto& p) {
                              // Gives names such as 44100Hz_block17. The cast to int keeps a
                              // decimal point out, which a test name may not contain.
                              return std::to_string ((int) std::get<0> (p.param)) + "Hz_block" + std::to_string (std::get<1> (p.param));
                          });

using ClapPorts = ClapTest;

// Checks the stereo layout, switches to mono input, compares the sound with a processor set up the
// same way, and switches back. Layouts are changed while the instance is inactive.
TEST_F (ClapPorts, StereoByDefaultAndMonoInputAsALayout)
{
    const auto* ports = host.ext<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    const auto* configs = host.ext<clap_plugin_audio_ports_config_t> (CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_NE (ports, nullptr);
    ASSERT_NE (configs, nullptr);

    // Checks one port per direction, with the output staying stereo. A failed ASSERT_ in here ends
    // the lambda, not the test around it.
    auto expectPorts = [&] (uint32_t inputChannels) {
        ASSERT_EQ (ports->count (host.plugin, true), 1u);
        ASSERT_EQ (ports->count (host.plugin, false), 1u);
        clap_audio_port_info_t in {}, out {};
        ASSERT_TRUE (ports->get (host.plugin, 0, true, &in));
        ASSERT_TRUE (ports->get (host.plugin, 0, false, &out));
        // The refused call gets the structure already filled in for port 0, and the checks below
        // still read it, so a refusal must leave it untouched.
        EXPECT_FALSE (ports->get (host.plugin, 1, true, &in));
        EXPECT_EQ (in.channel_count, inputChannels);
        EXPECT_STREQ (in.port_type, inputChannels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO);
        EXPECT_EQ (out.channel_count, 2u);
        EXPECT_STREQ (out.port_type, CLAP_PORT_STEREO);
        EXPECT_TRUE ((in.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0);
        EXPECT_TRUE ((out.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0);
    };
    expectPorts (2);

    ASSERT_EQ (configs->count (host.plugin), 2u);
    clap_audio_ports_config_t c {};
    ASSERT_TRUE (configs->get (host.plugin, 1, &c));
    EXPECT_EQ (c.main_input_channel_count, 1u);
    EXPECT_EQ (c.main_output_channel_count, 2u);
    EXPECT_FALSE (configs->get (host.plugin, 2, &c));
    // Both layouts have been accounted for above, so 7 is an ID that does not exist.
    EXPECT_FALSE (configs->select (host.plugin, 7));

    ASSERT_TRUE (configs->select (host.plugin, 1));
    expectPorts (1);

    // A mono input is heard on both sides, as in the other formats.
    ASSERT_TRUE (host.activate (48000.0, 256));
    ASSERT_TRUE (host.startProcessing());
    EXPECT_FALSE (configs->select (host.plugin, 0)) << "no layout change while active";
    const auto input = noise (2048, 0.5f, 5);
    const auto out = runClap (host, input, 256, {}, 1);

    OrvaProcessor reference;
    // The bus layout is changed before prepareToPlay, so the processor prepares itself for mono
    // input.
    auto layout = reference.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (reference.setBusesLayout (layout));
    reference.setRateAndBufferSizeDetails (48000.0, 256);
    reference.prepareToPlay (48000.0, 256);
    Stereo refIn = input;
    // The plug-in was given one input channel, so the reference gets that same channel on both
    // sides in place of the right-hand noise.
    refIn.right = input.left;
    EXPECT_EQ (firstDifference (out, runReference (reference, refIn, 256)), -1);
    host.stopProcessing();
    host.deactivate();

    ASSERT_TRUE (configs->select (host.plugin, 0));
    expectPorts (2);
}

TEST_F (ClapPorts, NoLatencyAndTheTailOfTheUnit)
{
    const auto* latency = host.ext<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
    const auto* tail = host.ext<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);
    EXPECT_EQ (latency->get (host.plugin), 0u);

    ASSERT_TRUE (host.activate (48000.0, 512));
    // The tail is counted in samples: 12 seconds at 48000 Hz are 576000.
    EXPECT_EQ (tail->get (host.plugin), 12u * 48000u);

    // A held FREEZE holds for as long as it is held: an endless tail, and the
    // host hears when that starts and when it ends.
    struct Case
    {
        std::vector<ParamEvent> events;
        bool endless;
    };
    using orva::Param;
    // The cases build on each other, so their order matters: a short list changes just the values
    // it names. The second sets decay alone on top of program 10, and the last ends the endless
    // tail by moving high from 0 to -1.
    const Case cases[] = {
        { loadValues (10), false }, // FREEZE at 0.0 rings out
        { { { 0, pid (Param::decay), 0.1 } }, true },
        { { { 0, pid (Param::decay), 5.0 } }, true },
        { loadValues (2), false },
        { { { 0, pid (Param::program), 0.0 }, { 0, pid (Param::decay), 9.9 }, { 0, pid (Param::low), 0.0 }, { 0, pid (Param::high), 0.0 } }, true },
        { { { 0, pid (Param::high), -1.0 } }, false },
    };
    ASSERT_TRUE (host.startProcessing());
    // Counting starts from what the host has heard so far, so earlier notices do not upset the
    // sums.
    int changes = host.tailChanges;
    bool was = false;
    for (const auto& c : cases)
    {
        host.flush (c.events);
        // CLAP treats a tail of INT32_MAX or more as infinite.
        EXPECT_EQ (tail->get (host.plugin) >= (uint32_t) INT32_MAX, c.endless);
        // A silent block follows the flush before the host's count is read, giving the plug-in a
        // process call in which to report the change.
        runClap (host, Stereo (64), 64);
        // A notice is due when the state flips, not for each flush. The cases run no, yes, yes,
        // no, yes, no, which makes four notices; going from decay 0.1 to 5.0 adds none.
        if (c.endless != was)
            ++changes;
        EXPECT_EQ (host.tailChanges, changes);
        was = c.endless;
    }
    host.stopProcessing();
    host.deactivate();
}

// Accepts both modes CLAP defines and refuses an unknown one.
TEST_F (ClapPorts, RenderModeIsTaken)
{
    const auto* render = host.ext<clap_plugin_render_t> (CLAP_EXT_RENDER);
    ASSERT_NE (render, nullptr);
    EXPECT_FALSE (render->has_hard_realtime_requirement (host.plugin));
    EXPECT_TRUE (render->set (host.plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (host.plugin, CLAP_RENDER_REALTIME));
    EXPECT_FALSE (render->set (host.plugin, 7));
}
} // namespace
