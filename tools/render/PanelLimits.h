#pragma once

// What the unit's front panel would not let a user set on the running
// program. A host may set such values, so orva9-render accepts them too, and
// says what the unit makes of them.

#include "OrvaHost.h"

namespace orvarender
{
/** One line per finding for the instance as it stands (after the program
    load and every --set); namedIds are the parameters the command line set. */
juce::StringArray panelWarnings (OrvaHost& host, const juce::StringArray& namedIds);
} // namespace orvarender
