// One product in two formats: the same input through the CLAP and through
// the VST3 (hosted as orva9-render hosts it, with the same pre-roll) gives the
// same output to the bit for every program; the host sees the same
// parameters; every 1.0.0 saved state loads to the same values and panel.

#include "ClapHost.h"
#include "OrvaHost.h"
#include "host/ComponentState.h"

#include "engine/Programs.h"
#include "fixtures/FixtureStates.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <tuple>

namespace
{
using namespace orvaclaptest;
using orva::Param;
namespace fs = std::filesystem;

// Uses EXPECT because a gtest ASSERT cannot return from a function that yields a value. A failed
// load comes back as null, so each caller must assert on the pointer before using it.
std::unique_ptr<orvarender::OrvaHost> loadVst3 (double rate, int block)
{
    juce::String error;
    auto host = orvarender::OrvaHost::load (juce::File (ORVA9_VST3_BUNDLE), rate, block, 2, error);
    EXPECT_NE (host, nullptr) << error;
    return host;
}

/** The events that give the CLAP a program's load values, as the VST3's program list does. */
std::vector<ParamEvent> loadValues (int index)
{
    const auto& row = orva::kPrograms[index];
    // A parameter's place in Param serves as its CLAP id. These events all sit at time 0 and the
    // list keeps its order, so the program arrives before the values that go with it.
    std::vector<ParamEvent> e { { 0, (clap_id) Param::program, (double) index },
                                { 0, (clap_id) Param::predelay, (double) row.predelayDefault },
                                { 0, (clap_id) Param::decay, (double) row.decayDefault },
                                { 0, (clap_id) Param::low, (double) row.lowDefault },
                                { 0, (clap_id) Param::high, (double) row.highDefault } };
    if (row.hasEchoSides())
        for (const auto& [p, v] : { std::pair { Param::predelayB, 125.0 }, { Param::decayB, 3.0 }, { Param::lowB, 0.0 }, { Param::highB, -2.0 }, { Param::echoside, 0.0 } })
            e.push_back ({ 0, (clap_id) p, v });
    return e;
}

/** A burst of noise, then silence for the tail. */
juce::AudioBuffer<float> testSignal (int n, int burst)
{
    // A new buffer's samples are not initialised, so clear() is what makes the part after the
    // burst silent. The fixed seed repeats the same noise on every run; channel 1 goes on in the
    // random sequence where channel 0 stopped, so the two differ. burst must not exceed n.
    juce::AudioBuffer<float> b (2, n);
    b.clear();
    std::mt19937 rng (17);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < burst; ++i)
            b.setSample (c, i, dist (rng));
    return b;
}

class ClapAgainstVst3 : public ::testing::TestWithParam<std::tuple<int, double, int>>
{
};

// Records the whole signal through the VST3, then through the CLAP, and compares the two
// recordings. Both runs cut the pre-roll and the signal at the same samples. At 48000 Hz and
// blocks of 512 the signal is 72000 samples, the first 14400 of them noise: 140 full blocks and a
// last one of 320.
TEST_P (ClapAgainstVst3, SameOutputToTheBit)
{
    const auto [program, rate, block] = GetParam();
    const auto n = (int) (rate * 1.5);
    const auto input = testSignal (n, (int) (rate * 0.3));

    // The VST3, as orva9-render runs it.
    auto vst3 = loadVst3 (rate, block);
    ASSERT_NE (vst3, nullptr);
    vst3->loadProgram (program);
    vst3->start (0.25);
    juce::AudioBuffer<float> vst3Out (2, n);
    juce::AudioBuffer<float> io (2, block);
    for (int at = 0; at < n; at += block)
    {
        const auto len = std::min (block, n - at);
        // The buffer's size is what tells the VST3 how many samples to process, so it shrinks for
        // a short last block; the final argument avoids reallocating.
        io.setSize (2, len, false, false, true);
        for (int c = 0; c < 2; ++c)
            io.copyFrom (c, 0, input, c, at, len);
        vst3->process (io);
        for (int c = 0; c < 2; ++c)
            vst3Out.copyFrom (c, at, io, c, 0, len);
    }

    // The CLAP: the same values, the same pre-roll in samples, the same blocks.
    Host clap;
    ASSERT_TRUE (clap.create());
    // Comes before activate(), so the flush runs as the main thread and the values have been sent
    // by the time the plug-in is activated.
    clap.flush (loadValues (program));
    ASSERT_TRUE (clap.activate (rate, (uint32_t) block));
    ASSERT_TRUE (clap.startProcessing());
    const auto preroll = (int) std::llround (0.25 * rate);
    std::vector<float> l ((size_t) block), r ((size_t) block);
    for (int done = 0; done < preroll; done += block)
    {
        // The blocks run in place, so the buffers still hold the previous output and must be
        // wiped, or the pre-roll would feed it back in. At 48000 Hz the 12000 samples take 23
        // blocks of 512 and one of 224.
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
        ASSERT_EQ (clap.process ({ l.data(), r.data() }, { l.data(), r.data() }, (uint32_t) std::min (block, preroll - done)),
                   CLAP_PROCESS_CONTINUE);
    }
    juce::AudioBuffer<float> clapOut (2, n);
    for (int at = 0; at < n; at += block)
    {
        const auto len = std::min (block, n - at);
        std::memcpy (l.data(), input.getReadPointer (0, at), sizeof (float) * (size_t) len);
        std::memcpy (r.data(), input.getReadPointer (1, at), sizeof (float) * (size_t) len);
        ASSERT_EQ (clap.process ({ l.data(), r.data() }, { l.data(), r.data() }, (uint32_t) len), CLAP_PROCESS_CONTINUE);
        clapOut.copyFrom (0, at, l.data(), len);
        clapOut.copyFrom (1, at, r.data(), len);
    }
    clap.stopProcessing();
    clap.deactivate();

    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        // Comparing bytes is stricter than ==: even 0.0 and -0.0 count as different.
        EXPECT_EQ (std::memcmp (clapOut.getReadPointer (c), vst3Out.getReadPointer (c), sizeof (float) * (size_t) n), 0)
            << "channel " << c;
        peak = std::max (peak, clapOut.getMagnitude (c, 0, n));
    }
    // Two silent outputs would match as well, so the test also asks for a signal. The CLAP's peak
    // is enough, since the VST3's output has to equal it.
    EXPECT_GT (peak, 0.001f) << "the comparison heard something";
}

