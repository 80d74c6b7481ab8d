// What the panel offers on a program is what its sound follows: every
// control a program's row offers (a pre-delay, the decay filters, echo B's
// values) changes the output, and every control it does not offer leaves the
// output the same to the bit. Holds the row's panel fields and the engine's
// algorithm family to each other, through the whole processor.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/FrameFixture.h"

#include <string>

using frametest::Unit;
using orva::Param;

namespace
{
struct Control
{
    Param param;
    float a, b;
    bool (*offered) (const orva::ProgramDef&);
};

bool hasPredelay (const orva::ProgramDef& row) { return row.maxPredelay > 0; }
bool hasLow (const orva::ProgramDef& row) { return row.hasLow; }
bool hasHigh (const orva::ProgramDef& row) { return row.hasHigh; }
bool hasEchoB (const orva::ProgramDef& row) { return row.hasEchoSides(); }

// Two settings of each control, both inside every program's limits; the
// filter settings are both cuts, where each filter acts.
const Control kControls[] = {
    { Param::predelay, 7.0f, 40.0f, hasPredelay },
    { Param::low, -9.0f, -3.0f, hasLow },
    { Param::high, -9.0f, -2.0f, hasHigh },
    { Param::predelayB, 60.0f, 90.0f, hasEchoB },
    { Param::decayB, 2.0f, 8.0f, hasEchoB },
    { Param::lowB, -9.0f, -3.0f, hasEchoB },
    { Param::highB, -9.0f, -2.0f, hasEchoB },
};

/** A third of a second of noise through the program at its load values,
    with short echo delays (so that the echoes' filters act within it) and
    one control set to value. */
std::pair<std::vector<float>, std::vector<float>> render (int program, Param param, float value)
{
    Unit u (48000.0, 512);
    u.proc.panel.loadProgram (program);
    u.proc.setParam (Param::predelay, 20.0f);
    u.proc.setParam (Param::predelayB, 20.0f);
    u.proc.setParam (param, value);
    u.prepare();
    const auto n = (int) (0.33 * u.rate);
    return u.run (enginetest::noise (n, 7u), enginetest::noise (n, 8u));
}

class ProgramControls : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (ProgramControls, TheSoundFollowsWhatThePanelOffers)
{
    const auto program = GetParam();
    const auto& row = orva::kPrograms[program];
    SCOPED_TRACE (row.name);
    for (const auto& c : kControls)
    {
        SCOPED_TRACE (orva::paramId (c.param));
        const auto [al, ar] = render (program, c.param, c.a);
        const auto [bl, br] = render (program, c.param, c.b);
        ASSERT_GT (enginetest::peak (al) + enginetest::peak (ar), 1e-3) << "the program must sound for the comparison to mean anything";
        const auto differing = enginetest::bitDifference (al, bl).count + enginetest::bitDifference (ar, br).count;
        if (c.offered (row))
            EXPECT_GT (differing, 0u) << "the panel offers a control that does not change the sound";
        else
            EXPECT_EQ (differing, 0u) << "a control the panel does not offer changes the sound";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryProgram, ProgramControls, ::testing::Range (0, orva::kNumPrograms),
                          [] (const ::testing::TestParamInfo<int>& p) { return "Program" + std::to_string (p.param); });
