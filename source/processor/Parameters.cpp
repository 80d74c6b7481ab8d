#include "processor/OrvaProcessor.h"

juce::AudioProcessorValueTreeState::ParameterLayout OrvaProcessor::createLayout()
{
    using namespace juce;
    using Range = NormalisableRange<float>;

    StringArray programNames;
    for (const auto& row : orva::kPrograms)
        programNames.add (row.name);

    auto label = [] (const char* text) { return AudioParameterFloatAttributes().withLabel (text); };

    AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<AudioParameterChoice> (ParameterID { orva::id::program, 1 }, "Program", programNames, 0),
                std::make_unique<AudioParameterFloat> (ParameterID { orva::id::predelay, 1 }, "Pre-Delay", Range (0.0f, 1200.0f, 1.0f), 0.0f, label ("ms")),
                std::make_unique<AudioParameterFloat> (ParameterID { orva::id::decay, 1 }, "Decay Time", Range (0.0f, 9.9f, 0.1f), 4.0f, label ("s")),
                std::make_unique<AudioParameterInt> (ParameterID { orva::id::low, 1 }, "Decay Filter Low", -9, 9, 0),
                std::make_unique<AudioParameterInt> (ParameterID { orva::id::high, 1 }, "Decay Filter High", -9, 0, -4),
                std::make_unique<AudioParameterFloat> (ParameterID { orva::id::predelayB, 1 }, "Echo B Delay", Range (0.0f, 400.0f, 1.0f), 125.0f, label ("ms")),
                std::make_unique<AudioParameterFloat> (ParameterID { orva::id::decayB, 1 }, "Echo B Feedback", Range (0.0f, 9.9f, 0.1f), 3.0f),
                std::make_unique<AudioParameterInt> (ParameterID { orva::id::lowB, 1 }, "Echo B Filter Low", -9, 9, 0),
                std::make_unique<AudioParameterInt> (ParameterID { orva::id::highB, 1 }, "Echo B Filter High", -9, 0, -2),
                std::make_unique<AudioParameterChoice> (ParameterID { orva::id::echoside, 1 }, "Echo Output Edited", StringArray { "A", "B" }, 0),
                std::make_unique<AudioParameterFloat> (ParameterID { orva::id::in, 1 }, "Input Level", Range (1.0f, 10.0f, 0.0f), 7.0f),
                std::make_unique<AudioParameterFloat> (ParameterID { orva::id::out, 1 }, "Output Level", Range (1.0f, 10.0f, 0.0f), 7.0f),
                std::make_unique<AudioParameterFloat> (ParameterID { orva::id::mix, 1 }, "Dry/Wet", Range (0.0f, 100.0f, 0.1f), 100.0f, label ("%")),
                std::make_unique<AudioParameterBool> (ParameterID { orva::id::power, 1 }, "Power", true));
    return layout;
}

juce::String OrvaProcessor::fmtFilter (int value) const
{
    if (value > 0)
        return "+" + juce::String (value);
    if (value == 0)
        return " 0";
    return "-" + juce::String (-(juce::int64) value);
}

juce::String OrvaProcessor::fmtPredelay (float ms)
{
    return juce::String ((juce::int64) ms);
}

juce::String OrvaProcessor::fmtDecay (float value)
{
    // Rounded to tenths, always with one decimal: 4.0, 0.1, 9.9.
    const auto r = (juce::int64) std::lround ((double) value * 10.0);
    const auto sign = r < 0 ? juce::String ("-") : juce::String();
    const auto m = r < 0 ? -r : r;
    return sign + juce::String (m / 10) + "." + juce::String (m % 10);
}

juce::String OrvaProcessor::fmtProgramNumber (int index)
{
    return juce::String (index + 1).paddedLeft ('0', 2);
}
