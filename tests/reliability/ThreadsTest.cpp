// The three threads of a real host at once: the audio thread renders blocks
// without pause, a host automation thread moves parameters, and the message
// thread (this test's main thread) works the front panel, stores, recalls,
// toggles power and saves and restores the state block. Run under
// ThreadSanitizer by scripts/check, where any data race fails the run.

#include <gtest/gtest.h>

#include "reliability/Harness.h"
#include "reliability/StateCompare.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
constexpr int kMaxBlock = 256;

double runSeconds()
{
    if (const char* s = std::getenv ("ORVA9_THREADS_SECONDS"))
        return std::max (0.2, std::atof (s));
    return 2.0;
}

const char* const kKeys[] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#", "A", "B", "C", "D" };

struct AudioReport
{
    std::atomic<int> blocks { 0 };
    std::atomic<int> badSamples { 0 };
    std::atomic<float> worst { 0.0f };
};

/** The host's audio thread: blocks of full-scale noise of random size. */
void renderUntil (OrvaProcessor& proc, const std::atomic<bool>& stop, AudioReport& report)
{
    juce::AudioBuffer<float> buf (2, kMaxBlock);
    juce::Random rng (11);
    double phase = 0.0;
    // The mix and output level are automated: the dry path and +9 dB of
    // output gain are in play.
    const auto bound = (float) orvatest::outputBound (1.0);

    while (! stop.load())
    {
        const int n = 1 + rng.nextInt (kMaxBlock);
        buf.setSize (2, n, false, false, true);
        orvatest::fillInput (buf, 2, n, orvatest::Input::noise, rng, phase);
        orvatest::process (proc, buf);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const auto y = buf.getSample (c, i);
                if (! std::isfinite (y) || std::abs (y) > bound)
                {
                    report.badSamples.fetch_add (1);
                    report.worst.store (y);
                }
            }
        report.blocks.fetch_add (1);
    }
}

/** A host's automation thread: any parameter, any value, through the
    parameter objects as the VST3 wrapper does. Power stays mostly on, so
    that the panel keeps working. */
