#include "processor/OrvaProcessor.h"

void FrontPanel::loadProgram (int index)
{
    index = orva::clampProgram (index);
    const auto& row = orva::kPrograms[index];

    state.currentProgram = index;
    proc.audioProgram.exchange (index);

    proc.setParam (orva::Param::program, (float) index);
    // The load values are written whether or not the program offers the filters.
    proc.setParam (orva::Param::predelay, (float) row.predelayDefault);
    proc.setParam (orva::Param::decay, row.decayDefault);
    proc.setParam (orva::Param::low, (float) row.lowDefault);
    proc.setParam (orva::Param::high, (float) row.highDefault);

    if (row.hasEchoSides())
    {
        // Echo B and the edited side start as a fresh instance has them.
        for (const auto& def : orva::kParameters)
            if (def.echoOnly)
                proc.setParam (def.param, def.defaultValue);
    }

    state.modified = false;
    state.curStore = 0;

    proc.reportValuesToLv2Host();
    proc.tellHostProgramChanged();
}

void FrontPanel::storeInto (int n)
{
    auto& s = state.stores[(size_t) n];
    s.used = true;
    s.prog = orva::clampProgram (state.currentProgram);
    // Echo B's values are kept for every program, so a store is a complete sound.
    for (const auto& row : orva::kParameters)
    {
        const auto& field = row.store;
        if (field.real != nullptr)
            s.*field.real = proc.param (row.param);
        else if (field.whole != nullptr)
            s.*field.whole = (int) proc.param (row.param);
    }

    // The store holds in memory (and in the saved state) even when the file cannot be written.
    writeStoresFile();

    state.modified = false;
    state.curStore = n;
}

void FrontPanel::recallFrom (int n)
{
    const auto& s = state.stores[(size_t) n];
    const auto previous = state.currentProgram;
    const auto prog = orva::clampProgram (s.prog);

    state.currentProgram = prog;
    proc.audioProgram.exchange (prog);

    // A recall is not a program load: no load values, and "program" moves only if it must.
    if (prog != previous)
        proc.setParam (orva::Param::program, (float) prog);

    for (const auto& row : orva::kParameters)
    {
        const auto& field = row.store;
        if (field.real != nullptr)
            proc.setParam (row.param, s.*field.real);
        else if (field.whole != nullptr)
            proc.setParam (row.param, (float) (s.*field.whole));
    }

    state.modified = false;
    state.curStore = n;
    state.lastRecall = n;

    // Not a program load, but the host's program list follows the sound.
    if (prog != previous)
        proc.tellHostProgramChanged();
}
