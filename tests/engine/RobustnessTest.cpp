// Every program at every rate a host may choose, and recovery from samples
// that are not numbers.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/FrameFixture.h"

#include <cmath>

using frametest::Unit;

// Plays seeded noise through whole units in three parameterised suites. Each case builds a new
// Unit, selects the program, overrides parameters and only then calls prepare(), so nothing
// carries over between cases. This first suite crosses 18 programs with eight rates, 144 cases, at
// decay 9.9; the other two take just the program index.
class EveryProgramAndRate : public testing::TestWithParam<std::tuple<int, double>>
{
};

TEST_P (EveryProgramAndRate, PreparesAndRendersFiniteSound)
{
    const auto [program, rate] = GetParam();
    Unit u (rate, 480);
    u.program (program);
    u.proc.setParam (orva::Param::decay, 9.9f);
    u.proc.setParam (orva::Param::mix, 100.0f);
    u.prepare();
    const auto n = (size_t) (0.3 * rate);
    const auto [l, r] = u.run (enginetest::noise ((int) n, 8u, 0.8f), enginetest::noise ((int) n, 9u, 0.8f));
    for (size_t i = 0; i < n; ++i)
    {
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << i;
        ASSERT_LE (std::abs (l[i]), 1.0f);
    }
    // Only the second half is measured, so a unit that sounds briefly and then falls silent fails.
    EXPECT_GT (enginetest::rms (l, n / 2, n) + enginetest::rms (r, n / 2, n), 1e-3);
}

INSTANTIATE_TEST_SUITE_P (Engine, EveryProgramAndRate,
                          testing::Combine (testing::Range (0, 18),
                                            testing::Values (22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0)));

class NonFiniteInput : public testing::TestWithParam<int>
{
};

TEST_P (NonFiniteInput, UnitRecovers)
{
    const auto program = GetParam();
    Unit u (48000.0, 256);
    u.program (program);
    u.proc.setParam (orva::Param::mix, 50.0f);
    u.prepare();
    // Fills the delay lines and filters first, so the bad samples meet a running unit.
    u.run (enginetest::noise (4800, 1u), enginetest::noise (4800, 2u));

    auto bad = enginetest::noise (256, 3u);
    bad[10] = std::nanf ("");
    bad[20] = INFINITY;
    bad[30] = -INFINITY;
    u.run (bad, bad);

    // A NaN kept in any feedback path would circulate without end, so finite output from the first
    // sample on means that no such state survived the bad block.
    const auto [l, r] = u.run (enginetest::noise (48000, 4u), enginetest::noise (48000, 5u));
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << "program " << program << " sample " << i;
    // Finite output alone could be silence; the unit must also sound again in the second half.
    EXPECT_GT (enginetest::rms (l, 24000, 48000), 1e-3);
}

INSTANTIATE_TEST_SUITE_P (Engine, NonFiniteInput, testing::Range (0, 18));

class BlockSizeIndependence : public testing::TestWithParam<int>
{
};

// With the knobs at rest, how the host slices the audio must not change a
// single sample.
TEST_P (BlockSizeIndependence, OutputIsTheSameForEveryHostBlockSize)
{
    const auto program = GetParam();
    const auto in = enginetest::noise (30000, 21u, 0.7f);
    const auto inR = enginetest::noise (30000, 22u, 0.7f);
    std::vector<float> reference;
    // The first size sets the reference. 30000 is no multiple of 256, 32, 7 or 4096, so uneven
    // ends are covered too.
    for (int block : { 256, 32, 1000, 7, 4096 })
    {
        Unit u (44100.0, block);
        u.program (program);
        u.proc.setParam (orva::Param::mix, 70.0f);
        u.prepare();
        const auto out = u.run (in, inR, block).first;
        if (reference.empty())
            reference = out;
        else
            ASSERT_EQ (out, reference) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (Engine, BlockSizeIndependence, testing::Range (0, 18));
