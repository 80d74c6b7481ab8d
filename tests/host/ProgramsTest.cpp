// The host's program list: eighteen numbered names, and choosing one from the
// host loads it, so that the sound values jump to the program's load values.

#include "HostedOrva.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ProgramCase
{
    const char* hostName;
    int predelay; // ms
    float decay;  // s
    int low;
    int high;
};

const ProgramCase kPrograms[] = {
    { "01 AMBIENCE", 0, 4.0f, 0, -4 },
    { "02 ROOM A1", 10, 1.2f, 0, -7 },
    { "03 HALL C1", 30, 2.4f, 0, -3 },
    { "04 PLATE A1", 0, 2.0f, 0, -2 },
    { "05 HALL B3", 40, 2.8f, 1, -4 },
    { "06 CHORUS", 20, 3.0f, 0, -2 },
    { "07 ECHO", 375, 3.0f, 0, -2 },
    { "08 NONLIN 2", 0, 3.0f, 0, -2 },
    { "09 REVERSE1", 0, 4.0f, 0, -2 },
    { "10 REVERSE2", 0, 4.0f, 0, -2 },
    { "11 FREEZE", 0, 0.0f, 0, 0 },
    { "12 ROOM A0", 10, 1.2f, 0, -5 },
    { "13 ROOM B1", 5, 0.4f, 0, -3 },
    { "14 HALL A1", 30, 2.6f, 0, -3 },
    { "15 PLATE B1", 0, 2.4f, 1, -1 },
    { "16 DELAY", 250, 0.0f, 0, 0 },
    { "17 IMAGE P1", 0, 3.0f, 0, -2 },
    { "18 NONLIN 1", 0, 3.0f, 0, -2 },
};

class HostPrograms : public orvahost::InstanceTest
{
protected:
    HostPrograms() : InstanceTest (true) {}

    float plain (const char* name) const
    {
        auto* p = orvahost::parameterNamed (*plugin, name);
        EXPECT_NE (p, nullptr) << name;
        return p == nullptr ? -1.0e9f : p->getCurrentValueAsText().getFloatValue();
    }

    juce::String text (const char* name) const
    {
        auto* p = orvahost::parameterNamed (*plugin, name);
        return p == nullptr ? juce::String() : p->getCurrentValueAsText();
    }
};
} // namespace

