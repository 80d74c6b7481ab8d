#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PanelLayout.h"

class OrvaEditor;

/** One control of the panel as an accessible element: an invisible component
    over the control's area that takes the keyboard focus in reading order and
    answers the platform's accessibility clients (role, title, value, actions).
    It lets every mouse event through to the editor, which draws everything. */
class ControlAccess : public juce::Component
{
public:
    ControlAccess (OrvaEditor& editor, const L::Control& control);

    const L::Control& control() const noexcept { return row; }

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    OrvaEditor& editor;
    const L::Control& row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlAccess)
};
