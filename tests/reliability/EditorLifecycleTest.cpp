// The editor as hosts treat it: opened and closed again and again while the
// audio runs, and the state replaced underneath an open editor. Each editor
// is put on the desktop (a real X window; the test runs with a display) and
// lives through a few timer ticks, as in a host.

#include <gtest/gtest.h>

#include "reliability/Harness.h"
#include "reliability/StateCompare.h"

#include <atomic>
#include <thread>

namespace
{
/** The host's audio thread, quiet noise until stopped. */
struct AudioRunner
{
    explicit AudioRunner (OrvaProcessor& p) : proc (p)
    {
        proc.prepareToPlay (48000.0, 512);
        thread = std::thread ([this] {
            juce::AudioBuffer<float> buf (2, 512);
            juce::Random rng (7);
            double phase = 0.0;
            while (! stop.load())
            {
                orvatest::fillInput (buf, 2, 512, orvatest::Input::noise, rng, phase);
                orvatest::process (proc, buf);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    ~AudioRunner()
    {
        stop.store (true);
        thread.join();
    }

    OrvaProcessor& proc;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Opens the editor the way the plug-in wrapper does and shows it. The
    wrapper owns what createEditorIfNeeded() returns and deletes it on close. */
std::unique_ptr<juce::AudioProcessorEditor> openEditor (OrvaProcessor& proc)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (proc.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->setVisible (true);
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            editor->addToDesktop (0);
    }
    return editor;
}

juce::MemoryBlock save (OrvaProcessor& proc)
{
    juce::MemoryBlock block;
    proc.getStateInformation (block);
    return block;
}
} // namespace

TEST (EditorLifecycle, OpenedAndClosedAHundredTimesLosesNothing)
{
    OrvaProcessor proc;
    proc.panel.loadProgram (6);
    proc.panel.selectFunction (2);
    proc.panel.pressKey ("2");
    proc.panel.pressKey ("#");
    proc.panel.selectFunction (5);
    proc.panel.pressKey ("3");
    proc.panel.pressKey ("#");
    const auto before = orvatest::readSavedState (save (proc));
    ASSERT_TRUE (before.has_value());

    {
        AudioRunner audio (proc);
        for (int i = 0; i < 100; ++i)
        {
            SCOPED_TRACE (i);
            auto editor = openEditor (proc);
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (proc.getActiveEditor(), editor.get());
            // A tick of the editor's 22 ms refresh now and then; most hosts
            // close some editors before their first paint.
            orvatest::pumpMessages (i % 10 == 0 ? 30 : 0);
            editor.reset();
            EXPECT_EQ (proc.getActiveEditor(), nullptr);
            orvatest::pumpMessages (0);
        }
    }

    // Opening an editor does not by itself change what the host saves.
    const auto after = orvatest::readSavedState (save (proc));
    ASSERT_TRUE (after.has_value());
    orvatest::expectSameState (*before, *after);
}

TEST (EditorLifecycle, StateRestoredWhileTheEditorIsOpen)
{
    // Three different sounds with different panel states.
    std::vector<juce::MemoryBlock> blocks;
    for (int program : { 0, 6, 10 })
    {
        OrvaProcessor source;
        source.panel.loadProgram (program);
        source.panel.selectFunction (program % 5);
        source.panel.potMoved (0.1f * (float) program);
        source.panel.selectFunction (5);
        source.panel.pressKey (juce::String (1 + program % 9));
        source.panel.pressKey ("#");
        source.uiScale = 0.5f + 0.05f * (float) program;
        blocks.push_back (save (source));
    }

    OrvaProcessor proc;
    {
        AudioRunner audio (proc);
        auto editor = openEditor (proc);
        ASSERT_NE (editor, nullptr);
        const auto width = editor->getWidth();

        for (int round = 0; round < 30; ++round)
        {
            const auto& block = blocks[(size_t) round % blocks.size()];
            proc.setStateInformation (block.getData(), (int) block.getSize());
            orvatest::pumpMessages (round % 5 == 0 ? 25 : 0);

            const auto restored = orvatest::readSavedState (save (proc));
            const auto wanted = orvatest::readSavedState (block);
            ASSERT_TRUE (restored.has_value() && wanted.has_value());
            orvatest::expectSameState (*wanted, *restored);
        }

        // The open editor keeps its size; the restored scale is for the next one.
        EXPECT_EQ (editor->getWidth(), width);
        editor.reset();
    }

    // The last restored block carries the scale 0.5 + 0.05 * 10 = 1.0; the
    // next editor opens at it.
    const auto& last = blocks[(size_t) 29 % blocks.size()];
    proc.setStateInformation (last.getData(), (int) last.getSize());
    auto editor = openEditor (proc);
    ASSERT_NE (editor, nullptr);
    EXPECT_NEAR (editor->getWidth(), 2542, 1);
    editor.reset();
}
