// Every program at 44.1, 48, 96 and 192 kHz under a hostile host: block
// sizes from 0 to 4096 (beyond the announced size too), random automation of
// every parameter, program switches, power toggles and input that is
// full-scale noise, DC, +-1e30, NaN, infinities or denormals. After
// preparation the audio callback may allocate only to grow the wet buffer
// for a block longer than any before; the output stays finite, free of
// denormals and inside the bound its settings allow; the caller's
// floating-point mode survives every block.
//
// ORVA9_SOAK_SECONDS sets the seconds of audio per program and rate
// (default 2: about two and a half minutes of audio in all).

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "reliability/Harness.h"

#include <cstdlib>
#include <xmmintrin.h>

namespace
{
using orvatest::Input;

constexpr int kAnnouncedBlock = 512;
constexpr unsigned kFtzDaz = 0x8040; // MXCSR flush-to-zero and denormals-are-zero

double soakSeconds()
{
    if (const char* s = std::getenv ("ORVA9_SOAK_SECONDS"))
        return std::max (0.01, std::atof (s));
    return 2.0;
}

Input pickInput (juce::Random& rng)
{
    // Mostly music-like input, hostile blocks often enough to meet every state.
    const int r = rng.nextInt (100);
    if (r < 30) return Input::noise;
    if (r < 45) return Input::sine;
    if (r < 55) return Input::silence;
    if (r < 62) return Input::dcPositive;
    if (r < 69) return Input::dcNegative;
    if (r < 76) return Input::huge;
    if (r < 83) return Input::nan;
    if (r < 90) return Input::infinity;
    return Input::denormal;
}

int pickBlockSize (juce::Random& rng)
{
    const int r = rng.nextInt (100);
    if (r < 5) return 0;
    if (r < 60) return 1 + rng.nextInt (kAnnouncedBlock);
    return 1 + rng.nextInt (4096);
}

struct Mode
{
    bool wetOnly = true;   // mix 100 %, output level <= 7: only the limited wet path
    int settleSamples = 0; // the smoothers' ramp after a change of mode
};

class Soak : public ::testing::TestWithParam<double>
{
protected:
    void automate (OrvaProcessor& proc, juce::Random& rng, const Mode& mode)
    {
        using orva::Param;
        const auto& params = proc.getParameters();
        const auto which = (Param) rng.nextInt (params.size());
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[(int) which]);
        if (which == Param::program || which == Param::power)
            return; // switched on purpose below
        if (mode.wetOnly && which == Param::mix)
            return;
        if (mode.wetOnly && which == Param::out)
        {
            p->setValueNotifyingHost (p->convertTo0to1 (1.0f + 6.0f * rng.nextFloat()));
            return;
        }
        p->setValueNotifyingHost (rng.nextFloat());
    }

    void enterMode (OrvaProcessor& proc, juce::Random& rng, Mode& mode, double rate)
    {
        mode.wetOnly = rng.nextBool();
        mode.settleSamples = (int) (0.03 * rate) + 2;
        if (mode.wetOnly)
        {
            proc.setParam (orva::Param::mix, 100.0f);
            proc.setParam (orva::Param::out, 1.0f + 6.0f * rng.nextFloat());
        }
    }
};
} // namespace