TEST_F (HostPrograms, EighteenNumberedNames)
{
    ASSERT_EQ (plugin->getNumPrograms(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (plugin->getProgramName (i), kPrograms[i].hostName) << i;
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST_F (HostPrograms, SelectingAProgramLoadsItsValues)
{
    // Visit every program, in an order that never selects the current one.
    for (int step = 0; step < 18; ++step)
    {
        const int i = (step * 7 + 5) % 18;
        const auto& c = kPrograms[i];
        SCOPED_TRACE (c.hostName);

        // An edit before the change, which the load must overwrite.
        orvahost::setText (*plugin, "Pre-Delay", "123");
        orvahost::setText (*plugin, "Decay Filter Low", "-9");
        orvahost::pump();

        plugin->setCurrentProgram (i);
        orvahost::pump();

        EXPECT_EQ (plugin->getCurrentProgram(), i);
        EXPECT_EQ (text ("Program"), juce::String (c.hostName).fromFirstOccurrenceOf (" ", false, false));
        EXPECT_FLOAT_EQ (plain ("Pre-Delay"), (float) c.predelay);
        EXPECT_NEAR (plain ("Decay Time"), c.decay, 1.0e-4f);
        EXPECT_FLOAT_EQ (plain ("Decay Filter Low"), (float) c.low);
        EXPECT_FLOAT_EQ (plain ("Decay Filter High"), (float) c.high);
    }
}

TEST_F (HostPrograms, EchoAlsoLoadsItsBSide)
{
    orvahost::setText (*plugin, "Echo B Delay", "10");
    orvahost::setText (*plugin, "Echo B Feedback", "9.9");
    orvahost::setText (*plugin, "Echo Output Edited", "B");
    orvahost::pump();

    plugin->setCurrentProgram (6);
    orvahost::pump();

    EXPECT_FLOAT_EQ (plain ("Echo B Delay"), 125.0f);
    EXPECT_NEAR (plain ("Echo B Feedback"), 3.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (plain ("Echo B Filter Low"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("Echo B Filter High"), -2.0f);
    EXPECT_EQ (text ("Echo Output Edited"), "A");
}

TEST_F (HostPrograms, ReselectingTheCurrentProgramKeepsEdits)
{
    plugin->setCurrentProgram (2);
    orvahost::pump();
    orvahost::setText (*plugin, "Decay Time", "7.7");
    orvahost::pump();

    plugin->setCurrentProgram (2);
    orvahost::pump();
    EXPECT_NEAR (plain ("Decay Time"), 7.7f, 1.0e-4f);
}

TEST_F (HostPrograms, AutomatingTheProgramParameterKeepsTheSoundValues)
{
    // Our own "Program" parameter changes only the algorithm; it does not load.
    orvahost::setText (*plugin, "Pre-Delay", "77");
    orvahost::pump();
    orvahost::setText (*plugin, "Program", "HALL C1");
    orvahost::pump();

    EXPECT_EQ (text ("Program"), "HALL C1");
    EXPECT_FLOAT_EQ (plain ("Pre-Delay"), 77.0f);
    EXPECT_NEAR (plain ("Decay Time"), 4.0f, 1.0e-4f);
}

namespace
{
// How the "Program" parameter moves without the host's program list.
enum class ProgramEdit
{
    hostEditor,    // the host's generic editor, on the message thread
    automationLane // an automation lane, played on the audio thread
};

struct ProgramEditCase
{
    const char* what;
    ProgramEdit edit;
    const char* program; // the parameter's text
    int index;
};

const ProgramEditCase kProgramEdits[] = {
    { "host editor, HALL C1", ProgramEdit::hostEditor, "HALL C1", 2 },
    { "host editor, NONLIN 1", ProgramEdit::hostEditor, "NONLIN 1", 17 },
    { "automation lane, ROOM B1", ProgramEdit::automationLane, "ROOM B1", 12 },
    { "automation lane, ECHO", ProgramEdit::automationLane, "ECHO", 6 },
};

void expectHostProgram (juce::AudioPluginInstance& p, const ProgramEditCase& c)
{
    EXPECT_EQ (p.getCurrentProgram(), c.index);
    EXPECT_EQ (p.getProgramName (p.getCurrentProgram()), juce::String (c.index + 1).paddedLeft ('0', 2) + " " + c.program);
    auto* param = orvahost::parameterNamed (p, "Program");
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getCurrentValueAsText(), c.program);
}
} // namespace

TEST_F (HostPrograms, TheHostsProgramFollowsTheProgramParameterAndSurvivesASave)
{
    for (const auto& c : kProgramEdits)
    {
        SCOPED_TRACE (c.what);
        plugin->setCurrentProgram (0);
        orvahost::pump();
        ASSERT_EQ (plugin->getCurrentProgram(), 0);

        auto* param = orvahost::parameterNamed (*plugin, "Program");
        ASSERT_NE (param, nullptr);
        const auto value = param->getValueForText (c.program);

        if (c.edit == ProgramEdit::hostEditor)
        {
            param->setValueNotifyingHost (value);
        }
        else
        {
            // The host plays the lane on its audio thread: the value reaches
            // the plug-in with the next block, before its controller hears of it.
            std::thread audio ([&] {
                param->setValue (value);
                orvahost::Runner (*plugin, hostBlock).silence (hostBlock);
            });
            audio.join();
        }
        orvahost::pump (300);
        expectHostProgram (*plugin, c);

        // Saved and reloaded, the host shows the program it showed before.
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        expectHostProgram (*plugin, c);

        auto reloaded = orvahost::createInstance (hostRate, hostBlock);
        ASSERT_NE (reloaded, nullptr);
        reloaded->setStateInformation (state.getData(), (int) state.getSize());
        orvahost::pump (300);
        expectHostProgram (*reloaded, c);
    }
}
