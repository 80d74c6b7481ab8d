// guihost: opens ORVA9's editor in a real window and reports what the unit does.
//
//   guihost --state FILE [--scale S] [--title T] [--at X Y] [--accessibility-check]
//
// Every 40 ms the panel state is written to FILE (key=value lines, replaced
// atomically). Creating FILE.quit closes the window and ends the program after
// a last report. No audio runs; the processor is driven only by the editor.
// --accessibility-check operates the panel once through the framework's
// accessibility interfaces of the shown window and reports the outcome as
// "accessibility=pass" or "accessibility=FAIL ...".

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ControlText.h"
#include "editor/OrvaEditor.h"
#include "processor/OrvaProcessor.h"
#include "processor/SoundText.h"

#include <iostream>

namespace
{
/** The panel operated as a screen reader would: the window's accessibility
    tree, element by element, and their actions and values. */
juce::String accessibilityCheck (OrvaEditor& editor, OrvaProcessor& proc)
{
    // The steps below stop at the first failure and return its text. They run on the live
    // processor and build on each other's results, so their order matters, and the settings they
    // make remain afterwards.
    auto* panel = editor.getAccessibilityHandler();
    if (panel == nullptr)
        return "FAIL the editor has no accessibility handler";

    // The panel's controls, in order, besides what the framework adds (the corner resizer).
    std::vector<juce::AccessibilityHandler*> children;
    // Elements that are not controls are only listed by type name in the result; they do not fail
    // the check.
    juce::StringArray others;
    for (auto* h : panel->getChildren())
    {
        if (dynamic_cast<ControlAccess*> (&h->getComponent()) != nullptr)
            children.push_back (h);
        else
            others.add (juce::String (typeid (h->getComponent()).name()));
    }
    // Checked before any indexing: the loop below and the element lookup both assume exactly one
    // child for each entry of L::controls.
    if ((int) children.size() != L::numControls)
        return "FAIL " + juce::String ((int) children.size()) + " control elements under the panel, not " + juce::String (L::numControls);

    // Proves that the children follow the order of L::controls, which lets a position in that
    // table serve as an index into children from here on.
    for (int i = 0; i < L::numControls; ++i)
        if (children[(size_t) i]->getTitle() != L::controls[i].name || children[(size_t) i]->getValueInterface() == nullptr)
            return "FAIL element " + juce::String (i + 1) + " is \"" + children[(size_t) i]->getTitle() + "\", not " + L::controls[i].name;

    // Subtracting the start of the table turns the entry found into its index, so findControl has
    // to return a pointer into L::controls.
    const auto element = [&children] (L::Kind kind, int index) -> juce::AccessibilityHandler& {
        return *children[(size_t) (L::findControl (kind, index) - L::controls)];
    };
    // invoke returns false when the element offers no press action. It does not tell whether the
    // press had the wanted effect, so the parameters are read back as well.
    const auto press = [&] (L::Kind kind, int index) {
        return element (kind, index).getActions().invoke (juce::AccessibilityActionType::press);
    };

    // Program 3 through the keypad, then a decay of 3.5 typed, the input knob set.
    if (! press (L::Kind::button, 1) || ! press (L::Kind::key, 2) || ! press (L::Kind::key, 14))
        return "FAIL a press was refused";
    // Programs count from 0 here, so program 3 on the keypad is 2. Key indices are positions, not
    // digits: index 2 is the 3 and index 14 the #.
    if (proc.panel.currentProgram() != 2)
        return "FAIL keys 3 and # did not load program 3";
    // The results of these presses are not looked at; a refused one shows up as a wrong decay
    // below.
    press (L::Kind::button, 3);
    for (int key : { 2, 12, 5, 14 }) // 3 * 5 #
        press (L::Kind::key, key);
    if (std::abs (proc.param (orva::Param::decay) - 3.5f) > 1.0e-4f)
        return "FAIL the typed decay is " + juce::String (proc.param (orva::Param::decay));

    // Goes through the accessibility value, not the parameter, so the path from the element to the
    // processor is what gets tested.
    element (L::Kind::knob, 0).getValueInterface()->setValue (4.0);
    if (std::abs (proc.param (orva::Param::in) - 4.0f) > 1.0e-4f)
        return "FAIL the input knob reads " + juce::String (proc.param (orva::Param::in));

    const auto reading = element (L::Kind::name, 0).getValueInterface()->getCurrentValueAsString();
    // An exact match that depends on the steps above: the program loaded, the decay typed and the
    // edits made since. Changing those steps, the program's name or the wording of the display
    // means changing this text too.
    if (reading != "Program 3, HALL C1, decay 3.5 s, edited")
        return "FAIL the display reads \"" + reading + "\"";

    auto& power = element (L::Kind::power, 0);
    power.getActions().invoke (juce::AccessibilityActionType::toggle);
    // Read between the two toggles, and wants the parameter and the element's checked state to
    // agree that the power is off. The second toggle then has to bring the power back on, so the
    // check expects the unit to start switched on.
    const bool off = proc.param (orva::Param::power) < 0.5f && ! power.getCurrentState().isChecked();
    power.getActions().invoke (juce::AccessibilityActionType::toggle);
    if (! off || proc.param (orva::Param::power) < 0.5f)
        return "FAIL the power switch does not toggle";

    // Details follow the word pass on the same line, so a reader of the state file has to match
    // the start of the value, not the whole.
    return "pass (" + juce::String (L::numControls) + " control elements in reading order, "
           + juce::String (others.size()) + " other (" + others.joinIntoString (", ") + "); display read as \"" + reading + "\")";
}

// Shows the editor and uses a JUCE timer on the message thread to write reports and watch for the
// quit file. It owns the editor but only refers to the processor, which must outlive it.
class HostWindow : public juce::DocumentWindow,
                   private juce::Timer
{
public:
    // quitFile is built from the member state, not from the parameter, which has been moved from
    // by then. This works because state is declared before quitFile, and members are initialised
    // in the order of declaration.
    HostWindow (OrvaProcessor& p, juce::File stateFile, const juce::String& title, juce::Point<int> at, bool checkAccessibility)
        : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton),
          proc (p),
          state (std::move (stateFile)),
          quitFile (state.getSiblingFile (state.getFileName() + ".quit")),
          accessibilityPending (checkAccessibility)
    {
        editor.reset (dynamic_cast<OrvaEditor*> (proc.createEditor()));
        setUsingNativeTitleBar (true);
        // Non-owned, since the unique_ptr keeps the editor; the true makes the window fit the
        // editor's size.
        setContentNonOwned (editor.get(), true);
        setTopLeftPosition (at.x, at.y);
        setVisible (true);
        startTimer (40);
    }

