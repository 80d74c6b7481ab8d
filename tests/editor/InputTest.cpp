// Mouse, wheel and keyboard turned into panel operations and parameter changes.

#include "EditorDriver.h"
#include "support/FrontPanelProbe.h"

namespace
{
using edtest::GestureCounter;
using InputTest = edtest::EditorTest;
using edtest::buttonCentre;
using edtest::keyCentre;
using edtest::knobCentre;
using edtest::mouseAt;
} // namespace

// Button 3 gives selected() 2, so the function index is the button index minus one; button 0 is
// the link button. The pressed control is checked between press and release because the release
// resets it to none.
TEST_F (InputTest, FunctionButtonsSelectOnlyWhilePowered)
{
    editor->mouseDown (mouseAt (*editor, buttonCentre (3)));
    EXPECT_TRUE (editor->pressedControl().is (HitKind::button, 3));
    editor->mouseUp (mouseAt (*editor, buttonCentre (3)));
    EXPECT_EQ (editor->pressedControl().kind, HitKind::none);
    EXPECT_EQ (proc.panel.selected(), 2);

    powerOff();
    editor->mouseDown (mouseAt (*editor, buttonCentre (5)));
    EXPECT_TRUE (editor->pressedControl().is (HitKind::button, 5)); // still drawn pressed
    editor->mouseUp (mouseAt (*editor, buttonCentre (5)));
    // With the power on, button 5 would have given 4. The selection staying at 2 shows that the
    // press was drawn but never reached the panel's state.
    EXPECT_EQ (proc.panel.selected(), 2);
}

// The same click on button 0 is made twice with only the power parameter differing, so the change
// in potLinked() can come from nothing else.
TEST_F (InputTest, LinkButtonLinksThePotOnlyWhilePowered)
{
    click (buttonCentre (3)); // decay
    powerOff();
    click (buttonCentre (0));
    EXPECT_FALSE (proc.panel.potLinked());

    proc.setParam (orva::Param::power, 1.0f);
    click (buttonCentre (0));
    EXPECT_TRUE (proc.panel.potLinked());
}

TEST_F (InputTest, StepButtonsHoldUntilReleasedAnywhere)
{
    click (buttonCentre (3)); // decay, 4.0 s
    // Button 9 steps up and button 8 steps down. The first step is applied by the press itself,
    // before any refresh tick: 4.0 becomes 4.1, and nudgeDir() stays non-zero for as long as the
    // step is held.
    editor->mouseDown (mouseAt (*editor, buttonCentre (9)));
    EXPECT_EQ (proc.panel.nudgeDir(), 1);
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.1f, 1e-5f);

    // Dragged off the button and let go over the keypad: the step still ends.
    editor->mouseDrag (mouseAt (*editor, keyCentre ("5")));
    editor->mouseUp (mouseAt (*editor, keyCentre ("5")));
    EXPECT_EQ (proc.panel.nudgeDir(), 0);

    editor->mouseDown (mouseAt (*editor, buttonCentre (8)));
    EXPECT_EQ (proc.panel.nudgeDir(), -1);
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.0f, 1e-5f);
    // Panel point (10, 10) lies above and to the left of the visible area, which starts at (14,
    // 54). The release must end the step even when it arrives from outside the picture, otherwise
    // the value would go on repeating.
    editor->mouseUp (mouseAt (*editor, { 10.0f, 10.0f }));
    EXPECT_EQ (proc.panel.nudgeDir(), 0);

    powerOff();
    editor->mouseDown (mouseAt (*editor, buttonCentre (9)));
    // With the power off, the press must not start a direction at all, as the repetition works
    // from that state and not from the button.
    EXPECT_EQ (proc.panel.nudgeDir(), 0);
    editor->mouseUp (mouseAt (*editor, buttonCentre (9)));
}

TEST_F (InputTest, KeypadKeysTypeAndEnter)
{
    for (auto* k : { "1", "2" })
    {
        // Press and release are sent separately here, because the key label in pressedControl()
        // can only be seen while the key is down.
        editor->mouseDown (mouseAt (*editor, keyCentre (k)));
        EXPECT_EQ (editor->pressedControl().key, juce::String (k));
        editor->mouseUp (mouseAt (*editor, keyCentre (k)));
    }
    EXPECT_TRUE (proc.panel.entryActive());
    EXPECT_EQ (proc.panel.entry(), "12");

    // The digits only fill the entry; "#" carries it out. Programs are typed from 1 but held from
    // 0, so "12" becomes currentProgram() 11, and the entry is closed afterwards.
    click (keyCentre ("#"));
    EXPECT_EQ (proc.panel.currentProgram(), 11);
    EXPECT_FALSE (proc.panel.entryActive());
}

TEST_F (InputTest, KeysWhileOffAreDrawnButTheUnitIgnoresThem)
{
    powerOff();
    editor->mouseDown (mouseAt (*editor, keyCentre ("7")));
    EXPECT_EQ (editor->pressedControl().kind, HitKind::key);
    editor->mouseUp (mouseAt (*editor, keyCentre ("7")));
    // The hit was found, as the pressed control shows, so the digit was dropped for lack of power
    // and not because the position missed the key.
    EXPECT_TRUE (proc.panel.entry().isEmpty());
    EXPECT_EQ (proc.panel.currentProgram(), 0);
}

