// Parameter events inside a block take effect at their own sample: the
// output equals the processor's own when the same changes are made at the
// same samples through the processor directly. flush() sets values without
// audio. Events the host should not have sent (unknown IDs, out of order,
// past the block, not a number) change nothing that a well-formed list would
// not.

#include "ClapFixture.h"

namespace
{
using namespace orvaclaptest;
using orva::Param;

// Both sides of a comparison are prepared with this rate and with kBlock, since a mismatch would
// change the sound for reasons that have nothing to do with events.
constexpr double kRate = 48000.0;
// Event times are written against this size: 511 in a script is the last sample of a block, and
// 600 in the hostile lists lies past its end. A new size means going through those lists again.
constexpr uint32_t kBlock = 512;

// One case of automation: the program whose values are loaded first, then the events block by
// block. The list may be shorter than the eight blocks the test plays.
struct Script
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    int program;
    // events[k]: the events of block k, k = 0 .. 7
    std::vector<std::vector<ParamEvent>> events;
};

// The cases aim at the edges of splitting a block: the first sample (0), the second (1), the last
// (511), two events on one sample (100 and 100), and neighbours one sample apart, as with the
// program change at 200 and the decay at 201.
std::vector<Script> scripts()
{
    return {
        { "mix_and_levels", 2, { {}, { { 0, pid (Param::mix), 30.0 } }, { { 1, pid (Param::in), 9.5 }, { 300, pid (Param::out), 2.0 } }, { { 511, pid (Param::mix), 100.0 } } } },
        { "decay_and_filters", 3, { { { 37, pid (Param::decay), 6.5 } }, {}, { { 100, pid (Param::low), -6.0 }, { 100, pid (Param::high), -9.0 } }, { { 255, pid (Param::predelay), 120.0 } } } },
        { "program_switches", 0, { {}, { { 64, pid (Param::program), 6.0 } }, {}, { { 200, pid (Param::program), 10.0 }, { 201, pid (Param::decay), 0.1 } }, {}, { { 0, pid (Param::program), 15.0 } } } },
        { "power_off_and_on", 1, { { { 128, pid (Param::power), 0.0 } }, { { 300, pid (Param::power), 1.0 } } } },
        { "echo_b", 6, { { { 0, pid (Param::predelay), 2.0 }, { 0, pid (Param::predelayB), 3.0 } }, { { 400, pid (Param::echoside), 1.0 } }, { { 10, pid (Param::decayB), 8.0 }, { 11, pid (Param::lowB), 3.0 }, { 12, pid (Param::highB), -5.0 } }, { { 333, pid (Param::predelayB), 9.0 } } } },
        { "every_sample", 4, { { { 0, pid (Param::mix), 10.0 }, { 1, pid (Param::mix), 20.0 }, { 2, pid (Param::mix), 30.0 }, { 3, pid (Param::mix), 40.0 } } } },
    };
}

class ClapInBlockEvents : public ::testing::TestWithParam<Script>
{
};

// Plays the same noise and events through the plug-in and through a bare processor and wants
// identical samples; -1 from firstDifference stands for no difference. Both must start from the
// same values, rate and block size, or the comparison says nothing about event positions.
TEST_P (ClapInBlockEvents, ChangeTheSoundAtTheirSample)
{
    const auto& script = GetParam();
    Host host;
    ASSERT_TRUE (host.create());
    // Flushed before activation, just as the reference gets its values before prepareToPlay, so
    // both sides start up from the same state.
    host.flush (loadValues (script.program));
    ASSERT_TRUE (host.activate (kRate, kBlock));
    ASSERT_TRUE (host.startProcessing());

    OrvaProcessor reference;
    for (const auto& e : loadValues (script.program))
        setReference (reference, e.param, e.value);
    // JUCE's prepareToPlay does not itself record the rate and block size, so they are stored
    // first for code that asks the processor for them.
    reference.setRateAndBufferSizeDetails (kRate, (int) kBlock);
    reference.prepareToPlay (kRate, (int) kBlock);

    // Eight blocks make 4096 samples. The longest script fills six, so sound is still compared for
    // two blocks after its last event.
    const auto input = noise (8 * kBlock, 0.5f, 21);
    const auto clapOut = runClap (host, input, kBlock, script.events);
    const auto refOut = runReference (reference, input, kBlock, script.events);
    EXPECT_EQ (firstDifference (clapOut, refOut), -1);

    // The same events all at the start of their blocks give another sound:
    // the positions are what the comparison above holds.
    auto early = script.events;
    // Builds the control case by moving the events to sample 0 of their own blocks, keeping their
    // order: 10, 20, 30 and 40 for mix then land together, and the ramp over four samples is gone.
    for (auto& block : early)
        for (auto& e : block)
            e.time = 0;
    // A script with nothing but zero times would equal its early copy, and the inequality below
    // could not hold, so such a script skips the control.
    if (early != script.events)
    {
        // A fresh processor is needed because the first one still carries the reverb and the
        // parameter values its run ended with.
        OrvaProcessor other;
        for (const auto& e : loadValues (script.program))
            setReference (other, e.param, e.value);
        other.setRateAndBufferSizeDetails (kRate, (int) kBlock);
        other.prepareToPlay (kRate, (int) kBlock);
        EXPECT_NE (firstDifference (clapOut, runReference (other, input, kBlock, early)), -1);
    }
    host.stopProcessing();
    host.deactivate();
}

