// A host that shows no UI of the plug-in's (MOD's mod-host on its devices)
// reads the unit's values by sending patch:Get on the control input: for one
// property, or for all of them when it names none. The unit answers in the
// same block, on its control output, with a patch:Set of each property asked
// for. The properties are the parameters, which dsp.ttl
// declares readable (and only readable: the host sets them through their
// control ports). The answer is what the unit holds, which can differ from
// the host's ports: a state the unit restored moves no port.
//
// The host here is our own on lilv (tests/lv2/Lv2Host.h); what the unit holds
// is read from the state it stores, loaded into a unit of our own.

#include "Lv2WorldTest.h"
#include "engine/Programs.h"
#include "fixtures/FixtureStates.h"
#include "processor/OrvaProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>
// The LV2 SDK's inline helpers put their declarators in parentheses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/state/state.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using orva::lv2test::Lv2Instance;
using orva::lv2test::Lv2World;
using orva::lv2test::Lv2WorldTest;
using orva::lv2test::UridTable;

namespace
{
constexpr const char* kPluginUri = "urn:brackwold:orva9";

std::string propertyUri (const char* id) { return std::string (kPluginUri) + ":" + id; }

// The control port of each parameter, by the symbol hosts save; "in" and
// "out" name the wrapper's own atom ports.
const char* portSymbolOf (const std::string& id)
{
    if (id == orva::paramId (orva::Param::in))
        return "in_2";
    if (id == orva::paramId (orva::Param::out))
        return "out_2";
    for (const auto& row : orva::kParameters)
        if (id == row.id)
            return row.id;
    return "";
}

// Every parameter at the value a new instance starts with (the parameter layout's defaults).
const std::map<std::string, float> kStartValues { { "program", 0.0f }, { "predelay", 0.0f }, { "decay", 4.0f }, { "low", 0.0f }, { "high", -4.0f }, { "predelayB", 125.0f }, { "decayB", 3.0f }, { "lowB", 0.0f }, { "highB", -2.0f }, { "echoside", 0.0f }, { "in", 7.0f }, { "out", 7.0f }, { "mix", 100.0f }, { "power", 1.0f } };

// A value for every parameter, none the default and no two alike, so that an
// answer with another parameter's value shows.
const std::map<std::string, float> kMovedValues { { "program", 9.0f }, { "predelay", 640.0f }, { "decay", 1.7f }, { "low", 5.0f }, { "high", -8.0f }, { "predelayB", 12.0f }, { "decayB", 9.9f }, { "lowB", -9.0f }, { "highB", -3.0f }, { "echoside", 1.0f }, { "in", 2.5f }, { "out", 9.5f }, { "mix", 62.5f }, { "power", 0.0f } };

// What the unit holds: the state text it stores, read into a unit of our own.
std::map<std::string, float> unitValues (Lv2Instance& plugin)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (block.fromBase64Encoding (plugin.pluginStateText())) << "the plug-in stored no state text";

    OrvaProcessor unit;
    unit.setStateInformation (block.getData(), (int) block.getSize());

    std::map<std::string, float> values;
    for (const auto& row : orva::kParameters)
        values[row.id] = unit.param (row.param);
    return values;
}

std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

//==============================================================================
// A patch:Get as a host forges it. The subject and the property are left out
// when null; a property may also be given as an atom that is not a URID.
struct Request
{
    const char* subject = nullptr;
    const char* property = nullptr;
    bool propertyAsInt = false;
    bool subjectAsString = false;
    bool isPatchSet = false; // a patch:Set of the property to 1, not a request
};

std::vector<uint64_t> forge (UridTable& u, const Request& r)
{
    std::vector<uint64_t> buffer (64, 0);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &u.mapFeature);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffer.data()), buffer.size() * sizeof (uint64_t));

    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object (&forge, &frame, 0, u.map (r.isPatchSet ? LV2_PATCH__Set : LV2_PATCH__Get));
    if (r.subject != nullptr)
    {
        lv2_atom_forge_key (&forge, u.map (LV2_PATCH__subject));
        if (r.subjectAsString)
            lv2_atom_forge_string (&forge, r.subject, (uint32_t) std::strlen (r.subject));
        else
            lv2_atom_forge_urid (&forge, u.map (r.subject));
    }
    if (r.property != nullptr)
    {
        lv2_atom_forge_key (&forge, u.map (LV2_PATCH__property));
        if (r.propertyAsInt)
            lv2_atom_forge_int (&forge, 3);
        else
            lv2_atom_forge_urid (&forge, u.map (r.property));
    }
    if (r.isPatchSet)
    {
        lv2_atom_forge_key (&forge, u.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, 1.0f);
    }
    lv2_atom_forge_pop (&forge, &frame);
    return buffer;
}

