// The parameter list as a DAW shows it: the plug-in's fourteen parameters
// first, in order, with the names, units, step counts, range ends, defaults
// and texts the host reads through the wrapper, and the IDs under which
// projects store their automation.

#include "HostedOrva.h"

#include <gtest/gtest.h>

namespace
{
struct ParamCase
{
    const char* id; // our parameter ID; the VST3 ID is derived from it
    const char* name;
    const char* label;
    int steps;             // 0: continuous to the host (ints too: they snap, but
                           // the framework does not report them as stepped)
    const char* textAtMin; // text at normalised 0
    const char* textAtMax; // text at normalised 1
    float defaultNorm;
    const char* defaultText;
    const char* typed; // a typed value ...
    float typedNorm;   // ... and the normalised value it gives
};

// Floats show the framework's default text: as many decimals as the range's
// interval has, seven for a continuous range.
const ParamCase kParams[] = {
    { "program", "Program", "", 18, "AMBIENCE", "NONLIN 1", 0.0f, "AMBIENCE", "HALL C1", 2.0f / 17.0f },
    { "predelay", "Pre-Delay", "ms", 0, "0", "1200", 0.0f, "0", "250", 250.0f / 1200.0f },
    { "decay", "Decay Time", "s", 0, "0.0", "9.9", 4.0f / 9.9f, "4.0", "2.5", 2.5f / 9.9f },
    { "low", "Decay Filter Low", "", 0, "-9", "9", 0.5f, "0", "-3", 6.0f / 18.0f },
    { "high", "Decay Filter High", "", 0, "-9", "0", 5.0f / 9.0f, "-4", "-7", 2.0f / 9.0f },
    { "predelayB", "Echo B Delay", "ms", 0, "0", "400", 125.0f / 400, "125", "300", 0.75f },
    { "decayB", "Echo B Feedback", "", 0, "0.0", "9.9", 3.0f / 9.9f, "3.0", "9.9", 1.0f },
    { "lowB", "Echo B Filter Low", "", 0, "-9", "9", 0.5f, "0", "9", 1.0f },
    { "highB", "Echo B Filter High", "", 0, "-9", "0", 7.0f / 9.0f, "-2", "-9", 0.0f },
    { "echoside", "Echo Output Edited", "", 2, "A", "B", 0.0f, "A", "B", 1.0f },
    { "in", "Input Level", "", 0, "1.0000000", "10.0000000", 6.0f / 9.0f, "7.0000000", "4", 3.0f / 9.0f },
    { "out", "Output Level", "", 0, "1.0000000", "10.0000000", 6.0f / 9.0f, "7.0000000", "10", 1.0f },
    { "mix", "Dry/Wet", "%", 0, "0.0", "100.0", 1.0f, "100.0", "40", 0.4f },
    { "power", "Power", "", 2, "Off", "On", 1.0f, "On", "Off", 0.0f },
};

class HostParameters : public orvahost::InstanceTest
{
};

/** The VST3 parameter ID that the wrapper derives from a parameter ID: the
    32-bit string hash with the top bit cleared. Hosts store automation and
    MIDI learn under it, so it must never change between versions. */
juce::String vst3Id (const char* id)
{
    return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
}
} // namespace

TEST_F (HostParameters, FourteenInOrderThenTheWrappersBypassAndProgram)
{
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 16);

    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (params[i]->getName (128), kParams[i].name) << i;
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), vst3Id (kParams[i].id)) << kParams[i].id;
        EXPECT_TRUE (params[i]->isAutomatable()) << kParams[i].id;
    }

    // The VST3 wrapper adds a bypass switch and its program-change parameter.
    EXPECT_EQ (params[14]->getName (128), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), params[14]);
    EXPECT_EQ (params[15]->getName (128), "Program");
    EXPECT_EQ (params[15]->getNumSteps(), 18);
}

TEST_F (HostParameters, NamesUnitsRangesDefaultsAndTexts)
{
    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), 14);

    for (int i = 0; i < 14; ++i)
    {
        const auto& c = kParams[i];
        auto* p = params[i];
        SCOPED_TRACE (c.id);

        EXPECT_EQ (p->getLabel(), c.label);
        if (c.steps == 0)
        {
            EXPECT_FALSE (p->isDiscrete());
        }
        else
        {
            EXPECT_TRUE (p->isDiscrete());
            EXPECT_EQ (p->getNumSteps(), c.steps);
        }

        EXPECT_EQ (p->getText (0.0f, 128), c.textAtMin);
        EXPECT_EQ (p->getText (1.0f, 128), c.textAtMax);

        EXPECT_NEAR (p->getDefaultValue(), c.defaultNorm, 1.0e-6f);
        EXPECT_NEAR (p->getValue(), c.defaultNorm, 1.0e-6f);
        EXPECT_EQ (p->getText (p->getValue(), 128), c.defaultText);
        EXPECT_EQ (p->getCurrentValueAsText(), c.defaultText);

        // Linear ranges, snapped to their interval.
        EXPECT_NEAR (p->getValueForText (c.typed), c.typedNorm, 1.0e-5f) << c.typed;
    }
}

TEST_F (HostParameters, AValueSetByTheHostReadsBackAsItsText)
{
    struct Case
    {
        const char* name;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        { "Pre-Delay", "810", "810" },
        { "Decay Time", "2.56", "2.6" },   // snapped to the 0.1 s interval
        { "Decay Filter High", "3", "0" }, // the range ends at 0
        { "Decay Filter Low", "-9", "-9" },
        { "Dry/Wet", "40", "40.0" },
        { "Program", "DELAY", "DELAY" },
        { "Power", "Off", "Off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        orvahost::setText (*plugin, c.name, c.typed);
        orvahost::pump();
        auto* p = orvahost::parameterNamed (*plugin, c.name);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getCurrentValueAsText(), c.shown);
    }
}
