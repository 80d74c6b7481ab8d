// What an LV2 host is told of the parameter values. The host here is our own
// on lilv (the library behind jalv and Ardour's LV2 support): it loads the
// built bundle, runs the plug-in block by block, saves and restores its state
// through lilv and applies the bundle's presets, and reads back the patch:Set
// messages from which hosts such as jalv and Ardour take the values that
// their generic controls show and their sessions keep.

#include "Lv2Host.h"
#include "processor/Programs.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <string>

using orva::lv2test::Lv2Instance;
using orva::lv2test::Lv2World;

namespace
{
struct ParamValue
{
    const char* id;
    float value;
};

using Values = std::array<ParamValue, 14>;

// Every parameter at the value a new instance starts with (the parameter layout's defaults).
constexpr Values kStartValues { { { "program", 0.0f }, { "predelay", 0.0f }, { "decay", 4.0f }, { "low", 0.0f }, { "high", -4.0f }, { "predelayB", 125.0f }, { "decayB", 3.0f }, { "lowB", 0.0f }, { "highB", -2.0f }, { "echoside", 0.0f }, { "in", 7.0f }, { "out", 7.0f }, { "mix", 100.0f }, { "power", 1.0f } } };

std::string uriOf (const char* id) { return std::string ("urn:brackwold:orva9:") + id; }

float& valueOf (Values& values, const char* id)
{
    for (auto& v : values)
        if (std::string (v.id) == id)
            return v.value;
    throw std::out_of_range (id);
}

// The values after a program load: the program's load values over what was set before.
Values afterLoad (Values values, int index)
{
    const auto& row = orva::kPrograms[index];
    valueOf (values, "program") = (float) index;
    valueOf (values, "predelay") = (float) row.predelayDefault;
    valueOf (values, "decay") = row.decayDefault;
    valueOf (values, "low") = (float) row.lowDefault;
    valueOf (values, "high") = (float) row.highDefault;

    if (row.type == orva::kEchoType)
    {
        valueOf (values, "predelayB") = 125.0f;
        valueOf (values, "decayB") = 3.0f;
        valueOf (values, "lowB") = 0.0f;
        valueOf (values, "highB") = -2.0f;
        valueOf (values, "echoside") = 0.0f;
    }
    return values;
}

// Every parameter is reported, and with the value expected, not only the ones that changed.
void expectReported (const std::map<std::string, float>& reported, const Values& expected, const std::string& when)
{
    EXPECT_EQ (reported.size(), expected.size()) << when;

    for (const auto& [id, value] : expected)
    {
        const auto it = reported.find (uriOf (id));
        if (it == reported.end())
            ADD_FAILURE() << when << ": " << id << " was not reported";
        else
            EXPECT_NEAR (it->second, value, 1.0e-4f) << when << ": " << id;
    }
}

class Lv2ParameterValues : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world = new Lv2World (ORVA9_LV2_BUNDLE); }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }

    void SetUp() override { ASSERT_NE (world->plugin, nullptr) << "lilv finds no plug-in in " << ORVA9_LV2_BUNDLE; }

    static Lv2World* world;
};

Lv2World* Lv2ParameterValues::world = nullptr;
} // namespace

TEST_F (Lv2ParameterValues, TheFirstBlockReportsTheStartValuesAndLaterBlocksStayQuiet)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());

    expectReported (plugin.run(), kStartValues, "first block");
    EXPECT_TRUE (plugin.run().empty()) << "nothing changed, so nothing is reported again";
}

TEST_F (Lv2ParameterValues, EveryPresetLoadReportsEveryValue)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();

    // The host turns the level knobs first: a load keeps them, and says so.
    auto expected = kStartValues;
    for (const auto& [id, value] : { ParamValue { "in", 5.5f }, ParamValue { "mix", 40.0f } })
    {
        plugin.setProperty (uriOf (id), value);
        valueOf (expected, id) = value;
    }
    plugin.run();

    // Program 0 is running, so it comes last: a preset of the running program changes nothing.
    for (int step = 1; step <= orva::kNumPrograms; ++step)
    {
        const auto index = step % orva::kNumPrograms;
        const auto preset = "urn:brackwold:orva9:preset" + std::to_string (index + 1);
        ASSERT_TRUE (plugin.loadPreset (preset)) << preset;

        expected = afterLoad (expected, index);
        expectReported (plugin.run(), expected, "after loading " + std::string (orva::kPrograms[index].name));
    }
}

TEST_F (Lv2ParameterValues, ARestoredSessionReportsEveryValueItSaved)
{
    const Values edits { { { "program", 6.0f }, { "predelay", 420.0f }, { "decay", 2.5f }, { "low", -3.0f }, { "high", -1.0f }, { "predelayB", 200.0f }, { "decayB", 1.5f }, { "lowB", 4.0f }, { "highB", -6.0f }, { "echoside", 1.0f }, { "in", 3.25f }, { "out", 9.0f }, { "mix", 62.5f }, { "power", 0.0f } } };

    std::string session;
    {
        Lv2Instance original (*world);
        ASSERT_TRUE (original.isValid());
        original.run();
        for (const auto& [id, value] : edits)
            original.setProperty (uriOf (id), value);
        original.run();
        session = original.saveState();
    }
    ASSERT_FALSE (session.empty());

    Lv2Instance restored (*world);
    ASSERT_TRUE (restored.isValid());
    expectReported (restored.run(), kStartValues, "before the restore");

    ASSERT_TRUE (restored.restoreState (session));
    expectReported (restored.run(), edits, "after the restore");

    // The restored instance saves what it was given: a second round trip reports the same.
    const auto again = restored.saveState();
    Lv2Instance third (*world);
    ASSERT_TRUE (third.isValid());
    ASSERT_TRUE (third.restoreState (again));
    expectReported (third.run(), edits, "after restoring the restored session");
}
