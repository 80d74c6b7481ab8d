// The processor as the host first meets it: parameters, programs, buses.

#include <gtest/gtest.h>

#include "processor/OrvaProcessor.h"
#include "reliability/Harness.h"

#include <thread>

namespace
{
// One row of the expected host list. start, end and def are plain values in the parameter's own
// unit, not the 0 to 1 form used for automation, and an interval of 0 means the parameter has no
// steps.
struct ExpectedParam
{
    const char* name;
    float start, end, interval, def;
    const char* label;
};

// The host's parameter list, in the order of the parameter table (whose IDs
// the saved-state fixtures of tests/compat pin).
const ExpectedParam kLayout[] = {
    { "Program", 0, 17, 1, 0, "" },
    { "Pre-Delay", 0, 1200, 1, 0, "ms" },
    { "Decay Time", 0, 9.9f, 0.1f, 4.0f, "s" },
    { "Decay Filter Low", -9, 9, 1, 0, "" },
    { "Decay Filter High", -9, 0, 1, -4, "" },
    { "Echo B Delay", 0, 400, 1, 125, "ms" },
    { "Echo B Feedback", 0, 9.9f, 0.1f, 3.0f, "" },
    { "Echo B Filter Low", -9, 9, 1, 0, "" },
    { "Echo B Filter High", -9, 0, 1, -2, "" },
    { "Echo Output Edited", 0, 1, 1, 0, "" },
    { "Input Level", 1, 10, 0, 7, "" },
    { "Output Level", 1, 10, 0, 7, "" },
    { "Dry/Wet", 0, 100, 0.1f, 100, "%" },
    { "Power", 0, 1, 1, 1, "" },
};

/** Counts the program-changed notices the host receives. */
struct ProgramNoticeSpy : juce::AudioProcessorListener
{
    // Registers for the spy's whole life. The destructor still uses proc, so a spy must be
    // declared after the processor it watches and is then destroyed first.
    explicit ProgramNoticeSpy (OrvaProcessor& p) : proc (p) { proc.addListener (this); }
    ~ProgramNoticeSpy() override { proc.removeListener (this); }

    // Pure virtual in the JUCE listener, so it needs a body even though parameter changes are not
    // counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
    {
        // A ChangeDetails can also report other changes, such as latency, so only those that flag
        // the program are counted.
        notices += d.programChanged ? 1 : 0;
    }

    OrvaProcessor& proc;
    // A plain int without locking: the tests read it only after any other thread has been joined.
    int notices = 0;
};
} // namespace

// Walks the host's list, kLayout and orva::kParameters with one shared index, so it pins the order
// of the parameters as well as their contents.
TEST (ProcessorShell, ParameterLayoutMatchesTheHostList)
{
    OrvaProcessor proc;
    const auto& params = proc.getParameters();
    // Both size checks are assertions because the loop indexes two tables by the host list's
    // length; a longer list would read past their ends.
    ASSERT_EQ (params.size(), (int) std::size (kLayout));
    ASSERT_EQ (std::size (kLayout), orva::kNumParams);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto* id = orva::kParameters[(size_t) i].id;
        SCOPED_TRACE (id);
        // The plain-value range and the conversions belong to RangedAudioParameter, hence the cast
        // and the assertion before the pointer is used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), id);
        // JUCE uses the hint to order parameters in Audio Units, so a changed hint can reorder
        // what such a host sees.
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (64), kLayout[i].name);
        EXPECT_EQ (p->getLabel(), kLayout[i].label);
        const auto& r = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (r.start, kLayout[i].start);
        EXPECT_FLOAT_EQ (r.end, kLayout[i].end);
        EXPECT_FLOAT_EQ (r.interval, kLayout[i].interval);
        // A skew of 1 keeps the mapping linear: half of the automation range is the middle of the
        // plain range.
        EXPECT_FLOAT_EQ (r.skew, 1.0f);
        // The live value and the declared default are checked separately. Defaults are kept in 0
        // to 1 form, where a decay of 4.0 out of 9.9 is about 0.404, so the way back needs a small
        // tolerance.
        EXPECT_NEAR (proc.param (id), kLayout[i].def, 1e-5f);
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), kLayout[i].def, 1e-5f);
    }

    // Flat: the host sees no groups.
    EXPECT_TRUE (proc.getParameterTree().getSubgroups (false).isEmpty());
}

