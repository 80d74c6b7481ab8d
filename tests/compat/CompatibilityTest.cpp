// Projects and stores files saved by ORVA9 1.0.0 load the same way in this
// version: each committed fixture, read into a fresh unit, gives back every
// parameter, the panel state and every store of its table row, and saving
// again writes the very same bytes.

#include "support/FrontPanelProbe.h"
#include <gtest/gtest.h>

#include "fixtures/FixtureStates.h"
#include "processor/OrvaProcessor.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;
using orvafixture::State;
using orvafixture::StoresFile;

// The build passes this directory in as a macro. Below it, state, vst3 and stores hold one file
// per table row, named after the row.
const fs::path kFixtures { ORVA9_FIXTURES_DIR };

/** ORVA9_WRITE_FIXTURES=1: write the fixture files that are missing. */
bool writingFixtures()
{
    const auto* v = std::getenv ("ORVA9_WRITE_FIXTURES");
    // The null check has to come first, because a std::string cannot be built from a null pointer.
    // The text must be exactly "1"; "0" or "true" leaves the mode off.
    return v != nullptr && std::string (v) == "1";
}

std::string readFile (const fs::path& path)
{
    // Binary mode keeps line ends untranslated, which the byte comparisons rely on. A file that
    // cannot be opened reads as an empty string, so the tests assert that the bytes are not empty
    // before using them.
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void writeFile (const fs::path& path, const std::string& bytes)
{
    fs::create_directories (path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be read back straight away.
    std::ofstream (path, std::ios::binary) << bytes;
}

std::string bytesOf (const juce::MemoryBlock& block)
{
    // The length is passed along, so zero bytes inside the block are kept instead of ending the
    // string.
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

void removeStoresFile()
{
    std::error_code ec;
    // This removes the whole directory two levels above the stores file, so that path must lie
    // inside the tests' own home. The error code overload keeps a directory that does not exist
    // from throwing.
    fs::remove_all (orvatest::storesFilePath().parent_path().parent_path(), ec);
}

void keys (OrvaProcessor& p, const std::string& seq)
{
    // Each character is one key press: "3#" presses 3, then #.
    for (const auto c : seq)
        p.panel.pressKey (juce::String::charToString ((juce::juce_wchar) c));
}

const fs::path statePath (const State& s) { return kFixtures / "state" / (std::string (s.name) + ".state"); }
const fs::path wrapperPath (const State& s) { return kFixtures / "vst3" / (std::string (s.name) + ".vst3component"); }
const fs::path storesPath (const StoresFile& f) { return kFixtures / "stores" / (std::string (f.name) + ".xml"); }

void expectStores (const OrvaProcessor& p, const orvafixture::Stores& want)
{
    // Stores are numbered 1 to 9; slot 0 is not compared. The values must match exactly, without a
    // tolerance.
    for (size_t n = 1; n <= 9; ++n)
    {
        SCOPED_TRACE ("store " + std::to_string (n));
        const auto& got = p.panel.stores()[n];
        const auto& w = want[n];
        EXPECT_EQ (got.used, w.used);
        EXPECT_EQ (got.prog, w.prog);
        EXPECT_EQ (got.pd, w.pd);
        EXPECT_EQ (got.decay, w.decay);
        EXPECT_EQ (got.pdB, w.pdB);
        EXPECT_EQ (got.decayB, w.decayB);
        EXPECT_EQ (got.low, w.low);
        EXPECT_EQ (got.high, w.high);
        EXPECT_EQ (got.lowB, w.lowB);
        EXPECT_EQ (got.highB, w.highB);
    }
}

/** Every parameter, the panel and the stores against the table row. */
void expectState (const OrvaProcessor& p, const State& want)
{
    const auto& params = p.getParameters();
    // The row lists its values in the processor's parameter order, so the counts must agree before
    // the loop indexes both.
    ASSERT_EQ ((size_t) params.size(), want.params.size());

    for (size_t i = 0; i < want.params.size(); ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (ranged, nullptr);
        SCOPED_TRACE (ranged->getParameterID().toStdString());
        EXPECT_FLOAT_EQ (p.param (ranged->getParameterID()), want.params[i]);
    }

    // The first value of a row is the program number. The panel and audioProgram hold it
    // separately, so both have to follow a loaded state.
    const auto program = (int) want.params[0];
    EXPECT_EQ (p.panel.currentProgram(), program);
    EXPECT_EQ (p.audioProgram.load(), program);

    const auto& panel = want.panel;
    EXPECT_EQ (p.uiScale, panel.uiScale);
    EXPECT_EQ (p.panel.potPos(), panel.potPos);
    EXPECT_EQ (p.panel.selected(), panel.selected);
    EXPECT_EQ (p.panel.potLinked(), panel.potLinked);
    // This is not taken from the row: whichever state is loaded, potFn must be 2, and below no
    // typed entry may be open.
    EXPECT_EQ (p.panel.potFn(), 2);
    EXPECT_EQ (p.panel.modified(), panel.modified);
    EXPECT_EQ (p.panel.curStore(), panel.curStore);
    EXPECT_EQ (p.panel.lastRecall(), panel.lastRecall);
    EXPECT_FALSE (p.panel.entryActive());
    EXPECT_TRUE (p.panel.entry().isEmpty());

    expectStores (p, want.stores);
}

void copyStores (OrvaProcessor& p, const orvafixture::Stores& from)
{
    for (size_t n = 1; n <= 9; ++n)
    {
        const auto& s = from[n];
        auto& to = orvatest::panelState (p).stores[n];
        to.used = s.used;
        to.prog = s.prog;
        to.pd = s.pd;
        to.decay = s.decay;
        to.pdB = s.pdB;
        to.decayB = s.decayB;
        to.low = s.low;
        to.high = s.high;
        to.lowB = s.lowB;
        to.highB = s.highB;
    }
}

/** Only for writing a new fixture: a unit in the table row's state. */
void applyState (OrvaProcessor& p, const State& s)
{
    const auto& params = p.getParameters();
    for (size_t i = 0; i < s.params.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]))
            p.setParam (ranged->getParameterID(), s.params[i]);

    // The panel fields are set after the parameters, so whatever a parameter change did to them is
    // replaced by the row's values.
    p.uiScale = s.panel.uiScale;
    orvatest::panelState (p).potPos = s.panel.potPos;
    orvatest::panelState (p).selected = s.panel.selected;
    orvatest::panelState (p).potLinked = s.panel.potLinked;
    orvatest::panelState (p).modified = s.panel.modified;
    orvatest::panelState (p).curStore = s.panel.curStore;
    orvatest::panelState (p).lastRecall = s.panel.lastRecall;
    copyStores (p, s.stores);
}

// Removes the stores file around each test, because a processor picks up its stores from that file
// when it is built and would otherwise start with those of an earlier test.
class Fresh : public ::testing::Test
{
protected:
    void SetUp() override { removeStoresFile(); }
    void TearDown() override { removeStoresFile(); }
};

class SavedState : public Fresh, public ::testing::WithParamInterface<State>
{
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within a suite.
std::string stateName (const ::testing::TestParamInfo<State>& info) { return orvafixture::testName (info.param.name); }
std::string storesName (const ::testing::TestParamInfo<StoresFile>& info) { return orvafixture::testName (info.param.name); }
} // namespace

TEST_P (SavedState, ReadsBackAndSavesTheSameBytes)
{
    const auto& want = GetParam();
    const auto path = statePath (want);

    // Even in writing mode an existing fixture is left alone, so a committed file stays the
    // reference.
    if (writingFixtures() && ! fs::exists (path))
    {
        OrvaProcessor source;
        applyState (source, want);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        writeFile (path, bytesOf (block));
    }

    const auto bytes = readFile (path);
    ASSERT_FALSE (bytes.empty()) << path;

    // A second unit does the reading, so nothing set on the source can make the checks pass.
    OrvaProcessor p;
    p.setStateInformation (bytes.data(), (int) bytes.size());
    expectState (p, want);

    juce::MemoryBlock again;
    p.getStateInformation (again);
    // Comparing bytes is stricter than comparing values: a changed order, number format or extra
    // field fails here too.
    EXPECT_EQ (bytesOf (again), bytes);
}

TEST_P (SavedState, TheHostsComponentStateReadsBackInProcess)
{
    // The wrapper's component state is our block followed by its own data;
    // the unit reads the block and leaves the rest to the wrapper.
    const auto& want = GetParam();
    const auto component = readFile (wrapperPath (want));
    const auto block = readFile (statePath (want));
    ASSERT_FALSE (component.empty()) << wrapperPath (want) << " (written by the host tests)";
    // The component must be strictly longer than the block, otherwise the case of trailing data
    // would not be tested at all.
    ASSERT_GT (component.size(), block.size());
    EXPECT_EQ (component.substr (0, block.size()), block);

    OrvaProcessor p;
    p.setStateInformation (component.data(), (int) component.size());
    expectState (p, want);

    juce::MemoryBlock again;
    p.getStateInformation (again);
    // Compared with the block alone: the trailing bytes passed in above must not come out again
    // when saving.
    EXPECT_EQ (bytesOf (again), block);
}

INSTANTIATE_TEST_SUITE_P (Fixtures, SavedState, ::testing::ValuesIn (orvafixture::states()), stateName);

class StoresFileFixture : public Fresh, public ::testing::WithParamInterface<StoresFile>
{
};

TEST_P (StoresFileFixture, ReadsBackAndStoresTheSameBytes)
{
    const auto& want = GetParam();
    const auto path = storesPath (want);
    const auto target = orvatest::storesFilePath();

    // Counting down leaves the lowest used store: with 3 and 7 in use, n = 7 sets 7 and n = 3 then
    // sets 3. Zero means that none is used.
    int firstUsed = 0;
    for (int n = 9; n >= 1; --n)
        if (want.stores[(size_t) n].used)
            firstUsed = n;

    if (writingFixtures() && ! fs::exists (path))
    {
        OrvaProcessor source;
        copyStores (source, want.stores);

        if (firstUsed != 0)
        {
            // Through the store command: the sound of that store is dialled
            // in, then stored into it, which writes all nine.
            const auto& s = want.stores[(size_t) firstUsed];
            // The program is set first, so the values after it have the last word.
            source.setParam (orva::Param::program, (float) s.prog);
            source.setParam (orva::Param::predelay, s.pd);
            source.setParam (orva::Param::decay, s.decay);
            source.setParam (orva::Param::low, (float) s.low);
            source.setParam (orva::Param::high, (float) s.high);
            source.setParam (orva::Param::predelayB, s.pdB);
            source.setParam (orva::Param::decayB, s.decayB);
            source.setParam (orva::Param::lowB, (float) s.lowB);
            source.setParam (orva::Param::highB, (float) s.highB);
            source.panel.selectFunction (5);
            keys (source, std::to_string (firstUsed) + "#");
            writeFile (path, readFile (target));
        }
        else
        {
            // Nine unused stores, in the form the store command writes.
            juce::MemoryOutputStream text;
            source.panel.storesTree().createXml()->writeTo (text, juce::XmlElement::TextFormat());
            writeFile (path, bytesOf (text.getMemoryBlock()));
        }
        removeStoresFile();
    }

    const auto bytes = readFile (path);
    ASSERT_FALSE (bytes.empty()) << path;
    // The file has to be in place before the processor is built, since no later call loads it.
    writeFile (target, bytes);

    OrvaProcessor p;
    expectStores (p, want.stores);

    // What the store command writes from these stores.
    juce::MemoryOutputStream text;
    p.panel.storesTree().createXml()->writeTo (text, juce::XmlElement::TextFormat());
    EXPECT_EQ (bytesOf (text.getMemoryBlock()), bytes);

    if (firstUsed != 0)
    {
        // Recalled and stored again through the panel: the same file.
        fs::remove (target);
        // Function 6 recalls and function 5 stores. The file was just removed, so the bytes
        // compared below can only come from the store command.
        p.panel.selectFunction (6);
        keys (p, std::to_string (firstUsed) + "#");
        EXPECT_EQ (p.panel.lastRecall(), firstUsed);
        p.panel.selectFunction (5);
        keys (p, std::to_string (firstUsed) + "#");
        EXPECT_EQ (readFile (target), bytes);
        expectStores (p, want.stores);
    }
}

INSTANTIATE_TEST_SUITE_P (Fixtures, StoresFileFixture, ::testing::ValuesIn (orvafixture::storesFiles()), storesName);
