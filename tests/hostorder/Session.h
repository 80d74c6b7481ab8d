#pragma once

// A session of the host: the loaded module, the UI and audio threads, and at
// most one inserted instance, with the user's actions as one-line calls that
// run where Ardour runs them (on the UI thread).

#include "ArdourHost.h"
#include "HostThreads.h"
#include "Values.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hostorder
{
class Session
{
public:
    Session()
    {
        std::string error;
        module = loadedModule (error);
        EXPECT_NE (module, nullptr) << bundlePath() << ": " << error;
        uiThread = ui.call ([] { return std::this_thread::get_id(); });
        // Ardour's GUI: the marked values into the controller, every port read back.
        ui.setTick ([this] {
            if (plugin == nullptr)
                return;
            plugin->updateControllerParams();
            for (int i = 0; i < plugin->numPorts(); ++i)
                plugin->getParameter (i);
        });
    }

    ~Session() { remove(); }

    /** Inserts a new instance (UI thread), runs `then` in the same call right
        after it was created (before Ardour activates it: a session being
        opened restores its state there), activates it, and starts the audio
        thread with the GUI's next refresh (when the host is done with its
        own work and runs the session). */
    bool insert (std::function<void (Plugin&)> then = {})
    {
        remove();
        if (module == nullptr)
            return false;
        const auto ok = ui.callAfterTick ([&] {
            plugin = Plugin::create (*module);
            if (plugin != nullptr && then)
                then (*plugin);
            return plugin != nullptr && plugin->activate();
        });
        if (! ok)
            return false;
        titles.clear();
        for (int i = 0; i < plugin->numPorts(); ++i)
            titles.push_back (plugin->portTitle (i));
        for (size_t p = 0; p < orva::kNumParams; ++p)
            EXPECT_GE (port ((orva::Param) p), 0) << "the host lists no parameter named " << kRanges[p].title;
        EXPECT_EQ (plugin->numFactoryPresets(), orva::kNumPrograms);
        ui.callAfterTick ([] {});
        audio.start (*plugin);
        return true;
    }

    /** Stops the audio thread and removes the instance (UI thread). */
    void remove()
    {
        audio.stop();
        ui.call ([this] { plugin.reset(); });
    }

    /** Lets the session run for at least `blocks` blocks and `ticks` UI ticks. */
    bool run (long blocks, int ticks = 0)
    {
        const auto ticksBefore = ui.ticks();
        if (! audio.waitBlocks (blocks))
            return false;
        const auto ticksLeft = ticks - (ui.ticks() - ticksBefore);
        return ticksLeft <= 0 || ui.waitTicks (ticksLeft);
    }

    /** About 300 ms: what the tests give the plug-in and the host to settle. */
    bool settle() { return run (57, 3); }

    int port (orva::Param p) const
    {
        for (size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == range (p).title)
                return (int) i;
        return -1;
    }

    //==============================================================================
    // The user's actions

    // Each action comes right after a tick of the host's GUI, or, `now`, at
    // once (right after the action before it).
    enum class When
    {
        afterTick,
        now
    };

    /** A value set from the host (its generic editor, a control surface):
        set_parameter with the plain value of the controller's units. */
    void set (orva::Param p, float plain, When when = When::afterTick)
    {
        const auto i = port (p);
        ASSERT_GE (i, 0);
        onUi (when, [&] { plugin->setParameter (i, plugin->toPlain (i, normalised (p, plain))); });
    }

    // The audio thread's next block after a preset load: on its clock, or
    // right after the load (the engine's period boundary falls just then).
    enum class NextBlock
    {
        onClock,
        rightAfter
    };

    /** A factory preset chosen from the host's preset list. */
    void load (int program, When when = When::afterTick, NextBlock next = NextBlock::onClock)
    {
        EXPECT_EQ (ui.call ([&] { return plugin->factoryPresetName (program); }), presetName (program));
        EXPECT_TRUE (onUi (when, [&] {
            const auto taken = plugin->setProgram (program);
            if (next == NextBlock::rightAfter)
                audio.nextBlockNow();
            return taken;
        })) << "the host refused preset "
            << program;
    }

    SavedState save()
    {
        return ui.call ([&] { return plugin->saveState(); });
    }

    //==============================================================================
    // What the host and the unit show

    std::map<std::string, double> processorValues()
    {
        return ui.call ([&] { return plugin->processorValues(); });
    }

    std::vector<float> shadow() const { return plugin->shadow(); }

    /** The plug-in's calls into the host so far, counted, for failure messages. */
    std::string callsSeen() const
    {
        int edits = 0, restarts = 0, restartsOffUi = 0;
        for (const auto& c : plugin->calls())
        {
            edits += c.kind == HostCall::Kind::performEdit ? 1 : 0;
            restarts += c.kind == HostCall::Kind::restartComponent ? 1 : 0;
            restartsOffUi += c.kind == HostCall::Kind::restartComponent && c.thread != uiThread ? 1 : 0;
        }
        std::ostringstream s;
        s << " [the plug-in called performEdit " << edits << " times, restartComponent " << restarts << " times ("
          << restartsOffUi << " from a thread other than the host's UI thread)]";
        return s.str();
    }

    VST3::Hosting::Module::Ptr module;
    UiThread ui;
    AudioThread audio;
    std::unique_ptr<Plugin> plugin; // created, used and destroyed on the UI thread
    std::vector<std::string> titles;
    std::thread::id uiThread;

private:
    template <typename F>
    auto onUi (When when, F&& f) -> decltype (f())
    {
        return when == When::afterTick ? ui.callAfterTick (std::forward<F> (f)) : ui.call (std::forward<F> (f));
    }
};
} // namespace hostorder
