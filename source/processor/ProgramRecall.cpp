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

    reportValuesToLv2Host();
    tellHostProgramChanged();
}

void OrvaProcessor::storeInto (int n)
{
    auto& s = stores[(size_t) n];
    s.used = true;
    s.prog = orva::clampProgram (currentProgram);
    // Echo B's values are kept for every program, so a store is a complete sound.
    s.pd = param ("predelay");
    s.decay = param ("decay");
    s.low = (int) param ("low");
    s.high = (int) param ("high");
    s.pdB = param ("predelayB");
    s.decayB = param ("decayB");
    s.lowB = (int) param ("lowB");
    s.highB = (int) param ("highB");

    // The store holds in memory (and in the saved state) even when the file cannot be written.
    writeStoresFile();

    modified = false;
    curStore = n;
}

void OrvaProcessor::recallFrom (int n)
{
    const auto& s = stores[(size_t) n];
    const auto previous = currentProgram;
    const auto prog = orva::clampProgram (s.prog);

    currentProgram = prog;
    audioProgram.exchange (prog);

    // A recall is not a program load: no load values, and "program" moves only if it must.
    if (prog != previous)
        setParam ("program", (float) prog);

    setParam ("predelay", s.pd);
    setParam ("decay", s.decay);
    setParam ("low", (float) s.low);
    setParam ("high", (float) s.high);
    setParam ("predelayB", s.pdB);
    setParam ("decayB", s.decayB);
    setParam ("lowB", (float) s.lowB);
    setParam ("highB", (float) s.highB);

    modified = false;
    curStore = n;
    lastRecall = n;

    // Not a program load, but the host's program list follows the sound.
    if (prog != previous)
        tellHostProgramChanged();
}