INSTANTIATE_TEST_SUITE_P (Clap, ClapInBlockEvents, ::testing::ValuesIn (scripts()),
                          [] (const auto& p) { return std::string (p.param.name); });

using ClapFlush = ClapTest;

// Sends values through flush in the inactive and the active state and reads them back from the
// instance, with no block processed in between. The steps build on each other, because the last
// one saves whatever the earlier flushes left behind.
TEST_F (ClapFlush, SetsValuesWithoutAudio)
{
    // Inactive: the host flushes on its main thread.
    host.flush ({ { 0, pid (Param::decay), 7.3 }, { 0, pid (Param::program), 12.0 }, { 0, pid (Param::mix), 55.5 } });
    // Decay was sent ahead of the program change in the same list and still reads 7.3, so setting
    // the program must not overwrite it. The value has no exact binary form, hence the float
    // comparison; 12.0 is exact.
    EXPECT_FLOAT_EQ ((float) host.value (pid (Param::decay)), 7.3f);
    EXPECT_EQ (host.value (pid (Param::program)), 12.0);
    EXPECT_FLOAT_EQ ((float) host.value (pid (Param::mix)), 55.5f);

    // Stepped values are whole: 3.9 is 3, as CLAP casts them.
    host.flush ({ { 0, pid (Param::low), 3.9 }, { 0, pid (Param::program), 4.99 } });
    // The fraction is cut off, not rounded: rounding to nearest would give 4 and 5 here instead of
    // 3 and 4.
    EXPECT_EQ (host.value (pid (Param::low)), 3.0);
    EXPECT_EQ (host.value (pid (Param::program)), 4.0);

    // Out of range is held to the range.
    host.flush ({ { 0, pid (Param::predelay), 99999.0 }, { 0, pid (Param::high), -40.0 } });
    // The two events test opposite ends: 99999 comes down to the upper limit of 1200, and -40
    // comes up to the lower limit of -9.
    EXPECT_EQ (host.value (pid (Param::predelay)), 1200.0);
    EXPECT_EQ (host.value (pid (Param::high)), -9.0);

    // Active but not processing: the host flushes on its audio thread.
    ASSERT_TRUE (host.activate (kRate, kBlock));
    host.flush ({ { 0, pid (Param::decay), 1.5 } });
    EXPECT_FLOAT_EQ ((float) host.value (pid (Param::decay)), 1.5f);
    host.deactivate();

    // The saved state holds what was flushed.
    Host other;
    ASSERT_TRUE (other.create());
    ASSERT_TRUE (other.load (host.save()));
    // Relies on parameter IDs running from 0 without gaps. The comparison is exact, so a state
    // format that rounds values would fail here.
    for (clap_id id = 0; id < orva::kNumParams; ++id)
        EXPECT_EQ (other.value (id), host.value (id)) << id;
}

