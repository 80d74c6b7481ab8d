// The audio callback allocates nothing, frees nothing and takes no lock once
// prepared: across every program, program switches, the power switch, the
// clear request and the freeze modes. Its floating-point mode is its own.

#include <gtest/gtest.h>

#include "CountingHooks.h"
#include "processor/OrvaProcessor.h"

#include <cmath>
#include <xmmintrin.h>

namespace
{
struct Host
{
    OrvaProcessor proc;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
    uint32_t seed = 1;

    Host() { proc.prepareToPlay (48000.0, 512); }

    /** Host-side work between blocks (message thread in a real host). */
    void fill (int n)
    {
        buffer.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                buffer.setSample (c, i, 0.7f * ((float) (seed >> 8) / 8388608.0f - 1.0f));
            }
    }

    /** Blocks under watch; returns what the callback did to the heap and locks. */
    rt::Counts blocks (int count, int n = 512)
    {
        rt::Counts total;
        for (int b = 0; b < count; ++b)
        {
            fill (n);
            rt::Watch watch;
            proc.processBlock (buffer, midi);
            const auto c = watch.counts();
            total.allocations += c.allocations;
            total.frees += c.frees;
            total.locks += c.locks;
        }
        return total;
    }
};

void expectQuiet (const rt::Counts& c, const char* what)
{
    EXPECT_EQ (c.allocations, 0u) << what;
    EXPECT_EQ (c.frees, 0u) << what;
    EXPECT_EQ (c.locks, 0u) << what;
}
} // namespace

TEST (AudioThread, TheHooksSeeAllocationsAndLocks)
{
    rt::Counts c;
    {
        rt::Watch watch;
        auto v = std::make_unique<std::vector<float>> (100);
        std::mutex m;
        m.lock();
        m.unlock();
        c = watch.counts();
    }
    EXPECT_GE (c.allocations, 2u);
    EXPECT_GE (c.frees, 0u);
    EXPECT_EQ (c.locks, 1u);
}

TEST (AudioThread, NoAllocationOrLockInAnyProgramOrTransition)
{
    Host host;
    expectQuiet (host.blocks (20), "first blocks");

    for (int program = 0; program < 18; ++program)
    {
        SCOPED_TRACE (program);
        host.proc.audioProgram.store (program);
        host.proc.setParam (orva::Param::program, (float) program);
        host.proc.setParam (orva::Param::decay, 9.9f);
        expectQuiet (host.blocks (12), "switch and run");
        host.proc.setParam (orva::Param::predelay, 300.0f);
        host.proc.setParam (orva::Param::high, 0.0f);
        host.proc.setParam (orva::Param::low, 0.0f);
        expectQuiet (host.blocks (6), "new values");
    }

    // A switch while a switch is fading out, in odd block sizes.
    host.proc.audioProgram.store (3);
    expectQuiet (host.blocks (1, 100), "switch started");
    host.proc.audioProgram.store (6);
    expectQuiet (host.blocks (9, 37), "second switch");

    // The freeze program's three modes and AMBIENCE's own freeze.
    host.proc.audioProgram.store (10);
    for (float mode : { 0.5f, 0.1f, 0.0f, 9.9f, 0.0f })
    {
        host.proc.setParam (orva::Param::decay, mode);
        expectQuiet (host.blocks (10), "freeze mode");
    }
    host.proc.audioProgram.store (0);
    host.proc.setParam (orva::Param::decay, 9.9f);
    host.proc.setParam (orva::Param::low, 0.0f);
    host.proc.setParam (orva::Param::high, 0.0f);
    expectQuiet (host.blocks (10), "ambience freeze");
    host.proc.setParam (orva::Param::high, -1.0f);
    expectQuiet (host.blocks (4), "ambience release");

    // Power off and on, as the front panel does it.
    host.proc.clearRequest = true;
    host.proc.setParam (orva::Param::power, 0.0f);
    expectQuiet (host.blocks (5), "power off");
    host.proc.setParam (orva::Param::power, 1.0f);
    expectQuiet (host.blocks (5), "power on");
    host.proc.clearRequest = true;
    expectQuiet (host.blocks (3), "clear request");

    // Levels and mix moving: the smoothers ramp, the mix is evaluated per sample.
    host.proc.setParam (orva::Param::in, 3.0f);
    host.proc.setParam (orva::Param::out, 9.0f);
    host.proc.setParam (orva::Param::mix, 40.0f);
    expectQuiet (host.blocks (8), "levels moving");
}

TEST (AudioThread, ALongerBlockThanAnnouncedGrowsTheWetBufferOnce)
{
    Host host;
    const auto first = host.blocks (1, 2048);
    EXPECT_GE (first.allocations, 1u); // the one permitted allocation
    expectQuiet (host.blocks (10, 2048), "after growing");
    expectQuiet (host.blocks (10, 64), "shorter again");
}

TEST (AudioThread, FloatingPointModeIsRestored)
{
    Host host;
    const auto before = _mm_getcsr();
    _mm_setcsr (before & ~0x8040u); // caller runs without flushing
    host.blocks (4);
    EXPECT_EQ (_mm_getcsr(), before & ~0x8040u);

    host.proc.setParam (orva::Param::power, 0.0f); // the early way out restores it too
    host.blocks (2);
    EXPECT_EQ (_mm_getcsr(), before & ~0x8040u);
    _mm_setcsr (before);
}