// Range leaves out its end, so the indices run from 0 to kNumPrograms - 1, while the test names
// count from 1. The rate is cast to int because a gtest name may not hold a decimal point.
INSTANTIATE_TEST_SUITE_P (Programs, ClapAgainstVst3,
                          ::testing::Combine (::testing::Range (0, orva::kNumPrograms), ::testing::Values (48000.0),
                                              ::testing::Values (512)),
                          [] (const auto& p) {
                              return "program" + std::to_string (std::get<0> (p.param) + 1) + "_"
                                     + std::to_string ((int) std::get<1> (p.param)) + "Hz_block" + std::to_string (std::get<2> (p.param));
                          });
// Three programs, two rates and three block sizes make 18 tests; index 2 is named program3. At
// 44100 Hz the pre-roll of 11025 samples takes blocks of 4096, 4096 and 2833.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ClapAgainstVst3,
                          ::testing::Combine (::testing::Values (2, 6, 10), ::testing::Values (44100.0, 96000.0),
                                              ::testing::Values (1, 64, 4096)),
                          [] (const auto& p) {
                              return "program" + std::to_string (std::get<0> (p.param) + 1) + "_"
                                     + std::to_string ((int) std::get<1> (p.param)) + "Hz_block" + std::to_string (std::get<2> (p.param));
                          });

// A refusal becomes a text of its own, so it shows up as a mismatch in the comparisons and not as
// an empty string.
std::string clapText (Host& host, clap_id id, double value)
{
    const auto* params = host.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    char buffer[CLAP_NAME_SIZE] = {};
    if (! params->value_to_text (host.plugin, id, value, buffer, sizeof (buffer)))
        return "<refused>";
    return buffer;
}

// The VST3 keeps the unit apart from the value's text while the CLAP gives both in one, so the
// unit is joined on before they are compared.
std::string vst3Text (const orvarender::HostedParam& p, float normalised)
{
    auto t = p.param->getText (normalised, 128);
    if (p.unit.isNotEmpty())
        t << " " << p.unit;
    return t.toStdString();
}

