#pragma once

#include "editor/PanelLayout.h"
#include "processor/OrvaProcessor.h"

// What the panel's controls say about themselves, in the panel's own units:
// the tooltips and the accessible values read these.

namespace ctext
{

/** A control's current value, e.g. "2.4 s" for the decay button, "7.0" for a level knob. */
juce::String valueText (const OrvaProcessor& proc, const L::Control& control);

/** "Decay time — 2.4 s. Select, then type a value and press #, or link the pot." */
juce::String tooltip (const OrvaProcessor& proc, const L::Control& control);

/** The display read as one sentence: "Program 13, ROOM B1, decay 0.4 s". */
juce::String displayReading (const OrvaProcessor& proc, juce::uint32 nowMs);

/** What the decay value means on a program: "decay time", "feedback", ... */
juce::String decayMeaning (int program);

} // namespace ctext
