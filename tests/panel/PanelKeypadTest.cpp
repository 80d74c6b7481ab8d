// The keypad's state machine: what each typed entry does on each program.

#include "PanelFixture.h"

#include <optional>

using orva::Param;
using paneltest::keys;
using paneltest::PanelTest;

namespace
{
// Types key sequences into the panel and checks which parameter changes, whether an error starts
// and what is left of the entry. Each row of the table names a program index, the echo side, a
// function and the keys ending in "#", with the parameter and value expected, or no parameter if
// the entry is refused. Snapshots of the parameters before and after show that nothing else moved.
// The remaining tests cover the state between keys: the entry text and its open flag, the error
// time, the selected function and power.
struct EntryCase
{
    const char* what;
    int program;
    bool echoB;
    int fn;
    const char* typed;          // ends with "#"
    std::optional<Param> param; // none: refused
    float expected;
};

// Each row runs as a test of its own with a new processor, so no entry, error or edited mark
// carries over from another row.
class KeypadEntry : public PanelTest, public ::testing::WithParamInterface<EntryCase>
{};

TEST_P (KeypadEntry, AcceptsWithinLimitsAndRefusesTheRest)
{
    const auto c = GetParam();
    SCOPED_TRACE (c.what);
    p().panel.loadProgram (c.program);
    if (c.echoB)
        p().panel.pressKey ("B");
    p().panel.selectFunction (c.fn);
    // Taken after the program, side and function are set, so only the typed keys can make a
    // difference.
    const auto before = paneltest::paramSnapshot (p());

    // On ECHO A "01205#" keeps four characters, drops the 5 and enters 0120 as 120 ms. On ROOM B1
    // "*7#" enters 0.7 s, the top of its range, and "*8#" is refused.
    keys (p(), c.typed);

    // The entry closes whether it is accepted or refused.
    EXPECT_FALSE (p().panel.entryActive());
    EXPECT_TRUE (p().panel.entry().isEmpty());

    // A refusal starts the error period and leaves the parameters and the edited mark alone.
    if (! c.param.has_value())
    {
        EXPECT_GT (p().panel.errorUntil(), 0u);
        EXPECT_EQ (paneltest::paramSnapshot (p()), before);
        EXPECT_FALSE (p().panel.modified());
        return;
    }

    EXPECT_EQ (p().panel.errorUntil(), 0u);
    EXPECT_NEAR (p().param (*c.param), c.expected, 1e-5f);

    auto after = paneltest::paramSnapshot (p());
    auto expected = before;
    const auto* id = orva::paramId (*c.param);
    // The addressed parameter takes its actual new value, already checked above, so the maps are
    // equal only if all the others are unchanged.
    expected[id] = after[id];
    // Entering a program number loads that program, which may set many parameters, so the map
    // comparison does not apply.
    if (c.fn == 0)
    {
        // The typed number counts from one and the index from zero: "12#" gives 11.
        EXPECT_EQ (p().panel.currentProgram(), (int) c.expected);
        EXPECT_FALSE (p().panel.modified());
    }
    else
    {
        EXPECT_EQ (after, expected) << "only the addressed parameter changes";
        EXPECT_TRUE (p().panel.modified());
    }
}

// A table, one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Panel, KeypadEntry, ::testing::Values (
    EntryCase { "program 12", 0, false, 0, "12#", Param::program, 11 },
    EntryCase { "program 1", 5, false, 0, "1#", Param::program, 0 },
    EntryCase { "program 18", 0, false, 0, "18#", Param::program, 17 },
    EntryCase { "program 19", 0, false, 0, "19#", std::nullopt, 0 },
    EntryCase { "program 0", 0, false, 0, "0#", std::nullopt, 0 },
    EntryCase { "pre-delay 300 on ROOM A1", 1, false, 1, "300#", Param::predelay, 300 },
    EntryCase { "pre-delay 301 on ROOM A1", 1, false, 1, "301#", std::nullopt, 0 },
    EntryCase { "pre-delay 200 on AMBIENCE", 0, false, 1, "200#", Param::predelay, 200 },
    EntryCase { "pre-delay 0 on FREEZE", 10, false, 1, "0#", Param::predelay, 0 },
    EntryCase { "pre-delay 10 on FREEZE", 10, false, 1, "10#", std::nullopt, 0 },
    EntryCase { "pre-delay 810 on DELAY", 15, false, 1, "810#", Param::predelay, 810 },
    EntryCase { "pre-delay 1200 on ECHO A", 6, false, 1, "1200#", Param::predelay, 1200 },
    EntryCase { "pre-delay 400 on ECHO B", 6, true, 1, "400#", Param::predelayB, 400 },
    EntryCase { "pre-delay 401 on ECHO B", 6, true, 1, "401#", std::nullopt, 0 },
    EntryCase { "pre-delay 120 after a fifth digit", 6, false, 1, "01205#", Param::predelay, 120 },
    EntryCase { "decay .7 on ROOM B1", 12, false, 2, "*7#", Param::decay, 0.7f },
    EntryCase { "decay .8 on ROOM B1", 12, false, 2, "*8#", std::nullopt, 0 },
    EntryCase { "decay 2.5 on HALL C1", 2, false, 2, "2*5#", Param::decay, 2.5f },
    EntryCase { "decay 25 on HALL C1", 2, false, 2, "25#", std::nullopt, 0 },
    EntryCase { "decay .1 on HALL C1", 2, false, 2, "*1#", std::nullopt, 0 },
    EntryCase { "decay 9.9 on AMBIENCE", 0, false, 2, "9*9#", Param::decay, 9.9f },
    EntryCase { "decay 0 on CHORUS", 5, false, 2, "0#", Param::decay, 0.0f },
    EntryCase { "decay 1.5 on ECHO B", 6, true, 2, "1*5#", Param::decayB, 1.5f },
    EntryCase { "low 3 on AMBIENCE", 0, false, 3, "3#", Param::low, 3 },
    EntryCase { "low *3 on AMBIENCE", 0, false, 3, "*3#", Param::low, -3 },
    EntryCase { "low 3* on AMBIENCE", 0, false, 3, "3*#", Param::low, 3 },
    EntryCase { "low 33 on AMBIENCE", 0, false, 3, "33#", std::nullopt, 0 },
    EntryCase { "low * alone", 0, false, 3, "*#", std::nullopt, 0 },
    EntryCase { "low 3 on ROOM A1", 1, false, 3, "3#", std::nullopt, 0 },
    EntryCase { "low *3 on ROOM A1", 1, false, 3, "*3#", std::nullopt, 0 },
    EntryCase { "low *2 on ECHO B", 6, true, 3, "*2#", Param::lowB, -2 },
    EntryCase { "high 3 on AMBIENCE", 0, false, 4, "3#", std::nullopt, 0 },
    EntryCase { "high *3 on AMBIENCE", 0, false, 4, "*3#", Param::high, -3 },
    EntryCase { "high 0 on AMBIENCE", 0, false, 4, "0#", Param::high, 0 },
    EntryCase { "high *9 on ECHO B", 6, true, 4, "*9#", Param::highB, -9 },
    EntryCase { "high *1 on FREEZE", 10, false, 4, "*1#", std::nullopt, 0 },
    EntryCase { "store 0", 0, false, 5, "0#", std::nullopt, 0 },
    EntryCase { "store 10", 0, false, 5, "10#", std::nullopt, 0 },
    EntryCase { "recall of an empty store", 0, false, 6, "1#", std::nullopt, 0 }));
