// Factory program loads, user stores and recalls, and the three members that
// say where the current sound came from.

#include "PanelFixture.h"
#include "support/FrontPanelProbe.h"

using paneltest::keys;
using paneltest::PanelTest;

namespace
{
/** Records whether the host was told that the current program changed. */
struct HostSpy : juce::AudioProcessorListener
{
    // The processor keeps a plain pointer to its listener, so the spy adds itself here and takes
    // itself off in the destructor. It must therefore be destroyed before the processor it
    // watches.
    explicit HostSpy (OrvaProcessor& p) : proc (p) { proc.addListener (this); }
    ~HostSpy() override { proc.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        // One notification can report several kinds of change, so only those with the program flag
        // set are counted.
        programChanges += d.programChanged ? 1 : 0;
    }

    OrvaProcessor& proc;
    int programChanges = 0;
};

void storeTo (OrvaProcessor& p, int n)
{
    // Function 5 is the store function. The digit picks the store and "#" commits it, so n = 4
    // types "4#" and the sound goes through the same key handling a user would drive.
    p.panel.selectFunction (5);
    keys (p, std::to_string (n) + "#");
}

void recall (OrvaProcessor& p, int n)
{
    p.panel.selectFunction (6);
    keys (p, std::to_string (n) + "#");
}
} // namespace

TEST_F (PanelTest, LoadWritesTheRowsValuesEvenForMissingFilters)
{
    struct
    {
        // `index` is what is asked for and `expect` is what must end up loaded: -5 is held at 0
        // and 40 at 17, the two ends of the program list.
        int index;
        int expect;
        float predelay, decay, low, high;
    } cases[] = {
        { 1, 1, 10, 1.2f, 0, -7 }, // ROOM A1: no low filter, low still loads 0
        { 4, 4, 40, 2.8f, 1, -4 }, // HALL B3 loads low +1
        { 15, 15, 250, 0.0f, 0, 0 },
        { -5, 0, 0, 4.0f, 0, -4 },
        { 40, 17, 0, 3.0f, 0, -2 },
    };
    HostSpy host (p());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        // A low of 5 matches no row, so a load that skipped the value would show. For ROOM A1 the
        // parameter has to go from 5 back to 0.
        p().setParam (orva::Param::low, 5.0f);
        // These four fields are set to values a load has to treat differently: it clears
        // `modified` and `curStore`, but `lastRecall` and `selected` keep their 2 and 3.
        orvatest::panelState (p()).modified = true;
        orvatest::panelState (p()).curStore = 4;
        orvatest::panelState (p()).lastRecall = 2;
        orvatest::panelState (p()).selected = 3;
        // The spy lives through the whole loop and its count grows, so each case compares against
        // the count just before its own load.
        const int changesBefore = host.programChanges;

        p().panel.loadProgram (c.index);
        EXPECT_EQ (p().panel.currentProgram(), c.expect);
        // The program number is readable in four places: the panel, `audioProgram`, the host's
        // program query and the parameter. After a load all four must agree on the clamped number.
        EXPECT_EQ (p().audioProgram.load(), c.expect);
        EXPECT_EQ (p().getCurrentProgram(), c.expect);
        EXPECT_EQ (p().param (orva::Param::program), (float) c.expect);
        EXPECT_NEAR (p().param (orva::Param::predelay), c.predelay, 1e-5f);
        EXPECT_NEAR (p().param (orva::Param::decay), c.decay, 1e-5f);
        EXPECT_EQ (p().param (orva::Param::low), c.low);
        EXPECT_EQ (p().param (orva::Param::high), c.high);
        EXPECT_FALSE (p().panel.modified());
        EXPECT_EQ (p().panel.curStore(), 0);
        EXPECT_EQ (p().panel.lastRecall(), 2);
        EXPECT_EQ (p().panel.selected(), 3);
        EXPECT_EQ (host.programChanges, changesBefore + 1);
    }
}