// Flushes after processing has started but before the first block, so the values must be in force
// from the first sample on. The list sets the program first and the other values after it.
TEST_F (ClapFlush, FlushedValuesSoundAsValuesSetBeforehand)
{
    const std::vector<ParamEvent> values { { 0, pid (Param::program), 13.0 }, { 0, pid (Param::decay), 3.3 }, { 0, pid (Param::predelay), 77.0 }, { 0, pid (Param::mix), 62.0 } };
    ASSERT_TRUE (host.activate (kRate, kBlock));
    ASSERT_TRUE (host.startProcessing());
    host.flush (values);

    OrvaProcessor reference;
    reference.setRateAndBufferSizeDetails (kRate, (int) kBlock);
    reference.prepareToPlay (kRate, (int) kBlock);
    // Set after prepareToPlay, in the list's order, to mirror a plug-in that was already active
    // when its values arrived.
    for (const auto& e : values)
        setReference (reference, e.param, e.value);

    const auto input = noise (6 * kBlock, 0.5f, 8);
    EXPECT_EQ (firstDifference (runClap (host, input, kBlock), runReference (reference, input, kBlock)), -1);
    host.stopProcessing();
    host.deactivate();
}

// Pairs a malformed event list with the well-formed list it must be equal to in sound. The plug-in
// gets the first, the bare processor the second.
struct Hostile
{
    const char* name;
    std::vector<std::vector<ParamEvent>> sent;    // what the host sends
    std::vector<std::vector<ParamEvent>> meaning; // what the plug-in makes of it
};

// Unknown IDs are dropped without disturbing their neighbours. Time does not run backwards: after
// an event at 300, those stamped 100 and 200 take effect at 300 too. Times past the end are pulled
// back to 512, one beyond the last sample. NaN and both infinities are dropped, not held to the
// range as a large finite value would be.
std::vector<Hostile> hostileLists()
{
    const double nan = std::nan ("");
    return {
        { "unknown_ids",
          { { { 10, 14, 5.0 }, { 20, pid (Param::mix), 40.0 }, { 30, 0xffffffffu, 1.0 }, { 40, 1000, 2.0 } } },
          { { { 20, pid (Param::mix), 40.0 } } } },
        { "out_of_order",
          { { { 300, pid (Param::mix), 40.0 }, { 100, pid (Param::decay), 7.0 }, { 200, pid (Param::out), 3.0 } } },
          { { { 300, pid (Param::mix), 40.0 }, { 300, pid (Param::decay), 7.0 }, { 300, pid (Param::out), 3.0 } } } },
        { "past_the_block",
          { { { 100, pid (Param::mix), 40.0 }, { 600, pid (Param::decay), 7.0 }, { 0xffffffffu, pid (Param::out), 3.0 } }, {} },
          { { { 100, pid (Param::mix), 40.0 }, { 512, pid (Param::decay), 7.0 }, { 512, pid (Param::out), 3.0 } }, {} } },
        { "not_a_number",
          { { { 50, pid (Param::mix), nan }, { 60, pid (Param::decay), INFINITY }, { 70, pid (Param::in), -INFINITY }, { 80, pid (Param::out), 4.0 } } },
          { { { 80, pid (Param::out), 4.0 } } } },
    };
}

class ClapHostileEvents : public ::testing::TestWithParam<Hostile>
{
};

// Both sides start from the values of program 2, then play sent against meaning and must match
// sample for sample.
TEST_P (ClapHostileEvents, MeanWhatTheyCan)
{
    const auto& list = GetParam();
    Host host;
    ASSERT_TRUE (host.create());
    host.flush (loadValues (2));
    ASSERT_TRUE (host.activate (kRate, kBlock));
    ASSERT_TRUE (host.startProcessing());

    OrvaProcessor reference;
    for (const auto& e : loadValues (2))
        setReference (reference, e.param, e.value);
    reference.setRateAndBufferSizeDetails (kRate, (int) kBlock);
    reference.prepareToPlay (kRate, (int) kBlock);

    // Four blocks, though the lists cover two at most: changes pulled back to the end of the first
    // block can then be heard in the blocks that follow.
    const auto input = noise (4 * kBlock, 0.5f, 4);
    EXPECT_EQ (firstDifference (runClap (host, input, kBlock, list.sent), runReference (reference, input, kBlock, list.meaning)), -1);
    // Looks at the stored values as well, since a NaN could sit in a parameter without reaching
    // the sound of this run.
    for (clap_id id = 0; id < orva::kNumParams; ++id)
        EXPECT_TRUE (std::isfinite (host.value (id)));
    host.stopProcessing();
    host.deactivate();
}

INSTANTIATE_TEST_SUITE_P (Clap, ClapHostileEvents, ::testing::ValuesIn (hostileLists()),
                          [] (const auto& p) { return std::string (p.param.name); });
} // namespace