// clang-format on
} // namespace

TEST_F (PanelTest, EnterWithNothingTypedDoesNothing)
{
    const auto before = paneltest::paramSnapshot (p());
    // Store and recall open an entry on selection, while program and decay do not. In both
    // situations a bare "#" leaves no open entry and no error.
    for (int fn : { 0, 2, 5, 6 })
    {
        p().panel.selectFunction (fn);
        keys (p(), "#");
        EXPECT_FALSE (p().panel.entryActive());
        EXPECT_EQ (p().panel.errorUntil(), 0u);
    }
    EXPECT_EQ (paneltest::paramSnapshot (p()), before);
}

TEST_F (PanelTest, EntryKeepsFourCharactersAndOnePoint)
{
    p().panel.selectFunction (1);
    // The fifth digit is dropped without an error.
    keys (p(), "12345");
    EXPECT_EQ (p().panel.entry(), "1234");

    p().panel.selectFunction (2);
    // The first "*" sets the point and the second is ignored, giving ".12".
    keys (p(), "*1*2");
    EXPECT_EQ (p().panel.entry(), ".12");
    // The 3 fills the fourth place, so neither the "*" nor the 4 after it changes the text.
    keys (p(), "3*4");
    EXPECT_EQ (p().panel.entry(), ".123");

    // "*" is no key on the program, pre-delay, store or recall function.
    for (int fn : { 0, 1, 5, 6 })
    {
        p().panel.selectFunction (fn);
        keys (p(), "*");
        EXPECT_TRUE (p().panel.entry().isEmpty());
        // The flag is true for store and recall because selecting them opened the entry; the "*"
        // neither opens nor closes one.
        EXPECT_EQ (p().panel.entryActive(), fn >= 5);
    }
}

