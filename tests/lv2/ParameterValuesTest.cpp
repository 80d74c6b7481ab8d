// What an LV2 host holds of the parameter values. The host here is our own on
// lilv (the library behind jalv and Ardour's LV2 support) and does what
// Ardour 7 does: it keeps every parameter in an input control port of its
// own, starts them at their lv2:default and the plug-in's default state when
// it inserts the plug-in, sets them from a preset's port values after the
// preset's state, and from a saved session's port values before its state.
// What its generic controls, automation lanes and scripts read is only ever
// that copy, so after each of these the copy must hold what the unit holds.
// What the unit holds is read from the state it stores, loaded into a unit of
// our own.

#include "Lv2WorldTest.h"
#include "engine/Programs.h"
#include "fixtures/FixtureStates.h"
#include "processor/OrvaProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

using orva::lv2test::Lv2Instance;
using orva::lv2test::Lv2World;
using orva::lv2test::Lv2WorldTest;
using orva::lv2test::RestoreOrder;

namespace
{
using orva::Param;

struct ParamValue
{
    Param param;
    float value;
};

using Values = std::array<ParamValue, 14>;

// The control port of each parameter, by the symbol that hosts save in their
// sessions; "in" and "out" name the wrapper's own atom ports.
struct PortOf
{
    Param param;
    const char* symbol;
};

constexpr std::array<PortOf, 14> kPorts { { { Param::program, "program" }, { Param::predelay, "predelay" }, { Param::decay, "decay" }, { Param::low, "low" }, { Param::high, "high" }, { Param::predelayB, "predelayB" }, { Param::decayB, "decayB" }, { Param::lowB, "lowB" }, { Param::highB, "highB" }, { Param::echoside, "echoside" }, { Param::in, "in_2" }, { Param::out, "out_2" }, { Param::mix, "mix" }, { Param::power, "power" } } };

// Every parameter at the value a new instance starts with (the parameter layout's defaults).
constexpr Values kStartValues { { { Param::program, 0.0f }, { Param::predelay, 0.0f }, { Param::decay, 4.0f }, { Param::low, 0.0f }, { Param::high, -4.0f }, { Param::predelayB, 125.0f }, { Param::decayB, 3.0f }, { Param::lowB, 0.0f }, { Param::highB, -2.0f }, { Param::echoside, 0.0f }, { Param::in, 7.0f }, { Param::out, 7.0f }, { Param::mix, 100.0f }, { Param::power, 1.0f } } };

const char* symbolOf (Param param)
{
    for (const auto& p : kPorts)
        if (p.param == param)
            return p.symbol;
    throw std::out_of_range ("parameter " + std::to_string ((size_t) param));
}

float& valueOf (Values& values, Param param)
{
    for (auto& v : values)
        if (v.param == param)
            return v.value;
    throw std::out_of_range ("parameter " + std::to_string ((size_t) param));
}

// The values after a program's preset: the program's load values over what was set before.
Values afterLoad (Values values, int index)
{
    const auto& row = orva::kPrograms[index];
    valueOf (values, Param::program) = (float) index;
    valueOf (values, Param::predelay) = (float) row.predelayDefault;
    valueOf (values, Param::decay) = row.decayDefault;
    valueOf (values, Param::low) = (float) row.lowDefault;
    valueOf (values, Param::high) = (float) row.highDefault;

    if (row.hasEchoSides())
    {
        valueOf (values, Param::predelayB) = 125.0f;
        valueOf (values, Param::decayB) = 3.0f;
        valueOf (values, Param::lowB) = 0.0f;
        valueOf (values, Param::highB) = -2.0f;
        valueOf (values, Param::echoside) = 0.0f;
    }
    return values;
}

// What the unit holds: the state text it stores, read into a unit of our own.
Values unitValues (Lv2Instance& plugin)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (block.fromBase64Encoding (plugin.pluginStateText())) << "the plug-in stored no state text";

    OrvaProcessor unit;
    unit.setStateInformation (block.getData(), (int) block.getSize());

    auto values = kStartValues;
    for (auto& v : values)
        v.value = unit.param (v.param);
    return values;
}

// The host's copy of every value is the unit's, and both are the ones expected.
void expectHostHolds (Lv2Instance& plugin, const Values& expected, const std::string& when)
{
    auto unit = unitValues (plugin);

    for (const auto& [param, value] : expected)
    {
        const auto* id = orva::paramId (param);
        const auto* symbol = symbolOf (param);
        ASSERT_TRUE (plugin.hasPort (symbol)) << when << ": the plug-in has no control port \"" << symbol << "\" for " << id;

        const auto unitValue = valueOf (unit, param);
        EXPECT_NEAR (unitValue, value, 1.0e-4f) << when << ": the unit's " << id;
        EXPECT_NEAR (plugin.port (symbol), unitValue, 1.0e-4f) << when << ": the host's " << id << " is not the unit's";
    }
}

std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

class Lv2ParameterValues : public Lv2WorldTest
{
};

} // namespace

TEST_F (Lv2ParameterValues, AtInsertionTheHostHoldsTheValuesTheUnitStartsWith)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());

    plugin.run();
    expectHostHolds (plugin, kStartValues, "first block");
    plugin.run();
    expectHostHolds (plugin, kStartValues, "second block");
}