void send (Lv2Instance& plugin, UridTable& u, const Request& r)
{
    const auto bytes = forge (u, r);
    plugin.sendToPlugin (*reinterpret_cast<const LV2_Atom*> (bytes.data()));
}

// One patch:Set that the unit wrote, as a host reads it.
struct Answer
{
    std::string subject; // empty when the message names none
    std::string property;
    std::string valueType;
    float value = std::nanf ("");
};

// The patch:Set messages of the last block. Any other event is left out; a
// patch:Set without a property or a value is a failure of its own.
std::vector<Answer> answers (Lv2Instance& plugin, UridTable& u)
{
    std::vector<Answer> result;
    for (const auto& bytes : plugin.outputEvents())
    {
        const auto* atom = reinterpret_cast<const LV2_Atom*> (bytes.data());
        if (atom->type != u.map (LV2_ATOM__Object))
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (atom);
        if (object->body.otype != u.map (LV2_PATCH__Set))
            continue;

        const LV2_Atom* subject = nullptr;
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, u.map (LV2_PATCH__subject), &subject, u.map (LV2_PATCH__property), &property,
                             u.map (LV2_PATCH__value), &value, 0);

        if (property == nullptr || property->type != u.map (LV2_ATOM__URID) || value == nullptr)
        {
            ADD_FAILURE() << "a patch:Set without a property URID or a value";
            continue;
        }

        const auto uriOf = [&u] (LV2_URID urid) {
            const auto* uri = u.unmap (urid);
            return std::string (uri != nullptr ? uri : "(a URID the host never mapped)");
        };

        Answer a;
        if (subject != nullptr)
            a.subject = subject->type == u.map (LV2_ATOM__URID) ? uriOf (reinterpret_cast<const LV2_Atom_URID*> (subject)->body) : "(not a URID)";
        a.property = uriOf (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
        a.valueType = uriOf (value->type);
        if (value->type == u.map (LV2_ATOM__Float))
            a.value = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        result.push_back (a);
    }
    return result;
}

// The answers to a request for every value: one per parameter, each a float,
// holding what the unit holds.
void expectAllValues (const std::vector<Answer>& got, const std::map<std::string, float>& expected, const std::string& when)
{
    std::map<std::string, int> count;
    for (const auto& a : got)
        ++count[a.property];

    EXPECT_EQ (got.size(), orva::kNumParams) << when;
    for (const auto& [id, value] : expected)
    {
        const auto uri = propertyUri (id.c_str());
        EXPECT_EQ (count[uri], 1) << when << ": answers for " << id;
        for (const auto& a : got)
            if (a.property == uri)
            {
                EXPECT_EQ (a.valueType, LV2_ATOM__Float) << when << ": " << id;
                EXPECT_NEAR (a.value, value, 1.0e-4f) << when << ": " << id;
                EXPECT_TRUE (a.subject.empty()) << when << ": " << id << " names a subject that the request did not";
            }
    }
}

class Lv2PatchGet : public Lv2WorldTest
{
protected:
    static UridTable& urids() { return world->urids; }

    // As hosts read them: from the plug-in's data, which lilv loads on the first such question.
    static std::set<std::string> declared (const char* relation)
    {
        auto* predicate = lilv_new_uri (world->world, relation);
        auto* nodes = lilv_plugin_get_value (world->plugin, predicate);
        std::set<std::string> result;
        LILV_FOREACH (nodes, i, nodes)
        {
            result.insert (lilv_node_as_uri (lilv_nodes_get (nodes, i)));
        }
        lilv_nodes_free (nodes);
        lilv_node_free (predicate);
        return result;
    }

