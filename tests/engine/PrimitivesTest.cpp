// The building blocks: delay line, cubic read, allpass, biquad, one-pole,
// random-segment modulator and the limiter.

#include <gtest/gtest.h>

#include "engine/BiquadSteps.h"
#include "engine/DelayLine.h"
#include "engine/EngineFixture.h"
#include "engine/Filters.h"
#include "engine/RandomLfo.h"
#include "engine/SoftClip.h"
#include "engine/kernels/Modulators.h"

#include <cmath>

TEST (DelayLine, SizeIsSmallestPowerOfTwoAboveRequestPlusMargin)
{
    const struct
    {
        int request;
        size_t size;
    } cases[] = {
        { -10, 1 },
        { -4, 1 },
        { 0, 4 },
        { 1, 8 },
        { 4, 8 },
        { 5, 16 },
        { 900, 1024 },
        { 81600, 131072 },
        { 12000, 16384 },
        { 16380, 16384 },
        { 16381, 32768 },
    };
    for (const auto& c : cases)
    {
        mx::DelayLine d;
        d.setMaxDelay (c.request);
        EXPECT_EQ (d.buffer.size(), c.size) << c.request;
        EXPECT_EQ (d.mask, (int) c.size - 1);
        EXPECT_EQ (d.writePos, 0);
    }
}

TEST (DelayLine, ResizingZeroesAndRestarts)
{
    mx::DelayLine d;
    d.setMaxDelay (100);
    for (int i = 0; i < 77; ++i)
        d.write (1.0f + (float) i);
    d.setMaxDelay (60); // same size, memory reused
    EXPECT_EQ (d.writePos, 0);
    for (auto s : d.buffer)
        EXPECT_EQ (s, 0.0f);
}

TEST (DelayLine, TapCountsBackFromTheLastWrite)
{
    mx::DelayLine d;
    d.setMaxDelay (5); // 16 samples: reads wrap around
    for (int i = 1; i <= 40; ++i)
        d.write ((float) i);
    for (int delay = 1; delay <= 16; ++delay)
        EXPECT_EQ (d.tap (delay), (float) (41 - delay)) << delay;
}

TEST (DelayLine, FractionalReadIsCatmullRom)
{
    mx::DelayLine d;
    d.setMaxDelay (64);
    // Sample at delay k holds k*k + 3 (a parabola): written oldest first.
    for (int k = 60; k >= 1; --k)
        d.write ((float) (k * k + 3));

    // Whole delays read exactly.
    for (int k : { 2, 3, 10, 40 })
        EXPECT_EQ (d.tapFrac ((float) k), (float) (k * k + 3));

    // A Catmull-Rom cubic, evaluated independently from its four points.
    auto expected = [&] (double delay) {
        const int i = (int) delay;
        const double t = delay - i;
        auto at = [] (int k) { return (double) (k * k + 3); };
        const double p0 = at (std::max (i, 2) - 1), p1 = at (std::max (i, 1)), p2 = at (i + 1), p3 = at (i + 2);
        return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
    };
    for (double delay : { 1.25, 3.5, 7.75, 20.1, 33.9 })
        EXPECT_NEAR (d.tapFrac ((float) delay), expected (delay), 1e-3) << delay;

    // Below one sample the read stays at the newest sample.
    EXPECT_EQ (d.tapFrac (0.0f), d.tap (1));
    EXPECT_NEAR (d.tapFrac (0.5f), expected (0.5), 1e-4);
}

TEST (DelayLine, FractionalReadOfARampIsLinear)
{
    mx::DelayLine d;
    d.setMaxDelay (32);
    for (int k = 30; k >= 1; --k)
        d.write (0.25f * (float) k); // delay k holds k/4
    EXPECT_FLOAT_EQ (d.tapFrac (3.5f), 0.5f * (d.tap (3) + d.tap (4)));
    EXPECT_FLOAT_EQ (d.tapFrac (10.25f), 0.25f * 10.25f);
}

TEST (Allpass, ImpulseResponseIsSchroeders)
{
    for (const auto& [delay, gain] : { std::pair { 7, 0.7f }, std::pair { 225, 0.612f }, std::pair { 2, -0.5f } })
    {
        mx::Allpass ap;
        ap.setMaxDelay (delay);
        ap.delay = (float) delay;
        ap.gain = gain;
        // h[0] = -g, h[mD] = (1 - g^2) g^(m-1), zero elsewhere.
        for (int i = 0; i < 4 * delay + 3; ++i)
        {
            const double y = ap.process (i == 0 ? 1.0f : 0.0f);
            double expected = 0.0;
            if (i == 0)
                expected = -gain;
            else if (i % delay == 0)
                expected = (1.0 - (double) gain * gain) * std::pow ((double) gain, i / delay - 1);
            ASSERT_NEAR (y, expected, 1e-6) << "delay " << delay << " sample " << i;
        }
    }
}