TEST_F (InputTest, PowerSwitchToggles)
{
    click ({ 2338.0f, 210.0f });
    EXPECT_EQ (proc.param (orva::Param::power), 0.0f);
    // The second click is made while the unit is off, so the switch has to keep working when the
    // other controls are ignored.
    click ({ 2338.0f, 210.0f });
    EXPECT_EQ (proc.param (orva::Param::power), 1.0f);
}

TEST_F (InputTest, KnobDragsWithGestures)
{
    GestureCounter gestures;
    proc.addListener (&gestures);
    proc.setParam (orva::Param::in, 1.0f);

    const auto start = knobCentre (0);
    // The gesture opens on the press, before any movement, and closes on the release, so that a
    // host sees the whole drag as one change.
    editor->mouseDown (mouseAt (*editor, start));
    EXPECT_EQ (gestures.begun, 1);
    // The knob runs from 1 to 10, and a plain drag moves its 0 to 1 position by 0.005 per panel
    // pixel. 100 pixels up add 0.5, giving 1 + 9 * 0.5 = 5.5; 300 pixels would overshoot and stop
    // at 10.
    editor->mouseDrag (mouseAt (*editor, start - juce::Point<float> (0.0f, 100.0f)));
    EXPECT_NEAR (proc.param (orva::Param::in), 5.5f, 1e-4f);
    editor->mouseDrag (mouseAt (*editor, start - juce::Point<float> (0.0f, 300.0f)));
    EXPECT_NEAR (proc.param (orva::Param::in), 10.0f, 1e-4f);
    editor->mouseUp (mouseAt (*editor, start));
    EXPECT_EQ (gestures.ended, 1);

    // Shift gives 0.0012 per panel pixel; downward movement lowers the value.
    proc.setParam (orva::Param::out, 10.0f);
    const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    editor->mouseDown (mouseAt (*editor, knobCentre (1), shift));
    // The 40 pixels sideways must not count. The 100 pixels down take 100 * 0.0012 = 0.12 from the
    // full position, giving 1 + 9 * 0.88 = 8.92.
    editor->mouseDrag (mouseAt (*editor, knobCentre (1) + juce::Point<float> (40.0f, 100.0f), shift));
    // The release is reported at the knob's centre and not where the drag ended, so the check
    // after it also shows that letting go does not move the value.
    editor->mouseUp (mouseAt (*editor, knobCentre (1), shift));
    EXPECT_NEAR (proc.param (orva::Param::out), 1.0f + 9.0f * (1.0f - 0.12f), 1e-4f);

    // The data pot has no parameter: no gesture, it moves the pot.
    editor->mouseDown (mouseAt (*editor, knobCentre (2)));
    editor->mouseDrag (mouseAt (*editor, knobCentre (2) - juce::Point<float> (0.0f, 50.0f)));
    editor->mouseUp (mouseAt (*editor, knobCentre (2)));
    // 50 pixels up at 0.005 each add 0.25 to a pot that starts at 0.5. The gesture counts stay at
    // 2, one for each of the two parameter drags above.
    EXPECT_NEAR (proc.panel.potPos(), 0.75f, 1e-5f);
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);

    // The counter is a local that is destroyed before the fixture's processor, so it must be taken
    // off the listener list first.
    proc.removeListener (&gestures);
}

TEST_F (InputTest, DoubleClickSetsLevelKnobsToSeven)
{
    proc.setParam (orva::Param::out, 2.0f);
    editor->mouseDoubleClick (mouseAt (*editor, knobCentre (1), {}, 2));
    EXPECT_NEAR (proc.param (orva::Param::out), 7.0f, 1e-4f);

    // The pot is set directly through the probe to a place away from its start, so a double click
    // that reset it would show.
    orvatest::panelState (proc).potPos = 0.2f;
    editor->mouseDoubleClick (mouseAt (*editor, knobCentre (2), {}, 2));
    EXPECT_FLOAT_EQ (proc.panel.potPos(), 0.2f);
}