    // A statement about a property, which the plug-in's data (dsp.ttl) holds.
    static std::string valueOf (const std::string& subject, const char* predicate)
    {
        lilv_plugin_get_num_ports (world->plugin);
        auto* s = lilv_new_uri (world->world, subject.c_str());
        auto* p = lilv_new_uri (world->world, predicate);
        auto* v = lilv_world_get (world->world, s, p, nullptr);
        std::string result = v == nullptr ? "" : lilv_node_is_uri (v) ? lilv_node_as_uri (v)
                                                                      : lilv_node_as_string (v);
        lilv_node_free (v);
        lilv_node_free (p);
        lilv_node_free (s);
        return result;
    }
};

} // namespace

// What a host may ask for is what the TTL declares: every parameter, as a
// readable float property with the name and the range of its control port,
// and none as writable (that would make a second control of it).
TEST_F (Lv2PatchGet, TheTtlDeclaresEveryParameterAsAReadableProperty)
{
    std::set<std::string> expected;
    for (const auto& row : orva::kParameters)
        expected.insert (propertyUri (row.id));

    EXPECT_EQ (declared (LV2_PATCH__readable), expected);
    EXPECT_TRUE (declared (LV2_PATCH__writable).empty());

    for (const auto& row : orva::kParameters)
    {
        const auto* id = row.id;
        const auto uri = propertyUri (id);
        EXPECT_EQ (valueOf (uri, LILV_NS_RDF "type"), LV2_CORE_PREFIX "Parameter") << id;
        EXPECT_EQ (valueOf (uri, LILV_NS_RDFS "range"), LV2_ATOM__Float) << id;

        auto* symbol = lilv_new_string (world->world, portSymbolOf (id));
        const auto* port = lilv_plugin_get_port_by_symbol (world->plugin, symbol);
        lilv_node_free (symbol);
        ASSERT_NE (port, nullptr) << id;

        auto* name = lilv_port_get_name (world->plugin, port);
        EXPECT_EQ (valueOf (uri, LILV_NS_RDFS "label"), lilv_node_as_string (name)) << id;
        lilv_node_free (name);

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (world->plugin, port, &def, &min, &max);
        EXPECT_FLOAT_EQ (std::stof (valueOf (uri, LV2_CORE__minimum)), lilv_node_as_float (min)) << id;
        EXPECT_FLOAT_EQ (std::stof (valueOf (uri, LV2_CORE__maximum)), lilv_node_as_float (max)) << id;
        EXPECT_FLOAT_EQ (std::stof (valueOf (uri, LV2_CORE__default)), lilv_node_as_float (def)) << id;
        lilv_node_free (def);
        lilv_node_free (min);
        lilv_node_free (max);
    }
}

TEST_F (Lv2PatchGet, WithoutAPropertyEveryValueIsAnsweredInTheSameBlock)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();
    EXPECT_TRUE (answers (plugin, urids()).empty()) << "the unit spoke before it was asked";

    send (plugin, urids(), {});
    plugin.run();
    expectAllValues (answers (plugin, urids()), kStartValues, "a new instance");
    expectAllValues (answers (plugin, urids()), unitValues (plugin), "a new instance, against its state");

    // Asked once, answered once.
    plugin.run();
    EXPECT_TRUE (answers (plugin, urids()).empty()) << "the next block answers again";
}

// One named property, asked of the implicit subject or of the plug-in by its
// URI: one answer, that property's value, naming the subject when the
// request did. Every value is moved first, each to its own.
struct NamedCase
{
    const char* id;
    bool namesSubject;
};

class Lv2PatchGetNamed : public Lv2PatchGet,
                         public ::testing::WithParamInterface<NamedCase>
{
};

TEST_P (Lv2PatchGetNamed, OneAnswerWithThatPropertysValue)
{
    const auto& c = GetParam();
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();
    for (const auto& [id, value] : kMovedValues)
        plugin.setPort (portSymbolOf (id), value);
    plugin.run();

    const auto uri = propertyUri (c.id);
    send (plugin, urids(), { c.namesSubject ? kPluginUri : nullptr, uri.c_str() });
    plugin.run();
    const auto got = answers (plugin, urids());
    const auto unit = unitValues (plugin);

    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].property, uri);
    EXPECT_EQ (got[0].valueType, LV2_ATOM__Float);
    EXPECT_NEAR (unit.at (c.id), kMovedValues.at (c.id), 1.0e-4f) << "the unit did not take the host's control";
    EXPECT_NEAR (got[0].value, unit.at (c.id), 1.0e-4f);
    EXPECT_EQ (got[0].subject, c.namesSubject ? kPluginUri : "");
}

