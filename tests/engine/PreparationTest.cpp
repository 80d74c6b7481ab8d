// Preparation: memory sizes, line lengths, diffusers and early reflections
// for the rate, checked against the unit's stated figures and against the
// voicing table worked out again here.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

#include <cmath>

using enginetest::paramsFor;
using enginetest::prepare;

namespace
{
// Prepares engines for chosen programs and sample rates, then reads the resulting buffers, line
// lengths, diffusers, reflections and modulators from their parts. Some tests hold these to fixed
// figures, others work the expected values out again from the table of room figures below, so a
// change of voicing in the engine has to be repeated here. An engine must be prepared before its
// parts are read or sound is run through it. Several tests prepare one engine more than once, so a
// preparation has to replace all that the last one left.
struct Voicing
{
    // Serves both as the program given to paramsFor and as the offset of the reflections' random
    // seed, so renumbering a row changes both.
    int type;
    double sizeMs, spread, density, erLevel, erSpreadMs;
};

// The rooms' size, spread, density and reflection figures.
const Voicing kRooms[] = {
    { 0, 52, 1.0, 0.15, 0.18, 18 },
    { 1, 24, 0.8181818, 0.75, 0.75, 22 },
    { 2, 70, 1.0909091, 0.3, 0.95, 55 },
    { 3, 36, 0.9090909, 0.45, 0.05, 6 },
    { 4, 72, 1.0909091, 0.25, 0.55, 60 },
    { 10, 60, 1.0909091, 0.1, 0.0, 1 },
    { 11, 24, 0.8181818, 0.8, 0.8, 22 },
    { 12, 14, 1.0909091, 0.35, 0.55, 12 },
    { 13, 66, 1.1272727, 0.2, 0.5, 48 },
    { 14, 42, 1.0, 0.4, 0.05, 6 },
    { 5, 50, 1.0, 0.2, 0.3, 20 },
    { 17, 50, 1.0, 0.2, 0.3, 20 },
};
} // namespace

// Program 0 is loaded, yet the echo, delay, multi-tap and chorus buffers are checked too:
// preparation has to size them whatever the program. The sizes count samples and are powers of
// two.
TEST (Preparation, MemorySizesAt48k)
{
    orva::OrvaEngine e;
    prepare (e, 48000.0f, paramsFor (0));
    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ (e.reverb.preDelayLine (c).buffer.size(), 131072u);
        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ (e.reverb.diffuser (c, j).buffer.size(), 1024u);
        for (size_t j = 0; j < 2; ++j)
            EXPECT_EQ (e.multiTap.diffuser (c, j).buffer.size(), 1024u);
        EXPECT_EQ (e.echo.line (c).buffer.size(), 65536u);
    }
    EXPECT_EQ (e.delay.line().buffer.size(), 65536u);
    EXPECT_EQ (e.multiTap.line().buffer.size(), 131072u);
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (e.reverb.line (k).buffer.size(), 16384u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ (e.chorus.voice (k).buffer.size(), 16384u);

    // Four times the rate needs four times the memory: 131072 samples become 524288, in an engine
    // that already holds the smaller buffers.
    prepare (e, 192000.0f, paramsFor (0));
    EXPECT_EQ (e.reverb.preDelayLine (0).buffer.size(), 524288u);
}

TEST (Preparation, StatedFiguresAt48k)
{
    orva::OrvaEngine e;
    prepare (e, 48000.0f, paramsFor (0));
    EXPECT_EQ (e.reverb.lineLengths(), (std::array<int, 8> { 1547, 1775, 1978, 2207, 2434, 2687, 2964, 3292 }));
    const float left[] = { 225, 172, 609, 446 }, right[] = { 244, 158, 667, 412 };
    for (size_t j = 0; j < 4; ++j)
    {
        EXPECT_EQ (e.reverb.diffuser (0, j).delay, left[j]);
        EXPECT_EQ (e.reverb.diffuser (1, j).delay, right[j]);
    }
    EXPECT_FLOAT_EQ (e.reverb.diffuser (0, 0).gain, 0.72f);
    EXPECT_FLOAT_EQ (e.reverb.diffuser (0, 2).gain, 0.612f);
    EXPECT_EQ (e.reverb.reflections().delay[0], 104);
    EXPECT_NEAR (e.reverb.reflections().gain[0], 0.1610f, 5e-5f);
    EXPECT_NEAR (e.reverb.reflections().pan[0], 0.5541f, 5e-5f);
    EXPECT_EQ (e.reverb.reflections().delay[1], 171);
    EXPECT_LT (e.reverb.reflections().gain[1], 0.0f);
    EXPECT_NEAR (e.reverb.modulationDepth(), 0.00045f * 48000.0f, 1e-4f);

    for (int program : { 1, 11 })
    {
        prepare (e, 48000.0f, paramsFor (program));
        EXPECT_EQ (e.reverb.lineLengths(), (std::array<int, 8> { 911, 971, 1025, 1086, 1145, 1213, 1285, 1371 })) << program;
    }

    // The gains of program 11 must not survive here. A negative zero would also pass, since it
    // compares equal to zero.
    prepare (e, 48000.0f, paramsFor (10));
    EXPECT_EQ (e.reverb.reflectionLevel(), 0.0f);
    for (auto g : e.reverb.reflections().gain)
        EXPECT_EQ (g, 0.0f);
}

