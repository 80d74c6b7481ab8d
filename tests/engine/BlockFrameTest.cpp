// The block frame around every program: power, levels, converter, mix,
// program switch fades and the overload report.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/FrameFixture.h"
#include "engine/InputStage.h"

#include <bit>
#include <cmath>
#include <functional>

using frametest::constant;
using frametest::Unit;

TEST (LevelLaw, KnobPositionsToGain)
{
    const struct
    {
        float v;
        double db;
    } cases[] = {
        { 7.0f, 0.0 },
        { 10.0f, 9.0 },
        { 4.0f, -19.8 },
        { 8.5f, 4.5 },
        { 1.03f, ((0.03 * 8.0) - 48.0) * (1.0 - 5.97 * 0.35 / 6.0) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (orva::levelGain (c.v), std::pow (10.0, c.db / 20.0), 1e-5) << c.v;
    EXPECT_NEAR (20.0 * std::log10 (orva::levelGain (1.0201f)), -31.1, 0.1);
    for (float off : { 1.0f, 1.01f, 1.02f, 0.0f })
        EXPECT_EQ (orva::levelGain (off), 0.0f) << off;
}

TEST (Converter, ClipsAndQuantisesByOctave)
{
    const struct
    {
        float x, want;
    } cases[] = {
        { 0.3f, 1229.0f / 4096.0f }, // 0.3 x 4096 = 1228.8
        { -0.3f, -1229.0f / 4096.0f },
        { 1.5f, 1.0f },
        { -1.5f, -1.0f },
        { 1.0f, 1.0f },
        { 0.7f, 1434.0f / 2048.0f },                      // step 2^-11 at and above half scale
        { 0.5f + 0.5f / 2048.0f, 0.5f + 1.0f / 2048.0f }, // halfway rounds away from zero
        { -(0.5f + 0.5f / 2048.0f), -(0.5f + 1.0f / 2048.0f) },
        { 0.2f, 1638.0f / 8192.0f },  // 1638.4
        { 0.1f, 1638.0f / 16384.0f }, // 1638.4
        { 0.01f, 164.0f / 16384.0f }, // 163.84
        { 0.5f / 16384.0f, 1.0f / 16384.0f },
        { 0.49f / 16384.0f, 0.0f },
        { 0.0f, 0.0f },
        { INFINITY, 1.0f },
        { -INFINITY, -1.0f },
        { NAN, 0.0f }, // a NaN must not reach the feedback lines
    };
    for (const auto& c : cases)
        EXPECT_EQ (orva::convert (c.x), c.want) << c.x;
}

TEST (BlockFrame, PowerOffIsSilentEvenDry)
{
    Unit u;
    u.prepare();
    u.proc.setParam (orva::Param::mix, 0.0f);
    u.settle();
    u.proc.setParam (orva::Param::power, 0.0f);
    const auto in = enginetest::noise (4096, 3u);
    const auto [l, r] = u.run (in, in);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (l[i], 0.0f);
        ASSERT_EQ (r[i], 0.0f);
    }
    EXPECT_EQ (u.proc.peakLevel.load(), 0.0f);
    EXPECT_TRUE (u.proc.poweredDown);
}

TEST (BlockFrame, PowerOnFadesTheWetPathInOverTwentyMs)
{
    Unit u (48000.0, 256);
    u.program (15); // DELAY: the left side is the direct input
    u.prepare();
    u.proc.setParam (orva::Param::predelay, 250.0f);
    u.settle();
    const auto dc = constant (4800, 0.5f);
    const auto steady = u.run (dc, dc).first.back();
    ASSERT_GT (steady, 0.1f);

    u.proc.setParam (orva::Param::power, 0.0f);
    u.run (constant (256, 0.5f), constant (256, 0.5f));
    u.proc.setParam (orva::Param::power, 1.0f);
    const auto out = u.run (dc, dc).first;

    // Fade in from a cleared engine: the wet left is the low-passed input
    // (settled within a few samples) times the fade gain.
    const double step = 1.0 / 960.0;
    for (size_t i = 40; i < 1200; ++i)
        ASSERT_NEAR (out[i], steady * std::min (1.0, (double) (i + 1) * step), 2e-3 * steady) << i;
    EXPECT_EQ (u.proc.fadeGain, 1.0f);
}

TEST (BlockFrame, MixIsEqualPower)
{
    const auto in = enginetest::noise (24000, 9u);
    std::vector<float> outs[3];
    const float mixes[] = { 0.0f, 100.0f, 50.0f };
    for (int k = 0; k < 3; ++k)
    {
        Unit u;
        u.program (2);
        u.proc.setParam (orva::Param::mix, mixes[k]);
        u.proc.setParam (orva::Param::out, 8.5f); // +4.5 dB on dry and wet alike
        u.prepare();
        u.settle();
        outs[k] = u.run (in, in).first;
    }
    const double go = std::pow (10.0, 4.5 / 20.0);
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_NEAR (outs[0][i], in[i] * go, 1e-6) << i; // mix 0: the input times the output gain
        const double wet = outs[1][i];                   // mix 100: the wet signal alone
        ASSERT_NEAR (outs[2][i], (in[i] * go + wet) * std::cos (M_PI / 4), 1e-5) << i;
    }
    EXPECT_GT (enginetest::rms (outs[1], 0, outs[1].size()), 0.01);
}

