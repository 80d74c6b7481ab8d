// The data pot and the step buttons.

#include "PanelFixture.h"
#include "support/FrontPanelProbe.h"

#include <vector>

using orva::Param;
using paneltest::keys;
using paneltest::PanelTest;

namespace
{
// Covers the two ways to change a value without typing: the pot, which sets the decay while
// linked, and the step buttons, pressed once or held. A linked position from 0 to 1 is spread over
// the program's decay range and rounded to tenths. A hold begins with startStep, repeats when
// repeatStep is called with a later time, and ends with stopStep or a single stepOnce. The helper
// selects the decay before pressing the link button, because a press on another function only
// moves the selection there.
void link (OrvaProcessor& p)
{
    p.panel.selectFunction (2);
    p.panel.pressLink();
    ASSERT_TRUE (p.panel.potLinked());
}
} // namespace

TEST_F (PanelTest, UnlinkedPotOnlyMoves)
{
    const auto before = paneltest::paramSnapshot (p());
    p().panel.potMoved (0.9f);
    EXPECT_FLOAT_EQ (p().panel.potPos(), 0.9f);
    // Positions are held within 0 to 1: 1.7 ends at 1 and -0.2 at 0. Without a link no parameter
    // moves and no edit is marked.
    p().panel.potMoved (1.7f);
    EXPECT_FLOAT_EQ (p().panel.potPos(), 1.0f);
    p().panel.potMoved (-0.2f);
    EXPECT_FLOAT_EQ (p().panel.potPos(), 0.0f);
    EXPECT_EQ (paneltest::paramSnapshot (p()), before);
    EXPECT_FALSE (p().panel.modified());
}

// The expected value is low + pos * (high - low), rounded to a tenth. ROOM B1 spans 0.1 to 0.7, so
// 0.5 gives 0.4. ECHO B spans 0 to 9.9, so 0.25 gives 2.475, which rounds to 2.5.
struct PotCase
{
    int program;
    bool echoB;
    float pos;
    Param param;
    float expected;
};

class PotMapping : public PanelTest, public ::testing::WithParamInterface<PotCase>
{};

TEST_P (PotMapping, SpansTheProgramsDecayRange)
{
    const auto c = GetParam();
    p().panel.loadProgram (c.program);
    if (c.echoB)
        p().panel.pressKey ("B");
    // Linking already writes the decay of the side being edited, so the program and side have to
    // be chosen first.
    link (p());
    // Read after linking, so that the check below covers the pot movement alone.
    const auto otherDecay = p().param (c.echoB ? Param::decay : Param::decayB);

    p().panel.potMoved (c.pos);
    EXPECT_NEAR (p().param (c.param), c.expected, 1e-5f);
    // An exact comparison, since the side that is not being edited must not be written at all.
    EXPECT_EQ (p().param (c.echoB ? Param::decay : Param::decayB), otherDecay);
}

// A table, one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Panel, PotMapping, ::testing::Values (
    PotCase { 12, false, 0.0f, Param::decay, 0.1f },
    PotCase { 12, false, 0.5f, Param::decay, 0.4f },
    PotCase { 12, false, 1.0f, Param::decay, 0.7f },
    PotCase { 0, false, 0.5f, Param::decay, 5.0f },
    PotCase { 0, false, 0.0f, Param::decay, 0.1f },
    PotCase { 2, false, 0.0f, Param::decay, 0.2f },
    PotCase { 1, false, 1.0f, Param::decay, 5.0f },
    PotCase { 6, true, 1.0f, Param::decayB, 9.9f },
    PotCase { 6, true, 0.0f, Param::decayB, 0.0f },
    PotCase { 6, true, 0.25f, Param::decayB, 2.5f }));
// clang-format on

TEST_F (PanelTest, LinkingJumpsTheDecayToThePot)
{
    // Unlinked, this only stores the position. Linking then applies it at once: 0.1 + 0.5 * 9.8 is
    // 5.0 s on AMBIENCE.
    p().panel.potMoved (0.5f);
    link (p());
    EXPECT_NEAR (p().param (orva::Param::decay), 5.0f, 1e-5f);
    EXPECT_TRUE (p().panel.modified());
    EXPECT_EQ (p().panel.potFn(), 2);
}

