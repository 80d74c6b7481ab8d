// The panel embedded in a host's X11 window: created for X11, given a real
// parent window, shown, scaled by the host, resized within the editor's
// limits and refused outside them, hidden and destroyed, twenty times over
// without leaving a window, an fd or a timer behind; what the window shows
// is the editor's own snapshot of the same state. Runs under Xvfb.

#include "ClapHost.h"

#include "editor/OrvaEditor.h"
#include "editor/PanelLayout.h"
#include "processor/OrvaProcessor.h"
#include "processor/ParameterTable.h"

#include "HostWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using namespace orvaclaptest;

class ClapGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.create());
        gui = host.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
    }

    void TearDown() override { host.destroy(); }

    std::pair<uint32_t, uint32_t> size()
    {
        uint32_t w = 0, h = 0;
        EXPECT_TRUE (gui->get_size (host.plugin, &w, &h));
        return { w, h };
    }

    /** Runs the host's loop until the X server shows what the plug-in asked
        for (its requests travel on a connection of its own), up to 3 s. */
    template <typename Condition>
    bool settle (Condition&& shown)
    {
        for (int i = 0; i < 300; ++i)
        {
            if (shown())
                return true;
            host.pump (10);
        }
        return shown();
    }

    bool embed (HostWindow& window)
    {
        clap_window_t parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.window;
        return gui->set_parent (host.plugin, &parent);
    }

    Host host;
    const clap_plugin_gui_t* gui = nullptr;
};

