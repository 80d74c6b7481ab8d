#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/Hit.h"
#include "editor/PanelLayout.h"

// The rows of the control table as the editor uses them: rectangles in the
// framework's type, and the link between a row and the Hit that names it.

inline juce::Rectangle<float> rectOf (L::Rect r) noexcept
{
    return { r.x, r.y, r.w, r.h };
}

/** The Hit that a press on this control produces (kind none for the displays). */
Hit hitOf (const L::Control& control);

/** The row a Hit names, or nullptr. */
const L::Control* controlOf (const Hit& hit) noexcept;

/** Whether a panel point reaches an operable control. */
bool reaches (const L::Control& control, juce::Point<float> panelPoint) noexcept;
