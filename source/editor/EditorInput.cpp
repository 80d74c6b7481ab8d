/*
 * Turns mouse and keyboard events into operations on proc.panel and into changes of host
 * parameters. Mouse positions are converted to panel coordinates and resolved to a Hit, which
 * pressControl, releaseControl or setKnob then act on. Between mouseDown and mouseUp, down
 * remembers what was grabbed, pressed holds the button or key to draw pushed in, and dragY the
 * last pointer height. A typed keypad key is kept in heldKey until a key goes up.
 */
#include "editor/OrvaEditor.h"

#include "editor/ControlText.h"
#include "editor/PanelControls.h"

namespace
{
// Null means the knob has no host parameter, either because the index is outside 0 to 2 or because
// the layout names none. Callers must test for it.
juce::RangedAudioParameter* knobParameter (OrvaProcessor& proc, int index)
{
    if (index < 0 || index >= 3 || L::knobs[index].param == nullptr)
        return nullptr;
    return proc.apvts.getParameter (L::knobs[index].param);
}

juce::Rectangle<float> keyFace (const juce::String& label)
{
    const auto* c = controlOf ({ HitKind::key, -1, label });
    return c != nullptr ? rectOf (c->area) : juce::Rectangle<float>();
}
} // namespace

// Controls are tried in the order of L::controls, so where two reach the same point the earlier
// one wins. A miss gives a default Hit of kind none.
Hit OrvaEditor::panelHit (juce::Point<float> p) noexcept
{
    for (const auto& c : L::controls)
        if (reaches (c, p))
            return hitOf (c);
    return {};
}

const L::Control* OrvaEditor::controlAt (juce::Point<float> p) noexcept
{
    if (const auto* c = controlOf (panelHit (p)))
        return c;
    for (const auto& c : L::controls)
        if (! L::isOperable (c.kind) && rectOf (c.area).contains (p))
            return &c;
    return nullptr;
}

juce::String OrvaEditor::tooltipAt (juce::Point<float> p) const
{
    const auto* c = controlAt (p);
    return c != nullptr ? ctext::tooltip (proc, *c) : juce::String();
}

juce::String OrvaEditor::getTooltip()
{
    return tooltipAt (toPanel (getMouseXYRelative().toFloat()));
}

// Takes travel from 0 to 1, clamps it and maps it to dial units from 1 to 10, so 0.5 becomes 5.5.
// convertTo0to1 then turns the dial value into the host's normalised one. Without a parameter,
// knob 2 sends its travel to the panel instead.
void OrvaEditor::setKnob (int index, float v)
{
    const auto c = juce::jlimit (0.0f, 1.0f, v);
    if (auto* p = knobParameter (proc, index))
        p->setValueNotifyingHost (p->convertTo0to1 (1.0f + 9.0f * c));
    else if (index == 2)
        proc.panel.potMoved (c);
}

void OrvaEditor::mouseDown (const juce::MouseEvent& event)
{
    grabKeyboardFocus();
    notice.dismiss();

    if (event.mods.isPopupMenu())
    {
        pressed = {};
        down = {};
        showPanelMenu();
        return;
    }

    const auto point = toPanel (event.getEventRelativeTo (this).position);
    const auto h = hitAt (point);
    pressed = {};
    down = h;
    dragY = point.y;

    if (h.kind == HitKind::button || h.kind == HitKind::key)
        pressed = h;

    if (h.kind == HitKind::knob)
    {
        // Opens the gesture that mouseUp closes, so that the host can treat the whole drag as one
        // change.
        if (auto* p = knobParameter (proc, h.index))
            p->beginChangeGesture();
    }
    else
    {
        pressControl (h);
    }

    repaintAll();
}

// Button numbers are shifted to the panel's function numbers: button 3 selects function 2. Buttons
// 8 and 9 start a step of -1 or 1 that repeats until releaseControl ends it.
void OrvaEditor::pressControl (const Hit& h)
{
    switch (h.kind)
    {
        case HitKind::button:
            // Switched off, the buttons still move but do nothing.
            if (powerOn())
            {
                if (h.index == 0)
                    proc.panel.pressLink();
                else if (h.index <= 7)
                    proc.panel.selectFunction (h.index - 1);
                else
                    proc.panel.startStep (h.index == 8 ? -1 : 1);
            }
            break;

        case HitKind::key:
            proc.panel.pressKey (h.key);
            break;

        case HitKind::power:
            proc.panel.togglePower();
            break;

        default:
            break;
    }
}

// powerOn is not asked here, so a step begun before the power went off still ends.
void OrvaEditor::releaseControl (const Hit& h)
{
    // A held step ends wherever the pointer is let go.
    if (h.is (HitKind::button, 8) || h.is (HitKind::button, 9))
        proc.panel.stopStep();
}

void OrvaEditor::operate (const L::Control& c)
{
    // A click: the press and the release at once.
    const auto h = hitOf (c);
    pressControl (h);
    releaseControl (h);
    repaintAll();
}