TEST (BlockFrame, InputLevelAtTheBottomSilencesTheWetPath)
{
    for (float level : { 1.0f, 1.02f })
    {
        Unit u;
        u.program (0);
        u.proc.setParam (orva::Param::in, level);
        u.proc.setParam (orva::Param::mix, 100.0f);
        u.prepare();
        u.settle();
        const auto in = enginetest::noise (9600, 4u, 0.9f);
        const auto [l, r] = u.run (in, in);
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_LT (std::abs (l[i]), 1e-7f) << i; // only cos(pi/2) of the dry is left
    }

    Unit u;
    u.proc.setParam (orva::Param::out, 1.0f);
    u.prepare();
    u.settle();
    const auto in = enginetest::noise (4800, 5u);
    const auto [l, r] = u.run (in, in);
    for (auto v : l)
        ASSERT_EQ (v, 0.0f);
}

TEST (BlockFrame, MonoInputIsCopiedToBothSides)
{
    Unit u;
    auto layout = u.proc.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (u.proc.setBusesLayout (layout));
    u.proc.setParam (orva::Param::mix, 0.0f);
    u.prepare();
    u.settle();
    const auto in = enginetest::noise (2048, 6u);
    const auto [l, r] = u.run (in, constant (in.size(), 0.25f));
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ (l[i], in[i]);
        ASSERT_EQ (r[i], in[i]);
    }
}

TEST (BlockFrame, ProgramSwitchFadesOutSilencesTheRestAndFadesIn)
{
    Unit u (48000.0, 4096);
    u.program (2);
    u.prepare();
    u.settle();
    u.run (enginetest::noise (9600, 1u), enginetest::noise (9600, 2u)); // a tail to fade

    u.program (15); // DELAY
    const auto [l, r] = u.run (constant (4096, 0.0f), constant (4096, 0.0f));

    // The fade-out runs from gain 1 in steps of 1/288 until it reaches 0.
    const auto stepOut = 1.0f / (float) (48000.0 * 0.006);
    float g = 1.0f;
    int at = 0;
    while ((g -= stepOut) > 0.0f)
        ++at;
    ASSERT_NEAR (at, 287, 1);
    EXPECT_GT (enginetest::rms (l, 0, 100), 1e-3);
    for (size_t i = (size_t) at; i < l.size(); ++i)
    {
        ASSERT_EQ (l[i], 0.0f) << i;
        ASSERT_EQ (r[i], 0.0f) << i;
    }
    EXPECT_STREQ (u.proc.dsp.running().name, "DELAY");
    EXPECT_EQ (u.proc.dsp.params.program, 15);
    EXPECT_FALSE (u.proc.switchPending);
    EXPECT_EQ (u.proc.fadeGain, 0.0f);

    // The new program fades in over 20 ms.
    const auto dc = constant (4096, 0.5f);
    const auto in = u.run (dc, dc).first;
    const auto steady = in.back();
    for (size_t i = 40; i < 1200; ++i)
        ASSERT_NEAR (in[i], steady * std::min (1.0, (double) (i + 1) / 960.0), 2e-3 * steady) << i;
}

