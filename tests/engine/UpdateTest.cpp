// Per-block coefficients: decay scaling per program, the floors and caps, the
// two decay filters and the freeze override.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

#include <cmath>
#include <vector>

using enginetest::paramsFor;
using enginetest::prepare;

namespace
{
// Ceiling on a line's gain per trip. Even the longest decay loses 0.015 % each time round, so
// outside a freeze the lines cannot ring forever.
constexpr double kCap = 0.99985;

// Gain per trip that brings a line of len samples down by 60 dB in the given seconds. For example
// 4800 samples at 48 kHz over 1 s makes ten trips, each at 10^-0.3 = 0.501, which multiply to
// 0.001.
double lineGain (int len, double fs, double seconds)
{
    return std::min (std::pow (10.0, -3.0 * len / (fs * seconds)), kCap);
}

// One panel setting and the decay it must produce. Program 0 at 4.0 gives 0.92 x 4.0 = 3.68 s,
// while 9.9 jumps to 600 s instead of 9.1 s. Program 12 at 0.1 would give 0.09 s and is raised to
// the 0.1 s floor.
struct DecayCase
{
    int program;
    float decay;
    double seconds; // effective decay time the lines must realise
};

// Each room stretches the panel's decay by its own factor.
const DecayCase kDecayCases[] = {
    { 0, 4.0f, 0.92 * 4.0 },
    { 0, 9.84f, 0.92 * 9.84 },
    { 0, 9.9f, 600.0 },
    { 1, 1.2f, 1.33 * 1.2 },
    { 2, 2.4f, 1.33 * 2.4 },
    { 11, 3.0f, 1.33 * 3.0 },
    { 3, 2.0f, 1.21 * 2.0 },
    { 4, 2.8f, 1.17 * 2.8 },
    { 12, 0.7f, 0.9 * 0.7 },
    { 12, 0.1f, 0.1 },
    { 13, 2.6f, 1.24 * 2.6 },
    { 14, 2.4f, 1.07 * 2.4 },
    { 10, 5.0f, 5.0 },
    { 10, 0.0f, 0.1 },
    { 7, 3.0f, 3.0 },
    { 15, 0.05f, 0.1 },
};
} // namespace

TEST (Update, DecayTimeScalesPerType)
{
    for (const auto& c : kDecayCases)
    {
        SCOPED_TRACE (testing::Message() << "program " << c.program << " decay " << c.decay);
        orva::OrvaEngine e;
        auto p = paramsFor (c.program);
        p.decay = c.decay;
        // With both filters at 0 the two bands decay alike, so one expected gain serves gainLow
        // and gainHigh.
        p.low = 0;
        p.high = 0;
        prepare (e, 48000.0f, p);
        for (size_t k = 0; k < 8; ++k)
        {
            const auto expected = lineGain (e.reverb.lineLengths()[k], 48000.0, c.seconds);
            // The tolerance shrinks as the gain nears 1, where a tiny error changes the decay time
            // a lot; the 1e-7 leaves room for float rounding.
            EXPECT_NEAR (e.reverb.lineFilter (k).gainHigh, expected, 2e-6 * (1.0 - expected) + 1e-7) << k;
            EXPECT_NEAR (e.reverb.lineFilter (k).gainLow, expected, 2e-6 * (1.0 - expected) + 1e-7) << k;
        }
    }
}

TEST (Update, LowFilterStretchesTheLowBandAndStopsAtTheCap)
{
    orva::OrvaEngine e;
    auto p = paramsFor (0);
    p.decay = 9.9f;
    p.low = 9; // four times longer below 350 Hz
    p.high = 0;
    prepare (e, 48000.0f, p);
    // 600 s times four is 2400 s. At 48 kHz the formula passes the cap for lines shorter than
    // about 2500 samples, and longer ones keep their computed gain.
    for (size_t k = 0; k < 8; ++k)
        EXPECT_NEAR (e.reverb.lineFilter (k).gainLow, lineGain (e.reverb.lineLengths()[k], 48000.0, 2400.0), 1e-7);
    EXPECT_FLOAT_EQ (e.reverb.lineFilter (0).gainLow, (float) kCap); // the shortest line would exceed it

    p.decay = 4.0f;
    p.low = -9;
    e.update (p);
    for (size_t k = 0; k < 8; ++k)
    {
        // At -9 the low band lasts a quarter as long, 3.68 / 4 = 0.92 s, while the high band keeps
        // 3.68 s.
        EXPECT_NEAR (e.reverb.lineFilter (k).gainLow, lineGain (e.reverb.lineLengths()[k], 48000.0, 0.92 * 4.0 / 4.0), 1e-6);
        EXPECT_NEAR (e.reverb.lineFilter (k).gainHigh, lineGain (e.reverb.lineLengths()[k], 48000.0, 0.92 * 4.0), 1e-6);
    }

    // ROOM A1 has no low filter: the setting is ignored.
    prepare (e, 48000.0f, paramsFor (1));
    auto q = paramsFor (1);
    q.low = 9;
    e.update (q);
    EXPECT_FLOAT_EQ (e.reverb.lineFilter (2).gainLow, e.reverb.lineFilter (2).gainHigh);
}

