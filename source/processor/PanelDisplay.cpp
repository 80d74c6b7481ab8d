/*
 * Builds a complete snapshot of the front panel from its state and the current parameters, without
 * changing either. The texts come first, chosen by the program's row and, for a program with echo
 * sides, by the side being edited. The selected function's field is then overwritten by a typed
 * entry and last by an error, and the lamps are set.
 */
#include "processor/OrvaProcessor.h"

namespace
{
juce::String stepText (int fn, const orva::ProgramDef& row)
{
    switch (fn)
    {
        case 0: return "1";
        case 1: return (row.maxPredelay != 0 || row.hasEchoSides()) ? juce::String (row.predelayStep) : juce::String();
        case 2: return "0.1";
        case 3: return row.hasLow ? "1" : "";
        case 4: return row.hasHigh ? "1" : "";
        // Store and recall have no step, so both step texts stay empty.
        default: return {};
    }
}
} // namespace

FrontPanel::Display FrontPanel::makeDisplay (uint32_t nowMs) const
{
    Display d;

    // A switched-off unit shows nothing at all, not even the edited mark.
    if (! powerOn())
    {
        d.off = true;
        return d;
    }

    const auto& row = orva::programRow (state.currentProgram);
    const bool echoB = echoBEdited();

    d.progText = OrvaProcessor::fmtProgramNumber (orva::clampProgram (state.currentProgram));

    if (row.maxPredelay != 0 || row.hasEchoSides())
        d.predelayText = proc.panelText (echoB ? orva::Param::predelayB : orva::Param::predelay);

    d.decayText = proc.panelText (echoB ? orva::Param::decayB : orva::Param::decay);

    if (row.hasLow)
        d.lowText = proc.panelText (echoB ? orva::Param::lowB : orva::Param::low);

    if (row.hasHigh)
        d.highText = proc.panelText (echoB ? orva::Param::highB : orva::Param::high);

    if (row.hasEchoSides())
        d.nameText = echoB ? "ECHO B" : "ECHO A";
    else
        d.nameText = row.name;

    // An edit hides the store number: store 3 shows "3" until modified is set, then "t".
    d.storeText = state.modified ? juce::String ("t") : (state.curStore >= 1 ? juce::String (state.curStore) : juce::String ("-"));
    d.recallText = state.lastRecall >= 1 ? juce::String (state.lastRecall) : juce::String ("-");

    const auto fn = juce::jlimit (0, 6, state.selected);
    const auto step = stepText (fn, row);
    if (step.isNotEmpty())
    {
        d.stepDownText = "-" + step;
        d.stepUpText = "+" + step;
    }

    // Ordered by function number; the clamp above keeps fn within these seven even after restore()
    // took another number.
    juce::String* fields[] = { &d.progText, &d.predelayText, &d.decayText, &d.lowText,
                               &d.highText, &d.storeText, &d.recallText };
    auto& field = *fields[fn];

    if (state.entryActive)
    {
        // On the filters the "*" key is the minus sign.
        auto text = ((fn == 3 || fn == 4) && state.entry.startsWithChar ('.')) ? "-" + state.entry.substring (1) : state.entry;

        // An empty entry blinks a cursor: "_" from 0 to 259 ms, blank from 260 to 519.
        if (text.isEmpty())
            text = ((nowMs / 260u) % 2u == 1u) ? " " : "_";

        field = text;
    }

    if (nowMs < state.errorUntil)
        field = "E";

    d.lamp[0] = state.potLinked;
    // Lamps 1 to 7 belong to functions 0 to 6.
    d.lamp[(size_t) fn + 1] = true;
    d.blink[(size_t) fn + 1] = state.entryActive;
    d.lamp[8] = state.nudgeDir < 0;
    d.lamp[9] = state.nudgeDir > 0;

    d.off = false;
    d.modified = state.modified;
    return d;
}