TEST_F (ClapGui, OffersEmbeddedX11Only)
{
    EXPECT_TRUE (gui->is_api_supported (host.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->is_api_supported (host.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (host.plugin, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui->is_api_supported (host.plugin, CLAP_WINDOW_API_WIN32, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (host.plugin, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    EXPECT_FALSE (gui->create (host.plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->create (host.plugin, CLAP_WINDOW_API_COCOA, false));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE (gui->get_size (host.plugin, &w, &h)) << "no size before create";
    EXPECT_FALSE (gui->show (host.plugin));
}

TEST_F (ClapGui, EmbedsScalesAndResizesWithinTheEditorsLimits)
{
    HostWindow window (1600, 400);
    ASSERT_TRUE (window.ok());

    ASSERT_TRUE (gui->create (host.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->create (host.plugin, CLAP_WINDOW_API_X11, false)) << "one panel at a time";
    ASSERT_TRUE (gui->set_scale (host.plugin, 1.0));
    EXPECT_TRUE (gui->can_resize (host.plugin));
    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui->get_resize_hints (host.plugin, &hints));
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (hints.aspect_ratio_width, (uint32_t) OrvaEditor::baseWidth);
    EXPECT_EQ (hints.aspect_ratio_height, (uint32_t) OrvaEditor::baseHeight);

    ASSERT_TRUE (gui->set_size (host.plugin, 1498, 273));
    EXPECT_EQ (size(), std::make_pair (1498u, 273u));
    ASSERT_TRUE (embed (window));
    ASSERT_TRUE (gui->show (host.plugin));

    ASSERT_TRUE (settle ([&] { return window.children().size() == 1 && window.attributes (window.children()[0]).viewable; }))
        << "the panel's window inside the host's, shown";
    auto a = window.attributes (window.children()[0]);
    EXPECT_EQ (a.width, 1498);
    EXPECT_EQ (a.height, 273);

    // The editor's limits, 900 x 164 to 3813 x 696, at its aspect ratio.
    struct Ask
    {
        uint32_t w, h;
        bool taken;
    };
    for (const auto& ask : { Ask { 900, 164, true }, Ask { 3813, 696, true }, Ask { 1200, 219, true }, Ask { 899, 164, false },
                             Ask { 4000, 730, false }, Ask { 1200, 400, false }, Ask { 100, 20, false } })
    {
        SCOPED_TRACE (std::to_string (ask.w) + "x" + std::to_string (ask.h));
        const auto before = size();
        EXPECT_EQ (gui->set_size (host.plugin, ask.w, ask.h), ask.taken);
        EXPECT_EQ (size(), ask.taken ? std::make_pair (ask.w, ask.h) : before);
    }
    uint32_t w = 10000, h = 10;
    ASSERT_TRUE (gui->adjust_size (host.plugin, &w, &h));
    EXPECT_EQ (w, 3813u);
    EXPECT_EQ (h, 696u);
    w = 10;
    h = 10;
    ASSERT_TRUE (gui->adjust_size (host.plugin, &w, &h));
    EXPECT_EQ (w, 900u);
    EXPECT_EQ (h, 164u);

    // At the host's scale of 2 the same panel takes twice the pixels, and the
    // limits double with it.
    ASSERT_TRUE (gui->set_size (host.plugin, 1200, 219));
    ASSERT_TRUE (gui->set_scale (host.plugin, 2.0));
    EXPECT_EQ (size(), std::make_pair (2400u, 438u));
    EXPECT_TRUE (gui->set_size (host.plugin, 7626, 1392));
    EXPECT_FALSE (gui->set_size (host.plugin, 1200, 219)) << "below the limits at this scale";
    EXPECT_FALSE (gui->set_scale (host.plugin, 0.0));
    EXPECT_FALSE (gui->set_scale (host.plugin, std::nan ("")));
    EXPECT_TRUE (settle ([&] { return window.attributes (window.children().at (0)).width == 7626; }));
    a = window.attributes (window.children().at (0));
    EXPECT_EQ (a.width, 7626);
    EXPECT_EQ (a.height, 1392);

    ASSERT_TRUE (gui->hide (host.plugin));
    EXPECT_TRUE (settle ([&] { return ! window.attributes (window.children().at (0)).viewable; })) << "hidden";
    ASSERT_TRUE (gui->show (host.plugin));
    EXPECT_TRUE (settle ([&] { return window.attributes (window.children().at (0)).viewable; })) << "shown again";
    gui->destroy (host.plugin);
    EXPECT_TRUE (settle ([&] { return window.children().empty(); })) << "no window left";
}

TEST_F (ClapGui, TwentyTimesWithoutLeavingAnythingBehind)
{
    HostWindow window (1600, 400);
    ASSERT_TRUE (window.ok());
    const auto timers = host.timers.size();

    std::vector<int> fdsWhileOpen;
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE ("round " + std::to_string (i));
        ASSERT_TRUE (gui->create (host.plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (gui->set_scale (host.plugin, 1.0 + 0.25 * (i % 3)));
        ASSERT_TRUE (embed (window));
        ASSERT_TRUE (gui->show (host.plugin));
        EXPECT_TRUE (settle ([&] { return window.children().size() == 1; }));
        if (i == 0)
            fdsWhileOpen = host.fds;
        EXPECT_EQ (host.fds, fdsWhileOpen) << "the same fds every time";
        ASSERT_TRUE (gui->hide (host.plugin));
        gui->destroy (host.plugin);
        EXPECT_TRUE (settle ([&] { return window.children().empty(); }));
    }
    EXPECT_EQ (host.timers.size(), timers);
}

TEST_F (ClapGui, ShowsWhatTheEditorsSnapshotShows)
{
    constexpr int width = 1498, height = 273;
    HostWindow window (width, height);
    ASSERT_TRUE (window.ok());
    ASSERT_TRUE (gui->create (host.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (host.plugin, 1.0));
    ASSERT_TRUE (gui->set_size (host.plugin, width, height));
    ASSERT_TRUE (embed (window));
    ASSERT_TRUE (gui->show (host.plugin));
    ASSERT_TRUE (settle ([&] { return window.children().size() == 1 && window.attributes (window.children()[0]).viewable; }));
    host.pump (300); // the panel's first refresh ticks
    const auto children = window.children();
    const auto shown = window.grab (children[0], width, height);
    ASSERT_EQ (shown.size(), (size_t) width * height);

    // The editor's own snapshot of a fresh unit at the same size, drawn as
    // tools/snapshot draws it (into a clear image), seen over the black the
    // panel's window has behind it: the premultiplied colour.
    OrvaProcessor proc;
    OrvaEditor editor (proc);
    editor.setSize (width, height);
    editor.setScaleFactor (1.0f); // as the host's scale is set, which shows the resize corner
    editor.tick (juce::Time::getMillisecondCounter());
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    // Every pixel the same, but for 8-bit rounding (at most 2 a channel) on
    // a few: the window's rightmost column and the glow of a lamp, which the
    // window paints in pieces clipped where the image is painted whole.
    size_t differ = 0, offByMore = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const auto seen = shown[(size_t) (y * width + x)];
            const int d[] = { std::abs ((int) p->getRed() - (int) ((seen >> 16) & 0xff)),
                              std::abs ((int) p->getGreen() - (int) ((seen >> 8) & 0xff)),
                              std::abs ((int) p->getBlue() - (int) (seen & 0xff)) };
            if (d[0] != 0 || d[1] != 0 || d[2] != 0)
                ++differ;
            if (d[0] > 2 || d[1] > 2 || d[2] > 2)
                ++offByMore;
        }
    EXPECT_EQ (offByMore, 0u) << "pixels that differ from the snapshot";
    EXPECT_LE (differ, (size_t) (width * height / 1000)) << "pixels that differ from the snapshot by a rounding";
    if (differ != 0)
    {
        // Both pictures beside the test's output, to look at.
        juce::Image seen (juce::Image::RGB, width, height, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                seen.setPixelAt (x, y, juce::Colour (0xff000000u | shown[(size_t) (y * width + x)]));
        for (const auto& [name, picture] : { std::pair { "clap-gui-shown.png", seen }, { "clap-gui-snapshot.png", image } })
        {
            juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (name));
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (picture, out);
        }
    }
    gui->destroy (host.plugin);
}

/** Real X pointer input on the panel's window, with xdotool. */
bool xdotool (const std::string& args)
{
    return std::system (("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F (ClapGui, WhatThePanelChangesReachesTheHost)
{
    if (std::system ("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";

    constexpr int width = 1498, height = 273;
    HostWindow window (width, height);
    ASSERT_TRUE (window.ok());
    ASSERT_TRUE (gui->create (host.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (host.plugin, 1.0));
    ASSERT_TRUE (gui->set_size (host.plugin, width, height));
    ASSERT_TRUE (embed (window));
    ASSERT_TRUE (gui->show (host.plugin));
    ASSERT_TRUE (settle ([&] { return window.children().size() == 1 && window.attributes (window.children()[0]).viewable; }));
    host.pump (100);
    const auto child = window.children().at (0);

    const auto scale = (float) width / L::visible.w;
    auto at = [&] (float panelX, float panelY) {
        return std::to_string (child) + " " + std::to_string ((int) ((panelX - L::visible.x) * scale)) + " "
               + std::to_string ((int) ((panelY - L::visible.y) * scale));
    };
    auto key = [&] (const char* label) {
        for (const auto& k : L::keys)
            if (std::string (k.label) == label)
                return at (k.x, k.y);
        return std::string();
    };

    // Program 3 typed on the keypad: a program load, whose values the host hears.
    host.outEvents.clear();
    const auto requests = host.flushRequests;
    for (const char* k : { "3", "#" })
    {
        ASSERT_TRUE (xdotool ("mousemove --window " + key (k) + " click 1"));
        host.pump (80);
    }
    EXPECT_TRUE (settle ([&] { return juce::exactlyEqual (host.value ((clap_id) orva::Param::program), 2.0); })) << "program 3 loaded";
    EXPECT_GT (host.flushRequests, requests) << "the host is asked to flush";
    host.flush();
    auto valueOf = [&] (orva::Param p) {
        double last = -999.0;
        for (const auto& e : host.outEvents)
            if (e.type == CLAP_EVENT_PARAM_VALUE && e.param == (clap_id) p)
                last = e.value;
        return last;
    };
    EXPECT_EQ (valueOf (orva::Param::program), 2.0);
    EXPECT_EQ (valueOf (orva::Param::predelay), 30.0);
    EXPECT_FLOAT_EQ ((float) valueOf (orva::Param::decay), 2.4f);
    EXPECT_EQ (valueOf (orva::Param::high), -3.0);
    EXPECT_EQ (host.value ((clap_id) orva::Param::program), 2.0);

    // A function button: no parameter moves, but the panel's state (the
    // function selected, which the saved state holds) did, so the host hears
    // that the state needs saving again.
    const auto marks = host.dirtyMarks;
    ASSERT_TRUE (xdotool ("mousemove --window " + at (L::fnX[3], 0.5f * (L::buttonTop + L::buttonBottom)) + " click 1"));
    EXPECT_TRUE (settle ([&] { return host.dirtyMarks > marks; })) << "the host was told the state changed";

    // The output knob dragged: one gesture, values inside it.
    host.outEvents.clear();
    const auto& knob = L::knobs[1];
    ASSERT_TRUE (xdotool ("mousemove --window " + at (knob.x, knob.y) + " mousedown 1"));
    host.pump (50);
    ASSERT_TRUE (xdotool ("mousemove --window " + at (knob.x, knob.y - 60.0f) + " mousemove --window " + at (knob.x, knob.y - 120.0f)));
    host.pump (50);
    ASSERT_TRUE (xdotool ("mouseup 1"));
    EXPECT_TRUE (settle ([&] { return host.value ((clap_id) orva::Param::out) > 7.0; })) << "the knob moved";
    host.pump (100); // the release, and with it the end of the gesture
    host.flush();
    std::vector<uint16_t> kinds;
    for (const auto& e : host.outEvents)
        if (e.param == (clap_id) orva::Param::out)
            kinds.push_back (e.type);
    ASSERT_GE (kinds.size(), 3u);
    EXPECT_EQ (kinds.front(), CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (kinds.back(), CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_NE (std::find (kinds.begin(), kinds.end(), (uint16_t) CLAP_EVENT_PARAM_VALUE), kinds.end());
    EXPECT_GT (valueOf (orva::Param::out), 7.0) << "dragged up from 7";
    EXPECT_EQ ((float) host.value ((clap_id) orva::Param::out), (float) valueOf (orva::Param::out));
    gui->destroy (host.plugin);
}
} // namespace