// No program is loaded here, so this ties the parameter defaults to row 0 of the program table:
// changing one without the other fails.
TEST (ProcessorShell, DefaultsAreTheLoadValuesOfAmbience)
{
    OrvaProcessor proc;
    const auto& row = orva::kPrograms[0];
    // The program is held in three places, the parameter, the host's current index and the audio
    // side's audioProgram, and all three must agree from the start.
    EXPECT_EQ (proc.param (orva::Param::program), 0.0f);
    EXPECT_EQ (proc.param (orva::Param::predelay), (float) row.predelayDefault);
    EXPECT_FLOAT_EQ (proc.param (orva::Param::decay), row.decayDefault);
    EXPECT_EQ (proc.param (orva::Param::low), (float) row.lowDefault);
    EXPECT_EQ (proc.param (orva::Param::high), (float) row.highDefault);
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    EXPECT_EQ (proc.audioProgram.load(), 0);
}

// Each case sends a plain value through setParam and reads back what the parameter kept, after the
// limit to its range and the rounding to its step.
TEST (ProcessorShell, SetParamClampsSnapsAndIgnoresUnknownIds)
{
    using orva::Param;
    struct Case
    {
        Param param;
        float in;
        float expected;
    };
    // For decay, with steps of 0.1, an input of 2.56 lies between 2.5 and 2.6 and lands on the
    // nearer 2.6; 42 is first cut to the upper end, 9.9.
    const Case cases[] = {
        { Param::high, 3.0f, 0.0f }, // the high filter ends at 0
        { Param::high, -12.0f, -9.0f },
        { Param::decay, 2.56f, 2.6f }, // snapped to tenths
        { Param::decay, 42.0f, 9.9f },
        { Param::predelay, 12.4f, 12.0f },
        { Param::predelay, -5.0f, 0.0f },
        { Param::in, 3.14159f, 3.14159f }, // continuous
        { Param::out, 0.0f, 1.0f },
        { Param::mix, 33.333f, 33.3f },
        { Param::low, 4.6f, 5.0f },
        { Param::echoside, 1.0f, 1.0f },
        { Param::power, 0.0f, 0.0f },
    };

    // By enumerator and by ID string alike.
    for (const auto& c : cases)
    {
        const juce::String id (orva::paramId (c.param));
        SCOPED_TRACE (id + " <- " + juce::String (c.in));
        // Two new processors for each case, so neither form of setParam can pass on a value left
        // by the other or by an earlier case.
        OrvaProcessor byParam, byId;
        byParam.setParam (c.param, c.in);
        byId.setParam (id, c.in);
        EXPECT_NEAR (byParam.param (c.param), c.expected, 1e-4f);
        EXPECT_NEAR (byId.param (id), c.expected, 1e-4f);
    }

    OrvaProcessor proc;
    proc.setParam ("nonsense", 5.0f); // no effect, no crash
    // Pre-delay starts at 0 and could hold a 5, so a write that fell through to it would show.
    EXPECT_EQ (proc.param (orva::Param::predelay), 0.0f);
}

// Pins the exact characters, padding included, since the panel's text depends on them.
TEST (ProcessorShell, PanelTextForms)
{
    OrvaProcessor proc;
    // Zero gets a space where the other values have a sign, so each form is two characters wide.
    EXPECT_EQ (proc.fmtFilter (0), " 0");
    EXPECT_EQ (proc.fmtFilter (9), "+9");
    EXPECT_EQ (proc.fmtFilter (3), "+3");
    EXPECT_EQ (proc.fmtFilter (-9), "-9");
    EXPECT_EQ (proc.fmtFilter (-4), "-4");

    EXPECT_EQ (OrvaProcessor::fmtDecay (0.1f), "0.1");
    EXPECT_EQ (OrvaProcessor::fmtDecay (9.9f), "9.9");
    EXPECT_EQ (OrvaProcessor::fmtDecay (4.0f), "4.0");
    EXPECT_EQ (OrvaProcessor::fmtDecay (0.0f), "0.0");
    // A decay that is slightly off its step in single precision must still show as one clean
    // decimal.
    EXPECT_EQ (OrvaProcessor::fmtDecay (2.6000001f), "2.6");

    EXPECT_EQ (OrvaProcessor::fmtPredelay (0.0f), "0");
    // Pre-delay drops the fraction instead of rounding: 125.9 shows as 125, not 126.
    EXPECT_EQ (OrvaProcessor::fmtPredelay (125.9f), "125");
    EXPECT_EQ (OrvaProcessor::fmtPredelay (1200.0f), "1200");

    // Indices count from 0 and the shown numbers from 1, padded to two digits.
    EXPECT_EQ (OrvaProcessor::fmtProgramNumber (0), "01");
    EXPECT_EQ (OrvaProcessor::fmtProgramNumber (17), "18");
}

