#pragma once

#include "processor/OrvaProcessor.h"

#include <array>
#include <optional>

// A sound as one line of text, so that it can travel on the clipboard between
// instances, hosts and people:
//
//   ORVA9 sound: program=13 predelay=5 decay=0.4 low=0 high=-3 predelayB=125 decayB=3 lowB=0 highB=-2
//
// The program is the panel's number (1 to 18); the eight values are those of a
// user store, in the parameters' plain units. The parameter table names the
// fields and their order.

namespace orva::sound
{

struct Sound
{
    int program = 0;                         // index 0..17
    std::array<float, kNumParams> values {}; // by orva::Param: the fields of a sound besides the program
};

/** The running program and its eight values. */
juce::String toText (const OrvaProcessor& proc);

/** The sound a text spells, or nothing with the reason in `whyNot`. Every
    field must be there once, be a plain number and lie within its parameter's
    range; the program and the filters must be whole numbers. */
std::optional<Sound> fromText (const juce::String& text, juce::String& whyNot);

/** Makes the sound the running one through the host, one gesture per
    parameter, like any edit; the store field then shows it as edited. */
void apply (OrvaProcessor& proc, const Sound& sound);

} // namespace orva::sound
