#include "processor/OrvaProcessor.h"

void OrvaProcessor::loadProgram (int index)
{
    index = orva::clampProgram (index);
    const auto& row = orva::kPrograms[index];

    currentProgram = index;
    audioProgram.exchange (index);

    setParam (orva::id::program, (float) index);
    // The load values are written whether or not the program offers the filters.
    setParam (orva::id::predelay, (float) row.predelayDefault);
    setParam (orva::id::decay, row.decayDefault);
    setParam (orva::id::low, (float) row.lowDefault);
    setParam (orva::id::high, (float) row.highDefault);

    if (row.hasEchoSides())
    {
        setParam (orva::id::predelayB, 125.0f);
        setParam (orva::id::decayB, 3.0f);
        setParam (orva::id::lowB, 0.0f);
        setParam (orva::id::highB, -2.0f);
        setParam (orva::id::echoside, 0.0f);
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
    for (const auto& v : orva::kStoreValues)
    {
        const auto value = param (orva::paramId (v.param));
        if (v.real != nullptr)
            s.*v.real = value;
        else
            s.*v.whole = (int) value;
    }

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
        setParam (orva::id::program, (float) prog);

    for (const auto& v : orva::kStoreValues)
        setParam (orva::paramId (v.param), v.real != nullptr ? s.*v.real : (float) (s.*v.whole));

    modified = false;
    curStore = n;
    lastRecall = n;

    // Not a program load, but the host's program list follows the sound.
    if (prog != previous)
        tellHostProgramChanged();
}
