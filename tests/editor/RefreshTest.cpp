// The refresh tick: held-step repetition, meter fall, overload hold, blink phase,
// and which areas it asks to repaint.

#include "EditorDriver.h"

#include <cmath>
#include <limits>

namespace
{
using RefreshTest = edtest::EditorTest;
using edtest::buttonCentre;
using edtest::mouseAt;

constexpr juce::uint32 t0 = 100000; // an even blink phase: 100000 / 260 = 384
} // namespace

TEST (MeterLamps, Thresholds)
{
    struct Case
    {
        float db;
        bool m6, m12, m18;
    };
    // The limits are inclusive: exactly -6 dB still lights the top lamp and -6.01 does not. A lit
    // lamp implies that the ones below it are lit too.
    const Case cases[] = {
        { 0.0f, true, true, true },
        { -6.0f, true, true, true },
        { -6.01f, false, true, true },
        { -12.0f, false, true, true },
        { -12.01f, false, false, true },
        { -18.0f, false, false, true },
        { -18.01f, false, false, false },
        { -100.0f, false, false, false },
    };
    for (const auto& c : cases)
    {
        const auto lit = OrvaEditor::meterLamps (c.db);
        EXPECT_EQ (lit[0], c.m6) << c.db;
        EXPECT_EQ (lit[1], c.m12) << c.db;
        EXPECT_EQ (lit[2], c.m18) << c.db;
    }
}

TEST_F (RefreshTest, MeterTakesEachPeakOnceAndFalls)
{
    proc.peakLevel = 1.0f;
    // A peak of 1.0 is 0 dB. The tick takes the value and leaves 0 behind, so the same peak cannot
    // hold the meter up on later ticks.
    editor->tick (t0);
    EXPECT_FLOAT_EQ (editor->meterLevel(), 0.0f);
    EXPECT_EQ (proc.peakLevel.load(), 0.0f);
    EXPECT_EQ (editor->look().meterLamp, (std::array<bool, 3> { true, true, true }));

    // Dark after about 5, 10 and 15 ticks of silence; the floor after 84.
    int darkAt[3] = { 0, 0, 0 };
    int tick = 0;
    // The level falls by 1.2 dB per tick and reaches -6, -12 and -18 after 5, 10 and 15 ticks.
    // Rounding may put it on either side of the limit there, which is why two ticks are accepted
    // below. 84 * 1.2 = 100.8 passes the floor of -100.
    for (tick = 1; tick <= 90; ++tick)
    {
        editor->tick (t0 + 22u * (juce::uint32) tick);
        EXPECT_NEAR (editor->meterLevel(), std::max (-100.0f, -1.2f * (float) tick), 1e-3f);
        for (size_t i = 0; i < 3; ++i)
            if (darkAt[i] == 0 && ! editor->look().meterLamp[i])
                darkAt[i] = tick;
    }
    EXPECT_TRUE (darkAt[0] == 5 || darkAt[0] == 6) << darkAt[0];
    EXPECT_TRUE (darkAt[1] == 10 || darkAt[1] == 11) << darkAt[1];
    EXPECT_TRUE (darkAt[2] == 15 || darkAt[2] == 16) << darkAt[2];
    EXPECT_EQ (editor->meterLevel(), -100.0f);
}