TEST_F (PanelTest, SmallPotMovementChangesNothing)
{
    p().panel.potMoved (0.5f);
    link (p());
    // Linking has just marked an edit, so the mark is cleared and the spy attached only now. What
    // they report comes from the small movements alone.
    orvatest::panelState (p()).modified = false;
    paneltest::ParamSpy spy (p());

    p().panel.potMoved (0.503f); // 5.03 s still rounds to 5.0
    EXPECT_NEAR (p().param (orva::Param::decay), 5.0f, 1e-5f);
    EXPECT_FALSE (p().panel.modified());
    // A rounded value that stays the same must not reach the host as a change either.
    EXPECT_EQ (spy.count (orva::Param::decay), 0);

    p().panel.potMoved (0.51f); // 5.098 s reaches 5.1
    EXPECT_NEAR (p().param (orva::Param::decay), 5.1f, 1e-5f);
    EXPECT_TRUE (p().panel.modified());
}

TEST_F (PanelTest, LinkFromAnotherFunctionPointsAtTheDecayFirst)
{
    p().panel.selectFunction (1);
    keys (p(), "12");
    const auto before = juce::Time::getMillisecondCounter();
    // The first press only moves the selection to the decay, drops the typed "12" and shows an
    // error.
    p().panel.pressLink();

    EXPECT_FALSE (p().panel.potLinked());
    EXPECT_EQ (p().panel.selected(), 2);
    EXPECT_FALSE (p().panel.entryActive());
    EXPECT_TRUE (p().panel.entry().isEmpty());
    EXPECT_GE (p().panel.errorUntil() - before, 1200u);
    // The panel reads the clock slightly after this test did, so the upper bound leaves 100 ms for
    // the delay.
    EXPECT_LE (p().panel.errorUntil() - before, 1300u);
    const auto d = p().panel.makeDisplay (p().panel.errorUntil() - 1);
    EXPECT_EQ (d.decayText, "E");
    EXPECT_FALSE (d.lamp[0]);

    // With the decay now selected, the second press links. No wait for the error to end is needed.
    p().panel.pressLink();
    EXPECT_TRUE (p().panel.potLinked());
    EXPECT_TRUE (p().panel.makeDisplay (0).lamp[0]);

    // The link survives program changes and function changes; only the button ends it.
    p().panel.loadProgram (3);
    p().panel.selectFunction (0);
    EXPECT_TRUE (p().panel.potLinked());
    p().panel.pressLink();
    EXPECT_FALSE (p().panel.potLinked());
}

// One step from a chosen start value, with dir +1 or -1. In rows at a limit, or for a filter the
// program lacks, the expected value equals the start.
struct StepCase
{
    const char* what;
    int program;
    bool echoB;
    int fn;
    Param param;
    float start;
    int dir;
    float expected;
};

class Stepping : public PanelTest, public ::testing::WithParamInterface<StepCase>
{};

TEST_P (Stepping, StaysWithinBoundsAndMarksTheEdit)
{
    const auto c = GetParam();
    SCOPED_TRACE (c.what);
    p().panel.loadProgram (c.program);
    if (c.echoB)
        p().panel.pressKey ("B");
    // Set after loading the program, because loading replaces the parameters with the program's
    // own.
    p().setParam (c.param, c.start);
    p().panel.selectFunction (c.fn);
    // Leaves an entry open so that the step has one to discard.
    keys (p(), "7");

    p().panel.stepOnce (c.dir);
    // A step that would pass a limit lands on it: 195 ms plus 10 becomes 200 on AMBIENCE.
    EXPECT_NEAR (p().param (c.param), c.expected, 1e-5f);
    // The edit is marked even when the value cannot move, as with a pre-delay of 0 stepped down.
    EXPECT_TRUE (p().panel.modified());
    EXPECT_FALSE (p().panel.entryActive());
    EXPECT_TRUE (p().panel.entry().isEmpty());
    EXPECT_EQ (p().panel.makeDisplay (0).storeText, "t");
}