TEST_F (PanelTest, EchoLoadResetsEchoBOthersLeaveIt)
{
    p().setParam (orva::Param::predelayB, 300.0f);
    p().setParam (orva::Param::decayB, 7.0f);
    p().setParam (orva::Param::lowB, 4.0f);
    p().setParam (orva::Param::highB, -8.0f);
    p().setParam (orva::Param::echoside, 1.0f);

    // Program 3 is no echo program, so the B values and the selected side survive the load.
    p().panel.loadProgram (3);
    EXPECT_EQ (p().param (orva::Param::predelayB), 300.0f);
    EXPECT_EQ (p().param (orva::Param::echoside), 1.0f);

    // Program 6 is an echo program: it brings its own B side (125, 3.0, 0, -2) and puts `echoside`
    // back to 0.
    p().panel.loadProgram (6);
    EXPECT_EQ (p().param (orva::Param::predelay), 375.0f);
    EXPECT_EQ (p().param (orva::Param::predelayB), 125.0f);
    EXPECT_NEAR (p().param (orva::Param::decayB), 3.0f, 1e-5f);
    EXPECT_EQ (p().param (orva::Param::lowB), 0.0f);
    EXPECT_EQ (p().param (orva::Param::highB), -2.0f);
    EXPECT_EQ (p().param (orva::Param::echoside), 0.0f);
}

TEST_F (PanelTest, LoadLeavesTheUnitsOtherControlsAlone)
{
    p().setParam (orva::Param::in, 3.0f);
    p().setParam (orva::Param::out, 9.0f);
    p().setParam (orva::Param::mix, 42.0f);
    p().panel.selectFunction (2);
    p().panel.pressLink();
    p().panel.selectFunction (1);
    // No "#" follows, so "12" stays an open entry. The load must neither commit nor clear it.
    keys (p(), "12");
    p().panel.loadProgram (7);
    EXPECT_EQ (p().param (orva::Param::in), 3.0f);
    EXPECT_EQ (p().param (orva::Param::out), 9.0f);
    EXPECT_NEAR (p().param (orva::Param::mix), 42.0f, 1e-4f);
    EXPECT_TRUE (p().panel.potLinked());
    EXPECT_EQ (p().panel.entry(), "12");
    EXPECT_EQ (p().panel.selected(), 1);
}

TEST_F (PanelTest, StoreEditRecallLoadMoveTheSourceFields)
{
    storeTo (p(), 2);
    // The second store moves the current store from 2 to 4. Slots are indexed by their store
    // number, so `stores()[4]` is the one just written.
    storeTo (p(), 4);
    auto d = p().panel.makeDisplay (0);
    EXPECT_EQ (d.storeText, "4");
    EXPECT_FALSE (p().panel.modified());
    EXPECT_TRUE (p().panel.stores()[4].used);
    EXPECT_FALSE (p().panel.stores()[3].used);

    p().panel.selectFunction (2);
    // One step changes a value, after which the display shows "t" in place of the store number
    // until a recall, store or load settles the source again.
    p().panel.stepOnce (+1);
    EXPECT_EQ (p().panel.makeDisplay (0).storeText, "t");

    recall (p(), 2);
    d = p().panel.makeDisplay (0);
    EXPECT_EQ (d.storeText, "2");
    EXPECT_EQ (d.recallText, "2");
    EXPECT_EQ (p().panel.lastRecall(), 2);

    // A load ends the link to the store, hence "-", but the last recall is a separate memory and
    // still reads 2.
    p().panel.loadProgram (5);
    d = p().panel.makeDisplay (0);
    EXPECT_EQ (d.storeText, "-");
    EXPECT_EQ (d.recallText, "2");
}