TEST (Biquad, MatchesDirectFormOne)
{
    mx::Biquad f { 0.2f, 0.4f, 0.2f, -0.6f, 0.25f };
    const auto in = enginetest::noise (500, 7u);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (auto x : in)
    {
        const double y = 0.2 * x + 0.4 * x1 + 0.2 * x2 + 0.6 * y1 - 0.25 * y2;
        EXPECT_NEAR (f.process (x), y, 1e-5);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
}

// The low-pass run four samples a step must be the same filter as the plain
// recurrence (to float rounding), and how a signal is cut into runs must not
// change a single output: a step begun at the end of one run is completed
// by the next, whatever the run lengths.
TEST (BiquadSteps, FollowTheRecurrenceAndIgnoreHowRunsAreCut)
{
    // The unit's 18 kHz input low-pass at 48 kHz, and a resonant one.
    const mx::Biquad filters[] = { { 0.5690f, 1.1380f, 0.5690f, 0.9428f, 0.3333f }, { 0.2f, 0.4f, 0.2f, -0.6f, 0.25f } };
    const std::vector<int> cuts[] = { { 4096 }, { 1, 2, 3, 5, 7, 11, 13, 4054 }, { 3, 3, 3, 3, 4084 }, { 256, 1, 256, 7, 3576 } };
    const auto in = enginetest::noise (4096, 9u, 0.9f);

    for (const auto& filter : filters)
    {
        auto plain = filter;
        std::vector<float> expected;
        for (auto x : in)
            expected.push_back (plain.process (x));

        std::vector<float> first;
        for (const auto& cut : cuts)
        {
            auto f = filter;
            orva::BiquadSteps steps;
            std::vector<float> out (in.size());
            int at = 0;
            for (auto len : cut)
            {
                steps.run (f, in.data() + at, out.data() + at, len);
                at += len;
            }
            ASSERT_EQ (at, (int) in.size());
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_NEAR (out[i], expected[i], 2e-6 * (1.0 + std::abs (expected[i]))) << "sample " << i;
            if (first.empty())
                first = out;
            else
                EXPECT_EQ (out, first) << "the runs' lengths changed the output";
        }
    }
}

TEST (OnePole, StepResponseApproachesInput)
{
    mx::OnePole f { std::exp (-6.2831855f * 1000.0f / 48000.0f), 0.0f };
    for (int i = 0; i < 200; ++i)
        EXPECT_NEAR (f.process (1.0f), 1.0 - std::pow ((double) f.coef, i + 1), 1e-5);
}

TEST (RandomLfo, SegmentsReachEachTargetAfterOnePeriod)
{
    // Two modulators side by side, each on its own seed and period.
    const struct
    {
        uint32_t seed;
        int period;
    } mods[] = { { 81u, 10 }, { 1058u, 7 } };
    mx::RandomLfo<2> lfo;
    for (size_t k = 0; k < 2; ++k)
    {
        lfo.seed[k] = mods[k].seed;
        lfo.countdown[k] = 0;
        lfo.period[k] = mods[k].period;
    }

    enginetest::RefRandom ref[] = { { mods[0].seed }, { mods[1].seed } };
    double from[2] = {}, to[2] = {};
    for (int i = 0; i < 70; ++i)
    {
        lfo.advance();
        for (size_t k = 0; k < 2; ++k)
        {
            const auto p = mods[k].period;
            const auto inSegment = i % p + 1;
            if (inSegment == 1)
            {
                from[k] = to[k];
                to[k] = ref[k].next();
                EXPECT_FLOAT_EQ (lfo.target[k], (float) to[k]) << "new target drawn on the first step of a segment";
            }
            EXPECT_NEAR (lfo.value[k], from[k] + (to[k] - from[k]) * inSegment / p, 1e-5) << k << " at " << i;
        }
    }
}

TEST (SoftClip, LinearBelowKneeAndBoundedAbove)
{
    const struct
    {
        float x, knee, width;
        double expected;
    } cases[] = {
        { 0.79f, 0.8f, 0.2f, 0.79 },
        { -0.79f, 0.8f, 0.2f, -0.79 },
        { 0.8f, 0.8f, 0.2f, 0.8 },
        { 0.9f, 0.8f, 0.2f, 0.8 + 0.2 * std::tanh (0.5) },
        { -1.3f, 0.8f, 0.2f, -(0.8 + 0.2 * std::tanh (2.5)) },
        { 0.95f, 0.9f, 0.1f, 0.9 + 0.1 * std::tanh (0.5) },
        { 0.5f, 0.9f, 0.1f, 0.5 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (mx::softClip (c.x, c.knee, c.width), c.expected, 1e-6) << c.x;

    // In single precision tanh saturates to 1 well before -5, so the bound is
    // reached exactly but never passed.
    const auto big = mx::softClip (-5.0f, 0.8f, 0.2f);
    EXPECT_GE (big, -1.0f);
    EXPECT_LT (big, -0.999f);
    EXPECT_LT (mx::softClip (1e30f, 0.9f, 0.1f), 1.0f + 1e-7f);
}

// The engine tests run with denormals flushed, as the product's blocks do,
// on x86 and on aarch64 alike: a product below the normal range is zero.
TEST (DenormalGuard, TheTestThreadFlushesDenormalsToZero)
{
    ASSERT_TRUE (enginetest::denormalsFlushed);
    volatile float tiny = 1e-30f;
    volatile float scale = 1e-10f;
    EXPECT_EQ (tiny * scale, 0.0f);
}
