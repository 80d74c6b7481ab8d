// Host calls that the framework allows but a careful host would not make:
// audio before preparation, preparation twice, extreme sample rates, buffers
// with more or fewer channels than the layout, and instances created and
// destroyed over and over (LeakSanitizer in scripts/check sees any leak).

#include <gtest/gtest.h>

#include "reliability/Harness.h"

namespace
{
using orvatest::Input;

/** Renders the response to a unit impulse followed by silence; both
    channels, interleaved. */
std::vector<float> impulseResponse (OrvaProcessor& proc, int samples, int block = 256)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buf (2, block);
    for (int done = 0; done < samples; done += block)
    {
        buf.clear();
        if (done == 0)
        {
            buf.setSample (0, 0, 1.0f);
            buf.setSample (1, 0, 1.0f);
        }
        orvatest::process (proc, buf);
        for (int i = 0; i < block; ++i)
            for (int c = 0; c < 2; ++c)
                out.push_back (buf.getSample (c, i));
    }
    return out;
}

void renderInput (OrvaProcessor& proc, Input kind, int samples, int block, uint64_t seed = 1)
{
    juce::AudioBuffer<float> buf (2, block);
    juce::Random rng ((juce::int64) seed);
    double phase = 0.0;
    for (int done = 0; done < samples; done += block)
    {
        orvatest::fillInput (buf, 2, block, kind, rng, phase);
        orvatest::process (proc, buf);
    }
}

/** Loads a program on the panel and lets the audio thread finish the switch
    (fade-out, re-voice, fade-in). */
void switchTo (OrvaProcessor& proc, int program, double rate)
{
    proc.panel.loadProgram (program);
    renderInput (proc, Input::silence, (int) (rate * 0.05), 128);
}

int firstNonFinite (const std::vector<float>& v)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (! std::isfinite (v[i]))
            return (int) i;
    return -1;
}
} // namespace

TEST (HostileHost, ProcessBeforePrepareGivesTheScaledDrySignal)
{
    // Never prepared: the wet path is silent and the dry signal passes,
    // scaled by the mix law and the output level.
    struct Case
    {
        float mix;
        float expectedDryGain;
    };
    for (const auto c : { Case { 0.0f, 1.0f }, Case { 100.0f, 0.0f } })
    {
        SCOPED_TRACE (c.mix);
        OrvaProcessor proc;
        proc.setParam (orva::Param::mix, c.mix);
        for (int n : { 0, 1, 64, 1000, 5000 })
        {
            juce::AudioBuffer<float> buf (2, std::max (n, 1));
            buf.setSize (2, n, false, false, true);
            juce::Random rng (n);
            double phase = 0.0;
            orvatest::fillInput (buf, 2, n, Input::sine, rng, phase);
            juce::AudioBuffer<float> in;
            in.makeCopyOf (buf);
            orvatest::process (proc, buf);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR (buf.getSample (ch, i), in.getSample (ch, i) * c.expectedDryGain, 1e-6f)
                        << "block " << n << " channel " << ch << " sample " << i;
        }
    }
}

TEST (HostileHost, PrepareAgainClearsEveryAudioMemory)
{
    // Two instances go through the same calls, except that one has heard
    // loud noise before the second preparation. Afterwards they must sound
    // identical: preparation forgets all audio.
    for (int program : { 0, 5, 6, 8, 10, 15, 16 })
    {
        SCOPED_TRACE (program);
        OrvaProcessor loud, quiet;
        for (auto* p : { &loud, &quiet })
        {
            p->panel.loadProgram (program);
            p->setParam (orva::Param::decay, 9.9f); // freeze, longest echo feedback: memory that never forgets by itself
            p->prepareToPlay (48000.0, 256);
        }
        renderInput (loud, Input::noise, 48000, 256);
        renderInput (quiet, Input::silence, 48000, 256);
        loud.prepareToPlay (48000.0, 256);
        quiet.prepareToPlay (48000.0, 256);

        const auto a = impulseResponse (loud, 24000);
        const auto b = impulseResponse (quiet, 24000);
        ASSERT_EQ (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (a[i], b[i]) << "sample " << i;
    }
}

TEST (HostileHost, EverySampleRateFrom8To384kHzRunsEveryProgram)
{
    // Rates in an order that both grows and shrinks the delay memories.
    const double rates[] = { 48000, 8000, 384000, 11025, 192000, 22050, 352800, 44100, 96000, 88200, 176400, 32000 };
    OrvaProcessor proc;
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        proc.prepareToPlay (rate, 512);
        for (int program = 0; program < 18; ++program)
        {
            SCOPED_TRACE (program);
            switchTo (proc, program, rate);
            renderInput (proc, Input::noise, (int) (rate * 0.02), 512, (uint64_t) program);
            const auto tail = impulseResponse (proc, (int) (rate * 0.1), 512);
            EXPECT_EQ (firstNonFinite (tail), -1);
            float peak = 0.0f;
            for (auto x : tail)
                peak = std::max (peak, std::abs (x));
            // Mix 100 %, output level 7: the limited wet path alone.
            EXPECT_LE (peak, 1.0f + 1e-6f);

            // FREEZE loads in its clear mode, which need not sound after an impulse.
            const auto& row = orva::kPrograms[program];
            const bool reverb = row.algorithm == orva::Algorithm::reverbNetwork && row.hold != orva::TailHold::freezeModes;
            if (reverb)
            {
                EXPECT_GT (peak, 1e-4f) << "a reverb that stays silent after an impulse";
            }
        }
    }
}

