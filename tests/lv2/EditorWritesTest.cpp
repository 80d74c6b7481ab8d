// The LV2 editor tells the host the values that the unit set itself. An LV2
// host keeps every parameter in an input control port of its own, and only
// the plug-in's UI may write to those ports; values that the unit sets itself
// (a state restore, a program load or a recall on the panel) reach the host
// only when the editor writes them. The editor here runs as jalv and Ardour
// run it through suil: in an X window of the host's, with instance access and
// the host calling its idle function; what it writes lands in the host's ports
// of our lilv host. Skipped where there is no X display.

#include "Lv2WorldTest.h"
#include "fixtures/FixtureStates.h"
#include "processor/OrvaProcessor.h"

#include <gtest/gtest.h>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using orva::lv2test::Lv2Instance;
using orva::lv2test::Lv2World;
using orva::lv2test::Lv2WorldTest;

namespace
{
// The control port symbol of each parameter, in parameter order.
constexpr std::array<const char*, 14> kSymbols { "program", "predelay", "decay", "low", "high", "predelayB", "decayB", "lowB", "highB", "echoside", "in_2", "out_2", "mix", "power" };

std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

std::string fixtureStateText (const char* name)
{
    const auto bytes = readFile (std::string (ORVA9_FIXTURES_DIR) + "/state/" + name + ".state");
    return juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding().toStdString();
}

// What the unit holds, read from the state it stores.
orvafixture::Params unitValues (Lv2Instance& plugin)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (block.fromBase64Encoding (plugin.pluginStateText()));
    OrvaProcessor unit;
    unit.setStateInformation (block.getData(), (int) block.getSize());

    orvafixture::Params values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = unit.param ((orva::Param) i);
    return values;
}

/** The plug-in's UI in a window of ours, hosted as suil hosts it. */
class EditorHost
{
public:
    EditorHost (Lv2World& worldIn, Lv2Instance& pluginIn, Display* displayIn)
        : world (worldIn), plugin (pluginIn), display (displayIn)
    {
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1600, 400, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);

        auto* uis = lilv_plugin_get_uis (world.plugin);
        const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        auto* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        auto* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
        const std::string uiUri = lilv_node_as_uri (lilv_ui_get_uri (ui));

        library = dlopen (binary, RTLD_NOW);
        if (library != nullptr)
            if (auto* entry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")))
                for (uint32_t i = 0; (descriptor = entry (i)) != nullptr; ++i)
                    if (uiUri == descriptor->URI)
                        break;

        resize.handle = this;
        resize.ui_resize = [] (LV2UI_Feature_Handle, int, int) { return 0; };
        featureStore = {
            { LV2_URID__map, &world.urids.mapFeature },
            { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (plugin.lilvInstance()) },
            { LV2_UI__parent, reinterpret_cast<void*> (window) },
            { LV2_UI__idleInterface, nullptr },
            { LV2_UI__resize, &resize },
        };
        for (auto& f : featureStore)
            features.push_back (&f);
        features.push_back (nullptr);

        if (descriptor != nullptr)
        {
            const auto write = [] (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
                auto& me = *static_cast<EditorHost*> (const_cast<void*> (controller));
                float value = 0.0f;
                if (protocol == 0 && size == sizeof (float))
                {
                    std::memcpy (&value, buffer, sizeof (float));
                    me.plugin.setControlAt (port, value);
                }
            };
            LV2UI_Widget widget = nullptr;
            handle = descriptor->instantiate (descriptor, lilv_node_as_uri (lilv_plugin_get_uri (world.plugin)), bundle,
                                              write, this, &widget, features.data());
            if (handle != nullptr && descriptor->extension_data != nullptr)
                idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
        }

        lilv_free (binary);
        lilv_free (bundle);
        lilv_uis_free (uis);
    }

    ~EditorHost()
    {
        if (handle != nullptr)
            descriptor->cleanup (handle);
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    EditorHost (const EditorHost&) = delete;
    EditorHost& operator= (const EditorHost&) = delete;

    bool isOpen() const noexcept { return handle != nullptr && idle != nullptr; }

    /** The host's idle calls for a while (about 30 a second, as suil's), its own X events
        handled and the plug-in run between them. */
    void idleFor (std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }
            idle->idle (handle);
            plugin.run();
            std::this_thread::sleep_for (std::chrono::milliseconds (33));
        }
    }