// A table, one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Panel, Stepping, ::testing::Values (
    StepCase { "CHORUS pre-delay by 1 ms", 5, false, 1, Param::predelay, 20, +1, 21 },
    StepCase { "CHORUS pre-delay top", 5, false, 1, Param::predelay, 50, +1, 50 },
    StepCase { "pre-delay bottom", 0, false, 1, Param::predelay, 0, -1, 0 },
    StepCase { "pre-delay by 10 ms", 0, false, 1, Param::predelay, 190, +1, 200 },
    StepCase { "AMBIENCE pre-delay top", 0, false, 1, Param::predelay, 195, +1, 200 },
    StepCase { "ECHO B pre-delay top", 6, true, 1, Param::predelayB, 395, +1, 400 },
    StepCase { "ECHO A pre-delay", 6, false, 1, Param::predelay, 1190, +1, 1200 },
    StepCase { "FREEZE decay bottom", 10, false, 2, Param::decay, 0.0f, -1, 0.0f },
    StepCase { "ROOM B1 decay top", 12, false, 2, Param::decay, 0.7f, +1, 0.7f },
    StepCase { "HALL C1 decay bottom", 2, false, 2, Param::decay, 0.2f, -1, 0.2f },
    StepCase { "decay up", 0, false, 2, Param::decay, 2.4f, +1, 2.5f },
    StepCase { "ECHO B decay", 6, true, 2, Param::decayB, 3.0f, -1, 2.9f },
    StepCase { "ROOM A1 low: no filter", 1, false, 3, Param::low, 0, +1, 0 },
    StepCase { "low top", 0, false, 3, Param::low, 9, +1, 9 },
    StepCase { "low bottom", 0, false, 3, Param::low, -9, -1, -9 },
    StepCase { "high top", 0, false, 4, Param::high, 0, +1, 0 },
    StepCase { "high down", 0, false, 4, Param::high, -4, -1, -5 },
    StepCase { "ECHO B low", 6, true, 3, Param::lowB, 0, -1, -1 },
    StepCase { "DELAY high: no filter", 15, false, 4, Param::high, 0, -1, 0 }));
// clang-format on

TEST_F (PanelTest, ProgramStepWrapsAndLoads)
{
    p().panel.loadProgram (17);
    p().panel.selectFunction (0);
    // Moves the decay away from any loaded value expected below, so the 4.0 after the step can
    // only come from loading program 0.
    p().setParam (orva::Param::decay, 7.0f);
    // Index 17 is the last program, so one step up wraps to 0 and the step down further on wraps
    // back.
    p().panel.stepOnce (+1);
    EXPECT_EQ (p().panel.currentProgram(), 0);
    EXPECT_NEAR (p().param (orva::Param::decay), 4.0f, 1e-5f);
    EXPECT_NEAR (p().param (orva::Param::high), -4.0f, 1e-5f);
    EXPECT_FALSE (p().panel.modified());

    p().panel.stepOnce (-1);
    EXPECT_EQ (p().panel.currentProgram(), 17);
    EXPECT_EQ (p().panel.makeDisplay (0).progText, "18");
    p().panel.stepOnce (-1);
    EXPECT_EQ (p().panel.currentProgram(), 16);
}

TEST_F (PanelTest, StepOnStoreOrRecallOnlyEndsTheEntry)
{
    // The store and recall numbers are not stepped. The button only throws away the typed digit,
    // without touching a parameter or marking an edit.
    for (int fn : { 5, 6 })
    {
        p().panel.selectFunction (fn);
        keys (p(), "3");
        const auto before = paneltest::paramSnapshot (p());
        p().panel.stepOnce (+1);
        EXPECT_FALSE (p().panel.entryActive());
        EXPECT_TRUE (p().panel.entry().isEmpty());
        EXPECT_FALSE (p().panel.modified());
        EXPECT_EQ (paneltest::paramSnapshot (p()), before);
    }
}