TEST_F (InputTest, WheelTurnsOnlyKnobs)
{
    struct WheelCase
    {
        float dx, dy;
        bool reversed;
        float expectedIn; // from 5.5
    };
    // One unit of vertical wheel moves the knob by 0.08 of its travel of 9, so 0.5 gives 9 * 0.04
    // = 0.36. When both axes move only the vertical one counts, as in the fourth row, and a
    // movement of 20 stops at the top of the range.
    const WheelCase cases[] = {
        { 0.0f, 0.5f, false, 5.5f + 9.0f * 0.04f },
        { 0.0f, 0.5f, true, 5.5f - 9.0f * 0.04f },
        { 0.25f, 0.0f, false, 5.5f - 9.0f * 0.02f }, // horizontal only: its negative counts
        { 0.25f, -1.0f, false, 5.5f - 9.0f * 0.08f },
        { 0.0f, 20.0f, false, 10.0f },
    };
    for (const auto& c : cases)
    {
        proc.setParam (orva::Param::in, 5.5f);
        juce::MouseWheelDetails wheel { c.dx, c.dy, c.reversed, false, false };
        editor->mouseWheelMove (mouseAt (*editor, knobCentre (0), {}), wheel);
        EXPECT_NEAR (proc.param (orva::Param::in), c.expectedIn, 1e-4f) << c.dx << " " << c.dy;
    }

    // Over a button the wheel must neither change the selection nor reach a knob.
    proc.setParam (orva::Param::in, 5.5f);
    editor->mouseWheelMove (mouseAt (*editor, buttonCentre (2), {}), { 0.0f, 1.0f, false, false, false });
    EXPECT_EQ (proc.panel.selected(), 0);
    EXPECT_NEAR (proc.param (orva::Param::in), 5.5f, 1e-5f);
}

TEST_F (InputTest, KeyboardMapsToKeypadLabels)
{
    struct KeyCase
    {
        int code;
        juce::juce_wchar text;
        const char* label; // empty: not consumed
    };
    // The full stop shares the "*" key and Return acts as "#". Letters count in either case, but
    // only A to D; other keys are left unconsumed.
    const KeyCase cases[] = {
        { '0', '0', "0" },
        { '7', '7', "7" },
        { '.', '.', "*" },
        { '*', '*', "*" },
        { '#', '#', "#" },
        { juce::KeyPress::returnKey, 0, "#" },
        { 'A', 'a', "A" },
        { 'B', 'b', "B" },
        { 'C', 'C', "C" },
        { 'D', 'd', "D" },
        { 'E', 'e', "" },
        { 'X', 'x', "" },
        { juce::KeyPress::spaceKey, ' ', "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const bool consumed = editor->keyPressed (juce::KeyPress (c.code, juce::ModifierKeys(), c.text));
        EXPECT_EQ (consumed, *c.label != 0);
        EXPECT_EQ (editor->heldKeyLabel(), juce::String (c.label));
        // keyStateChanged() reports the event as not consumed, yet still lets go of the held
        // label. Without that the keypad key would stay drawn as pressed and carry over into the
        // next case.
        EXPECT_FALSE (editor->keyStateChanged (false));
        EXPECT_TRUE (editor->heldKeyLabel().isEmpty());
    }
}

TEST_F (InputTest, KeyboardDigitsReachTheKeypad)
{
    click (buttonCentre (3)); // decay
    typeKey ('1', '1');
    // In a numeric entry the "*" key stands for the decimal point, which is why the entry reads
    // "1.5" and not "1*5".
    typeKey ('.', '.');
    typeKey ('5', '5');
    EXPECT_EQ (proc.panel.entry(), "1.5");
    typeKey (juce::KeyPress::returnKey, 0);
    EXPECT_FALSE (proc.panel.entryActive());
    EXPECT_NEAR (proc.param (orva::Param::decay), 1.5f, 1e-5f);
}

TEST_F (InputTest, ArrowsStepOnceAndNeverLeaveAStepHeld)
{
    click (buttonCentre (3)); // decay, 4.0 s
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.1f, 1e-5f);

    editor->mouseDown (mouseAt (*editor, buttonCentre (9))); // held with the mouse: 4.2
    // The arrow makes its own step from 4.2 back to 4.1 and also ends the step held by the mouse,
    // although the button has not been released yet.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.1f, 1e-5f);
    EXPECT_EQ (proc.panel.nudgeDir(), 0);
    editor->mouseUp (mouseAt (*editor, buttonCentre (9)));

    powerOff();
    // A held step is forced through the probe while the power is off. The arrow is still consumed
    // and must clear the direction, but the value stays at 4.1.
    orvatest::panelState (proc).nudgeDir = 1;
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (proc.panel.nudgeDir(), 0);
    EXPECT_NEAR (proc.param (orva::Param::decay), 4.1f, 1e-5f);
}

TEST (InputScaling, EditorPositionsMapToPanelPoints)
{
    OrvaProcessor proc;
    // The scale has to be set before the editor is constructed, as the editor takes its first size
    // from it: 2542 * 0.5 = 1271.
    proc.uiScale = 0.5f;
    OrvaEditor editor (proc);
    ASSERT_EQ (editor.getWidth(), 1271);

    // Key "5" sits at panel (2075.5, 233.5): editor ((2075.5 - 14) / 2, (233.5 - 54) / 2).
    const juce::Point<float> at (1030.75f, 89.75f);
    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand with a plain editor position, so the conversion to panel points
    // under test is the editor's own.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &editor, &editor, now, at, now, 1, false);
    editor.mouseDown (press);
    EXPECT_EQ (editor.pressedControl().key, "5");
    // Exact comparison is fine here: doubling 1030.75 and 89.75 and adding whole offsets loses
    // nothing in a float.
    EXPECT_EQ (editor.toPanel (at), juce::Point<float> (2075.5f, 233.5f));
    editor.mouseUp (press);
}