private:
    Lv2World& world;
    Lv2Instance& plugin;
    Display* display;
    Window window = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Resize resize {};
    std::vector<LV2_Feature> featureStore;
    std::vector<const LV2_Feature*> features;
};

class Lv2Editor : public Lv2WorldTest
{
protected:
    void SetUp() override
    {
        Lv2WorldTest::SetUp();
        if (HasFatalFailure())
            return;
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display";
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    static void expectHostHolds (Lv2Instance& plugin, const orvafixture::Params& expected, const std::string& when)
    {
        const auto unit = unitValues (plugin);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR (unit[i], expected[i], 1.0e-4f) << when << ": the unit's " << orva::kParameters[i].id;
            EXPECT_NEAR (plugin.port (kSymbols[i]), expected[i], 1.0e-4f) << when << ": the host's " << orva::kParameters[i].id;
        }
    }

    Display* display = nullptr;
};

const orvafixture::State& fixture (const char* name)
{
    static const auto all = orvafixture::states();
    for (const auto& s : all)
        if (std::string (s.name) == name)
            return s;
    throw std::out_of_range (name);
}

class Lv2EditorRestore : public Lv2Editor,
                         public ::testing::WithParamInterface<const char*>
{
};
} // namespace

// A session saved before the parameters were control ports holds the state
// text alone: the host sets no port, and learns the values from the editor.
TEST_P (Lv2EditorRestore, WithTheEditorOpenTheHostGetsTheRestoredValues)
{
    const auto& saved = fixture (GetParam());
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();

    EditorHost editor (*world, plugin, display);
    ASSERT_TRUE (editor.isOpen());
    editor.idleFor (std::chrono::milliseconds (300));

    ASSERT_TRUE (plugin.restorePluginStateText (fixtureStateText (saved.name)));
    editor.idleFor (std::chrono::milliseconds (500));
    expectHostHolds (plugin, saved.params, std::string ("restored with the editor open: ") + saved.name);
}

TEST_P (Lv2EditorRestore, OpeningTheEditorBringsTheHostWhatTheUnitRestoredWhileItWasClosed)
{
    const auto& saved = fixture (GetParam());
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();
    ASSERT_TRUE (plugin.restorePluginStateText (fixtureStateText (saved.name)));
    plugin.run();

    EditorHost editor (*world, plugin, display);
    ASSERT_TRUE (editor.isOpen());
    editor.idleFor (std::chrono::milliseconds (500));
    expectHostHolds (plugin, saved.params, std::string ("the editor opened after the restore: ") + saved.name);
}

INSTANTIATE_TEST_SUITE_P (Fixtures, Lv2EditorRestore, ::testing::Values ("echo-b", "edges-high", "power-off"),
                          [] (const auto& p) { return orvafixture::testName (p.param); });

// What the editor writes is the unit's value when it writes it: a control the
// host moved after the unit's own change is not set back to that change.
TEST_F (Lv2Editor, AControlTheHostMovedSinceIsNotSetBack)
{
    const auto& saved = fixture ("echo-b");
    Lv2Instance plugin (*world);
    ASSERT_TRUE (plugin.isValid());
    plugin.run();
    ASSERT_TRUE (plugin.restorePluginStateText (fixtureStateText (saved.name)));
    plugin.run();

    const auto decay = (size_t) orva::Param::decay, mix = (size_t) orva::Param::mix;
    plugin.setPort (kSymbols[decay], 1.7f);
    plugin.setPort (kSymbols[mix], 25.0f);
    plugin.run();

    auto expected = saved.params;
    expected[decay] = 1.7f;
    expected[mix] = 25.0f;

    EditorHost editor (*world, plugin, display);
    ASSERT_TRUE (editor.isOpen());
    editor.idleFor (std::chrono::milliseconds (500));
    expectHostHolds (plugin, expected, "the host moved decay and mix after the restore");
}
