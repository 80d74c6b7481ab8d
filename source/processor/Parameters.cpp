/*
 * Builds the host's parameters from the rows of the parameter table and writes their current
 * values as front panel text. createLayout passes each row to makeParameter, where the row's kind
 * picks the JUCE class. panelText reads the live value and lets the same row's text style pick the
 * formatter, so a change to a row can affect both.
 */
#include "processor/OrvaProcessor.h"

namespace
{
// Every ID is saved with version hint 1; a new version would make hosts see new parameters.
constexpr int kVersionHint = 1;

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const orva::ParameterDef& row)
{
    using namespace juce;
    const ParameterID id { row.id, kVersionHint };

    switch (row.kind)
    {
        case orva::ParamKind::choice:
        {
            StringArray items;
            for (const auto* item : row.choices)
                items.add (item);
            return std::make_unique<AudioParameterChoice> (id, row.name, items, (int) row.defaultValue,
                                                           AudioParameterChoiceAttributes().withLabel (row.label));
        }
        case orva::ParamKind::real:
            // An interval of 0, as in the rows of in and out, leaves the range continuous; decay's
            // 0.1 snaps to tenths.
            return std::make_unique<AudioParameterFloat> (id, row.name, NormalisableRange<float> (row.start, row.end, row.interval),
                                                          row.defaultValue, AudioParameterFloatAttributes().withLabel (row.label));
        case orva::ParamKind::whole:
            return std::make_unique<AudioParameterInt> (id, row.name, (int) row.start, (int) row.end, (int) row.defaultValue,
                                                        AudioParameterIntAttributes().withLabel (row.label));
        case orva::ParamKind::toggle:
            return std::make_unique<AudioParameterBool> (id, row.name, row.defaultValue > 0.5f,
                                                         AudioParameterBoolAttributes().withLabel (row.label));
    }
    // Reached only by a kind outside the four enumerators, and gives a null pointer.
    return {};
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout OrvaProcessor::createLayout()
{
    // Flat, in the table's order, which is also the host's parameter order.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : orva::kParameters)
        layout.add (makeParameter (row));
    return layout;
}

juce::String OrvaProcessor::panelText (orva::Param p) const
{
    const auto value = param (p);
    switch (orva::paramDef (p).text)
    {
        case orva::PanelText::programNumber: return fmtProgramNumber ((int) value);
        case orva::PanelText::wholeMs: return fmtPredelay (value);
        case orva::PanelText::tenths: return fmtDecay (value);
        case orva::PanelText::filterSteps: return fmtFilter ((int) value);
        case orva::PanelText::knobScale: return juce::String (value, 1);
        case orva::PanelText::onOff: return value > 0.5f ? "on" : "off";
        case orva::PanelText::none: break;
    }
    // echoside and mix end here with an empty string.
    return {};
}

juce::String OrvaProcessor::fmtFilter (int value) const
{
    if (value > 0)
        return "+" + juce::String (value);
    if (value == 0)
        return " 0";
    // Widened before negating, because the lowest int has no positive counterpart in int.
    return "-" + juce::String (-(juce::int64) value);
}

juce::String OrvaProcessor::fmtPredelay (float ms)
{
    // The cast drops the fraction instead of rounding: 124.9 shows as 124.
    return juce::String ((juce::int64) ms);
}

juce::String OrvaProcessor::fmtDecay (float value)
{
    // Rounded to tenths, always with one decimal: 4.0, 0.1, 9.9.
    const auto r = (juce::int64) std::lround ((double) value * 10.0);
    // The sign is kept apart because the division by 10 loses it: -0.4 gives r = -4 and m / 10 =
    // 0. A value that rounds to 0, such as -0.04, gets no minus.
    const auto sign = r < 0 ? juce::String ("-") : juce::String();
    const auto m = r < 0 ? -r : r;
    return sign + juce::String (m / 10) + "." + juce::String (m % 10);
}

juce::String OrvaProcessor::fmtProgramNumber (int index)
{
    // Index 0 gives 01, index 17 gives 18.
    return juce::String (index + 1).paddedLeft ('0', 2);
}