    ~HostWindow() override
    {
        // The timer goes first because its callback uses the editor, and the window lets go of its
        // content before the editor is deleted.
        stopTimer();
        clearContentComponent();
        editor.reset();
    }

    void closeButtonPressed() override { finish(); }

private:
    void timerCallback() override
    {
        // Waits for the eleventh tick, about 440 ms after the start, and then for as long as the
        // editor is not showing. Clearing the flag makes the check run once, and the result is
        // repeated in every later report.
        if (accessibilityPending && ++ticks > 10 && editor->isShowing())
        {
            accessibilityPending = false;
            accessibility = accessibilityCheck (*editor, proc);
        }
        report();
        // Nothing here removes the quit file, so one left from an earlier run ends a new run at
        // its first tick.
        if (quitFile.existsAsFile())
            finish();
    }

    // Reached from the close button and from the quit file. With the timer stopped first, the
    // report written here stays the last one. Stopping the dispatch loop lets main go on and
    // destroy the window.
    void finish()
    {
        stopTimer();
        report();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    void report()
    {
        const auto area = editor->getScreenBounds();
        juce::String focused;
        // Stays empty when no component in this process has the keyboard focus.
        if (auto* f = juce::Component::getCurrentlyFocusedComponent())
            focused = f == editor.get() ? juce::String ("panel") : f->getTitle();

        juce::String s;
        // One line for each key: flags are cast to int to print as 0 or 1, and line breaks in the
        // notice become " / " because a raw one would split its entry.
        s << "editor=" << area.getX() << " " << area.getY() << " " << area.getWidth() << " " << area.getHeight() << "\n"
          << "scale=" << juce::String (editor->currentScale(), 7) << "\n"
          << "uiScale=" << juce::String (proc.uiScale, 7) << "\n"
          << "program=" << proc.panel.currentProgram() << "\n"
          << "selected=" << proc.panel.selected() << "\n"
          << "entry=" << proc.panel.entry() << "\n"
          << "entryActive=" << (int) proc.panel.entryActive() << "\n"
          << "power=" << proc.param (orva::Param::power) << "\n"
          << "in=" << proc.param (orva::Param::in) << "\n"
          << "out=" << proc.param (orva::Param::out) << "\n"
          << "decay=" << proc.param (orva::Param::decay) << "\n"
          << "potPos=" << proc.panel.potPos() << "\n"
          << "potLinked=" << (int) proc.panel.potLinked() << "\n"
          << "nudgeDir=" << proc.panel.nudgeDir() << "\n"
          << "modified=" << (int) proc.panel.modified() << "\n"
          << "focused=" << (int) editor->hasKeyboardFocus (true) << "\n"
          << "focusedControl=" << focused << "\n"
          << "progText=" << editor->shownDisplay().progText << "\n"
          << "nameText=" << editor->shownDisplay().nameText << "\n"
          << "sound=" << orva::sound::toText (proc) << "\n"
          << "tooltipShowing=" << (int) editor->tooltipShowing() << "\n"
          << "tooltip=" << editor->getTooltip() << "\n"
          << "notice=" << editor->noticeText().replace ("\n", " / ") << "\n"
          << "accessibility=" << accessibility << "\n";
        // Written beside FILE, so the move stays within one directory. If the write fails, the
        // previous report is left as it was.
        const auto temp = state.getSiblingFile (state.getFileName() + ".tmp");
        if (temp.replaceWithText (s, false, false, "\n"))
            temp.moveFileTo (state);
    }

    OrvaProcessor& proc;
    std::unique_ptr<OrvaEditor> editor;
    juce::File state, quitFile;
    bool accessibilityPending;
    int ticks = 0;
    juce::String accessibility;
};
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    // Returns the word offset places after the option, or an empty string when either is missing.
    // With --at 40 60, offset 1 gives 40 and offset 2 gives 60.
    const auto value = [&args] (const char* name, int offset = 1) {
        const int i = args.indexOf (name);
        return i >= 0 && i + offset < args.size() ? args[i + offset] : juce::String();
    };
    // Tested before JUCE's GUI starts, so a usage error needs no display.
    if (value ("--state").isEmpty())
    {
        std::cerr << "usage: guihost --state FILE [--scale S] [--title T] [--at X Y] [--accessibility-check]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    {
        // Declared before the window so that it is destroyed after it; both are gone before gui
        // shuts JUCE down.
        OrvaProcessor proc;
        // Has to be set before the window exists, because the window's constructor creates the
        // editor.
        if (const auto s = value ("--scale"); s.isNotEmpty())
            proc.uiScale = s.getFloatValue();

        const auto title = value ("--title").isNotEmpty() ? value ("--title") : juce::String ("ORVA9 guihost");
        const juce::Point<int> at { value ("--at").isNotEmpty() ? value ("--at").getIntValue() : 16,
                                    value ("--at", 2).isNotEmpty() ? value ("--at", 2).getIntValue() : 16 };
        // A relative FILE is taken from the current directory; getChildFile returns an absolute
        // path unchanged.
        HostWindow window (proc, juce::File::getCurrentWorkingDirectory().getChildFile (value ("--state")), title, at,
                           args.contains ("--accessibility-check"));
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}