void automateUntil (OrvaProcessor& proc, const std::atomic<bool>& stop, std::atomic<int>& moves)
{
    const auto& params = proc.getParameters();
    juce::Random rng (23);

    while (! stop.load())
    {
        const auto which = rng.nextInt (params.size());
        auto* p = params[which];
        const bool isPower = which == (int) orva::Param::power;
        p->setValueNotifyingHost (isPower ? (rng.nextInt (5) == 0 ? 0.0f : 1.0f) : rng.nextFloat());
        moves.fetch_add (1);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

/** Saves the live processor's state, restores it into a fresh instance and
    saves that: the two blocks must mean the same. */
void expectRoundTrip (OrvaProcessor& live)
{
    juce::MemoryBlock saved;
    live.getStateInformation (saved);
    const auto a = orvatest::readSavedState (saved);
    ASSERT_TRUE (a.has_value()) << "state block not readable";
    orvatest::expectCompleteState (*a, live);

    OrvaProcessor fresh;
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock again;
    fresh.getStateInformation (again);
    const auto b = orvatest::readSavedState (again);
    ASSERT_TRUE (b.has_value());
    orvatest::expectSameState (*a, *b);
}
} // namespace

TEST (Threads, AudioAutomationAndPanelRunTogetherWithoutRacesOrTornState)
{
    OrvaProcessor proc;
    proc.prepareToPlay (48000.0, kMaxBlock);

    std::atomic<bool> stop { false };
    AudioReport audio;
    std::atomic<int> moves { 0 };
    std::thread audioThread ([&] { renderUntil (proc, stop, audio); });
    std::thread automationThread ([&] { automateUntil (proc, stop, moves); });

    juce::Random rng (5);
    // At least the set time, and at least enough of everything to matter
    // however slow the machine (or the sanitizer) is, within a hard limit.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double> (runSeconds());
    const auto hardEnd = start + std::chrono::seconds (60);
    int ops = 0, roundTrips = 0;
    juce::MemoryBlock lastSaved;
    auto keepGoing = [&] {
        const auto now = std::chrono::steady_clock::now();
        return now < hardEnd && (now < end || ops < 120 || audio.blocks.load() < 100);
    };

    while (keepGoing())
    {
        if (proc.param (orva::Param::power) <= 0.5f)
            proc.panel.togglePower();

        // Every twelfth operation a full round trip through a fresh instance.
        switch (ops % 12 == 11 ? 11 : rng.nextInt (11))
        {
            case 0: proc.panel.loadProgram (rng.nextInt (18)); break;
            case 1: proc.setCurrentProgram (rng.nextInt (18)); break;
            case 2:
                proc.panel.selectFunction (rng.nextInt (5));
                for (int k = rng.nextInt (5); k >= 0; --k)
                    proc.panel.pressKey (kKeys[rng.nextInt (16)]);
                proc.panel.pressKey ("#");
                break;
            case 3:
                proc.panel.selectFunction (5);
                proc.panel.pressKey (juce::String (1 + rng.nextInt (9)));
                proc.panel.pressKey ("#");
                break;
            case 4:
                proc.panel.selectFunction (6);
                proc.panel.pressKey (juce::String (1 + rng.nextInt (9)));
                proc.panel.pressKey ("#");
                break;
            case 5: proc.panel.togglePower(); break;
            case 6: proc.panel.potMoved (rng.nextFloat()); break;
            case 7:
                proc.panel.pressLink();
                proc.panel.nudge (rng.nextBool() ? 1 : -1);
                break;
            case 8:
                proc.panel.startStep (rng.nextBool() ? 1 : -1);
                proc.panel.repeatStep (juce::Time::getMillisecondCounter() + 600);
                proc.panel.stopStep();
                proc.panel.stepOnce (rng.nextBool() ? 1 : -1);
                break;
            case 9:
            {
                const auto d = proc.panel.makeDisplay (juce::Time::getMillisecondCounter());
                EXPECT_LE (d.nameText.length(), 8);
                break;
            }
            case 10:
                proc.getStateInformation (lastSaved);
                if (rng.nextBool())
                    proc.setStateInformation (lastSaved.getData(), (int) lastSaved.getSize());
                break;
            case 11:
                expectRoundTrip (proc);
                ++roundTrips;
                break;
        }
        ++ops;

        // The host's event loop: parameter-tree flushes, async updates.
        if (ops % 8 == 0)
            orvatest::pumpMessages (0);

        EXPECT_GE (proc.panel.currentProgram(), 0);
        EXPECT_LE (proc.panel.currentProgram(), 17);
        EXPECT_GE (proc.panel.selected(), 0);
        EXPECT_LE (proc.panel.selected(), 6);
        EXPECT_GE (proc.panel.curStore(), 0);
        EXPECT_LE (proc.panel.curStore(), 9);
        EXPECT_LE (proc.panel.entry().length(), 4);
        if (::testing::Test::HasFailure())
            break;
    }

    stop.store (true);
    audioThread.join();
    automationThread.join();

    EXPECT_EQ (audio.badSamples.load(), 0) << "worst output sample " << audio.worst.load();
    EXPECT_GE (audio.blocks.load(), 100);
    EXPECT_GT (moves.load(), 20);
    EXPECT_GE (ops, 120);
    EXPECT_GE (roundTrips, 10);
    std::cout << "[ threads  ] " << ops << " panel operations, " << roundTrips << " round trips, "
              << audio.blocks.load() << " audio blocks, " << moves.load() << " automation moves\n";

    // Quiet again: the panel, the parameter and the audio thread's program
    // index agree after a program load.
    if (proc.param (orva::Param::power) <= 0.5f)
        proc.panel.togglePower();
    proc.panel.loadProgram (12);
    EXPECT_EQ (proc.panel.currentProgram(), 12);
    EXPECT_EQ (proc.audioProgram.load(), 12);
    EXPECT_EQ ((int) proc.param (orva::Param::program), 12);
    expectRoundTrip (proc);
}

TEST (Threads, StateBlockSavedDuringAudioRestoresCompletely)
{
    // Save while audio and automation run; restore each block into a fresh
    // instance after the fact. Every one must come back whole.
    OrvaProcessor proc;
    proc.prepareToPlay (44100.0, kMaxBlock);
    proc.panel.selectFunction (5);
    proc.panel.pressKey ("4");
    proc.panel.pressKey ("#");

    std::atomic<bool> stop { false };
    AudioReport audio;
    std::atomic<int> moves { 0 };
    std::thread audioThread ([&] { renderUntil (proc, stop, audio); });
    std::thread automationThread ([&] { automateUntil (proc, stop, moves); });

    std::vector<juce::MemoryBlock> blocks;
    for (int i = 0; i < 40; ++i)
    {
        blocks.emplace_back();
        proc.getStateInformation (blocks.back());
        orvatest::pumpMessages (1);
    }
    stop.store (true);
    audioThread.join();
    automationThread.join();

    for (const auto& block : blocks)
    {
        const auto a = orvatest::readSavedState (block);
        ASSERT_TRUE (a.has_value());
        orvatest::expectCompleteState (*a, proc);

        OrvaProcessor fresh;
        fresh.setStateInformation (block.getData(), (int) block.getSize());
        juce::MemoryBlock again;
        fresh.getStateInformation (again);
        const auto b = orvatest::readSavedState (again);
        ASSERT_TRUE (b.has_value());
        orvatest::expectSameState (*a, *b);
        EXPECT_EQ (fresh.panel.currentProgram(), juce::jlimit (0, 17, (int) std::lround (a->params.at (orva::paramId (orva::Param::program)))));
    }
    EXPECT_EQ (audio.badSamples.load(), 0) << "worst output sample " << audio.worst.load();
}
