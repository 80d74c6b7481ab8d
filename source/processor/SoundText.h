#pragma once

#include "processor/OrvaProcessor.h"

#include <optional>

// A sound as one line of text, so that it can travel on the clipboard between
// instances, hosts and people:
//
//   ORVA9 sound: program=13 predelay=5 decay=0.4 low=0 high=-3 predelayB=125 decayB=3 lowB=0 highB=-2
//
// The program is the panel's number (1 to 18); the eight values are those of a
// user store, in the parameters' plain units.

namespace orva::sound
{

struct Sound
{
    int program = 0; // index 0..17
    float predelay = 0.0f, decay = 0.0f, predelayB = 0.0f, decayB = 0.0f;
    int low = 0, high = 0, lowB = 0, highB = 0;
};

/** The running program and its eight values. */
juce::String toText (const OrvaProcessor& proc);

/** The sound a text spells, or nothing with the reason in `whyNot`. Every
    field must be there once, be a plain number and lie within its parameter's
    range; the program and the filters must be whole numbers. */
std::optional<Sound> fromText (const OrvaProcessor& proc, const juce::String& text, juce::String& whyNot);

/** Makes the sound the running one through the host, one gesture per
    parameter, like any edit; the store field then shows it as edited. */
void apply (OrvaProcessor& proc, const Sound& sound);

} // namespace orva::sound