TEST_F (Lv2ParameterValues, TheHostsControlsMoveTheUnit)
{
    const Values moved { { { Param::program, 9.0f }, { Param::predelay, 640.0f }, { Param::decay, 1.7f }, { Param::low, 5.0f }, { Param::high, -8.0f }, { Param::predelayB, 12.0f }, { Param::decayB, 9.9f }, { Param::lowB, -9.0f }, { Param::highB, 0.0f }, { Param::echoside, 1.0f }, { Param::in, 1.0f }, { Param::out, 10.0f }, { Param::mix, 0.0f }, { Param::power, 0.0f } } };

    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();

    for (const auto& [param, value] : moved)
        plugin.setPort (symbolOf (param), value);
    plugin.run();
    expectHostHolds (plugin, moved, "after the host moved every control");
}

TEST_F (Lv2ParameterValues, AfterEveryPresetTheHostHoldsTheUnitsValues)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();

    // The host turns the level knobs and edits the running program's decay:
    // a preset keeps the levels, and its program's load values replace the edit.
    auto expected = kStartValues;
    for (const auto& [param, value] : { ParamValue { Param::in, 5.5f }, ParamValue { Param::mix, 40.0f }, ParamValue { Param::decay, 7.5f } })
    {
        plugin.setPort (symbolOf (param), value);
        valueOf (expected, param) = value;
    }
    plugin.run();
    expectHostHolds (plugin, expected, "after the host's edits");

    // Program 0 runs, so its preset comes first, then every other one.
    for (int index = 0; index < orva::kNumPrograms; ++index)
    {
        const auto preset = "urn:brackwold:orva9:preset" + std::to_string (index + 1);
        ASSERT_TRUE (plugin.loadPreset (preset)) << preset;
        plugin.run();

        expected = afterLoad (expected, index);
        expectHostHolds (plugin, expected, "after loading " + std::string (orva::kPrograms[index].name));
    }
}

class Lv2RestoredSession : public Lv2ParameterValues,
                           public ::testing::WithParamInterface<RestoreOrder>
{
};

TEST_P (Lv2RestoredSession, TheHostHoldsEveryValueItSaved)
{
    const Values edits { { { Param::program, 6.0f }, { Param::predelay, 420.0f }, { Param::decay, 2.5f }, { Param::low, -3.0f }, { Param::high, -1.0f }, { Param::predelayB, 200.0f }, { Param::decayB, 1.5f }, { Param::lowB, 4.0f }, { Param::highB, -6.0f }, { Param::echoside, 1.0f }, { Param::in, 3.25f }, { Param::out, 9.0f }, { Param::mix, 62.5f }, { Param::power, 0.0f } } };

    std::string session;
    {
        Lv2Instance original (*world);
        ASSERT_TRUE (original.isValid());
        original.run();
        for (const auto& [param, value] : edits)
            original.setPort (symbolOf (param), value);
        original.run();
        session = original.saveState();
    }
    ASSERT_FALSE (session.empty());

    Lv2Instance restored (*world);
    ASSERT_TRUE (restored.isValid());
    restored.run();
    expectHostHolds (restored, kStartValues, "before the restore");

    ASSERT_TRUE (restored.restoreState (session, GetParam()));
    restored.run();
    expectHostHolds (restored, edits, "after the restore");

    // The restored instance saves what it was given: a second round trip holds the same.
    const auto again = restored.saveState();
    Lv2Instance third (*world);
    ASSERT_TRUE (third.isValid());
    third.run();
    ASSERT_TRUE (third.restoreState (again, GetParam()));
    third.run();
    expectHostHolds (third, edits, "after restoring the restored session");
}

INSTANTIATE_TEST_SUITE_P (Orders, Lv2RestoredSession,
                          ::testing::Values (RestoreOrder::portsThenState, RestoreOrder::stateThenPorts),
                          [] (const auto& p) { return p.param == RestoreOrder::portsThenState ? std::string ("ArdourPortsThenState") : std::string ("LilvStateThenPorts"); });

// A session saved before the parameters were control ports holds the state
// text alone. The host then leaves every port where it was; the unit must
// keep the sound it restored rather than take the ports the host never moved.
class Lv2StateWithoutPorts : public Lv2ParameterValues,
                             public ::testing::WithParamInterface<orvafixture::State>
{
};

TEST_P (Lv2StateWithoutPorts, TheUnitKeepsTheRestoredSound)
{
    const auto& fixture = GetParam();
    const auto bytes = readFile (std::string (ORVA9_FIXTURES_DIR) + "/state/" + fixture.name + ".state");
    ASSERT_FALSE (bytes.empty()) << fixture.name;

    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();

    ASSERT_TRUE (plugin.restorePluginStateText (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding().toStdString()));
    plugin.run();
    plugin.run();

    const auto unit = unitValues (plugin);
    for (size_t i = 0; i < unit.size(); ++i)
        EXPECT_NEAR (unit[i].value, fixture.params[i], 1.0e-4f) << fixture.name << ": " << orva::paramId (unit[i].param);
}

INSTANTIATE_TEST_SUITE_P (Fixtures, Lv2StateWithoutPorts,
                          ::testing::ValuesIn ([] {
                              std::vector<orvafixture::State> picked;
                              for (const auto& s : orvafixture::states())
                                  for (const auto* name : { "program-07", "edges-low", "edges-high", "edited", "echo-b", "power-off" })
                                      if (std::string (s.name) == name)
                                          picked.push_back (s);
                              return picked;
                          }()),
                          [] (const auto& p) { return orvafixture::testName (p.param.name); });
