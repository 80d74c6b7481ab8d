/*
 * Lays lines of text out in columns in a box centred over the panel and hides it again on a click,
 * a timeout or a call to dismiss. show fixes the number of lines per column and the bounds, and
 * paint derives the same columns from that number, so the two must keep using the same arithmetic.
 */
#include "editor/PanelNotice.h"

namespace
{
constexpr float lineHeight = 17.0f, margin = 12.0f;
}

PanelNotice::PanelNotice()
{
    setVisible (false);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (false);
    setTitle ("Notice");
}

void PanelNotice::show (const juce::StringArray& newLines, juce::Rectangle<int> parentArea)
{
    lines = newLines;

    // As many lines in a column as the panel is high, as many columns as that takes.
    const auto room = (float) parentArea.getHeight() - 8.0f - 2.0f * margin;
    // At a panel height of 240 the room is 208, which holds 12 lines; 13 lines then need (13 + 11)
    // / 12 = 2 columns. The lower limit of 1 keeps the division below valid for an empty list or a
    // very low panel.
    perColumn = juce::jmax (1, juce::jmin (lines.size(), (int) (room / lineHeight)));
    const auto columns = (lines.size() + perColumn - 1) / perColumn;
    const auto h = (int) (2.0f * margin + lineHeight * (float) perColumn);
    const auto w = juce::jmin (parentArea.getWidth() - 8, columns * 560);
    setBounds (parentArea.withSizeKeepingCentre (w, h));
    setVisible (true);
    // Raised without taking the keyboard focus, so keys keep going where they went before.
    toFront (false);
    repaint();

    // A new one-line message restarts the six seconds. A longer list must stop a timer left from
    // an earlier message, or it would be put away early.
    if (lines.size() == 1)
        startTimer (6000);
    else
        stopTimer();

    if (auto* handler = getAccessibilityHandler())
        handler->postAnnouncement (lines.joinIntoString (". "), juce::AccessibilityHandler::AnnouncementPriority::high);
}

void PanelNotice::dismiss()
{
    stopTimer();
    setVisible (false);
}

void PanelNotice::timerCallback()
{
    dismiss();
}

void PanelNotice::mouseDown (const juce::MouseEvent&)
{
    dismiss();
}

void PanelNotice::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xf0141416));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (juce::Colour (0xffe2d8bb));
    g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, 1.0f);

    g.setFont (juce::FontOptions (14.0f));
    const auto columns = (lines.size() + perColumn - 1) / perColumn;
    const auto columnW = (area.getWidth() - 2.0f * margin) / (float) juce::jmax (1, columns);
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto x = margin + columnW * (float) (i / perColumn);
        const auto y = margin + lineHeight * (float) (i % perColumn);
        const auto width = columnW - 8.0f;
        if (line.containsChar ('\t'))
        {
            g.drawText (line.upToFirstOccurrenceOf ("\t", false, false), juce::Rectangle<float> (x, y, 0.32f * width, lineHeight),
                        juce::Justification::centredLeft, true);
            g.drawText (line.fromFirstOccurrenceOf ("\t", false, false), juce::Rectangle<float> (x + 0.32f * width, y, 0.68f * width, lineHeight),
                        juce::Justification::centredLeft, true);
        }
        else
        {
            g.drawText (line, juce::Rectangle<float> (x, y, width, lineHeight), juce::Justification::centredLeft, true);
        }
    }
}
