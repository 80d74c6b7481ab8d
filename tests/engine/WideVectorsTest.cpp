// Where the processor has AVX2, the reflections, diffusers, lines, the two
// low-passes and the output stage run eight lanes at a time. A user's
// project must sound the same on every machine, so the whole of every
// program, output stage included, must come out to the bit as on the
// 128-bit path.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace
{
std::vector<float> render (int program, bool wide, float fs, float predelayMs = -1.0f)
{
    orva::OrvaEngine e;
    enginetest::prepareSounding (e, program, fs, wide, predelayMs);
    // Loud enough for the limiters, long enough for the lines to come round;
    // uneven blocks start the filters' four-sample steps at every phase.
    return enginetest::renderUneven (e, 20000, 31u, 0.95f, 37, 300);
}

class WideVectors : public ::testing::TestWithParam<int>
{
};

TEST_P (WideVectors, EveryProgramSoundsTheSameToTheBitOnBothPaths)
{
    if (! orva::OrvaEngine::hasWideVectors())
        GTEST_SKIP() << "this processor has no AVX2";

    for (const float fs : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (fs);
        const auto narrow = render (GetParam(), false, fs);
        const auto wide = render (GetParam(), true, fs);
        ASSERT_EQ (narrow.size(), wide.size());
        const auto difference = enginetest::bitDifference (narrow, wide);
        EXPECT_EQ (difference.count, 0u) << "first at " << difference.first;
        EXPECT_GT (enginetest::peak (wide), 0.05) << "the program must sound for the comparison to mean anything";
    }
}

INSTANTIATE_TEST_SUITE_P (Engine, WideVectors, ::testing::Range (0, 18));

// Under two samples the cubic read clamps its newest point to one sample
// back; in between whole samples that point counts, so a fractional
// pre-delay there tells the two paths' clamping apart.
TEST (WideVectorsPreDelay, UnderTwoSamplesSoundsTheSameToTheBitOnBothPaths)
{
    if (! orva::OrvaEngine::hasWideVectors())
        GTEST_SKIP() << "this processor has no AVX2";

    constexpr float fs = 48000.0f;
    for (const float samples : { 1.0f, 1.37f, 1.999f, 2.5f })
    {
        SCOPED_TRACE (samples);
        const auto ms = samples * 1000.0f / fs;
        const auto narrow = render (12, false, fs, ms); // ROOM B1
        const auto wide = render (12, true, fs, ms);
        const auto difference = enginetest::bitDifference (narrow, wide);
        EXPECT_EQ (difference.count, 0u) << "first at " << difference.first;
        EXPECT_GT (enginetest::peak (wide), 0.05);
    }
}
} // namespace
