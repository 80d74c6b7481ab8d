// What the panel shows: texts, step labels, entry, cursor, error and lamps.

#include "PanelFixture.h"
#include "support/FrontPanelProbe.h"

using paneltest::keys;
using paneltest::PanelTest;

namespace
{
// Checks the Display structure that makeDisplay builds from the panel's state and a millisecond
// time. Tests bring the unit into a state with panel calls, setParam or direct writes through
// panelState, then compare texts and lamps. As the time is an argument, blinking and the error
// period are tested without waiting. The helper builds the expected ten flags for lamps or
// blinking: 0 is the pot link, a selected function n has n + 1, and 8 and 9 are a held step down
// and up. Its indices must stay within 0 to 9.
std::array<bool, 10> onlyLamps (std::initializer_list<int> lit)
{
    std::array<bool, 10> a {};
    for (auto i : lit)
        a[(size_t) i] = true;
    return a;
}
} // namespace

TEST_F (PanelTest, FreshUnitShowsAmbienceAsLoaded)
{
    // Program index 0 reads "01", as the panel counts from one. A filter value of zero has a space
    // where other values carry a sign.
    const auto d = p().panel.makeDisplay (0);
    EXPECT_FALSE (d.off);
    EXPECT_EQ (d.progText, "01");
    EXPECT_EQ (d.predelayText, "0");
    EXPECT_EQ (d.decayText, "4.0");
    EXPECT_EQ (d.lowText, " 0");
    EXPECT_EQ (d.highText, "-4");
    EXPECT_EQ (d.storeText, "-");
    EXPECT_EQ (d.recallText, "-");
    EXPECT_EQ (d.stepDownText, "-1");
    EXPECT_EQ (d.stepUpText, "+1");
    EXPECT_EQ (d.nameText, "AMBIENCE");
    // Function 0, the program number, is selected on a fresh unit, hence lamp 1.
    EXPECT_EQ (d.lamp, onlyLamps ({ 1 }));
    EXPECT_EQ (d.blink, onlyLamps ({}));
    EXPECT_FALSE (d.modified);
}

TEST_F (PanelTest, PowerOffShowsNothingAtAll)
{
    // Link, edited mark and an open store entry would each show something, so the blank display
    // below has something to suppress.
    orvatest::panelState (p()).potLinked = true;
    orvatest::panelState (p()).modified = true;
    p().panel.selectFunction (5);
    // Power goes off last, because a panel without power ignores selectFunction.
    p().setParam (orva::Param::power, 0.0f);

    const auto d = p().panel.makeDisplay (0);
    EXPECT_TRUE (d.off);
    EXPECT_FALSE (d.modified);
    for (const auto* t : { &d.progText, &d.predelayText, &d.decayText, &d.lowText, &d.highText, &d.storeText,
                           &d.recallText, &d.stepDownText, &d.stepUpText, &d.nameText })
        EXPECT_TRUE (t->isEmpty());
    EXPECT_EQ (d.lamp, onlyLamps ({}));
    EXPECT_EQ (d.blink, onlyLamps ({}));
}

TEST_F (PanelTest, EchoShowsTheEditedSide)
{
    p().panel.loadProgram (6);
    // The B values all differ from what the program loads for side A, so a field read from the
    // wrong side shows up.
    p().setParam (orva::Param::predelayB, 200.0f);
    p().setParam (orva::Param::decayB, 1.5f);
    p().setParam (orva::Param::lowB, 3.0f);
    p().setParam (orva::Param::highB, -5.0f);

    auto d = p().panel.makeDisplay (0);
    EXPECT_EQ (d.nameText, "ECHO A");
    EXPECT_EQ (d.predelayText, "375");
    EXPECT_EQ (d.decayText, "3.0");
    EXPECT_EQ (d.lowText, " 0");
    EXPECT_EQ (d.highText, "-2");

    // The key changes which side is displayed; the values of both sides stay as they were set.
    p().panel.pressKey ("B");
    d = p().panel.makeDisplay (0);
    EXPECT_EQ (d.nameText, "ECHO B");
    EXPECT_EQ (d.predelayText, "200");
    EXPECT_EQ (d.decayText, "1.5");
    EXPECT_EQ (d.lowText, "+3");
    EXPECT_EQ (d.highText, "-5");
}

// Programs are indices from 0. Functions are 0 program, 1 pre-delay, 2 decay, 3 low, 4 high, 5
// store and 6 recall. Empty labels are expected where the program has no such field or the
// function has nothing to step.
struct StepLabelCase
{
    int program, fn;
    const char* down;
    const char* up;
};

