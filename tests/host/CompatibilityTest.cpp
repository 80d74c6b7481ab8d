// Projects saved by ORVA9 1.0.0 reopen the same way in a DAW: each committed
// component state (what a host keeps of the plug-in in its project, written
// through the 1.0.0 VST3 wrapper) restored into a fresh hosted instance shows
// every parameter, panel value and store of its table row, and the instance
// saves the very same bytes again.

#include "ComponentState.h"
#include "HostedOrva.h"
#include "engine/Programs.h"
#include "fixtures/FixtureChecks.h"
#include "fixtures/FixtureStates.h"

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
    orvafixture::expectPanelAndStores (*xml, want);
}

INSTANTIATE_TEST_SUITE_P (Fixtures, SavedProject, ::testing::ValuesIn (orvafixture::states()), stateName);