TEST_F (PanelTest, DigitClearsTheError)
{
    // Programs are numbered 1 to 18, so 0 is refused and leaves an error to clear.
    keys (p(), "0#");
    ASSERT_GT (p().panel.errorUntil(), 0u);
    // One digit both ends the error early and begins a new entry.
    keys (p(), "3");
    EXPECT_EQ (p().panel.errorUntil(), 0u);
    EXPECT_EQ (p().panel.entry(), "3");
    EXPECT_TRUE (p().panel.entryActive());
}

TEST_F (PanelTest, AandBSwitchOnlyOnEcho)
{
    // Program 0 has no second side, so the key must leave the side parameter at 0, which stands
    // for A.
    keys (p(), "B");
    EXPECT_EQ (p().param (orva::Param::echoside), 0.0f);

    p().panel.loadProgram (6);
    p().panel.selectFunction (1);
    // The side changes in the middle of an entry, and the digits typed so far stay in place.
    keys (p(), "12B");
    EXPECT_EQ (p().param (orva::Param::echoside), 1.0f);
    EXPECT_EQ (p().panel.entry(), "12");
    EXPECT_TRUE (p().panel.entryActive());
    keys (p(), "A");
    EXPECT_EQ (p().param (orva::Param::echoside), 0.0f);
    EXPECT_EQ (p().panel.entry(), "12");

    // C, D and anything else leave everything alone.
    const auto before = paneltest::paramSnapshot (p());
    // pressKey takes a whole string as one key, so "12" is an unknown key and not two digits. The
    // Arabic-Indic digit guards against a test that accepts any Unicode digit.
    for (const auto* k : { "C", "D", "x", "", "12", "\xd9\xa3" }) // the last is an Arabic-Indic 3
        p().panel.pressKey (juce::String::fromUTF8 (k));
    EXPECT_EQ (p().panel.entry(), "12");
    EXPECT_EQ (paneltest::paramSnapshot (p()), before);
}

TEST_F (PanelTest, SelectingAFunctionStartsOrEndsTheEntry)
{
    keys (p(), "0#");
    ASSERT_GT (p().panel.errorUntil(), 0u);
    for (int fn = 0; fn <= 6; ++fn)
    {
        // Gives each selection something to discard. In the first round function 0 is already
        // selected, so selecting it again must clear the entry too.
        keys (p(), "1");
        p().panel.selectFunction (fn);
        EXPECT_EQ (p().panel.selected(), fn);
        EXPECT_TRUE (p().panel.entry().isEmpty());
        EXPECT_EQ (p().panel.entryActive(), fn >= 5);
        EXPECT_EQ (p().panel.errorUntil(), 0u);
    }
    // Numbers outside 0 to 6 are ignored, so the last function of the loop stays selected.
    p().panel.selectFunction (7);
    p().panel.selectFunction (-1);
    EXPECT_EQ (p().panel.selected(), 6);
}

TEST_F (PanelTest, PowerOffIgnoresKeysAndButtons)
{
    p().panel.selectFunction (1);
    keys (p(), "12");
    // A step is being held when the power goes off, and switching off has to end it: nudgeDir
    // returns to 0 below.
    p().panel.startStep (+1);
    p().panel.togglePower();
    EXPECT_EQ (p().param (orva::Param::power), 0.0f);
    // exchange reads the request and clears it, so the check after switching on proves that a
    // second request was made.
    EXPECT_TRUE (p().clearRequest.exchange (false));
    EXPECT_TRUE (p().panel.entry().isEmpty());
    EXPECT_FALSE (p().panel.entryActive());
    EXPECT_EQ (p().panel.nudgeDir(), 0);

    const auto before = paneltest::paramSnapshot (p());
    // With power on, "99#" would be refused with an error. Here even the error stays away.
    keys (p(), "99#B");
    p().panel.selectFunction (2);
    p().panel.pressLink();
    p().panel.startStep (+1);
    p().panel.stepOnce (+1);
    EXPECT_EQ (paneltest::paramSnapshot (p()), before);
    EXPECT_EQ (p().panel.selected(), 1);
    EXPECT_TRUE (p().panel.entry().isEmpty());
    EXPECT_EQ (p().panel.errorUntil(), 0u);
    EXPECT_FALSE (p().panel.potLinked());
    EXPECT_EQ (p().panel.nudgeDir(), 0);

    // The power button is the one control that must still work while the unit is off.
    p().panel.togglePower();
    EXPECT_EQ (p().param (orva::Param::power), 1.0f);
    EXPECT_TRUE (p().clearRequest.load());
    EXPECT_FALSE (p().panel.entryActive());
}