TEST (ClapAgainstVst3Parameters, TheHostSeesTheSameParameters)
{
    auto vst3 = loadVst3 (48000.0, 512);
    ASSERT_NE (vst3, nullptr);
    Host clap;
    ASSERT_TRUE (clap.create());
    const auto* params = clap.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    ASSERT_EQ (params->count (clap.plugin), (uint32_t) vst3->params().size());

    for (uint32_t i = 0; i < params->count (clap.plugin); ++i)
    {
        const auto& v = vst3->params().getReference ((int) i);
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (clap.plugin, i, &info));
        SCOPED_TRACE (v.id.toStdString());

        EXPECT_EQ (v.id, juce::String (orva::kParameters[i].id)) << "the same place in the list";
        EXPECT_EQ (std::string (info.name), v.name.toStdString());
        // The CLAP takes plain values and the VST3 normalised ones, so the minimum pairs with 0
        // and the maximum with 1.
        EXPECT_EQ (clapText (clap, info.id, info.min_value), vst3Text (v, 0.0f));
        EXPECT_EQ (clapText (clap, info.id, info.max_value), vst3Text (v, 1.0f));
        EXPECT_EQ (clapText (clap, info.id, info.default_value), vst3Text (v, v.param->getDefaultValue()));
        const auto span = info.max_value - info.min_value;
        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
        {
            // Whole values: the choices, the switch and the filters are
            // discrete in the VST3 too, with as many steps; the delay times
            // in whole milliseconds read the same at every step.
            if (v.param->isDiscrete())
            {
                EXPECT_EQ (v.param->getNumSteps(), (int) span + 1);
            }
            // Long ranges are sampled: a span of 500 goes up by 12, one of 17 by 1. The stride can
            // step over the maximum, which has been compared above.
            for (int s = 0; s <= (int) span; s += std::max (1, (int) span / 40))
                EXPECT_EQ (clapText (clap, info.id, info.min_value + s), vst3Text (v, (float) (s / span)));
        }
        else
        {
            EXPECT_FALSE (v.param->isDiscrete());
            // The plain value of the knob position, worked out in single
            // precision as the parameter's range does it.
            for (float norm : { 0.1f, 0.25f, 0.5f, 0.77f })
                EXPECT_EQ (clapText (clap, info.id, (double) ((float) info.min_value + (float) span * norm)), vst3Text (v, norm));
        }
    }
}

/** Our block at the start of a VST3 component state. */
std::vector<uint8_t> blockOf (const juce::MemoryBlock& component)
{
    const auto* bytes = static_cast<const uint8_t*> (component.getData());
    if (component.getSize() < 9)
        return {};
    // The length n is a little-endian 32-bit number at offset 4, and the block takes n + 9 bytes:
    // n = 100 gives 109. What follows it is left out. A component too short for its length gives
    // an empty vector, which no saved block with bytes in it can equal.
    const auto n = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    return n + 9 <= component.getSize() ? std::vector<uint8_t> (bytes, bytes + n + 9) : std::vector<uint8_t> {};
}

juce::MemoryBlock readFile (const fs::path& path)
{
    juce::MemoryBlock m;
    juce::File (path.string()).loadFileAsData (m);
    return m;
}

class ClapAgainstVst3State : public ::testing::TestWithParam<orvafixture::State>
{
};

// Loads one fixture in both forms. The VST3 gets its own current state back with the component
// part replaced by the fixture's, and settles before it is read; the CLAP loads the bare block.
// Then the parameters are compared one by one and the saved blocks as a whole.
TEST_P (ClapAgainstVst3State, LoadsToTheSameValuesAndPanel)
{
    const auto& want = GetParam();
    const fs::path fixtures (ORVA9_FIXTURES_DIR);

    auto vst3 = loadVst3 (48000.0, 512);
    ASSERT_NE (vst3, nullptr);
    const auto component = readFile (fixtures / "vst3" / (std::string (want.name) + ".vst3component"));
    juce::MemoryBlock hostState;
    vst3->instance().getStateInformation (hostState);
    const auto restored = orvahost::withComponentState (hostState, component);
    vst3->instance().setStateInformation (restored.getData(), (int) restored.getSize());
    vst3->settle();

    const auto block = readFile (fixtures / "state" / (std::string (want.name) + ".state"));
    Host clap;
    ASSERT_TRUE (clap.create());
    ASSERT_TRUE (clap.load (std::vector<uint8_t> (static_cast<const uint8_t*> (block.getData()),
                                                  static_cast<const uint8_t*> (block.getData()) + block.getSize())));

    // The loop index serves as both the CLAP id and the place in the VST3's list. Texts are
    // compared because the two formats hold their values on different scales.
    for (size_t i = 0; i < orva::kNumParams; ++i)
    {
        const auto& v = vst3->params().getReference ((int) i);
        EXPECT_EQ (clapText (clap, (clap_id) i, clap.value ((clap_id) i)), vst3Text (v, v.param->getValue())) << v.id;
    }

    // The panel and the stores: the CLAP's saved block is the block inside
    // the VST3's component state.
    juce::MemoryBlock vst3State;
    vst3->instance().getStateInformation (vst3State);
    // Compared byte for byte, so it also catches differences that the parameter texts round off.
    EXPECT_TRUE (clap.save() == blockOf (orvahost::componentState (vst3State)));
}

INSTANTIATE_TEST_SUITE_P (Fixtures, ClapAgainstVst3State, ::testing::ValuesIn (orvafixture::states()),
                          [] (const auto& p) { return orvafixture::testName (p.param.name); });
} // namespace
