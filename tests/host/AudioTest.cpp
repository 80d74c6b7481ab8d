// Sound through the VST3 wrapper, as a DAW's mixer gets it: mono tracks,
// the power switch, the DELAY program's timing, reverb tails, and host
// automation arriving from another thread while audio runs.

#include "HostedOrva.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using orvahost::pump;
using orvahost::setText;
using Set = juce::AudioChannelSet;

constexpr double kRate = 48000.0;
constexpr int kBlock = 480;

juce::AudioBuffer<float> noise (int channels, int n, float level, int seed)
{
    juce::AudioBuffer<float> b (channels, n);
    juce::Random rng (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, level * (2.0f * rng.nextFloat() - 1.0f));
    return b;
}

juce::AudioBuffer<float> impulse (int n, int at, float left, float right)
{
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    b.setSample (0, at, left);
    b.setSample (1, at, right);
    return b;
}

int peakIndex (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (b.getSample (channel, i)) > std::abs (b.getSample (channel, best)))
            best = i;
    return best;
}

float rms (const juce::AudioBuffer<float>& b, int from, int to)
{
    double sum = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < to; ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    return (float) std::sqrt (sum / (2.0 * (to - from)));
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

class HostAudio : public orvahost::InstanceTest
{
protected:
    HostAudio() : InstanceTest (false, kRate, kBlock) {}

    /** Prepares, loads a program as a host's program menu does, and lets the
        program switch and the level smoothing settle. */
    orvahost::Runner start (int program = -1)
    {
        plugin->prepareToPlay (kRate, kBlock);
        if (program >= 0)
            plugin->setCurrentProgram (program);
        pump();
        orvahost::Runner runner (*plugin, kBlock);
        runner.silence ((int) (0.2 * kRate));
        return runner;
    }
};
} // namespace

TEST_F (HostAudio, MonoInputReachesBothOutputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (Set::mono());
    layout.outputBuses.add (Set::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    setText (*plugin, "Dry/Wet", "0");
    auto runner = start();

    juce::AudioBuffer<float> in (1, 9600);
    for (int i = 0; i < in.getNumSamples(); ++i)
        in.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));
    const auto out = runner.run (in);

    // Fully dry at output level 7 (unity): both sides carry the one input.
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        ASSERT_NEAR (out.getSample (0, i), in.getSample (0, i), 1.0e-5f) << i;
        ASSERT_NEAR (out.getSample (1, i), in.getSample (0, i), 1.0e-5f) << i;
    }
}

TEST_F (HostAudio, HostBypassPassesTheDryInputAndResumesWithoutTheOldTail)
{
    // The VST3 bypass switch, as hosts with a bypass button use it, on a mono track.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (Set::mono());
    layout.outputBuses.add (Set::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    auto runner = start (2); // HALL C1, 100 % wet
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    juce::AudioBuffer<float> hit (1, 4800);
    hit.clear();
    hit.setSample (0, 0, 0.5f);
    ASSERT_GT (runner.run (hit).getMagnitude (0, 4800), 1.0e-3f); // the hall rings

    bypass->setValueNotifyingHost (1.0f);
    pump();
    juce::AudioBuffer<float> in (1, 9600);
    for (int i = 0; i < in.getNumSamples(); ++i)
        in.setSample (0, i, 0.3f * std::sin ((float) i * 0.03f));
    const auto out = runner.run (in);
    for (int i = 0; i < in.getNumSamples(); ++i)
    {
        ASSERT_EQ (out.getSample (0, i), in.getSample (0, i)) << i;
        ASSERT_EQ (out.getSample (1, i), in.getSample (0, i)) << i;
    }

    // Back in: the hall that rang before the bypass does not come back.
    bypass->setValueNotifyingHost (0.0f);
    pump();
    EXPECT_LT (runner.silence (24000).getMagnitude (0, 24000), 1.0e-6f);
}

TEST_F (HostAudio, PowerOffIsSilenceAtAnyMix)
{
    for (const char* mix : { "0", "50", "100" })
    {
        SCOPED_TRACE (mix);
        setText (*plugin, "Dry/Wet", mix);
        setText (*plugin, "Power", "Off");
        auto runner = start (2);

        const auto out = runner.run (noise (2, 24000, 0.5f, 7));
        EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);

        // Switched on again, sound comes back.
        setText (*plugin, "Power", "On");
        pump();
        const auto on = runner.run (noise (2, 24000, 0.5f, 8));
        EXPECT_GT (on.getMagnitude (12000, 12000), 0.01f);
        plugin->releaseResources();
    }
}

TEST_F (HostAudio, DelayProgramRepeatsTheLeftInputOnTheRightAfter250ms)
{
    auto runner = start (15); // DELAY: 250 ms, no feedback
    const int at = 1000;
    const int delay = (int) (0.25 * kRate);
    const auto out = runner.run (impulse (at + delay + 4800, at, 0.5f, 0.0f));
    ASSERT_TRUE (allFinite (out));

    // At once on the left, nothing on the right until 250 ms later.
    const int left = peakIndex (out, 0, 0, out.getNumSamples());
    EXPECT_GE (left, at);
    EXPECT_LE (left, at + 24);
    EXPECT_LT (out.getMagnitude (1, 0, at + delay - 24), 1.0e-4f);

    const int right = peakIndex (out, 1, 0, out.getNumSamples());
    EXPECT_GE (right, at + delay);
    EXPECT_LE (right, at + delay + 24);

    // Both are the same mono signal: equal in level, and the left has no repeat.
    const float l = std::abs (out.getSample (0, left));
    const float r = std::abs (out.getSample (1, right));
    EXPECT_GT (l, 0.05f);
    EXPECT_NEAR (r / l, 1.0f, 0.05f);
    EXPECT_LT (out.getMagnitude (0, at + 2400, out.getNumSamples() - at - 2400), 0.01f * l);
}

