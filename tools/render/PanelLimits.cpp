/*
 * Compares the values the host reports with the limits of the running program's row and turns each
 * mismatch into a sentence for the user. Values are taken as display text and parsed back, so they
 * carry the units the row uses. Decay and pre-delay are checked first, then parameters the program
 * leaves unused, then power. No parameter is set on the way.
 */
#include "PanelLimits.h"

#include "engine/Programs.h"
#include "processor/ParameterTable.h"

#include <vector>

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

    const HostedParam& param (orva::Param which) const
    {
        const auto* p = host.findParam (orva::paramId (which));
        jassert (p != nullptr); // load() refuses a module without every parameter
        return *p;
    }

    // getValue() is the normalised 0 to 1 position; getText() turns it into what the host would
    // display, cut at 128 characters.
    juce::String text (orva::Param which) const
    {
        const auto& p = param (which);
        return p.param->getText (p.param->getValue(), 128);
    }

    // getDoubleValue() reads the leading number and ignores what follows, so "2.5 s" gives 2.5.
    double number (orva::Param which) const { return text (which).getDoubleValue(); }
};
} // namespace

juce::StringArray panelWarnings (OrvaHost& host, const juce::StringArray& namedIds)
{
    using orva::Param;
    const Reader read { host };
    juce::StringArray notes;

    const int index = host.findProgram (read.text (Param::program));
    if (index < 0)
        return notes;
    const auto& row = orva::programRow (index);
    const juce::String name (row.name);
    const bool isEcho = row.hasEchoSides();

    // The decay limits hold for every program (for ECHO they bound its feedback).
    const auto decay = read.number (Param::decay);
    // A limit such as 0.6 has no exact binary form, so the 0.001 margin keeps a value set right at
    // the limit from being reported.
    if (decay < row.decayMin - 0.001 || decay > row.decayMax + 0.001)
    {
        const juce::String unit (isEcho ? "" : " s");
        notes.add ("decay " + decimal (decay) + unit + " is outside the panel range of " + name + " (" + decimal (row.decayMin)
                   + " to " + decimal (row.decayMax) + unit + "); the unit runs it at "
                   + decimal (juce::jlimit ((double) row.decayMin, (double) row.decayMax, decay)) + unit);
    }

    const auto predelay = read.number (Param::predelay);
    // Strictly greater, so a pre-delay of 0 gives no note even where the limit is 0.
    if (! isEcho && predelay > row.maxPredelay)
        notes.add (row.maxPredelay == 0 ? name + " has no pre-delay: predelay " + juce::String ((int) predelay) + " ms has no effect"
                                        : "predelay " + juce::String ((int) predelay) + " ms is beyond the panel limit of " + name
                                              + " (" + juce::String (row.maxPredelay) + " ms); the unit runs it at "
                                              + juce::String (row.maxPredelay) + " ms");

    struct Unused
    {
        Param param;
        bool used;
        const char* why;
    };
    std::vector<Unused> unused {
        { Param::low, row.hasLow, "has no low decay filter" },
        { Param::high, row.hasHigh, "has no high decay filter" },
    };
    for (const auto& def : orva::kParameters)
        if (def.echoOnly)
            unused.push_back ({ def.param, isEcho, def.param == Param::echoside ? "has no echo sides (only ECHO does)" : "uses no echo B values (only ECHO does)" });

    for (const auto& u : unused)
    {
        const juce::String id (orva::paramId (u.param));
        // Unused parameters are reported only when the command line named them; otherwise their
        // value was not the user's choice.
        if (! u.used && namedIds.contains (id))
            notes.add (name + " " + u.why + ": " + id + "=" + read.text (u.param) + " has no effect");
    }

    if (read.param (Param::power).param->getValue() < 0.5f)
        notes.add ("power is off: the unit is silent, so the output is silence");

    return notes;
}
} // namespace orvarender