TEST_P (Soak, EveryProgramUnderAHostileHost)
{
    const double rate = GetParam();
    const auto samplesPerProgram = (int) (soakSeconds() * rate);
    juce::Random rng ((juce::int64) rate);

    OrvaProcessor proc;
    proc.prepareToPlay (rate, kAnnouncedBlock);

    juce::AudioBuffer<float> buf (2, 4096);
    double phase = 0.0;
    int largestBlock = kAnnouncedBlock;
    long growths = 0, blocks = 0;
    Mode mode;
    enterMode (proc, rng, mode, rate);

    for (int program = 0; program < 18; ++program)
    {
        SCOPED_TRACE (juce::String ("program ") + juce::String (program) + " at " + juce::String (rate) + " Hz");
        proc.panel.loadProgram (program);

        for (int done = 0; done < samplesPerProgram;)
        {
            // The host between blocks.
            for (int k = rng.nextInt (3); k > 0; --k)
                automate (proc, rng, mode);
            if (rng.nextInt (40) == 0)
                enterMode (proc, rng, mode, rate);
            if (rng.nextInt (30) == 0)
            {
                // An automated program change, back to the program under test later.
                auto* prog = dynamic_cast<juce::RangedAudioParameter*> (proc.getParameters()[0]);
                prog->setValueNotifyingHost (rng.nextBool() ? rng.nextFloat() : prog->convertTo0to1 ((float) program));
            }
            if (rng.nextInt (50) == 0)
                proc.panel.togglePower();
            if (rng.nextInt (60) == 0)
                proc.getParameters().getLast()->setValueNotifyingHost (rng.nextBool() ? 1.0f : 0.0f);
            if (proc.param (orva::Param::power) <= 0.5f && rng.nextInt (4) == 0)
                proc.panel.togglePower();

            const int n = pickBlockSize (rng);
            const auto kind = pickInput (rng);
            buf.setSize (2, n, false, false, true);
            orvatest::fillInput (buf, 2, n, kind, rng, phase);

            // While the power is off the block returns early and the level
            // smoothers stand still.
            const bool powered = proc.param (orva::Param::power) > 0.5f;
            const auto csrBefore = _mm_getcsr();
            const auto allocated = orvatest::countAllocations ([&] { orvatest::process (proc, buf); });
            ASSERT_EQ (_mm_getcsr() & kFtzDaz, csrBefore & kFtzDaz) << "floating-point mode not restored";

            if (allocated.calls > 0)
            {
                // Only the wet buffer may grow, and only for a block longer than any before.
                ASSERT_GT (n, largestBlock) << allocated.calls << " allocations, " << allocated.bytes << " bytes";
                ASSERT_LE (allocated.calls, 2);
                ++growths;
            }
            largestBlock = std::max (largestBlock, n);

            const auto inMag = orvatest::finiteMagnitude (kind);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto y = buf.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (y)) << "channel " << c << " sample " << i << " input " << orvatest::inputName (kind);
                    ASSERT_FALSE (orvatest::isDenormal (y)) << "channel " << c << " sample " << i;

                    // The dry path passes at most cos(m pi/2) of the input:
                    // about 4.4e-8 at mix 100 % in single precision.
                    const bool settled = mode.settleSamples <= i;
                    const auto bound = mode.wetOnly && settled ? 1.0 + 1e-7 * inMag
                                                               : orvatest::outputBound (inMag);
                    ASSERT_LE (std::abs ((double) y), bound)
                        << "channel " << c << " sample " << i << " input " << orvatest::inputName (kind)
                        << (mode.wetOnly ? " (wet only)" : " (dry and wet)");
                }
            if (powered)
                mode.settleSamples = std::max (0, mode.settleSamples - n);
            done += n;
            ++blocks;
        }
    }
    EXPECT_GT (blocks, 100);
    // Blocks up to 4096 after an announced 512: the wet buffer grew at least once.
    EXPECT_GT (growths, 0);
}

INSTANTIATE_TEST_SUITE_P (Rates, Soak, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0),
                          [] (const ::testing::TestParamInfo<double>& rateInfo) { return std::to_string ((int) rateInfo.param); });

TEST (SoakDecay, NoDenormalsInOutputOrEngineAfterALongDecay)
{
    // A long tail decays from full scale to nothing; by then every memory and
    // filter state must be exactly 0 or a normal number, never subnormal.
    for (int program : { 0, 2, 3, 6, 14, 15 })
    {
        SCOPED_TRACE (program);
        OrvaProcessor proc;
        proc.panel.loadProgram (program);
        proc.setParam (orva::Param::decay, orva::kPrograms[program].decayMin + 0.5f);
        proc.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buf (2, 512);
        juce::Random rng (program);
        double phase = 0.0;
        for (int b = 0; b < 94; ++b) // 1 s of noise
        {
            orvatest::fillInput (buf, 2, 512, Input::noise, rng, phase);
            orvatest::process (proc, buf);
        }
        for (int b = 0; b < 94 * 8; ++b) // 8 s of silence: far below the smallest normal number
        {
            buf.clear();
            orvatest::process (proc, buf);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_FALSE (orvatest::isDenormal (buf.getSample (c, i)));
        }

        auto& e = proc.dsp;
        long denormals = 0;
        e.forEachMemory ([&denormals] (auto group) {
            for (const auto& memory : group)
                for (auto x : memory.buffer)
                    denormals += orvatest::isDenormal (x) ? 1 : 0;
        });
        e.forEachFilterState ([&denormals] (float x) { denormals += orvatest::isDenormal (x) ? 1 : 0; });
        EXPECT_EQ (denormals, 0);
    }
}