void OrvaEditor::setKnobAsOneEdit (int index, float v)
{
    auto* p = knobParameter (proc, index);
    if (p != nullptr)
        p->beginChangeGesture();
    setKnob (index, v);
    if (p != nullptr)
        p->endChangeGesture();
    repaintAll();
}

void OrvaEditor::mouseUp (const juce::MouseEvent&)
{
    if (down.kind == HitKind::knob)
        if (auto* p = knobParameter (proc, down.index))
            p->endChangeGesture();

    // Uses the control that was pressed, not the one now under the pointer, so it has to run
    // before pressed is cleared.
    releaseControl (pressed);

    pressed = {};
    down = {};
    repaintAll();
}

void OrvaEditor::mouseDrag (const juce::MouseEvent& event)
{
    const auto y = toPanel (event.getEventRelativeTo (this).position).y;
    const auto dy = dragY - y;
    // Movement is measured from the last event, so pressing Shift midway changes only what
    // follows. Moving up 40 panel pixels adds 0.2 of the travel, or 0.048 with Shift.
    dragY = y;

    if (down.kind == HitKind::knob)
    {
        // 200 panel pixels sweep the whole travel; Shift gives fine control.
        const auto k = event.mods.isShiftDown() ? 0.0012f : 0.005f;
        setKnob (down.index, knobValue (down.index) + dy * k);
    }

    repaintAll();
}

// Two thirds of the travel is 1 + 9 * 0.6667 = 7 on the dial. A knob without a host parameter
// ignores the double click.
void OrvaEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto h = hitAt (toPanel (event.getEventRelativeTo (this).position));
    if (h.kind == HitKind::knob && knobParameter (proc, h.index) != nullptr)
        setKnob (h.index, 0.6666667f);
}

void OrvaEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto h = hitAt (toPanel (event.getEventRelativeTo (this).position));
    if (h.kind != HitKind::knob)
        return;

    auto d = ! juce::exactlyEqual (wheel.deltaY, 0.0f) ? wheel.deltaY : -wheel.deltaX;
    if (wheel.isReversed)
        d = -d;
    setKnob (h.index, knobValue (h.index) + 0.08f * d);
}

void OrvaEditor::mouseMove (const juce::MouseEvent& event)
{
    const auto h = hitAt (toPanel (event.getEventRelativeTo (this).position));
    switch (h.kind)
    {
        case HitKind::knob: setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case HitKind::button:
        case HitKind::key:
        case HitKind::power: setMouseCursor (juce::MouseCursor::PointingHandCursor); break;
        default: setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

bool OrvaEditor::keyPressed (const juce::KeyPress& press)
{
    const auto c = press.getTextCharacter();
    juce::String k;

    if (c == 'm' || c == 'M' || press == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        showPanelMenu();
        return true;
    }
    if (c == '?' || press.getKeyCode() == juce::KeyPress::F1Key)
    {
        showShortcuts();
        return true;
    }
    // From the panel itself, Tab enters its controls at the first (Shift+Tab: the
    // last); between the controls the framework's focus order takes over.
    if (press.getKeyCode() == juce::KeyPress::tabKey && hasKeyboardFocus (false) && ! access.empty())
    {
        (press.getModifiers().isShiftDown() ? access.back() : access.front())->grabKeyboardFocus();
        return true;
    }
    if (press.getKeyCode() == juce::KeyPress::escapeKey && notice.isVisible())
    {
        notice.dismiss();
        return true;
    }

    if (c >= '0' && c <= '9')
        k = juce::String::charToString (c);
    else if (c == '*' || c == '.')
        k = "*";
    else if (c == '#' || press.getKeyCode() == juce::KeyPress::returnKey)
        k = "#";
    else if (c != 0 && juce::String ("abcdABCD").containsChar (c))
        k = juce::String::charToString (juce::CharacterFunctions::toUpperCase (c));
    else if (press.getKeyCode() == juce::KeyPress::upKey || press.getKeyCode() == juce::KeyPress::downKey)
    {
        // A keyboard step never leaves the automatic repetition running.
        if (powerOn())
            proc.panel.stepOnce (press.getKeyCode() == juce::KeyPress::upKey ? 1 : -1);
        else
            proc.panel.stopStep();
        // Returns before heldKey is touched, because an arrow key has no keypad face to draw
        // pressed.
        return true;
    }
    else
        return false;

    proc.panel.pressKey (k);
    // Key repeat calls this again with the same label: the panel gets each press, but the faces
    // are repainted only on a change. Going from 1 to 2 repaints both, one coming up and one going
    // down.
    if (heldKey != k)
    {
        repaintPanel (keyFace (heldKey));
        heldKey = k;
        repaintPanel (keyFace (heldKey));
    }
    return true;
}

// The release of any key lifts the held one, since the call does not say which key went up.
// Returning false lets others see the event too.
bool OrvaEditor::keyStateChanged (bool isKeyDown)
{
    if (! isKeyDown && heldKey.isNotEmpty())
    {
        repaintPanel (keyFace (heldKey));
        heldKey.clear();
    }
    return false;
}