// Host names are the shown number, a space and the table's name. An index outside 0 to 17 gives an
// empty string.
TEST (ProcessorShell, HostProgramList)
{
    OrvaProcessor proc;
    EXPECT_EQ (proc.getNumPrograms(), 18);
    EXPECT_EQ (proc.getProgramName (0), "01 AMBIENCE");
    EXPECT_EQ (proc.getProgramName (9), "10 REVERSE2");
    EXPECT_EQ (proc.getProgramName (17), "18 NONLIN 1");
    EXPECT_EQ (proc.getProgramName (18), "");
    EXPECT_EQ (proc.getProgramName (-1), "");

    // The choice items are the bare names, in table order.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (proc.apvts.getParameter (orva::paramId (orva::Param::program)));
    // The pointer and the size are asserted first because the loop dereferences the one and relies
    // on the other.
    ASSERT_NE (choice, nullptr);
    ASSERT_EQ (choice->choices.size(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (choice->choices[i], orva::kPrograms[i].name);

    // A rename by the host is ignored, and index 3 keeps the name from the table.
    proc.changeProgramName (3, "MINE");
    EXPECT_EQ (proc.getProgramName (3), "04 PLATE A1");
}

// Sets a plain value and compares the text panelText builds from it, so the formatting is tested
// together with the choice of format for each parameter.
TEST (ProcessorShell, EveryParameterShowsInItsPanelTextForm)
{
    using orva::Param;
    struct Case
    {
        Param param;
        float value;
        const char* text;
    };
    const Case cases[] = {
        { Param::program, 11.0f, "12" },
        { Param::predelay, 1200.0f, "1200" },
        { Param::predelayB, 125.0f, "125" },
        { Param::decay, 4.0f, "4.0" },
        { Param::decay, 0.1f, "0.1" },
        { Param::decayB, 9.9f, "9.9" },
        { Param::low, 0.0f, " 0" },
        { Param::lowB, 9.0f, "+9" },
        { Param::high, -4.0f, "-4" },
        { Param::highB, -9.0f, "-9" },
        { Param::in, 4.0f, "4.0" },
        { Param::out, 10.0f, "10.0" },
        { Param::power, 0.0f, "off" },
        { Param::power, 1.0f, "on" },
        { Param::echoside, 1.0f, "" }, // the name field says which echo
        { Param::mix, 50.0f, "" },     // not on the panel
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (orva::paramId (c.param)) + " = " + juce::String (c.value));
        // A new processor for each case keeps every other parameter at its default.
        OrvaProcessor proc;
        proc.setParam (c.param, c.value);
        EXPECT_EQ (proc.panelText (c.param), c.text);
    }
}

// Separates selecting the current index, which must leave edits alone, from selecting another,
// which loads that row's values over them.
TEST (ProcessorShell, SetCurrentProgramLoadsOnlyANewIndex)
{
    OrvaProcessor proc;
    // 7.7 is far from the default of 4.0, so a reload of program 0 would be noticed.
    proc.setParam (orva::Param::decay, 7.7f);
    proc.setCurrentProgram (0); // the current index: edits survive
    EXPECT_FLOAT_EQ (proc.param (orva::Param::decay), 7.7f);

    proc.setCurrentProgram (12); // ROOM B1 with its load values
    EXPECT_EQ (proc.getCurrentProgram(), 12);
    EXPECT_EQ (proc.audioProgram.load(), 12);
    EXPECT_EQ (proc.param (orva::Param::program), 12.0f);
    EXPECT_EQ (proc.param (orva::Param::predelay), 5.0f);
    EXPECT_NEAR (proc.param (orva::Param::decay), 0.4f, 1e-5f);
    EXPECT_EQ (proc.param (orva::Param::high), -3.0f);

    proc.setCurrentProgram (40); // clamped by the load
    EXPECT_EQ (proc.getCurrentProgram(), 17);
    // The index is 17 by now, so -5 also counts as a new one and is limited to 0.
    proc.setCurrentProgram (-5);
    EXPECT_EQ (proc.getCurrentProgram(), 0);
}

// Changes the program in three ways: by calling the listener directly, through the parameter on
// this thread, and through the parameter on another thread. The audio side follows at once in each
// case; the host's index follows at once only on the message thread.
TEST (ProcessorShell, ProgramListenerFollowsOnlyOnTheMessageThread)
{
    struct Case
    {
        float value;
        int expected;
    };
    // The direct call bypasses the parameter's own range, so the listener itself must make a valid
    // index: 6.4 becomes 6, 25 becomes 17 and -3 becomes 0.
    for (const auto c : { Case { 6.4f, 6 }, Case { 25.0f, 17 }, Case { -3.0f, 0 } })
    {
        OrvaProcessor proc;
        // Both values are moved off their defaults, 0 and 4.0, so that a load of the program could
        // show.
        proc.setParam (orva::Param::predelay, 77.0f);
        proc.setParam (orva::Param::decay, 1.5f);
        // The listener sees the plain value exactly as the tree reports it.
        proc.parameterChanged (orva::paramId (orva::Param::program), c.value);
        EXPECT_EQ (proc.audioProgram.load(), c.expected);
        EXPECT_EQ (proc.getCurrentProgram(), c.expected);
        // Only the algorithm changes; the sound's values stay.
        EXPECT_EQ (proc.param (orva::Param::predelay), 77.0f);
        EXPECT_FLOAT_EQ (proc.param (orva::Param::decay), 1.5f);
    }

    {
        // Through the parameter itself, as a generic host editor would: the
        // host is told at once.
        OrvaProcessor proc;
        ProgramNoticeSpy host (proc);
        proc.setParam (orva::Param::program, 6.0f);
        EXPECT_EQ (proc.audioProgram.load(), 6);
        EXPECT_EQ (proc.getCurrentProgram(), 6);
        EXPECT_EQ (proc.param (orva::Param::predelay), 0.0f); // not a program load
        // Exactly one: a second notice for the same change would fail too.
        EXPECT_EQ (host.notices, 1);
    }

    {
        // Host automation on another thread moves only the audio side there;
        // the message thread follows soon after and tells the host.
        OrvaProcessor proc;
        ProgramNoticeSpy host (proc);
        std::thread other ([&] { proc.setParam (orva::Param::program, 9.0f); });
        // The join comes before the checks, so the change has been made in full, yet this thread
        // has not handled any message since.
        other.join();
        EXPECT_EQ (proc.audioProgram.load(), 9);
        // The host's index and the notice wait for the message thread, which is this one; they
        // stay unchanged until messages are pumped below.
        EXPECT_EQ (proc.getCurrentProgram(), 0);
        EXPECT_EQ (host.notices, 0);

        orvatest::pumpMessages (300);
        EXPECT_EQ (proc.getCurrentProgram(), 9);
        EXPECT_EQ (host.notices, 1);
        EXPECT_EQ (proc.param (orva::Param::predelay), 0.0f); // still not a program load
    }

    OrvaProcessor proc;
    // The ID must be checked before the value: taken as a program, this decay of 5 would select
    // index 5.
    proc.parameterChanged (orva::paramId (orva::Param::decay), 5.0f);
    EXPECT_EQ (proc.audioProgram.load(), 0);
}

// The input may be mono or stereo and must be present; the output must be stereo.
TEST (ProcessorShell, BusLayouts)
{
    using CS = juce::AudioChannelSet;
    OrvaProcessor proc;

    // Builds a layout with one bus for each listed channel set, so an empty list means no bus at
    // all.
    auto layout = [] (std::initializer_list<CS> ins, std::initializer_list<CS> outs) {
        juce::AudioProcessor::BusesLayout l;
        for (auto& c : ins) l.inputBuses.add (c);
        for (auto& c : outs) l.outputBuses.add (c);
        return l;
    };

    EXPECT_TRUE (proc.checkBusesLayoutSupported (layout ({ CS::stereo() }, { CS::stereo() })));
    EXPECT_TRUE (proc.checkBusesLayoutSupported (layout ({ CS::mono() }, { CS::stereo() })));
    // A missing bus and a disabled one are different cases. JUCE refuses a layout whose bus count
    // differs from the processor's, while the disabled bus in the next line keeps the count and
    // must be refused by the processor's own rule.
    EXPECT_FALSE (proc.checkBusesLayoutSupported (layout ({}, { CS::stereo() })));
    EXPECT_FALSE (proc.checkBusesLayoutSupported (layout ({ CS::disabled() }, { CS::stereo() })));
    EXPECT_FALSE (proc.checkBusesLayoutSupported (layout ({ CS::stereo() }, { CS::mono() })));
    EXPECT_FALSE (proc.checkBusesLayoutSupported (layout ({ CS::create5point1() }, { CS::stereo() })));
    EXPECT_FALSE (proc.checkBusesLayoutSupported (layout ({ CS::stereo() }, {})));
    // Mono is accepted as an input only, never as an output.
    EXPECT_FALSE (proc.checkBusesLayoutSupported (layout ({ CS::mono() }, { CS::mono() })));

    // The buses the processor starts with.
    EXPECT_EQ (proc.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (proc.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (proc.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (proc.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorShell, HostFacingFacts)
{
    OrvaProcessor proc;
    EXPECT_EQ (proc.getName(), "ORVA9");
    EXPECT_FALSE (proc.acceptsMidi());
    EXPECT_FALSE (proc.producesMidi());
    EXPECT_TRUE (proc.hasEditor());
    // Tells the host how long to go on calling the processor after the input ends, so that the
    // reverb can ring out.
    EXPECT_DOUBLE_EQ (proc.getTailLengthSeconds(), 12.0);
    // With a latency of 0 the host does not shift other tracks to compensate.
    EXPECT_EQ (proc.getLatencySamples(), 0);
    // The type becomes the root tag when the tree is turned into XML, so renaming it changes the
    // form of the state.
    EXPECT_EQ (proc.apvts.state.getType().toString(), "ORVA9");
}

TEST (ProcessorShell, ProgramTableRows)
{
    // The rows other Parts lean on most.
    const auto& freeze = orva::kPrograms[10];
    // The name is a C string, so STREQ compares the characters and not the addresses.
    EXPECT_STREQ (freeze.name, "FREEZE");
    EXPECT_EQ (freeze.maxPredelay, 0);
    EXPECT_FALSE (freeze.hasLow);
    EXPECT_FALSE (freeze.hasHigh);
    EXPECT_EQ (freeze.decayMin, 0.0f);
    EXPECT_EQ (freeze.decayMax, 9.9f);
    EXPECT_EQ (freeze.decayDefault, 0.0f);

    EXPECT_EQ (orva::kPrograms[12].decayMin, 0.1f);
    EXPECT_EQ (orva::kPrograms[12].decayMax, 0.7f);
    EXPECT_EQ (orva::kPrograms[15].maxPredelay, 810);
    EXPECT_FALSE (orva::kPrograms[15].hasLow || orva::kPrograms[15].hasHigh);

    for (int i = 0; i < orva::kNumPrograms; ++i)
    {
        const auto& row = orva::kPrograms[i];
        SCOPED_TRACE (row.name);
        // The type must equal the row's index, so rows cannot be reordered on their own.
        EXPECT_EQ (row.type, i);
        EXPECT_LE (std::strlen (row.name), 8u);
        // Only row 5 moves its pre-delay in steps of 1; the others use 10.
        EXPECT_EQ (row.predelayStep, i == 5 ? 1 : 10);
        EXPECT_EQ (row.lowDefault, (i == 4 || i == 14) ? 1 : 0);
        // Together with the next line this keeps the default between the row's limits, so a load
        // never starts outside them.
        EXPECT_LE (row.decayMin, row.decayDefault);
        EXPECT_LE (row.decayDefault, row.decayMax);
        EXPECT_LE (row.predelayDefault, row.maxPredelay);
    }
}
