// The panel through JUCE's accessibility interfaces: every control is an
// element with a role, a title and a value; its actions do what a click does.

#include "EditorDriver.h"
#include "editor/ControlText.h"
#include "editor/PanelControls.h"

namespace
{
/** Everything of the panel a press can change. */
struct PanelState
{
    std::vector<float> params;
    int currentProgram, selected, nudgeDir, curStore, lastRecall;
    bool potLinked, entryActive, modified, error;
    juce::String entry;
    float potPos;

    // Compares every member, so a field added here takes part at once and stateOf must fill it as
    // well: the plain numbers and flags have no initial value.
    bool operator== (const PanelState&) const = default;
};

PanelState stateOf (const OrvaProcessor& p)
{
    PanelState s;
    // Both states list their values in the order of this table, so the vectors can be compared
    // element by element.
    for (const auto& row : orva::kParameters)
        s.params.push_back (p.param (row.param));
    s.currentProgram = p.panel.currentProgram();
    s.selected = p.panel.selected();
    s.nudgeDir = p.panel.nudgeDir();
    s.curStore = p.panel.curStore();
    s.lastRecall = p.panel.lastRecall();
    s.potLinked = p.panel.potLinked();
    s.entryActive = p.panel.entryActive();
    s.modified = p.panel.modified();
    // The error ends at a point in time, which differs between two units pressed one after the
    // other. Only whether it is still ahead is kept, so the states stay comparable.
    s.error = p.panel.errorUntil() > juce::Time::getMillisecondCounter();
    s.entry = p.panel.entry();
    s.potPos = p.panel.potPos();
    return s;
}

/** The accessible element of a control, as the platform's client gets it. The
    framework creates handlers only for components in a window, so the test asks
    the element for one directly; it is the same object the client would get. */
std::unique_ptr<juce::AccessibilityHandler> handlerFor (OrvaEditor& editor, const L::Control& c)
{
    // Matched by address, so c must refer to the row in the control table itself; a copy of the
    // row would not be found.
    for (const auto& a : editor.accessibleControls())
        if (&a->control() == &c)
            return a->createAccessibilityHandler();
    ADD_FAILURE() << "no accessible element for " << c.name;
    return nullptr;
}

/** The panel states each press is tried from. */
struct Start
{
    const char* what;
    int program, function;
    const char* keys;
    bool power;
};

// The starts differ in what a press meets: no entry, an open entry of digits or of *, another
// selected function, or a unit without power. Programs count from 0 here, so 12 is the one
// displayed as 13.
const Start kStarts[] = {
    { "ROOM B1, decay selected", 12, 2, "", true },
    { "ECHO, pre-delay typed", 6, 1, "25", true },
    { "HALL C1, store selected", 2, 5, "", true },
    { "PLATE A1, low typed as *", 3, 3, "*", true },
    { "switched off", 12, 2, "", false },
};

void setUp (OrvaProcessor& p, const Start& s)
{
    // The order matters: the program, function and keys are worked while the unit is on, and the
    // power goes off last. The keys are not confirmed, so "25" leaves an entry open for the press
    // under test.
    p.panel.loadProgram (s.program);
    p.panel.selectFunction (s.function);
    for (auto c : juce::String (s.keys))
        p.panel.pressKey (juce::String::charToString (c));
    if (! s.power)
        p.setParam (orva::Param::power, 0.0f);
}

using edtest::GestureCounter;
} // namespace

using AccessibilityTest = edtest::EditorTest;