class StepLabels : public PanelTest, public ::testing::WithParamInterface<StepLabelCase>
{};

TEST_P (StepLabels, FollowTheSelectedFunction)
{
    const auto c = GetParam();
    p().panel.loadProgram (c.program);
    p().panel.selectFunction (c.fn);
    const auto d = p().panel.makeDisplay (0);
    // The display text is a juce::String, so this compares characters and not pointers.
    EXPECT_EQ (d.stepDownText, c.down);
    EXPECT_EQ (d.stepUpText, c.up);
}

// A table, one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Panel, StepLabels, ::testing::Values (
    StepLabelCase { 0, 0, "-1", "+1" },
    StepLabelCase { 0, 1, "-10", "+10" },
    StepLabelCase { 5, 1, "-1", "+1" },      // CHORUS steps its pre-delay by 1 ms
    StepLabelCase { 6, 1, "-10", "+10" },
    StepLabelCase { 10, 1, "", "" },         // FREEZE has no pre-delay
    StepLabelCase { 0, 2, "-0.1", "+0.1" },
    StepLabelCase { 10, 2, "-0.1", "+0.1" },
    StepLabelCase { 0, 3, "-1", "+1" },
    StepLabelCase { 1, 3, "", "" },          // ROOM A1 has no low filter
    StepLabelCase { 0, 4, "-1", "+1" },
    StepLabelCase { 10, 4, "", "" },
    StepLabelCase { 15, 3, "", "" },         // DELAY has no filters
    StepLabelCase { 0, 5, "", "" },
    StepLabelCase { 0, 6, "", "" }));
// clang-format on

TEST_F (PanelTest, FreezeLeavesPredelayAndFiltersBlank)
{
    // Index 10 is program 11 on the panel. Fields the program lacks are empty and not zero, while
    // its decay of 0.0 is a real value and stays visible.
    p().panel.loadProgram (10);
    const auto d = p().panel.makeDisplay (0);
    EXPECT_EQ (d.nameText, "FREEZE");
    EXPECT_EQ (d.progText, "11");
    EXPECT_TRUE (d.predelayText.isEmpty());
    EXPECT_TRUE (d.lowText.isEmpty());
    EXPECT_TRUE (d.highText.isEmpty());
    EXPECT_EQ (d.decayText, "0.0");
}

TEST_F (PanelTest, EmptyEntryBlinksACursorInPhaseWithTheCounter)
{
    // Selecting the store function opens an entry at once, before anything is typed, so the field
    // has only a cursor to show.
    p().panel.selectFunction (5);
    struct
    {
        uint32_t now;
        const char* text;
    } phases[] = {
        { 0, "_" },
        { 259, "_" },
        { 260, " " },
        { 519, " " },
        { 520, "_" },
        { 780, " " },
        { 4294967040u, "_" },
        { 4294967039u, " " }, // the counter's last phases before it wraps
    };
    // The cursor shows while now / 260 is even: 259 gives 0, 260 gives 1 and 520 gives 2. Near the
    // wrap, 4294967040 is exactly 16519104 * 260, an even phase, and one millisecond earlier is
    // still the odd one.
    for (const auto& ph : phases)
    {
        SCOPED_TRACE (ph.now);
        const auto d = p().panel.makeDisplay (ph.now);
        EXPECT_EQ (d.storeText, ph.text);
        // The lamp flag stays on in both phases; blinking is reported as a separate flag.
        EXPECT_TRUE (d.lamp[6]);
        EXPECT_TRUE (d.blink[6]);
    }
}

TEST_F (PanelTest, EntryReplacesTheSelectedFieldWithFilterSigns)
{
    struct
    {
        int fn;
        const char* typed;
        const char* shown;
    } cases[] = {
        { 3, "*5", "-5" },
        { 3, "5", "5" },
        { 4, "*", "-" },
        { 2, "*5", ".5" },
        { 1, "12", "12" },
        { 0, "1", "1" },
    };
    // Pointers to members, indexed by function number, so the order must match functions 0 to 4.
    // Store and recall have no row here.
    const juce::String FrontPanel::Display::*fields[] = {
        &FrontPanel::Display::progText,
        &FrontPanel::Display::predelayText,
        &FrontPanel::Display::decayText,
        &FrontPanel::Display::lowText,
        &FrontPanel::Display::highText,
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Selecting also discards the previous case's entry, so one unit serves the whole loop.
        p().panel.selectFunction (c.fn);
        keys (p(), c.typed);
        const auto d = p().panel.makeDisplay (0);
        // The typed text appears unformatted: "5" gets no plus sign and "1" no leading zero. A
        // leading "*" reads as minus on the filters and as a decimal point on the decay.
        EXPECT_EQ (d.*fields[c.fn], c.shown);
        EXPECT_TRUE (d.blink[(size_t) c.fn + 1]);
        // The other fields keep their values.
        EXPECT_EQ (d.nameText, "AMBIENCE");
    }
}

