#include "processor/OrvaProcessor.h"

void OrvaProcessor::loadProgram (int index)
{
    index = orva::clampProgram (index);
    const auto& row = orva::kPrograms[index];

    currentProgram = index;
    audioProgram.exchange (index);

    setParam ("program", (float) index);
    // The load values are written whether or not the program offers the filters.
    setParam ("predelay", (float) row.predelayDefault);
    setParam ("decay", row.decayDefault);
    setParam ("low", (float) row.lowDefault);
    setParam ("high", (float) row.highDefault);

    if (row.type == orva::kEchoType)
    {
        setParam ("predelayB", 125.0f);
        setParam ("decayB", 3.0f);
        setParam ("lowB", 0.0f);
        setParam ("highB", -2.0f);
        setParam ("echoside", 0.0f);
    }

    modified = false;
    curStore = 0;

    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void OrvaProcessor::storeInto (int n) { juce::ignoreUnused (n); }
void OrvaProcessor::recallFrom (int n) { juce::ignoreUnused (n); }
