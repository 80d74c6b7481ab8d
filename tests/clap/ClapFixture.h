#pragma once

// Shared by the CLAP tests: test signals, a program's load values as host
// parameter events, blocks run through the hosted CLAP, and the reference:
// the same OrvaProcessor the module is built from, run in this process, with
// each parameter change made at the same sample through the processor itself.

#include "ClapHost.h"

#include "engine/Programs.h"
#include "processor/OrvaProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace orvaclaptest
{
/** Stereo audio, one vector a channel. */
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    size_t size() const noexcept { return left.size(); }
    bool operator== (const Stereo& other) const
    {
        // To the bit: memcmp, so that -0 and 0 or two NaNs are not taken as equal.
        return size() == other.size() && std::memcmp (left.data(), other.left.data(), size() * sizeof (float)) == 0
               && std::memcmp (right.data(), other.right.data(), size() * sizeof (float)) == 0;
    }
};

inline Stereo noise (size_t n, float level, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-level, level);
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = dist (rng);
        s.right[i] = dist (rng);
    }
    return s;
}

/** Index of the first sample where a and b differ, or -1. */
inline long firstDifference (const Stereo& a, const Stereo& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a.left[i], &b.left[i], sizeof (float)) != 0 || std::memcmp (&a.right[i], &b.right[i], sizeof (float)) != 0)
            return (long) i;
    return a.size() == b.size() ? -1 : (long) std::min (a.size(), b.size());
}

inline bool operator== (const ParamEvent& a, const ParamEvent& b)
{
    return a.time == b.time && a.param == b.param && juce::exactlyEqual (a.value, b.value);
}

inline clap_id pid (orva::Param p)
{
    return (clap_id) p;
}

/** What loading program index from the panel writes, as host parameter events. */
inline std::vector<ParamEvent> loadValues (int index)
{
    using orva::Param;
    const auto& row = orva::kPrograms[index];
    std::vector<ParamEvent> e { { 0, pid (Param::program), (double) index },
                                { 0, pid (Param::predelay), (double) row.predelayDefault },
                                { 0, pid (Param::decay), (double) row.decayDefault },
                                { 0, pid (Param::low), (double) row.lowDefault },
                                { 0, pid (Param::high), (double) row.highDefault } };
    if (row.hasEchoSides())
    {
        e.push_back ({ 0, pid (Param::predelayB), 125.0 });
        e.push_back ({ 0, pid (Param::decayB), 3.0 });
        e.push_back ({ 0, pid (Param::lowB), 0.0 });
        e.push_back ({ 0, pid (Param::highB), -2.0 });
        e.push_back ({ 0, pid (Param::echoside), 0.0 });
    }
    return e;
}

/** The value a host event carries, as the reference sets it. */
inline void setReference (OrvaProcessor& proc, clap_id id, double value)
{
    auto* p = dynamic_cast<juce::RangedAudioParameter*> (proc.getParameters()[(int) id]);
    ASSERT_NE (p, nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 ((float) value));
}

/** Runs input through the hosted CLAP in host blocks of at most block
    samples; events[k] go into block k (their times within that block). */
inline Stereo runClap (Host& host, const Stereo& input, uint32_t block, const std::vector<std::vector<ParamEvent>>& events = {},
                       uint32_t inputs = 2)
{
    Stereo out = input;
    size_t k = 0;
    for (size_t at = 0; at < input.size(); at += block, ++k)
    {
        const auto n = (uint32_t) std::min<size_t> (block, input.size() - at);
        std::vector<const float*> in { input.left.data() + at };
        if (inputs == 2)
            in.push_back (input.right.data() + at);
        std::vector<float*> o { out.left.data() + at, out.right.data() + at };
        const auto status = host.process (in, o, n, k < events.size() ? events[k] : std::vector<ParamEvent> {});
        EXPECT_EQ (status, CLAP_PROCESS_CONTINUE);
    }
    return out;
}

/** The reference: the processor in this process, each block split where its
    events lie and each event set through the processor's own parameter. */
inline Stereo runReference (OrvaProcessor& proc, const Stereo& input, uint32_t block,
                            const std::vector<std::vector<ParamEvent>>& events = {})
{
    Stereo out = input;
    juce::MidiBuffer midi;
    size_t k = 0;
    for (size_t at = 0; at < input.size(); at += block, ++k)
    {
        const auto n = (uint32_t) std::min<size_t> (block, input.size() - at);
        uint32_t done = 0;
        auto run = [&] (uint32_t from, uint32_t count) {
            if (count == 0)
                return;
            float* channels[] = { out.left.data() + at + from, out.right.data() + at + from };
            juce::AudioBuffer<float> buffer (channels, 2, (int) count);
            proc.processBlock (buffer, midi);
        };
        if (k < events.size())
        {
            for (const auto& e : events[k])
            {
                const auto t = std::clamp (e.time, done, n);
                run (done, t - done);
                done = t;
                setReference (proc, e.param, e.value);
            }
        }
        run (done, n - done);
    }
    return out;
}

/** A hosted instance, created and initialised. */
class ClapTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (host.create()); }
    void TearDown() override { host.destroy(); }

    /** Activates at rate for blocks up to block and starts processing. */
    void start (double rate, uint32_t block)
    {
        ASSERT_TRUE (host.activate (rate, block));
        ASSERT_TRUE (host.startProcessing());
    }

    Host host;
};
} // namespace orvaclaptest