TEST_F (AccessibilityTest, EveryControlIsAnElementWithRoleTitleAndValue)
{
    // Fatal on a mismatch, because the loop below indexes the elements with the table's row
    // numbers.
    ASSERT_EQ ((int) editor->accessibleControls().size(), L::numControls);
    const auto panel = editor->createAccessibilityHandler();
    EXPECT_EQ (panel->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (panel->getTitle(), "ORVA9 front panel");

    // Fixes the program and the selected function, on which the exact readings after the loop
    // depend.
    proc.panel.loadProgram (12);
    proc.panel.selectFunction (2);
    for (int i = 0; i < L::numControls; ++i)
    {
        const auto& c = L::controls[i];
        SCOPED_TRACE (c.name);
        const auto handler = handlerFor (*editor, c);
        ASSERT_NE (handler, nullptr);
        auto& h = *handler;
        EXPECT_EQ (h.getTitle(), juce::String (c.name));
        EXPECT_EQ (h.getHelp(), juce::String (c.does));
        ASSERT_NE (h.getValueInterface(), nullptr);
        EXPECT_TRUE (h.getValueInterface()->getCurrentValueAsString().isNotEmpty());
        // Knobs alone can be set through their value; for the other kinds it is just a reading.
        EXPECT_EQ (h.getValueInterface()->isReadOnly(), c.kind != L::Kind::knob);

        const auto role = h.getRole();
        const bool pressable = h.getActions().contains (juce::AccessibilityActionType::press);
        switch (c.kind)
        {
            case L::Kind::knob:
                EXPECT_EQ (role, juce::AccessibilityRole::slider);
                EXPECT_FALSE (pressable);
                break;
            case L::Kind::button:
            case L::Kind::key:
                EXPECT_EQ (role, juce::AccessibilityRole::button);
                EXPECT_TRUE (pressable);
                break;
            case L::Kind::power:
                EXPECT_EQ (role, juce::AccessibilityRole::toggleButton);
                EXPECT_TRUE (pressable);
                EXPECT_TRUE (h.getActions().contains (juce::AccessibilityActionType::toggle));
                break;
            case L::Kind::window:
            case L::Kind::name:
                EXPECT_EQ (role, juce::AccessibilityRole::staticText);
                EXPECT_FALSE (pressable);
                break;
        }

        // Tab order is the table's reading order; the element lies over its control.
        EXPECT_EQ (editor->accessibleControls()[(size_t) i]->getExplicitFocusOrder(), i + 1);
        // Element bounds are whole pixels while the table's areas are fractional, so the centres
        // may differ by rounding. At this fixture's scale of 1, the limit allows one and a half
        // pixels.
        const auto centre = editor->accessibleControls()[(size_t) i]->getBounds().getCentre().toFloat();
        EXPECT_LT (editor->toPanel (centre).getDistanceFrom ({ c.area.centreX(), c.area.centreY() }), 1.5f);
    }

    EXPECT_EQ (handlerFor (*editor, *L::findControl (L::Kind::name, 0))->getValueInterface()->getCurrentValueAsString(),
               "Program 13, ROOM B1, decay 0.4 s");
    EXPECT_EQ (handlerFor (*editor, *L::findControl (L::Kind::window, 3))->getValueInterface()->getCurrentValueAsString(), "0.4");
    // Function 2 belongs to button 3, since button 0 links the pot and takes the first place in
    // the row.
    EXPECT_EQ (handlerFor (*editor, *L::findControl (L::Kind::button, 3))->getValueInterface()->getCurrentValueAsString(), "0.4 s, selected");
    EXPECT_EQ (handlerFor (*editor, *L::findControl (L::Kind::key, 14))->getValueInterface()->getCurrentValueAsString(), "#");
}

TEST_F (AccessibilityTest, EachPressDoesExactlyWhatAClickDoes)
{
    for (const auto& start : kStarts)
        for (const auto& c : L::controls)
        {
            // Knobs are operable but offer no press action; setting and stepping them is tested
            // separately.
            if (! L::isOperable (c.kind) || c.kind == L::Kind::knob)
                continue;
            SCOPED_TRACE (juce::String (start.what) + ": " + c.name);

            // Two new units for each pair of start and control, so no press builds on the effects
            // of an earlier one.
            OrvaProcessor clicked, pressed;
            // Set before the editors are built, because they take their size from it.
            clicked.uiScale = pressed.uiScale = 1.0f;
            setUp (clicked, start);
            setUp (pressed, start);
            OrvaEditor clickedEditor (clicked), pressedEditor (pressed);
            // The units must agree before the press; otherwise a difference afterwards could not
            // be put down to the press.
            ASSERT_EQ (stateOf (clicked), stateOf (pressed));

            const juce::Point<float> centre { c.area.centreX(), c.area.centreY() };
            clickedEditor.mouseDown (edtest::mouseAt (clickedEditor, centre));
            clickedEditor.mouseUp (edtest::mouseAt (clickedEditor, centre));
            // invoke returns false when the element has no such action, so a missing press fails
            // here and not as a puzzling difference in state.
            ASSERT_TRUE (handlerFor (pressedEditor, c)->getActions().invoke (juce::AccessibilityActionType::press));

            EXPECT_EQ (stateOf (pressed), stateOf (clicked));
        }
}

TEST_F (AccessibilityTest, AKeypadSequenceLoadsAProgram)
{
    // "1", "2", "#" with the program function selected, all through the accessible keys.
    proc.panel.selectFunction (0);
    // These are positions in the keypad, not digits: 0 is "1", 1 is "2" and 14 is "#". The typed
    // 12 therefore loads program 11, counted from 0.
    for (const int key : { 0, 1, 14 })
        handlerFor (*editor, *L::findControl (L::Kind::key, key))->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (proc.panel.currentProgram(), 11);
    EXPECT_EQ (ctext::displayReading (proc, 1000), "Program 12, ROOM A0");

    // One handler serves before and after the toggle, so its state has to be read from the unit
    // each time and not kept from its creation.
    const auto powerHandler = handlerFor (*editor, *L::findControl (L::Kind::power, 0));
    auto& power = *powerHandler;
    EXPECT_TRUE (power.getCurrentState().isChecked());
    power.getActions().invoke (juce::AccessibilityActionType::toggle);
    EXPECT_FLOAT_EQ (proc.param (orva::Param::power), 0.0f);
    EXPECT_FALSE (power.getCurrentState().isChecked());
    EXPECT_TRUE (power.getCurrentState().isCheckable());
}

TEST_F (AccessibilityTest, KnobsAndThePotAreSetAndSteppedAsOneEditEach)
{
    GestureCounter host;
    proc.addListener (&host);

    // The handler owns its value interface, so it stays in a variable as long as the pointer is
    // used.
    const auto inHandler = handlerFor (*editor, *L::findControl (L::Kind::knob, 0));
    auto* in = inHandler->getValueInterface();
    EXPECT_DOUBLE_EQ (in->getCurrentValue(), 7.0);
    EXPECT_DOUBLE_EQ (in->getRange().getMinimumValue(), 1.0);
    EXPECT_DOUBLE_EQ (in->getRange().getMaximumValue(), 10.0);
    in->setValue (4.0);
    EXPECT_NEAR (proc.param (orva::Param::in), 4.0f, 1.0e-5f);
    // One interval is 0.1, which takes the knob from 4.0 to 4.1.
    in->setValue (in->getCurrentValue() + in->getRange().getInterval()); // one step up
    EXPECT_NEAR (proc.param (orva::Param::in), 4.1f, 1.0e-4f);
    EXPECT_EQ (in->getCurrentValueAsString(), "4.1");
    // Beyond the range the value stops at the maximum of 10, and it still counts as an edit of its
    // own.
    in->setValue (25.0);
    EXPECT_FLOAT_EQ (proc.param (orva::Param::in), 10.0f);
    // Three calls of setValue, so three gestures, each begun and ended.
    EXPECT_EQ (host.begun, 3);
    EXPECT_EQ (host.ended, 3);

    const auto outHandler = handlerFor (*editor, *L::findControl (L::Kind::knob, 1));
    auto* out = outHandler->getValueInterface();
    out->setValueAsString ("2.5");
    EXPECT_NEAR (proc.param (orva::Param::out), 2.5f, 1.0e-5f);

    // The pot moves only its position until linked; linked, it sets the decay.
    proc.panel.loadProgram (12);
    const auto potHandler = handlerFor (*editor, *L::findControl (L::Kind::knob, 2));
    auto* pot = potHandler->getValueInterface();
    const auto decay = proc.param (orva::Param::decay);
    // 10 is the end of the pot's scale, which is position 1.0. The decay noted above must stay as
    // it was, because the pot is not linked yet.
    pot->setValue (10.0);
    EXPECT_FLOAT_EQ (proc.panel.potPos(), 1.0f);
    EXPECT_FLOAT_EQ (proc.param (orva::Param::decay), decay);
    // The function is selected before the link button is pressed, so the pot is linked to the
    // decay.
    proc.panel.selectFunction (2);
    handlerFor (*editor, *L::findControl (L::Kind::button, 0))->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_TRUE (proc.panel.potLinked());
    // On a scale from 1 to 10 this is (5.5 - 1) / 9 = 0.5, and 0.1 + 0.5 * 0.6 gives the 0.4 s
    // expected below.
    pot->setValue (5.5);
    EXPECT_NEAR (proc.param (orva::Param::decay), 0.4f, 1.0e-5f); // halfway over ROOM B1's 0.1 to 0.7 s
    EXPECT_TRUE (pot->getCurrentValueAsString().contains ("linked to the decay"));
    // The processor belongs to the fixture and outlives the listener, so it must let go of it
    // before this function returns.
    proc.removeListener (&host);
}
