#pragma once

// A fresh unit with no stores file behind it, plus small helpers to operate
// its panel the way a user does.

#include <gtest/gtest.h>

#include "processor/OrvaProcessor.h"
#include "support/FrontPanelProbe.h"
#include "support/TestHome.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace paneltest
{
inline void removeStoresFile()
{
    std::error_code ec;
    std::filesystem::remove_all (orvatest::storesFilePath().parent_path().parent_path(), ec);
}

/** Presses the keys of `seq`, one character each ("12#", "*5#"). */
inline void keys (OrvaProcessor& p, const std::string& seq)
{
    for (const auto c : seq)
        p.panel.pressKey (juce::String::charToString ((juce::juce_wchar) c));
}

inline std::map<std::string, float> paramSnapshot (const OrvaProcessor& p)
{
    std::map<std::string, float> m;
    for (const auto& row : orva::kParameters)
        m[row.id] = p.param (row.param);
    return m;
}

/** Counts the host notifications each parameter sends. */
struct ParamSpy : juce::AudioProcessorParameter::Listener
{
    explicit ParamSpy (OrvaProcessor& p) : proc (p)
    {
        for (auto* param : proc.getParameters())
            param->addListener (this);
    }

    ~ParamSpy() override
    {
        for (auto* param : proc.getParameters())
            param->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { ++calls[index]; }
    void parameterGestureChanged (int, bool) override {}

    /** The notifications of one parameter: the host's parameter i is the table's row i. */
    int count (orva::Param p) const
    {
        const auto i = (int) p;
        return calls.count (i) != 0 ? calls.at (i) : 0;
    }

    OrvaProcessor& proc;
    std::map<int, int> calls;
};

class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeStoresFile();
        proc = std::make_unique<OrvaProcessor>();
    }

    void TearDown() override
    {
        proc.reset();
        removeStoresFile();
    }

    OrvaProcessor& p() { return *proc; }

    std::unique_ptr<OrvaProcessor> proc;
};
} // namespace paneltest

namespace paneltest
{
inline std::string describe (const orva::Store& s)
{
    return juce::String::formatted ("used=%d prog=%d pd=%g decay=%g pdB=%g decayB=%g low=%d high=%d lowB=%d highB=%d",
                                    (int) s.used, s.prog, (double) s.pd, (double) s.decay, (double) s.pdB,
                                    (double) s.decayB, s.low, s.high, s.lowB, s.highB)
        .toStdString();
}

inline std::string describeStores (const OrvaProcessor& p)
{
    std::string out;
    for (int n = 1; n <= 9; ++n)
        out += std::to_string (n) + ": " + describe (p.panel.stores()[(size_t) n]) + "\n";
    return out;
}

/** Everything a restore may change, as text, so that a difference reads well. */
inline std::string describeState (const OrvaProcessor& p)
{
    std::string out;
    for (const auto& [id, v] : paramSnapshot (p))
        out += id + "=" + juce::String (v, 4).toStdString() + " ";
    out += juce::String::formatted ("\nuiScale=%g potPos=%g selected=%d potLinked=%d potFn=%d modified=%d curStore=%d lastRecall=%d currentProgram=%d audioProgram=%d\n",
                                    (double) p.uiScale, (double) p.panel.potPos(), p.panel.selected(), (int) p.panel.potLinked(), p.panel.potFn(),
                                    (int) p.panel.modified(), p.panel.curStore(), p.panel.lastRecall(), p.panel.currentProgram(), p.audioProgram.load())
               .toStdString();
    return out + describeStores (p);
}

/** Gives every store a sound of its own. */
inline void fillStores (OrvaProcessor& p, int seed)
{
    for (int n = 1; n <= 9; ++n)
    {
        auto& s = orvatest::panelState (p).stores[(size_t) n];
        s.used = ((n + seed) % 3) != 0;
        s.prog = (n * 5 + seed) % 18;
        s.pd = (float) (n * 37 + seed);
        s.decay = (float) ((n + seed) % 99) / 10.0f;
        s.pdB = (float) (n * 11 + seed);
        s.decayB = (float) ((n * 7 + seed) % 99) / 10.0f;
        s.low = n - 5;
        s.high = -n;
        s.lowB = 5 - n;
        s.highB = -(n % 9);
    }
}
} // namespace paneltest