INSTANTIATE_TEST_SUITE_P (EveryParameter, Lv2PatchGetNamed,
                          ::testing::ValuesIn ([] {
                              std::vector<NamedCase> cases;
                              for (const auto& row : orva::kParameters)
                                  for (const auto namesSubject : { false, true })
                                      cases.push_back ({ row.id, namesSubject });
                              return cases;
                          }()),
                          [] (const auto& p) { return std::string (p.param.id) + (p.param.namesSubject ? "_OfThePlugin" : ""); });

// The answers follow every way the values change: the host's controls (moved
// in the very block that asks), a preset, and a state that the unit restored
// without the host moving a port, where only the answers tell the host.
TEST_F (Lv2PatchGet, TheAnswersFollowTheUnitsValues)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();

    auto expected = kStartValues;
    for (const auto& [id, value] : { std::pair { "decay", 7.5f }, std::pair { "mix", 40.0f }, std::pair { "in", 5.5f } })
    {
        plugin.setPort (portSymbolOf (id), value);
        expected[id] = value;
        send (plugin, urids(), {});
        plugin.run();
        expectAllValues (answers (plugin, urids()), expected, std::string ("the host moved ") + id + " in the asking block");
    }

    // 07 ECHO: its load values, with echo B's defaults.
    ASSERT_TRUE (plugin.loadPreset (std::string (kPluginUri) + ":preset7"));
    plugin.run();
    send (plugin, urids(), {});
    plugin.run();
    const auto& echo = orva::kPrograms[6];
    expected["program"] = 6.0f;
    expected["predelay"] = (float) echo.predelayDefault;
    expected["decay"] = echo.decayDefault;
    expected["low"] = (float) echo.lowDefault;
    expected["high"] = (float) echo.highDefault;
    expectAllValues (answers (plugin, urids()), expected, "after the ECHO preset");

    // A state restored straight through the state interface: the host's ports stay.
    const orvafixture::State* edited = nullptr;
    for (const auto& s : orvafixture::states())
        if (std::string (s.name) == "edited")
            edited = &s;
    ASSERT_NE (edited, nullptr);
    const auto bytes = readFile (std::string (ORVA9_FIXTURES_DIR) + "/state/edited.state");
    ASSERT_FALSE (bytes.empty());
    ASSERT_TRUE (plugin.restorePluginStateText (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding().toStdString()));
    plugin.run();
    send (plugin, urids(), {});
    plugin.run();

    std::map<std::string, float> restored;
    auto portsDiffer = false;
    for (size_t i = 0; i < orva::kNumParams; ++i)
    {
        const auto* id = orva::kParameters[i].id;
        restored[id] = edited->params[i];
        portsDiffer = portsDiffer || std::abs (plugin.port (portSymbolOf (id)) - edited->params[i]) > 1.0e-4f;
    }
    EXPECT_TRUE (portsDiffer) << "the fixture holds the host's port values: the step shows nothing";
    expectAllValues (answers (plugin, urids()), restored, "after a restored state");
}

// Requests that get no answer, and after which the unit still answers.
struct IgnoredCase
{
    const char* name;
    Request request;
};

class Lv2PatchGetIgnored : public Lv2PatchGet,
                           public ::testing::WithParamInterface<IgnoredCase>
{
};