TEST (BlockFrame, EachControlMovedAloneReachesTheEngineInTheNextBlock)
{
    // A block whose controls all stand where they stood skips applying
    // them; each one moved on its own must still count as a move.
    Unit u (48000.0, 64);
    u.program (6); // ECHO: every control, the B side included, is its own
    u.prepare();
    u.settle();
    const auto& p = u.proc.dsp.params;
    using orva::Param;
    const struct
    {
        Param param;
        float value;
        std::function<float()> seen;
    } cases[] = {
        { Param::predelay, 333.0f, [&] { return p.predelay; } },
        { Param::decay, 1.7f, [&] { return p.decay; } },
        { Param::low, -5.0f, [&] { return (float) p.low; } },
        { Param::high, -8.0f, [&] { return (float) p.high; } },
        { Param::predelayB, 77.0f, [&] { return p.predelayB; } },
        { Param::decayB, 6.1f, [&] { return p.decayB; } },
        { Param::lowB, 4.0f, [&] { return (float) p.lowB; } },
        { Param::highB, -6.0f, [&] { return (float) p.highB; } },
        { Param::echoside, 1.0f, [&] { return (float) p.echoside; } },
    };
    // Every control the block reads has its case here.
    ASSERT_EQ (std::size (cases), orva::kEngineControls.size());
    for (const auto& c : cases)
    {
        const auto* id = orva::paramId (c.param);
        ASSERT_NE (c.seen(), c.value) << id;
        u.proc.setParam (c.param, c.value);
        u.run (constant (64, 0.0f), constant (64, 0.0f));
        EXPECT_FLOAT_EQ (c.seen(), c.value) << id;
    }

    // A program chosen on its own starts the switch.
    u.program (2);
    u.run (constant (64, 0.0f), constant (64, 0.0f));
    EXPECT_TRUE (u.proc.switchPending);
}

TEST (BlockFrame, OverloadFromInputAndFromTheWetPath)
{
    {
        Unit u;
        u.program (15); // DELAY without feedback: its wet output stays below the limiter
        u.proc.setParam (orva::Param::decay, 0.0f);
        u.prepare();
        u.settle();
        u.proc.overload = false;
        u.run (constant (512, 0.9f), constant (512, 0.2f));
        EXPECT_FALSE (u.proc.overload.exchange (false));
        EXPECT_NEAR (u.proc.peakLevel.exchange (0.0f), 0.9f, 1e-6f);
        u.run (constant (512, 1.5f), constant (512, 0.0f));
        EXPECT_TRUE (u.proc.overload.exchange (false));
        EXPECT_NEAR (u.proc.peakLevel.load(), 1.5f, 1e-6f);
    }
    {
        // Loud but unclipped input, +7.5 dB of trim: the wet path limits.
        Unit u;
        u.program (8);
        u.prepare();
        u.settle();
        u.proc.overload = false;
        const auto [l, r] = u.run (enginetest::noise (48000, 3u, 0.95f), enginetest::noise (48000, 4u, 0.95f));
        EXPECT_TRUE (u.proc.overload.load());
        // tanh rounds to 1 in single precision far out, so full scale itself
        // is reached but never passed.
        for (auto v : l)
            ASSERT_LE (std::abs (v), 1.0f);
    }
}

TEST (BlockFrame, SmoothersRampUpFromSilenceAfterTheFirstPreparation)
{
    Unit u (48000.0, 256);
    u.proc.setParam (orva::Param::mix, 0.0f);
    u.prepare();
    const auto [l, r] = u.run (constant (2400, 0.5f), constant (2400, 0.5f));
    // Output gain from 0 to 1 over 1440 samples; the mix starts dry.
    for (size_t i = 0; i < 1440; ++i)
        ASSERT_NEAR (l[i], 0.5 * (double) (i + 1) / 1440.0, 1e-5) << i;
    for (size_t i = 1440; i < l.size(); ++i)
        ASSERT_EQ (l[i], 0.5f);

    // A second preparation keeps the values: no new ramp.
    u.prepare();
    const auto again = u.run (constant (512, 0.5f), constant (512, 0.5f)).first;
    EXPECT_EQ (again.front(), 0.5f);
}

TEST (Converter, BlockFormMatchesSampleForm)
{
    auto values = enginetest::noise (4001, 17u, 1.3f);
    const float special[] = { 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.25f, 0.125f, 0.12499999f, 0.24999999f, 0.49999997f,
                              1e-30f, -1e-30f, 3.0e-5f, INFINITY, -INFINITY, NAN, 1.0000001f, 0.99999994f };
    values.insert (values.begin(), std::begin (special), std::end (special));
    auto block = values;
    orva::convertBlock (block.data(), (int) block.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto one = orva::convert (values[i]);
        ASSERT_EQ (std::bit_cast<uint32_t> (block[i]), std::bit_cast<uint32_t> (one)) << values[i];
        if (std::isfinite (values[i]) && std::abs (values[i]) < 1.0f)
        {
            // Reference: the nearest multiple of the octave's step.
            const double a = std::abs ((double) values[i]);
            const double q = a >= 0.5 ? 1.0 / 2048 : a >= 0.25 ? 1.0 / 4096
                                                 : a >= 0.125  ? 1.0 / 8192
                                                               : 1.0 / 16384;
            ASSERT_EQ (std::abs ((double) one), std::floor (a / q + 0.5) * q) << values[i];
        }
    }
}