TEST_F (PanelTest, HeldStepRepeatsOnTheEditorsTicks)
{
    // ECHO A's pre-delay has room for every step of three seconds.
    p().panel.loadProgram (6);
    p().setParam (orva::Param::predelay, 0.0f);
    p().panel.selectFunction (1);

    p().panel.startStep (+1);
    // The press itself makes the first step, before any repetition.
    EXPECT_EQ (p().param (orva::Param::predelay), 10.0f);
    const auto start = p().panel.nudgeStart();
    // Both times start out equal, so the first delay counts from the press.
    EXPECT_EQ (p().panel.nudgeLast(), start);

    std::vector<uint32_t> steps;
    // Stands in for the editor's timer, one call every 22 ms up to 2992. A step is recognised by
    // the parameter having changed.
    for (uint32_t t = 22; t <= 3000; t += 22)
    {
        const auto before = p().param (orva::Param::predelay);
        p().panel.repeatStep (start + t);
        if (! juce::exactlyEqual (p().param (orva::Param::predelay), before))
            steps.push_back (t);
    }

    // First at 450 ms, then every 130 ms, from 1.2 s every 70, from 2.5 s every 35,
    // each falling on the first 22 ms tick at or after it is due.
    const std::vector<uint32_t> expected { 462, 594, 726, 858, 990, 1122, 1210, 1298, 1386, 1474, 1562,
                                           1650, 1738, 1826, 1914, 2002, 2090, 2178, 2266, 2354, 2442,
                                           2508, 2552, 2596, 2640, 2684, 2728, 2772, 2816, 2860, 2904,
                                           2948, 2992 };
    // Each wait runs from the tick that last stepped, not from an ideal schedule. 462 + 130 is
    // 592, so the next step falls on 594. From 1.2 s a wait of 70 takes four ticks, 88 ms, and
    // from 2.5 s a wait of 35 takes two, 44 ms.
    EXPECT_EQ (steps, expected);
    // The 1 is the step made by the press: 33 repetitions and that one give 340 ms, far below the
    // 1200 ms limit.
    EXPECT_EQ (p().param (orva::Param::predelay), 10.0f * (1 + (float) expected.size()));

    p().panel.stopStep();
    const auto held = p().param (orva::Param::predelay);
    // Long enough after the last step for another one to be due, so only stopStep holds it back.
    p().panel.repeatStep (start + 3100);
    EXPECT_EQ (p().param (orva::Param::predelay), held);
}

TEST_F (PanelTest, RepetitionSurvivesCounterWrapAndEndsWithAKeyboardStep)
{
    p().panel.selectFunction (2);
    p().setParam (orva::Param::decay, 2.0f);
    p().panel.startStep (-1);
    // Both times have to move together: the start gives the length of the hold and the last step
    // the gap since then.
    orvatest::panelState (p()).nudgeStart = orvatest::panelState (p()).nudgeLast = 0xFFFFFF00u; // pressed just before the counter wraps

    // The start lies 256 ms before the wrap, so the counter now reads 193. Unsigned subtraction
    // still gives 449, one short of the first delay, and the decay keeps the 1.9 from the press.
    p().panel.repeatStep (0xFFFFFF00u + 449u);
    EXPECT_NEAR (p().param (orva::Param::decay), 1.9f, 1e-5f);
    p().panel.repeatStep (0xFFFFFF00u + 450u); // wraps past zero
    EXPECT_NEAR (p().param (orva::Param::decay), 1.8f, 1e-5f);

    // A single step takes over from the hold and resets its direction, so the late tick below
    // finds nothing to repeat.
    p().panel.stepOnce (-1);
    EXPECT_NEAR (p().param (orva::Param::decay), 1.7f, 1e-5f);
    EXPECT_EQ (p().panel.nudgeDir(), 0);
    p().panel.repeatStep (0xFFFFFF00u + 2000u);
    EXPECT_NEAR (p().param (orva::Param::decay), 1.7f, 1e-5f);
}