TEST_P (Lv2PatchGetIgnored, NoAnswerAndTheUnitGoesOn)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();

    send (plugin, urids(), GetParam().request);
    plugin.run();
    EXPECT_TRUE (answers (plugin, urids()).empty());

    const auto decay = propertyUri (orva::paramId (orva::Param::decay));
    send (plugin, urids(), { nullptr, decay.c_str() });
    plugin.run();
    const auto got = answers (plugin, urids());
    ASSERT_EQ (got.size(), 1u) << "the unit no longer answers";
    EXPECT_EQ (got[0].property, decay);
    EXPECT_NEAR (got[0].value, 4.0f, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Requests, Lv2PatchGetIgnored,
                          ::testing::Values (IgnoredCase { "UnknownPropertyOfThePlugin", { nullptr, "urn:brackwold:orva9:nosuch" } },
                                             IgnoredCase { "ThePresetsStateKey", { nullptr, "urn:brackwold:orva9:Program" } },
                                             IgnoredCase { "TheStateTextKey", { nullptr, "urn:brackwold:orva9:StateString" } },
                                             IgnoredCase { "APropertyOfAnotherVocabulary", { nullptr, LV2_PARAMETERS__gain } },
                                             IgnoredCase { "APropertyThatIsNotAUrid", { nullptr, "urn:brackwold:orva9:decay", true } },
                                             IgnoredCase { "AParameterOfAnotherSubject", { "urn:example:another-plugin", "urn:brackwold:orva9:decay" } },
                                             IgnoredCase { "EverythingOfAnotherSubject", { "urn:example:another-plugin", nullptr } },
                                             IgnoredCase { "ASubjectThatIsNotAUrid", { kPluginUri, nullptr, false, true } },
                                             IgnoredCase { "APatchSetOfAnUnknownProperty", { nullptr, "urn:brackwold:orva9:nosuch", false, false, true } }),
                          [] (const auto& p) { return std::string (p.param.name); });

// All values and every single one asked in one block: one answer each, within
// the room that the output port declares (rsz:minimumSize), which is all a
// host has to give.
TEST_F (Lv2PatchGet, EveryAnswerFitsTheDeclaredRoom)
{
    auto* symbol = lilv_new_string (world->world, "out");
    const auto* port = lilv_plugin_get_port_by_symbol (world->plugin, symbol);
    lilv_node_free (symbol);
    ASSERT_NE (port, nullptr);
    auto* minimumSize = lilv_new_uri (world->world, LV2_RESIZE_PORT__minimumSize);
    auto* size = lilv_port_get (world->plugin, port, minimumSize);
    ASSERT_NE (size, nullptr);
    const auto room = (uint32_t) lilv_node_as_int (size);
    lilv_node_free (size);
    lilv_node_free (minimumSize);

    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.setOutputCapacity (room);
    plugin.run();

    send (plugin, urids(), {});
    for (const auto& row : orva::kParameters)
    {
        const auto* id = row.id;
        const auto uri = propertyUri (id);
        send (plugin, urids(), { kPluginUri, uri.c_str() });
    }
    plugin.run();

    const auto got = answers (plugin, urids());
    EXPECT_LE (plugin.outputSize(), room);
    std::map<std::string, float> byProperty;
    for (const auto& a : got)
    {
        EXPECT_EQ (a.subject, kPluginUri) << a.property << ": a property asked of the plug-in by name";
        byProperty[a.property] = a.value;
    }
    EXPECT_EQ (got.size(), orva::kNumParams) << "each property once";
    for (const auto& [id, value] : kStartValues)
        EXPECT_NEAR (byProperty[propertyUri (id.c_str())], value, 1.0e-4f) << id;
}

// A host that gives less room than declared gets whole messages only, as many
// as fit, and the rest in the blocks that follow, each value once.
TEST_F (Lv2PatchGet, ASmallOutputGetsWholeAnswersAndTheRestLater)
{
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    constexpr uint32_t room = 300; // room for a few answers, not for all
    plugin.setOutputCapacity (room);
    plugin.run();

    send (plugin, urids(), {});
    std::map<std::string, int> count;
    std::map<std::string, float> values;
    size_t firstBlock = 0;
    for (int block = 0; block < 20; ++block)
    {
        plugin.run();
        EXPECT_LE (plugin.outputSize(), room) << "block " << block;
        const auto got = answers (plugin, urids()); // a message cut short fails here
        if (block == 0)
            firstBlock = got.size();
        for (const auto& a : got)
        {
            ++count[a.property];
            values[a.property] = a.value;
        }
    }

    EXPECT_GT (firstBlock, 0u) << "nothing fitted";
    EXPECT_LT (firstBlock, orva::kNumParams) << "every answer fitted: the room does not test the overflow";
    for (const auto& [id, value] : kStartValues)
    {
        EXPECT_EQ (count[propertyUri (id.c_str())], 1) << id;
        EXPECT_NEAR (values[propertyUri (id.c_str())], value, 1.0e-4f) << id;
    }
}