TEST_F (PanelTest, StoreKeepsTheWholeSoundAndRecallBringsItBack)
{
    p().panel.loadProgram (2); // HALL C1
    p().setParam (orva::Param::predelay, 120.0f);
    p().setParam (orva::Param::decay, 3.3f);
    p().setParam (orva::Param::low, -2.0f);
    p().setParam (orva::Param::high, -6.0f);
    p().setParam (orva::Param::predelayB, 250.0f);
    p().setParam (orva::Param::decayB, 6.5f);
    p().setParam (orva::Param::lowB, 7.0f);
    p().setParam (orva::Param::highB, -9.0f);
    p().setParam (orva::Param::echoside, 1.0f);
    storeTo (p(), 4);

    const auto& s = p().panel.stores()[4];
    EXPECT_TRUE (s.used);
    EXPECT_EQ (s.prog, 2);
    EXPECT_EQ (s.pd, 120.0f);
    EXPECT_NEAR (s.decay, 3.3f, 1e-5f);
    EXPECT_EQ (s.low, -2);
    EXPECT_EQ (s.high, -6);
    EXPECT_EQ (s.pdB, 250.0f);
    EXPECT_NEAR (s.decayB, 6.5f, 1e-5f);
    EXPECT_EQ (s.lowB, 7);
    EXPECT_EQ (s.highB, -9);

    p().panel.loadProgram (3); // PLATE A1, with its own load values
    // The store was made with `echoside` at 1. Setting it to 0 first lets the last check tell
    // whether the recall brought the 1 back.
    p().setParam (orva::Param::echoside, 0.0f);
    // Created after the load above, whose own notification would otherwise be counted along with
    // the recall's.
    HostSpy host (p());
    recall (p(), 4);

    EXPECT_EQ (p().panel.currentProgram(), 2);
    EXPECT_EQ (p().getCurrentProgram(), 2);
    EXPECT_EQ (p().audioProgram.load(), 2);
    EXPECT_EQ (p().param (orva::Param::program), 2.0f);
    EXPECT_EQ (p().param (orva::Param::predelay), 120.0f);
    EXPECT_NEAR (p().param (orva::Param::decay), 3.3f, 1e-5f);
    EXPECT_EQ (p().param (orva::Param::low), -2.0f);
    EXPECT_EQ (p().param (orva::Param::high), -6.0f);
    EXPECT_EQ (p().param (orva::Param::predelayB), 250.0f);
    EXPECT_NEAR (p().param (orva::Param::decayB), 6.5f, 1e-5f);
    EXPECT_EQ (p().param (orva::Param::lowB), 7.0f);
    EXPECT_EQ (p().param (orva::Param::highB), -9.0f);
    EXPECT_EQ (p().param (orva::Param::echoside), 0.0f) << "not part of a sound";
    // Not a program load (the values above are the store's), but the host's
    // program list is told, so that it shows the program that now runs.
    EXPECT_EQ (host.programChanges, 1);
}

TEST_F (PanelTest, RecallOfTheCurrentProgramSendsNoProgramChange)
{
    p().setParam (orva::Param::decay, 6.0f);
    storeTo (p(), 1);
    // Moves decay away from the stored 6.0, so the recall has a real change to make while the
    // program stays the same.
    p().setParam (orva::Param::decay, 2.0f);

    paneltest::ParamSpy spy (p());
    HostSpy host (p());
    recall (p(), 1);
    EXPECT_EQ (spy.count (orva::Param::program), 0);
    EXPECT_EQ (host.programChanges, 0);
    EXPECT_EQ (spy.count (orva::Param::decay), 1);
    // `predelayB` was not touched since the store, yet the recall still sends it once. Only the
    // program is left out when it already matches.
    EXPECT_EQ (spy.count (orva::Param::predelayB), 1);
    EXPECT_NEAR (p().param (orva::Param::decay), 6.0f, 1e-5f);
}

TEST_F (PanelTest, RecallClampsAStoredProgramIndex)
{
    // Written straight into the panel state, because loading a program clamps its number and the
    // keys would give no way to store a 99.
    orvatest::panelState (p()).stores[3].used = true;
    orvatest::panelState (p()).stores[3].prog = 99;
    recall (p(), 3);
    EXPECT_EQ (p().panel.currentProgram(), 17);
    EXPECT_EQ (p().param (orva::Param::program), 17.0f);
}

TEST_F (PanelTest, FreshUnitRefusesEveryRecall)
{
    for (int n = 1; n <= 9; ++n)
    {
        // Cleared on every pass, or the error raised for store 1 would satisfy the check for
        // stores 2 to 9.
        orvatest::panelState (p()).errorUntil = 0;
        recall (p(), n);
        EXPECT_GT (p().panel.errorUntil(), 0u) << n;
        EXPECT_EQ (p().panel.lastRecall(), 0);
    }
}