TEST (HostileHost, AnnouncedBlockSizeOfZeroOrLessThenRealBlocks)
{
    // Some hosts announce 0 (or garbage) and then send real blocks: the wet
    // buffer grows on the first of them and the sound is what a properly
    // prepared instance makes.
    for (int announced : { 0, -1, -4096 })
    {
        SCOPED_TRACE (announced);
        OrvaProcessor proc, reference;
        proc.prepareToPlay (48000.0, announced);
        reference.prepareToPlay (48000.0, 1024);
        for (int n : { 1, 64, 1024, 3000, 7 })
        {
            juce::AudioBuffer<float> a (2, n), b (2, n);
            juce::Random rngA (n), rngB (n);
            double phaseA = 0.0, phaseB = 0.0;
            orvatest::fillInput (a, 2, n, Input::noise, rngA, phaseA);
            orvatest::fillInput (b, 2, n, Input::noise, rngB, phaseB);
            orvatest::process (proc, a);
            orvatest::process (reference, b);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << n << " sample " << i;
                }
        }
    }
}

TEST (HostileHost, BuffersWithOtherChannelCountsThanTheLayout)
{
    // The stereo layout, but the host hands over 0, 1, 3 or 4 channels. The
    // channels that exist must come out finite; with more channels than the
    // layout, channels 0 and 1 are processed as in a stereo buffer.
    // Right after preparation the mix ramps in from fully dry, so the bound
    // allows the dry path too (output level 7).
    const auto bound = (float) orvatest::outputBound (1.0, 7.0);
    for (int channels : { 0, 1, 3, 4 })
    {
        SCOPED_TRACE (channels);
        OrvaProcessor proc, reference;
        proc.prepareToPlay (48000.0, 256);
        reference.prepareToPlay (48000.0, 256);

        juce::Random rng (3);
        double phase = 0.0;
        for (int block = 0; block < 40; ++block)
        {
            juce::AudioBuffer<float> buf (channels, 256);
            orvatest::fillInput (buf, channels, 256, Input::noise, rng, phase);
            juce::AudioBuffer<float> ref (2, 256);
            ref.clear();
            for (int c = 0; c < std::min (channels, 2); ++c)
                ref.copyFrom (c, 0, buf, c, 0, 256);

            orvatest::process (proc, buf);
            orvatest::process (reference, ref);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    ASSERT_TRUE (std::isfinite (buf.getSample (c, i))) << "channel " << c;
                    ASSERT_LE (std::abs (buf.getSample (c, i)), bound) << "channel " << c;
                }

            for (int c = 0; c < (channels >= 2 ? 2 : 0); ++c)
                for (int i = 0; i < 256; ++i)
                {
                    ASSERT_EQ (buf.getSample (c, i), ref.getSample (c, i)) << "channel " << c << " sample " << i;
                }
        }
    }
}

TEST (HostileHost, InstancesCreatedAndDestroyedRepeatedlySoundTheSame)
{
    // Create, prepare, process, save, destroy, many times: every instance
    // answers an impulse identically (nothing leaks from one instance into
    // the next), and LeakSanitizer sees every byte returned.
    std::vector<float> first;
    for (int cycle = 0; cycle < 12; ++cycle)
    {
        SCOPED_TRACE (cycle);
        auto proc = std::make_unique<OrvaProcessor>();
        proc->prepareToPlay (cycle % 2 == 0 ? 48000.0 : 96000.0, 512);
        proc->prepareToPlay (48000.0, 512);
        renderInput (*proc, Input::silence, 4800, 512);
        const auto response = impulseResponse (*proc, 9600, 512);
        juce::MemoryBlock state;
        proc->getStateInformation (state);
        EXPECT_GT (state.getSize(), 9u);
        proc.reset();

        if (cycle == 0)
        {
            first = response;
        }
        else
            ASSERT_EQ (response, first);
    }
}
