#include "processor/OrvaProcessor.h"

void OrvaProcessor::loadProgram (int index)
{
    index = orva::clampProgram (index);
    const auto& row = orva::kPrograms[index];

    currentProgram = index;
    audioProgram.exchange (index);

    setParam (orva::Param::program, (float) index);
    // The load values are written whether or not the program offers the filters.
    setParam (orva::Param::predelay, (float) row.predelayDefault);
    setParam (orva::Param::decay, row.decayDefault);
    setParam (orva::Param::low, (float) row.lowDefault);
    setParam (orva::Param::high, (float) row.highDefault);

    if (row.hasEchoSides())
    {
        // Echo B and the edited side start as a fresh instance has them.
        for (const auto& def : orva::kParameters)
            if (def.echoOnly)
                setParam (def.param, def.defaultValue);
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
    for (const auto& row : orva::kParameters)
    {
        const auto& field = row.store;
        if (field.real != nullptr)
            s.*field.real = param (row.param);
        else if (field.whole != nullptr)
            s.*field.whole = (int) param (row.param);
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
        setParam (orva::Param::program, (float) prog);

    for (const auto& row : orva::kParameters)
    {
        const auto& field = row.store;
        if (field.real != nullptr)
            setParam (row.param, s.*field.real);
        else if (field.whole != nullptr)
            setParam (row.param, (float) (s.*field.whole));
    }

    modified = false;
    curStore = n;
    lastRecall = n;

    // Not a program load, but the host's program list follows the sound.
    if (prog != previous)
        tellHostProgramChanged();
}