TEST (Preparation, VoicingFollowsTheTableAtEveryRate)
{
    const double ratios[] = { 0.62, 0.71, 0.79, 0.88, 0.97, 1.07, 1.18, 1.31 };
    const int primes[] = { 0, 3, 7, 11, 13, 17, 19, 23 };

    for (const float fs : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        for (const auto& v : kRooms)
        {
            SCOPED_TRACE (testing::Message() << "type " << v.type << " at " << fs);
            orva::OrvaEngine e;
            prepare (e, fs, paramsFor (v.type));
            // A density above 0.5 overrides the row's own spread, as in types 1 and 11. Spread
            // scales how far each ratio lies from 1, so 0.55 draws the line lengths closer
            // together.
            const double spread = v.density > 0.5 ? 0.55 : v.spread;
            for (size_t k = 0; k < 8; ++k)
            {
                const double len = (1.0 + (ratios[k] - 1.0) * spread) * v.sizeMs * 0.001 * fs;
                EXPECT_NEAR (e.reverb.lineLengths()[k], std::max (40.0, std::floor (len) + primes[k]), 1.0) << k;
            }

            // Each reflection takes three draws in the order time, sign, pan. Swapping or skipping
            // one shifts every later value.
            enginetest::RefRandom rnd { (uint64_t) v.type + 4660 };
            for (size_t j = 0; j < 14; ++j)
            {
                // Each reflection has its own fourteenth of the spread. In type 0 at 48 kHz a
                // first t near 0.0093 gives floor (2.167 * 48) = 104 samples and a gain of 0.8944
                // * 0.18 = 0.161.
                const double t = (0.4 * rnd.next() + j + 0.5) / 14.0;
                const double sign = rnd.next() <= 0.0 ? -1.0 : 1.0;
                const double pan = 0.45 * rnd.next() + 0.5;
                EXPECT_NEAR (e.reverb.reflections().delay[j], std::max (1.0, std::floor ((t * v.erSpreadMs + 2.0) * 0.001 * fs)), 1.0) << j;
                EXPECT_NEAR (e.reverb.reflections().gain[j], sign * (0.9 - 0.6 * t) * v.erLevel, 1e-5) << j;
                EXPECT_NEAR (e.reverb.reflections().pan[j], pan, 1e-6) << j;
            }
        }
}

TEST (Preparation, LineLengthsNeverFallBelowFortySamples)
{
    // Rates low enough that 0.62 times the base length is under 40 samples.
    const struct
    {
        int program;
        float fs;
    } cases[] = { { 0, 1000.0f }, { 1, 1000.0f }, { 12, 4000.0f }, { 12, 2000.0f } };
    for (const auto& c : cases)
    {
        orva::OrvaEngine e;
        prepare (e, c.fs, paramsFor (c.program));
        EXPECT_EQ (e.reverb.lineLengths()[0], 40) << c.program << " at " << c.fs;
        for (auto len : e.reverb.lineLengths())
            EXPECT_GE (len, 40);
    }
}

TEST (Preparation, PreparingTwiceEqualsPreparingOnce)
{
    orva::OrvaEngine once, twice;
    prepare (once, 48000.0f, paramsFor (2));

    // Another rate and program come first, so leftover sizes, states or seeds would show up as a
    // difference in the output.
    prepare (twice, 96000.0f, paramsFor (7));
    prepare (twice, 48000.0f, paramsFor (2));
    const auto in = enginetest::noise (20000, 3u);

    std::vector<float> l1 (in), r1 (in), l2 (in), r2 (in);
    once.process (l1.data(), r1.data(), (int) in.size());
    twice.process (l2.data(), r2.data(), (int) in.size());
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
    EXPECT_EQ (once.reverb.lineLengths(), twice.reverb.lineLengths());
    EXPECT_EQ (once.reverb.modulators().period[3], twice.reverb.modulators().period[3]);
}

TEST (Preparation, ModulatorRatesAndSeeds)
{
    orva::OrvaEngine e;
    prepare (e, 48000.0f, paramsFor (5));
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ (e.chorus.modulators().seed[k], 81u + 977u * (uint32_t) k);
        // Periods are in samples, the rate divided by a frequency that rises with the voice: 80000
        // for voice 0, 37500 for voice 4.
        EXPECT_NEAR (e.chorus.modulators().period[k], 48000.0 / (0.6 + 0.17 * k), 1.0);
    }
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (e.reverb.modulators().seed[k], 61453u + 131u * (uint32_t) k);
        EXPECT_NEAR (e.reverb.modulators().period[k], 48000.0 / (0.11 + 0.037 * k), 1.0);
    }
}