TEST_F (RefreshTest, SteadyLevelHoldsAndBadReportsReadAsSilence)
{
    // A new report of 0.5 before each tick keeps the meter at about -6.02 dB, with no fall visible
    // between reports.
    for (int i = 0; i < 10; ++i)
    {
        proc.peakLevel = 0.5f;
        editor->tick (t0 + 22u * (juce::uint32) i);
    }
    EXPECT_NEAR (editor->meterLevel(), 20.0f * std::log10 (0.5f), 1e-4f);

    // The first value is -120 dB, below the floor; the others have no usable level. Each must act
    // like silence and let the meter fall by one ordinary step instead of spoiling its state.
    for (float bad : { 0.000001f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        const auto before = editor->meterLevel();
        proc.peakLevel = bad;
        // The time is the same for each of these ticks and the level still falls, so the fall goes
        // by ticks and not by elapsed time.
        editor->tick (t0);
        EXPECT_NEAR (editor->meterLevel(), std::max (-100.0f, before - 1.2f), 1e-4f) << bad;
    }
}

TEST_F (RefreshTest, OverloadHoldsFor900MsAfterTheLastReport)
{
    proc.overload = true;
    editor->tick (t0);
    EXPECT_FALSE (proc.overload.load());
    EXPECT_EQ (editor->overloadTime(), t0 + 900u);

    editor->tick (t0 + 800);
    EXPECT_TRUE (editor->look().overloadLamp);
    // The second report moves the end from t0 + 900 to t0 + 1700. The loop runs past the old end
    // to show that it no longer applies.
    proc.overload = true; // a second report 800 ms later
    editor->tick (t0 + 800);
    for (juce::uint32 t = t0 + 822; t < t0 + 1700; t += 22)
    {
        editor->tick (t);
        EXPECT_TRUE (editor->look().overloadLamp) << t - t0;
    }
    editor->tick (t0 + 1699);
    EXPECT_TRUE (editor->look().overloadLamp);
    // The end itself is already dark: the lamp is lit at 1699 and out at 1700.
    editor->tick (t0 + 1700);
    EXPECT_FALSE (editor->look().overloadLamp);
}

TEST_F (RefreshTest, HeldStepRepeatsOnlyWhileHeld)
{
    click (buttonCentre (3)); // decay, 4.0 s
    editor->mouseDown (mouseAt (*editor, buttonCentre (9)));
    // The press is stamped by the panel's own clock, so the tick times must be counted from that
    // stamp and not from t0.
    const auto start = proc.panel.nudgeStart();
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.1f, 1e-5f);

    editor->tick (start + 440); // not yet
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.1f, 1e-5f);
    // With ticks 22 ms apart, 20 * 22 = 440 is still short of the 450 ms delay and 21 * 22 = 462
    // is the first past it.
    editor->tick (start + 462); // the first tick after 450 ms of holding
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.2f, 1e-5f);

    editor->mouseUp (mouseAt (*editor, buttonCentre (9)));
    editor->tick (start + 2000);
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.2f, 1e-5f);
}

TEST_F (RefreshTest, BlinkingLampFollowsTheCounterPhase)
{
    click (edtest::keyCentre ("3")); // typing: the program lamp blinks
    // The times sit on both sides of the phase changes: 259 is in phase 0 and lit, 260 in phase 1
    // and dark, 520 in phase 2 and lit again. 100100 / 260 is exactly 385, which is dark.
    for (juce::uint32 t : { 0u, 259u, 260u, 519u, 520u, 100000u, 100100u })
    {
        editor->tick (t);
        EXPECT_EQ (editor->look().buttonLamp[1], (t / 260u) % 2u == 0u) << t;
    }
}

TEST_F (RefreshTest, IdleTickRepaintsNothing)
{
    editor->tick (t0);
    // The first tick may still have changes to show. The second finds the same state, and
    // requestedRepaints() covers only the latest tick.
    editor->tick (t0 + 22);
    EXPECT_TRUE (editor->requestedRepaints().isEmpty());
}

TEST_F (RefreshTest, BlinkTickRepaintsOnlyThatLamp)
{
    click (edtest::keyCentre ("3"));
    editor->tick (t0); // lit phase
    editor->tick (t0 + 22);
    EXPECT_TRUE (editor->requestedRepaints().isEmpty());

    // 100260 / 260 gives phase 385, which is odd, so the lamp goes dark and is the only thing that
    // changed.
    editor->tick (t0 + 260); // dark phase
    const auto area = editor->requestedRepaints().getBounds();
    EXPECT_EQ (editor->requestedRepaints().getNumRectangles(), 1);
    const auto lamp = edtest::toEditor (*editor, { L::fnX[1], L::lampY });
    EXPECT_TRUE (area.toFloat().contains (lamp));
    EXPECT_LT (area.getWidth(), 50);
    EXPECT_LT (area.getHeight(), 50);
}

TEST_F (RefreshTest, PowerChangeRepaintsEverything)
{
    editor->tick (t0);
    powerOff();
    editor->tick (t0 + 22);
    EXPECT_EQ (editor->requestedRepaints().getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (editor->shownDisplay().off);
}
