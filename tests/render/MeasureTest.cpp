// The decay measurement behind the published plots: on synthetic responses
// of known reverberation time it must read that time back.

#include <gtest/gtest.h>

#include "Measure.h"

#include <cmath>

namespace
{
/** Noise under an exponential envelope that falls 60 dB in rt60 seconds. */
juce::AudioBuffer<float> decayingNoise (double rt60, double rate, double seconds)
{
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> b (2, n);
    juce::Random rng (5);
    for (int i = 0; i < n; ++i)
    {
        const auto env = (float) std::pow (10.0, -3.0 * (i / rate) / rt60);
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, env * (2.0f * rng.nextFloat() - 1.0f));
    }
    return b;
}
} // namespace

TEST (DecayMeasure, ReadsBackTheReverberationTimeOfAnExponentialDecay)
{
    for (const double rt60 : { 0.3, 1.2, 2.4, 6.0 })
    {
        SCOPED_TRACE (rt60);
        const auto d = orvaplots::analyse (decayingNoise (rt60, 48000.0, 12.0), 48000.0);
        EXPECT_EQ (d.method, "T30");
        EXPECT_NEAR (d.rt60, rt60, 0.03 * rt60);
        EXPECT_NEAR (d.edcDb.front(), 0.0f, 1.0e-4f);
    }
}

TEST (DecayMeasure, FallsBackToT20OrNothingWhenTheCurveEndsEarly)
{
    // Within 4.5 s a 4 s decay reaches -35 dB only after half the response,
    // where the cut-off end of the render would bend the curve: T20 is used.
    const auto slow = orvaplots::analyse (decayingNoise (4.0, 8000.0, 4.5), 8000.0);
    EXPECT_EQ (slow.method, "T20");
    EXPECT_NEAR (slow.rt60, 4.0, 0.05 * 4.0);

    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    const auto none = orvaplots::analyse (silence, 48000.0);
    EXPECT_EQ (none.rt60, 0.0);
    EXPECT_TRUE (none.method.isEmpty());
}