// The cutoff falls in equal ratios from 18 kHz at 0 to 1 kHz at -9, is multiplied by 1.6 and then
// limited to 0.45 fs. At -4 that is 1.6 x 4982 = about 7970 Hz.
TEST (Update, HighFilterSetsTheDampingCutoff)
{
    const double twoPi = 6.283185307179586;
    const struct
    {
        int program;
        int high;
        float fs;
        double cutoff;
    } cases[] = {
        { 0, -9, 48000.0f, 1.6 * 1000.0 },
        { 0, -4, 48000.0f, 1.6 * 18000.0 * std::pow (1.0 / 18.0, 4.0 / 9.0) },
        { 0, 0, 48000.0f, 0.45 * 48000.0 }, // 1.6 x 18 kHz is above 0.45 fs
        { 0, 0, 96000.0f, 1.6 * 18000.0 },
        { 10, -9, 96000.0f, 1.6 * 18000.0 }, // FREEZE has no high filter
        { 15, -9, 96000.0f, 1.6 * 18000.0 }, // nor has DELAY
        { 12, -3, 44100.0f, 1.6 * 18000.0 * std::pow (1.0 / 18.0, 3.0 / 9.0) },
    };
    for (const auto& c : cases)
    {
        orva::OrvaEngine e;
        auto p = paramsFor (c.program);
        p.high = c.high;
        p.decay = 2.0f;
        prepare (e, c.fs, p);
        for (size_t k = 0; k < 8; ++k)
        {
            const auto& f = e.reverb.lineFilter (k);
            // One-pole coefficient, larger for a lower cutoff: 1600 Hz at 48 kHz gives exp
            // (-0.209) = 0.811.
            EXPECT_NEAR (f.dampCoef, std::exp (-twoPi * c.cutoff / c.fs), 2e-6) << c.program << " " << c.high;
            // The split between the bands stays at 350 Hz whatever the high setting; only the
            // sample rate moves its coefficient.
            EXPECT_NEAR (f.crossCoef, std::exp (-twoPi * 350.0 / c.fs), 2e-6);
        }
    }
}

TEST (Update, EchoFiltersFollowBothSides)
{
    const double twoPi = 6.283185307179586;
    orva::OrvaEngine e;
    auto p = paramsFor (6);
    p.high = -9;
    p.highB = 0;
    p.low = -9;
    p.lowB = 3;
    prepare (e, 48000.0f, p);
    EXPECT_NEAR (e.echo.highCut (0).coef, std::exp (-twoPi * 1500.0 / 48000.0), 2e-6);
    // A setting of 0 lands on the 0.45 fs limit, so the sample rate cancels out of the exponent.
    EXPECT_NEAR (e.echo.highCut (1).coef, std::exp (-twoPi * 0.45), 2e-6);
    EXPECT_NEAR (e.echo.lowGain (0), 0.25, 1e-6);
    // A positive low setting leaves the echo's gain at exactly 1; only the cut on the other side
    // changes it.
    EXPECT_EQ (e.echo.lowGain (1), 1.0f);
    EXPECT_NEAR (e.echo.lowBand (0).coef, std::exp (-twoPi * 120.0 / 48000.0), 2e-6);
}

TEST (Update, FreezeHoldsTheLinesWithoutLossAndKeepsTheRunningProgram)
{
    orva::OrvaEngine e;
    auto p = paramsFor (10);
    p.decay = 0.5f; // hold and add
    prepare (e, 48000.0f, p);
    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    e.processWet (l.data(), r.data(), 64); // the block that takes the hold
    ASSERT_TRUE (e.reverb.frozen());

    auto q = p;
    q.program = 9;
    q.decay = 0.7f; // still holding
    // During the hold a new decay is taken over but the program change is not, so program stays 10
    // although q asks for 9.
    e.update (q);
    EXPECT_EQ (e.params.program, 10);
    EXPECT_EQ (e.params.decay, 0.7f);
    for (size_t k = 0; k < 8; ++k)
    {
        const auto& f = e.reverb.lineFilter (k);
        // Exactly 1, above the usual cap: any gain below it would wear the held sound away trip by
        // trip. A zero dampCoef likewise keeps the low-pass from dulling it.
        EXPECT_EQ (f.gainLow, 1.0f);
        EXPECT_EQ (f.gainHigh, 1.0f);
        EXPECT_EQ (f.dampCoef, 0.0f);
        EXPECT_GT (f.crossCoef, 0.9f);
    }

    q.decay = 0.0f; // mode 0 lets go and rings out
    e.update (q);
    // Like the hold, the release is checked only after a block has run.
    e.processWet (l.data(), r.data(), 64);
    ASSERT_FALSE (e.reverb.frozen());
    for (size_t k = 0; k < 8; ++k)
        EXPECT_NEAR (e.reverb.lineFilter (k).gainHigh, lineGain (e.reverb.lineLengths()[k], 48000.0, 0.1), 1e-6);
}

// NaN fails every ordered comparison and survives the room's scaling, so the order of operands in
// a clamp decides whether it gets through. The engine starts from a valid decay, and the update
// must then give the gains of 0.1 s.
TEST (Update, NotANumberDecayFallsToTheFloor)
{
    orva::OrvaEngine e;
    auto p = paramsFor (2);
    prepare (e, 48000.0f, p);
    p.decay = std::nanf ("");
    e.update (p);
    for (size_t k = 0; k < 8; ++k)
        EXPECT_NEAR (e.reverb.lineFilter (k).gainHigh, lineGain (e.reverb.lineLengths()[k], 48000.0, 0.1), 1e-6);
}
