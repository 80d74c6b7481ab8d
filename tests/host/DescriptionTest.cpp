// What a DAW's plug-in scan and its track setup see: the description, the
// bus layouts the plug-in takes and refuses, latency and tail.

#include "HostedOrva.h"

#include <gtest/gtest.h>

using orvahost::createInstance;
using Set = juce::AudioChannelSet;

TEST (HostScan, DescribesOneReverbEffectByBrackwold)
{
    const auto found = orvahost::scanBundle();
    // Fatal on purpose, since front() on an empty list is undefined.
    ASSERT_EQ (found.size(), 1u);
    const auto& d = found.front();

    EXPECT_EQ (d.name, "ORVA9");
    EXPECT_EQ (d.descriptiveName, "ORVA9");
    EXPECT_EQ (d.manufacturerName, "Brackwold");
    EXPECT_EQ (d.version, ORVA9_VERSION);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    // The category may hold several words, so each is looked for separately.
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_TRUE (d.category.contains ("Reverb")) << d.category;
    EXPECT_FALSE (d.isInstrument);
}

// Checks a loaded instance against the same fixed values as the scan, then what only an instance
// can tell: channels, MIDI and the editor.
TEST (HostScan, InstanceMatchesTheScan)
{
    auto p = createInstance();
    ASSERT_NE (p, nullptr);
    const auto d = p->getPluginDescription();
    EXPECT_EQ (p->getName(), "ORVA9");
    EXPECT_EQ (p->getTotalNumInputChannels(), 2);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (d.manufacturerName, "Brackwold");
    EXPECT_EQ (d.version, ORVA9_VERSION);
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_TRUE (p->hasEditor());
}

TEST (HostScan, NoLatencyAndATwelveSecondTail)
{
    // The tail is fixed in seconds, so its sample count follows the rate: 529200 at 44.1 kHz,
    // 1152000 at 96 kHz. One sample of tolerance absorbs the rounding.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto p = createInstance (rate, 256);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, 256);
        EXPECT_EQ (p->getLatencySamples(), 0);
        // The wrapper reports the tail in whole samples.
        EXPECT_NEAR (p->getTailLengthSeconds(), 12.0, 1.0 / rate);
        p->releaseResources();
    }
}

struct LayoutCase
{
    // Serves as the test name's suffix too, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    Set in;
    Set out;
    bool accepted;
};

class HostBuses : public ::testing::TestWithParam<LayoutCase>
{
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase; without it a failure would print raw bytes.
void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.what;
}

std::string layoutName (const ::testing::TestParamInfo<LayoutCase>& c)
{
    return c.param.what;
}

TEST_P (HostBuses, LayoutIsAcceptedOrRefused)
{
    const auto& c = GetParam();
    auto p = createInstance();
    ASSERT_NE (p, nullptr);
    // The layouts below carry one bus each way, so the plug-in must have exactly that many for
    // them to fit.
    ASSERT_EQ (p->getBusCount (true), 1);
    ASSERT_EQ (p->getBusCount (false), 1);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (c.in);
    layout.outputBuses.add (c.out);

    EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.accepted);
    // Asking and setting must agree: a layout reported as unsupported must also be refused when
    // the host tries to apply it.
    EXPECT_EQ (p->setBusesLayout (layout), c.accepted);

    // Only an accepted layout is read back, to show that it really took effect.
    if (c.accepted)
    {
        EXPECT_EQ (p->getChannelLayoutOfBus (true, 0), c.in);
        EXPECT_EQ (p->getChannelLayoutOfBus (false, 0), c.out);
    }
}

// Accepted rows all have a stereo output, with the input stereo, mono or off; a mono or surround
// output is refused, as is a surround input.
INSTANTIATE_TEST_SUITE_P (
    Layouts, HostBuses,
    ::testing::Values (LayoutCase { "stereo_to_stereo", Set::stereo(), Set::stereo(), true },
                       LayoutCase { "mono_to_stereo", Set::mono(), Set::stereo(), true },
                       LayoutCase { "mono_to_mono", Set::mono(), Set::mono(), false },
                       LayoutCase { "stereo_to_mono", Set::stereo(), Set::mono(), false },
                       // VST3 lets a host switch any bus off; the wrapper then
                       // feeds the processor silence instead of refusing.
                       LayoutCase { "input_switched_off", Set::disabled(), Set::stereo(), true },
                       LayoutCase { "surround_input", Set::create5point1(), Set::stereo(), false },
                       LayoutCase { "surround_output", Set::stereo(), Set::create5point1(), false }),
    layoutName);