TEST_F (PanelTest, RefusedEntryShowsErrorFor1200ms)
{
    const auto before = juce::Time::getMillisecondCounter();
    keys (p(), "99#");
    const auto after = juce::Time::getMillisecondCounter();

    // The panel reads the clock itself, somewhere between the two readings. The end time is
    // therefore at least 1200 after the first and at most 1200 after the second. Unsigned
    // subtraction keeps this true across a counter wrap.
    ASSERT_GE (p().panel.errorUntil() - before, 1200u);
    ASSERT_LE (p().panel.errorUntil() - after, 1200u);

    const auto t = p().panel.errorUntil();
    // The error covers 1200 ms, from t - 1200 up to but not including t.
    EXPECT_EQ (p().panel.makeDisplay (t - 1200).progText, "E");
    EXPECT_EQ (p().panel.makeDisplay (t - 1).progText, "E");
    EXPECT_EQ (p().panel.makeDisplay (t).progText, "01");
    // The refusal has closed the entry, so the function's lamp no longer blinks.
    EXPECT_FALSE (p().panel.makeDisplay (t - 1).blink[1]);
}

TEST_F (PanelTest, ErrorWinsOverAnEntryStartedBehindIt)
{
    p().panel.selectFunction (2);
    keys (p(), "99#"); // 99 s is beyond every decay
    const auto t = p().panel.errorUntil();
    // Zero means that no error is set.
    ASSERT_GT (t, 0u);

    keys (p(), "*"); // "*" does not clear the error, a digit would
    EXPECT_EQ (t, p().panel.errorUntil());
    // The new entry is already open behind the error: the lamp blinks for it while the field still
    // reads "E". At t the entry's own text appears.
    EXPECT_EQ (p().panel.makeDisplay (t - 1).decayText, "E");
    EXPECT_TRUE (p().panel.makeDisplay (t - 1).blink[3]);
    EXPECT_EQ (p().panel.makeDisplay (t).decayText, ".");

    keys (p(), "5");
    EXPECT_EQ (p().panel.errorUntil(), 0u);
    // The digit has ended the error early, so even a time before t now shows the entry.
    EXPECT_EQ (p().panel.makeDisplay (t - 1).decayText, ".5");
}

TEST_F (PanelTest, LampsFollowLinkSelectionAndHeldStep)
{
    // The link button only links while the decay is selected, hence this call first.
    p().panel.selectFunction (2);
    p().panel.pressLink();
    EXPECT_EQ (p().panel.makeDisplay (0).lamp, onlyLamps ({ 0, 3 }));

    p().panel.startStep (+1);
    EXPECT_EQ (p().panel.makeDisplay (0).lamp, onlyLamps ({ 0, 3, 9 }));
    // The hold is ended before the other direction starts, so lamps 8 and 9 are each seen alone.
    p().panel.stopStep();
    p().panel.startStep (-1);
    EXPECT_EQ (p().panel.makeDisplay (0).lamp, onlyLamps ({ 0, 3, 8 }));
    p().panel.stopStep();
    EXPECT_EQ (p().panel.makeDisplay (0).lamp, onlyLamps ({ 0, 3 }));
    EXPECT_EQ (p().panel.makeDisplay (0).blink, onlyLamps ({}));
}

TEST_F (PanelTest, StoreFieldShowsEditedMarkBeforeStoreNumber)
{
    // Written straight into the state, so no store has to be saved first.
    orvatest::panelState (p()).curStore = 3;
    EXPECT_EQ (p().panel.makeDisplay (0).storeText, "3");
    orvatest::panelState (p()).modified = true;
    // The edited mark covers the store number, though curStore is still 3. The recall field below
    // is not affected by the mark.
    EXPECT_EQ (p().panel.makeDisplay (0).storeText, "t");
    EXPECT_TRUE (p().panel.makeDisplay (0).modified);
    orvatest::panelState (p()).lastRecall = 7;
    EXPECT_EQ (p().panel.makeDisplay (0).recallText, "7");
}
