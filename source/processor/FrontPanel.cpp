/*
 * Answers whether the unit is on and which echo side is edited, and copies panel state to and from
 * its saved form, leaving the program number and the stores alone.
 */
#include "processor/OrvaProcessor.h"

bool FrontPanel::powerOn() const
{
    return proc.param (orva::Param::power) > 0.5f;
}

bool FrontPanel::echoBEdited() const
{
    return orva::programRow (state.currentProgram).hasEchoSides() && proc.param (orva::Param::echoside) > 0.5f;
}

void FrontPanel::followProgram (int index)
{
    state.currentProgram = orva::clampProgram (index);
}

void FrontPanel::markUnstored()
{
    state.modified = true;
    // lastRecall stays, so the display still shows the last recalled store.
    state.curStore = 0;
}

FrontPanel::Saved FrontPanel::saved() const
{
    // The values fill Saved by position, so their order must match its members.
    return { state.potPos, state.selected, state.potLinked, state.potFn, state.modified, state.curStore, state.lastRecall };
}

void FrontPanel::restore (const Saved& saved)
{
    state.potPos = saved.potPos;
    state.selected = saved.selected;
    state.potLinked = saved.potLinked;
    state.potFn = saved.potFn;
    state.modified = saved.modified;
    state.curStore = saved.curStore;
    state.lastRecall = saved.lastRecall;

    state.entry.clear();
    state.entryActive = false;
    state.errorUntil = 0;
    state.nudgeDir = 0;
}
