// Tooltips: the control under the pointer, its value in the panel's units and its use.

#include "EditorDriver.h"
#include "editor/ControlText.h"

namespace
{
// One row of the tooltip table: the test loads the program, asks the editor for the tooltip at the
// point and compares the whole string, so any change of wording, value or unit in a tooltip shows
// up here.
struct TipCase
{
    // Counted from 1 as in the tooltip texts; loadProgram counts from 0, so 13 is loaded as 12.
    int program;           // panel number
    juce::Point<float> at; // panel point
    // The bytes e2 80 94 are the dash. A hex escape takes in every hex digit that follows, so the
    // space after \x94 must stay: without it "\x94 2.4" would read the 2 as part of the escape.
    const char* expected;  // the whole tooltip, UTF-8
};

const TipCase kTips[] = {
    { 3, { 1111.5f, 365.0f }, "Decay time \xe2\x80\x94 2.4 s. Select, then type a value and press #, or link the pot." },
    { 13, { 1111.5f, 365.0f }, "Decay time \xe2\x80\x94 0.4 s. Select, then type a value and press #, or link the pot." },
    { 6, { 1111.5f, 365.0f }, "Decay time \xe2\x80\x94 3.0 (modulation depth on this program). Select, then type a value and press #, or link the pot." },
    { 11, { 981.0f, 365.0f }, "Pre-delay \xe2\x80\x94 none on this program. Select, then type a value in ms and press #, or step with the nudge buttons." },
    { 13, { 849.0f, 365.0f }, "Program \xe2\x80\x94 13, ROOM B1, selected. Select, then type 1 to 18 and press #, or step with the nudge buttons." },
    { 1, { 1377.0f, 365.0f }, "High decay filter \xe2\x80\x94 -4. Select, then type 0, or * and a digit for a cut, and press #. Or step." },
    { 1, { 277.5f, 375.0f }, "Input level \xe2\x80\x94 7.0. Sets the level going into the reverb; the level lamps show it. Drag up or down (Shift for fine steps) or turn the wheel; double-click for 7." },
    { 1, { 2075.0f, 233.5f }, "Key 5. Types this digit into the selected value; # enters it." },
    { 1, { 2338.0f, 212.0f }, "Power \xe2\x80\x94 on. Switches the unit on or off. Off, the display is dark, the panel ignores keys and buttons and the unit is silent." },
    { 1, { 1752.0f, 195.0f }, "Step down window \xe2\x80\x94 -1. Shows how far a step down moves the selected value." },
};
} // namespace

// Adds nothing to the base; it only gives these tests their own suite name. Each TEST_F gets a
// fresh fixture, so panel changes do not carry from one test to the next.
class TooltipTest : public edtest::EditorTest
{};

TEST_F (TooltipTest, NameValueAndUseOfTheControlUnderThePointer)
{
    for (const auto& c : kTips)
    {
        SCOPED_TRACE (c.expected);
        proc.panel.loadProgram (c.program - 1);
        // The explicit UTF-8 pointer is needed because juce::String takes a plain char pointer as
        // ASCII, which the dash is not.
        EXPECT_EQ (editor->tooltipAt (c.at), juce::String (juce::CharPointer_UTF8 (c.expected)));
    }
    EXPECT_TRUE (editor->tooltipAt ({ 1200.0f, 440.0f }).isEmpty()); // the bare face
}

// The steps build on each other: the echo B edit, the decay selection and the link all stay in
// force for the checks after them.
TEST_F (TooltipTest, ValuesFollowThePanel)
{
    proc.panel.loadProgram (6); // ECHO
    proc.panel.pressKey ("B");
    EXPECT_TRUE (editor->tooltipAt ({ 849.0f, 365.0f }).contains ("7, ECHO, editing echo B"));
    EXPECT_TRUE (editor->tooltipAt ({ 981.0f, 365.0f }).contains ("125 ms"));

    proc.panel.selectFunction (2);
    proc.panel.pressLink();
    EXPECT_TRUE (editor->tooltipAt ({ 656.5f, 365.0f }).contains ("linked to the decay"));
    EXPECT_TRUE (editor->tooltipAt ({ 655.0f, 185.0f }).contains ("at 5.5, linked"));

    // Steps the decay, still selected from above, which is enough to mark the program as edited.
    proc.panel.nudge (1);
    EXPECT_TRUE (editor->tooltipAt ({ 1506.5f, 365.0f }).contains ("edited since the last load")) << editor->tooltipAt ({ 1506.5f, 365.0f });
    powerOff();
    EXPECT_TRUE (editor->tooltipAt ({ 2338.0f, 212.0f }).contains (juce::String (juce::CharPointer_UTF8 ("Power \xe2\x80\x94 off"))));
}

// Needs no editor: the sentence is built from the processor alone.
TEST (DisplayReading, ReadsTheDisplayAsASentence)
{
    OrvaProcessor proc;
    proc.panel.loadProgram (12);
    proc.panel.selectFunction (2);
    EXPECT_EQ (ctext::displayReading (proc, 1000), "Program 13, ROOM B1, decay 0.4 s");
    proc.panel.pressKey ("5");
    EXPECT_EQ (ctext::displayReading (proc, 1000), "Program 13, ROOM B1, decay typing 5");
    // A lone 5 is refused as a decay entry, and the refusal takes the value's place in the
    // sentence until another function is selected.
    proc.panel.pressKey ("#");
    EXPECT_EQ (ctext::displayReading (proc, 1000), "Program 13, ROOM B1, decay entry refused (E)");
    proc.panel.selectFunction (0);
    EXPECT_EQ (ctext::displayReading (proc, 1000), "Program 13, ROOM B1");
    proc.panel.loadProgram (5);
    // Function 2 again, but CHORUS names it modulation depth; one nudge takes it from 3.0 to 3.1.
    proc.panel.selectFunction (2);
    proc.panel.nudge (1);
    EXPECT_EQ (ctext::displayReading (proc, 1000), "Program 6, CHORUS, modulation depth 3.1, edited");
    // Comes last because the switched-off text replaces the whole reading, program and edit mark
    // included.
    proc.setParam (orva::Param::power, 0.0f);
    EXPECT_EQ (ctext::displayReading (proc, 1000), "Switched off");
}
