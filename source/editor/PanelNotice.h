#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A message laid over the panel: what a menu command did or why it changed
    nothing, or the list of keyboard shortcuts. A click or Escape puts it away;
    a one-line message also goes by itself after a few seconds. */
class PanelNotice : public juce::Component,
                    private juce::Timer
{
public:
    PanelNotice();

    /** Shows lines of text; a line "key\taction" is laid out in two columns. */
    void show (const juce::StringArray& lines, juce::Rectangle<int> parentArea);
    void dismiss();
    const juce::StringArray& shownLines() const noexcept { return lines; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    juce::StringArray lines;
    int perColumn = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelNotice)
};
