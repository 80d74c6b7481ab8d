/*
 * Presents each panel control to screen readers and the keyboard. A ControlAccess builds a handler
 * from its layout row: the row's kind decides the role, and whether the value is an adjustable
 * number or read-only text. Values are read from the processor at the moment they are asked for,
 * so nothing is cached here. Changes go back through the editor, by operate for a press and
 * setKnobAsOneEdit for a knob.
 */
#include "editor/ControlAccess.h"

#include "editor/ControlText.h"
#include "editor/OrvaEditor.h"

namespace
{
// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// new kind; until it is given a case it reports as unspecified.
juce::AccessibilityRole roleOf (L::Kind kind)
{
    switch (kind)
    {
        case L::Kind::knob: return juce::AccessibilityRole::slider;
        case L::Kind::button:
        case L::Kind::key: return juce::AccessibilityRole::button;
        case L::Kind::power: return juce::AccessibilityRole::toggleButton;
        case L::Kind::window:
        case L::Kind::name: return juce::AccessibilityRole::staticText;
    }
    return juce::AccessibilityRole::unspecified;
}

/** What a control shows, read only: a button's value, a window's text, the display as a sentence. */
class ShownValue : public juce::AccessibilityTextValueInterface
{
public:
    ShownValue (OrvaEditor& e, const L::Control& c) : editor (e), row (c) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return ctext::valueText (editor.panelProcessor(), row); }
    // The interface demands this method, but a shown value can't be set, so the text is dropped.
    void setValueAsString (const juce::String&) override {}

private:
    OrvaEditor& editor;
    const L::Control& row;
};

/** A knob on its printed scale, 1 to 10 in tenths. */
class KnobValue : public juce::AccessibilityValueInterface
{
public:
    KnobValue (OrvaEditor& e, int knobIndex) : editor (e), index (knobIndex) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override
    {
        // The level knobs' parameters are on the printed scale already.
        if (const auto* id = L::knobs[index].param)
            return (double) editor.panelProcessor().param (id);
        // The remaining knob has no parameter of its own, so its position from 0 to 1 is stretched
        // onto the printed scale: 0.5 reads as 1 + 9 * 0.5 = 5.5.
        return 1.0 + 9.0 * (double) editor.panelProcessor().panel.potPos();
    }
    juce::String getCurrentValueAsString() const override
    {
        // The result of findControl is dereferenced untested, so the layout must hold a knob row
        // for every index given to this class.
        return ctext::valueText (editor.panelProcessor(), *L::findControl (L::Kind::knob, index));
    }
    // The inverse of the scale above: 1 becomes 0, 5.5 becomes 0.5 and 10 becomes 1. The editor
    // takes this travel for each knob, including those whose value is read straight from a
    // parameter.
    void setValue (double v) override { editor.setKnobAsOneEdit (index, (float) ((v - 1.0) / 9.0)); }
    void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }
    AccessibleValueRange getRange() const override { return { { 1.0, 10.0 }, 0.1 }; }

private:
    OrvaEditor& editor;
    int index;
};

// Answers title and help from the layout row and adds the power switch's state. The row and the
// editor are held by reference, so both must outlive the handler.
class ControlHandler : public juce::AccessibilityHandler
{
public:
    ControlHandler (ControlAccess& owner, OrvaEditor& e, const L::Control& c,
                    juce::AccessibilityActions controlActions, Interfaces controlInterfaces)
        : juce::AccessibilityHandler (owner, roleOf (c.kind), std::move (controlActions), std::move (controlInterfaces)),
          editor (e),
          row (c)
    {
    }

    juce::String getTitle() const override { return row.name; }
    juce::String getHelp() const override { return row.does; }

    juce::AccessibleState getCurrentState() const override
    {
        // Starts from the base class's state so that focus and the like are kept; only the power
        // switch adds to it. Its parameter is a float, hence the threshold of 0.5.
        auto state = juce::AccessibilityHandler::getCurrentState();
        if (row.kind == L::Kind::power)
        {
            state = state.withCheckable();
            if (editor.panelProcessor().param (orva::Param::power) > 0.5f)
                state = state.withChecked();
        }
        return state;
    }

private:
    OrvaEditor& editor;
    const L::Control& row;
};
} // namespace

ControlAccess::ControlAccess (OrvaEditor& e, const L::Control& c)
    : editor (e),
      row (c)
{
    setTitle (c.name);
    setHelpText (c.does);
    // The first false lets clicks on this component through, the second those on any children, so
    // the editor beneath receives them.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
    // Focus moves here by keyboard only; a click on the panel doesn't carry the ring along.
    setMouseClickGrabsKeyboardFocus (false);
}

void ControlAccess::paint (juce::Graphics& g)
{
    // Only the control with the keyboard focus shows anything: a thin ring.
    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (0xffe2d8bb));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 4.0f, 2.0f);
    }
}

// The ring depends on focus alone, so both focus changes have to ask for a repaint.
void ControlAccess::focusGained (FocusChangeType) { repaint(); }
void ControlAccess::focusLost (FocusChangeType) { repaint(); }

bool ControlAccess::keyPressed (const juce::KeyPress& press)
{
    // Space works an operable control as a press would. Knobs are left out because they have a
    // value to set, not an action.
    if (press == juce::KeyPress::spaceKey && L::isOperable (row.kind) && row.kind != L::Kind::knob)
    {
        editor.operate (row);
        return true;
    }
    return false; // everything else goes on to the editor's own keys
}

// A knob gets an adjustable value and no actions. Any other control gets read-only text, plus a
// press if it can be operated.
std::unique_ptr<juce::AccessibilityHandler> ControlAccess::createAccessibilityHandler()
{
    juce::AccessibilityActions actions;
    juce::AccessibilityHandler::Interfaces interfaces;

    if (row.kind == L::Kind::knob)
    {
        interfaces.value = std::make_unique<KnobValue> (editor, row.index);
    }
    else
    {
        interfaces.value = std::make_unique<ShownValue> (editor, row);
        if (L::isOperable (row.kind))
        {
            actions.addAction (juce::AccessibilityActionType::press, [this] { editor.operate (row); });
            // The power switch has the toggle button role, so clients may send it toggle instead
            // of press; both do the same thing.
            if (row.kind == L::Kind::power)
                actions.addAction (juce::AccessibilityActionType::toggle, [this] { editor.operate (row); });
        }
    }

    return std::make_unique<ControlHandler> (*this, editor, row, std::move (actions), std::move (interfaces));
}
