// Where the processor has AVX2, the reflections, diffusers, lines, the two
// low-passes and the output stage run eight lanes at a time. A user's
// project must sound the same on every machine, so the whole of every
// program, output stage included, must come out to the bit as on the
// 128-bit path.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

#include <algorithm>

namespace
{
std::vector<float> render (int program, bool wide, float fs)
{
    orva::OrvaEngine e;
    auto p = enginetest::paramsFor (program);
    if (program == 10)
        p.decay = 0.5f; // FREEZE holding and adding: at its load value it rings out silent
    enginetest::prepare (e, fs, p);
    e.ready = true;
    e.wideVectors = wide;

    // Loud enough for the limiters, long enough for the lines to come round;
    // uneven blocks start the filters' four-sample steps at every phase.
    constexpr int n = 20000;
    auto l = enginetest::noise (n, 31u, 0.95f);
    auto r = enginetest::noise (n, 32u, 0.95f);
    for (int i = 0, b = 0; i < n; ++b)
    {
        const auto len = std::min (n - i, 1 + (b * 37) % 300);
        e.process (l.data() + i, r.data() + i, len);
        i += len;
    }
    l.insert (l.end(), r.begin(), r.end());
    return l;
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
} // namespace
