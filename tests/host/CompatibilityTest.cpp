// Projects saved by ORVA9 1.0.0 reopen the same way in a DAW: each committed
// component state (what a host keeps of the plug-in in its project, written
// through the 1.0.0 VST3 wrapper) restored into a fresh hosted instance shows
// every parameter, panel value and store of its table row, and the instance
// saves the very same bytes again.

#include "ComponentState.h"
#include "HostedOrva.h"
#include "fixtures/FixtureStates.h"
#include "processor/Programs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using orvafixture::State;

const fs::path kFixtures { ORVA9_FIXTURES_DIR };

bool writingFixtures()
{
    const auto* v = std::getenv ("ORVA9_WRITE_FIXTURES");
    return v != nullptr && std::string (v) == "1";
}

juce::MemoryBlock readFile (const fs::path& path)
{
    juce::MemoryBlock m;
    juce::File (path.string()).loadFileAsData (m);
    return m;
}

void writeFile (const fs::path& path, const juce::MemoryBlock& bytes)
{
    fs::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary).write (static_cast<const char*> (bytes.getData()), (std::streamsize) bytes.getSize());
}

juce::MemoryBlock save (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state;
}

/** Restores a component state the way a DAW reopening a project does. */
void restore (juce::AudioPluginInstance& p, const juce::MemoryBlock& component)
{
    const auto hostState = orvahost::withComponentState (save (p), component);
    p.setStateInformation (hostState.getData(), (int) hostState.getSize());
    orvahost::pump();
}

/** Our block at the start of a component state, as XML. */
std::unique_ptr<juce::XmlElement> blockXml (const juce::MemoryBlock& component)
{
    const auto* bytes = static_cast<const char*> (component.getData());
    if (component.getSize() < 9 || std::memcmp (bytes, "VC2!", 4) != 0)
        return {};
    const auto n = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (n + 9 > component.getSize())
        return {};
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) n));
}

/** The text the host shows for a parameter of the table row. */
void expectParameter (juce::AudioProcessorParameter& param, size_t index, float want)
{
    const auto got = param.getCurrentValueAsText();
    switch (index)
    {
        case 0: EXPECT_EQ (got, orva::kPrograms[(int) want].name); break;
        case 9: EXPECT_EQ (got, want > 0.5f ? "B" : "A"); break;
        case 13: EXPECT_EQ (got, want > 0.5f ? "On" : "Off"); break;
        default: EXPECT_NEAR (got.getDoubleValue(), (double) want, 1.0e-4) << got; break;
    }
}

void expectPanelAndStores (const juce::XmlElement& xml, const State& want)
{
    const auto& panel = want.panel;
    EXPECT_EQ ((float) xml.getDoubleAttribute ("uiScale3", -1.0), panel.uiScale);
    EXPECT_EQ ((float) xml.getDoubleAttribute ("potPos", -1.0), panel.potPos);
    EXPECT_EQ (xml.getIntAttribute ("selected", -1), panel.selected);
    EXPECT_EQ (xml.getIntAttribute ("potLinked", -1), panel.potLinked ? 1 : 0);
    EXPECT_EQ (xml.getIntAttribute ("potFn", -1), 2);
    EXPECT_EQ (xml.getIntAttribute ("modified", -1), panel.modified ? 1 : 0);
    EXPECT_EQ (xml.getIntAttribute ("curStore", -1), panel.curStore);
    EXPECT_EQ (xml.getIntAttribute ("lastRecall", -1), panel.lastRecall);

    const auto* stores = xml.getChildByName ("STORES");
    ASSERT_NE (stores, nullptr);
    ASSERT_EQ (stores->getNumChildElements(), 9);
    for (int n = 1; n <= 9; ++n)
    {
        SCOPED_TRACE ("store " + std::to_string (n));
        const auto* s = stores->getChildElement (n - 1);
        const auto& w = want.stores[(size_t) n];
        EXPECT_EQ (s->getIntAttribute ("i"), n);
        EXPECT_EQ (s->getIntAttribute ("used", -1), w.used ? 1 : 0);
        EXPECT_EQ (s->getIntAttribute ("prog", -1), w.prog);
        EXPECT_EQ ((float) s->getDoubleAttribute ("pd", -1.0), w.pd);
        EXPECT_EQ ((float) s->getDoubleAttribute ("decay", -1.0), w.decay);
        EXPECT_EQ (s->getIntAttribute ("low", -99), w.low);
        EXPECT_EQ (s->getIntAttribute ("high", -99), w.high);
        EXPECT_EQ ((float) s->getDoubleAttribute ("pdB", -1.0), w.pdB);
        EXPECT_EQ ((float) s->getDoubleAttribute ("decayB", -1.0), w.decayB);
        EXPECT_EQ (s->getIntAttribute ("lowB", -99), w.lowB);
        EXPECT_EQ (s->getIntAttribute ("highB", -99), w.highB);
    }
}

class SavedProject : public ::testing::TestWithParam<State>
{
};

std::string stateName (const ::testing::TestParamInfo<State>& info) { return orvafixture::testName (info.param.name); }
} // namespace

TEST_P (SavedProject, ReopensAndSavesTheSameComponentState)
{
    const auto& want = GetParam();
    const auto path = kFixtures / "vst3" / (std::string (want.name) + ".vst3component");

    if (writingFixtures() && ! fs::exists (path))
    {
        // The 1.0.0 block handed to the wrapper as a host hands back a
        // project, then the component state the wrapper gives the host.
        const auto block = readFile (kFixtures / "state" / (std::string (want.name) + ".state"));
        ASSERT_GT (block.getSize(), 9u);
        auto source = orvahost::createInstance();
        ASSERT_NE (source, nullptr);
        restore (*source, block);
        writeFile (path, orvahost::componentState (save (*source)));
    }

    const auto component = readFile (path);
    ASSERT_GT (component.getSize(), 9u) << path;

    auto plugin = orvahost::createInstance();
    ASSERT_NE (plugin, nullptr);
    restore (*plugin, component);

    const auto& params = plugin->getParameters();
    ASSERT_GE ((size_t) params.size(), want.params.size());
    for (size_t i = 0; i < want.params.size(); ++i)
    {
        SCOPED_TRACE (params[(int) i]->getName (64).toStdString());
        expectParameter (*params[(int) i], i, want.params[i]);
    }

    const auto again = orvahost::componentState (save (*plugin));
    EXPECT_TRUE (again == component) << "the saved component state changed";

    const auto xml = blockXml (again);
    ASSERT_NE (xml, nullptr);
    expectPanelAndStores (*xml, want);
}

INSTANTIATE_TEST_SUITE_P (Fixtures, SavedProject, ::testing::ValuesIn (orvafixture::states()), stateName);
