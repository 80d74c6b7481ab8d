#include "PanelLimits.h"

#include "engine/Programs.h"

namespace orvarender
{
namespace
{
juce::String decimal (double v)
{
    return juce::String (v, 1);
}

struct Reader
{
    OrvaHost& host;

    const HostedParam& param (const char* id) const
    {
        const auto* p = host.findParam (id);
        jassert (p != nullptr); // load() refuses a module without every parameter
        return *p;
    }

    juce::String text (const char* id) const
    {
        const auto& p = param (id);
        return p.param->getText (p.param->getValue(), 128);
    }

    double number (const char* id) const { return text (id).getDoubleValue(); }
};
} // namespace

juce::StringArray panelWarnings (OrvaHost& host, const juce::StringArray& namedIds)
{
    const Reader read { host };
    juce::StringArray notes;

    const int index = host.findProgram (read.text ("program"));
    if (index < 0)
        return notes;
    const auto& row = orva::programRow (index);
    const juce::String name (row.name);
    const bool isEcho = row.hasEchoSides();

    // The decay limits hold for every program (for ECHO they bound its feedback).
    const auto decay = read.number ("decay");
    if (decay < row.decayMin - 0.001 || decay > row.decayMax + 0.001)
    {
        const juce::String unit (isEcho ? "" : " s");
        notes.add ("decay " + decimal (decay) + unit + " is outside the panel range of " + name + " (" + decimal (row.decayMin)
                   + " to " + decimal (row.decayMax) + unit + "); the unit runs it at "
                   + decimal (juce::jlimit ((double) row.decayMin, (double) row.decayMax, decay)) + unit);
    }

    const auto predelay = read.number ("predelay");
    if (! isEcho && predelay > row.maxPredelay)
        notes.add (row.maxPredelay == 0 ? name + " has no pre-delay: predelay " + juce::String ((int) predelay) + " ms has no effect"
                                        : "predelay " + juce::String ((int) predelay) + " ms is beyond the panel limit of " + name
                                              + " (" + juce::String (row.maxPredelay) + " ms); the unit runs it at "
                                              + juce::String (row.maxPredelay) + " ms");

    struct Unused
    {
        const char* id;
        bool used;
        const char* why;
    };
    const Unused unused[] = {
        { "low", row.hasLow, "has no low decay filter" },
        { "high", row.hasHigh, "has no high decay filter" },
        { "predelayB", isEcho, "uses no echo B values (only ECHO does)" },
        { "decayB", isEcho, "uses no echo B values (only ECHO does)" },
        { "lowB", isEcho, "uses no echo B values (only ECHO does)" },
        { "highB", isEcho, "uses no echo B values (only ECHO does)" },
        { "echoside", isEcho, "has no echo sides (only ECHO does)" },
    };
    for (const auto& u : unused)
        if (! u.used && namedIds.contains (u.id))
            notes.add (name + " " + u.why + ": " + u.id + "=" + read.text (u.id) + " has no effect");

    if (read.param ("power").param->getValue() < 0.5f)
        notes.add ("power is off: the unit is silent, so the output is silence");

    return notes;
}
} // namespace orvarender