TEST_F (HostAudio, ThePreparedRateSetsTheTimingAfterARateChange)
{
    // A host that switches the project rate prepares the same instance again.
    auto runner = start (15); // DELAY, 250 ms
    for (const double rate : { 96000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        plugin->releaseResources();
        plugin->prepareToPlay (rate, kBlock);
        runner.silence ((int) (0.2 * rate));

        const int delay = (int) std::lround (0.25 * rate);
        const auto out = runner.run (impulse (delay + (int) (0.1 * rate), 100, 0.5f, 0.0f));
        const int right = peakIndex (out, 1, 0, out.getNumSamples());
        EXPECT_GE (right, 100 + delay);
        EXPECT_LE (right, 100 + delay + 48);
    }
}

struct TailCase
{
    const char* name;
    int program;
};

void PrintTo (const TailCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostReverbTail : public HostAudio, public ::testing::WithParamInterface<TailCase>
{
};

TEST_P (HostReverbTail, AnImpulseLeavesAFiniteDecayingTail)
{
    auto runner = start (GetParam().program);
    const int at = 480;
    const auto out = runner.run (impulse (at + (int) (4.0 * kRate), at, 0.5f, 0.5f));
    ASSERT_TRUE (allFinite (out));

    // Windows of 250 ms after the impulse: the reverb is heard, and from
    // 250 ms on every window is quieter than the one before.
    const int w = (int) (0.25 * kRate);
    EXPECT_GT (rms (out, at, at + w), 1.0e-3f);
    const float first = rms (out, at + w, at + 2 * w);
    EXPECT_GT (first, 1.0e-5f);
    float previous = first;
    for (int k = 2; k < 12; ++k)
    {
        const float now = rms (out, at + k * w, at + (k + 1) * w);
        EXPECT_LT (now, previous) << "window " << k;
        previous = now;
    }
    EXPECT_LT (previous, 0.1f * first);
}

INSTANTIATE_TEST_SUITE_P (Programs, HostReverbTail,
                          ::testing::Values (TailCase { "AMBIENCE", 0 }, TailCase { "ROOM_A1", 1 },
                                             TailCase { "HALL_C1", 2 }, TailCase { "PLATE_A1", 3 },
                                             TailCase { "HALL_A1", 13 }),
                          [] (const ::testing::TestParamInfo<TailCase>& c) { return std::string (c.param.name); });

TEST_F (HostAudio, ALongerDecaySetByTheHostGivesALongerTail)
{
    auto tailEnergy = [this] (const char* decay) {
        setText (*plugin, "Decay Time", decay);
        auto runner = start (2); // HALL C1; the load writes decay, so set it again
        setText (*plugin, "Decay Time", decay);
        pump();
        runner.silence ((int) (0.1 * kRate));
        const auto out = runner.run (impulse ((int) (2.0 * kRate), 480, 0.5f, 0.5f));
        plugin->releaseResources();
        return rms (out, (int) (1.5 * kRate), (int) (2.0 * kRate));
    };

    const float shortTail = tailEnergy ("1.0");
    const float longTail = tailEnergy ("6.0");
    EXPECT_GT (longTail, 10.0f * shortTail);
}

TEST_F (HostAudio, AutomationFromTheHostWhileAudioRuns)
{
    auto runner = start (0);

    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::atomic<float> loudest { 0.0f };

    std::thread audio ([&] {
        int seed = 100;
        while (! stop.load())
        {
            const auto out = runner.run (noise (2, 4 * kBlock, 0.25f, seed++));
            if (! allFinite (out))
                finite = false;
            loudest = std::max (loudest.load(), out.getMagnitude (0, out.getNumSamples()));
        }
    });

    // The host's automation lanes and program menu, on the message thread.
    const char* names[] = { "Decay Time", "Pre-Delay", "Dry/Wet", "Input Level", "Output Level",
                            "Decay Filter Low", "Decay Filter High", "Program", "Echo B Delay" };
    juce::Random rng (42);
    for (int round = 0; round < 400; ++round)
    {
        for (const char* n : names)
            if (auto* p = orvahost::parameterNamed (*plugin, n))
                p->setValueNotifyingHost (rng.nextFloat());
        if (round % 50 == 0)
            plugin->setCurrentProgram (rng.nextInt (18));
        if (round % 10 == 0)
            pump (5);
    }

    // Last values: fully dry at unity gain.
    setText (*plugin, "Dry/Wet", "0");
    setText (*plugin, "Input Level", "7");
    setText (*plugin, "Output Level", "7");
    pump();
    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_LT (loudest.load(), 4.5f);

    // The final automated values reached the processor: after the smoothing,
    // the output is the input.
    runner.silence ((int) (0.1 * kRate));
    const auto in = noise (2, 9600, 0.25f, 999);
    const auto out = runner.run (in);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); i += 7)
            ASSERT_NEAR (out.getSample (c, i), in.getSample (c, i), 1.0e-5f) << c << " " << i;
}
