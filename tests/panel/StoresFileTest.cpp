// The per-user stores file: where it lives, its exact form, how it is read
// at construction and how a failed write leaves things.

#include "PanelFixture.h"
#include "support/FrontPanelProbe.h"

#include <fstream>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using paneltest::describe;
using paneltest::keys;
using paneltest::PanelTest;

namespace
{
namespace fs = std::filesystem;

// Returns the file's bytes as they are, line ends included. A file that cannot be opened reads as
// an empty string, so callers check that the file exists or that the text is not empty before they
// rely on a comparison.
std::string readFile (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

void writeFile (const fs::path& path, const std::string& text)
{
    // The config folder may not exist before the first store; if it does, this call changes
    // nothing.
    fs::create_directories (path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller constructs a processor that reads it.
    std::ofstream (path, std::ios::binary) << text;
}

// Stores the current sound by way of the panel's own keys: function 5, then the number and "#", so
// storeTo (p, 4) keys in "4#". The tests look at the file straight after this returns, so the
// write has to be finished by then.
void storeTo (OrvaProcessor& p, int n)
{
    p.panel.selectFunction (5);
    keys (p, std::to_string (n) + "#");
}

// Stores are compared as text, so a mismatch shows the differing fields in the failure message.
// This is what a default-constructed store looks like.
const std::string kEmpty = describe (orva::Store {});
} // namespace

TEST_F (PanelTest, StoresFileLivesInTheUsersConfigFolder)
{
    EXPECT_EQ (fs::path (p().panel.storesFile().getFullPathName().toStdString()), orvatest::storesFilePath());
    EXPECT_FALSE (p().panel.storesFile().exists()) << "naming the file creates nothing";
    // Stores are indexed by their panel number, 1 to 9; element 0 is not looked at.
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ (describe (p().panel.stores()[(size_t) n]), kEmpty) << n;
}

TEST_F (PanelTest, StoreWritesAllNineInTheFixedForm)
{
    // The decay is changed after the program is loaded, so the stored entry must combine the
    // program's values with the live 3.5.
    p().panel.loadProgram (4);
    p().setParam (orva::Param::decay, 3.5f);
    storeTo (p(), 4);

    const auto path = orvatest::storesFilePath();
    ASSERT_TRUE (fs::is_regular_file (path));
    const auto text = readFile (path);
    // With a start position of 0, rfind can only match at the very beginning, which makes this a
    // prefix test: 0 means the text starts this way, npos that it does not.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<STORES>\r\n  <S i=\"1\" used=\"0\" prog=\"0\"", 0), 0u) << text;
    for (size_t at = text.find ('\n'); at != std::string::npos; at = text.find ('\n', at + 1))
        ASSERT_EQ (text[at - 1], '\r') << "every line ends with CR LF";

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "STORES");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // Fatal on a wrong count, because the loop and the checks on store 4 dereference the children
    // by index.
    ASSERT_EQ (xml->getNumChildElements(), 9);
    for (int k = 0; k < 9; ++k)
    {
        const auto* s = xml->getChildElement (k);
        EXPECT_EQ (s->getTagName(), "S");
        juce::StringArray names;
        for (int a = 0; a < s->getNumAttributes(); ++a)
            names.add (s->getAttributeName (a));
        // Joining the names checks the attributes' order as well as their presence; a swapped pair
        // fails even though an XML reader would not care.
        EXPECT_EQ (names.joinIntoString (" "), "i used prog pd decay low high pdB decayB lowB highB");
        // Children count from 0 and stores from 1, so k == 3 is the entry with i="4", the only one
        // stored to.
        EXPECT_EQ (s->getIntAttribute ("i"), k + 1);
        EXPECT_EQ (s->getStringAttribute ("used"), k == 3 ? "1" : "0");
    }
    const auto* four = xml->getChildElement (3);
    EXPECT_EQ (four->getIntAttribute ("prog"), 4);
    EXPECT_NEAR (four->getDoubleAttribute ("decay"), 3.5, 1e-6);
    // The test sets neither low nor highB itself; 1 and -2 are what is expected after loading
    // program 4.
    EXPECT_EQ (four->getIntAttribute ("low"), 1);
    EXPECT_EQ (four->getIntAttribute ("highB"), -2);
}

TEST_F (PanelTest, StoresFileRoundTripsThroughANewInstance)
{
    paneltest::fillStores (p(), 3);
    storeTo (p(), 9); // writes all nine from memory
    // Taken after the store to 9, so the description includes that change as well as the filled
    // stores.
    const auto written = paneltest::describeStores (p());

    // The file is read at construction, so this instance has to be created after the write.
    OrvaProcessor next;
    EXPECT_EQ (paneltest::describeStores (next), written);
}

// One stores file and what a new instance must make of it. An empty map means that the content
// must leave all nine stores empty.
struct FileCase
{
    const char* what;
    std::string content;
    std::map<int, std::string> expected; // stores not listed stay empty
};

class StoresFileReading : public PanelTest, public ::testing::WithParamInterface<FileCase>
{};

TEST_P (StoresFileReading, AppliesWhatItCanAndSkipsTheRest)
{
    const auto& c = GetParam();
    SCOPED_TRACE (c.what);
    // The file must be in place before the processor below is constructed.
    writeFile (orvatest::storesFilePath(), c.content);

    OrvaProcessor fresh;
    for (int n = 1; n <= 9; ++n)
    {
        // Stores without an entry are checked too: "foreign root" lists 2 and 5, so the other
        // seven must still equal kEmpty.
        const auto it = c.expected.find (n);
        EXPECT_EQ (describe (fresh.panel.stores()[(size_t) n]), it != c.expected.end() ? it->second : kEmpty) << n;
    }
}

// A table, one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Panel, StoresFileReading, ::testing::Values (
    FileCase { "foreign root",
               "<?xml version=\"1.0\"?><SOMETHING><S i=\"2\" used=\"1\" prog=\"3\" pd=\"20\" decay=\"2.5\" low=\"1\" high=\"-3\" "
               "pdB=\"100\" decayB=\"4\" lowB=\"-1\" highB=\"-4\"/><X i=\"5\" used=\"1\"/></SOMETHING>",
               { { 2, "used=1 prog=3 pd=20 decay=2.5 pdB=100 decayB=4 low=1 high=-3 lowB=-1 highB=-4" },
                 { 5, "used=1 prog=0 pd=0 decay=1 pdB=125 decayB=3 low=0 high=0 lowB=0 highB=-2" } } },
    FileCase { "bad i", "<STORES><S used=\"1\" prog=\"3\"/><S i=\"0\" used=\"1\"/><S i=\"10\" used=\"1\"/>"
                        "<S i=\"x\" used=\"1\"/><S i=\"-1\" used=\"1\"/></STORES>", {} },
    FileCase { "duplicate i: the later wins", "<STORES><S i=\"3\" used=\"1\" prog=\"4\"/><S i=\"3\" used=\"0\" prog=\"6\"/></STORES>",
               { { 3, "used=0 prog=6 pd=0 decay=1 pdB=125 decayB=3 low=0 high=0 lowB=0 highB=-2" } } },
    FileCase { "prog clamped", "<STORES><S i=\"1\" used=\"1\" prog=\"25\"/><S i=\"2\" used=\"1\" prog=\"-1\"/></STORES>",
               { { 1, "used=1 prog=17 pd=0 decay=1 pdB=125 decayB=3 low=0 high=0 lowB=0 highB=-2" },
                 { 2, "used=1 prog=0 pd=0 decay=1 pdB=125 decayB=3 low=0 high=0 lowB=0 highB=-2" } } },
    FileCase { "out-of-range values kept for the parameters to limit",
               "<STORES><S i=\"4\" used=\"1\" pd=\"5000\" decay=\"-2\" low=\"40\" high=\"7\"/></STORES>",
               { { 4, "used=1 prog=0 pd=5000 decay=-2 pdB=125 decayB=3 low=40 high=7 lowB=0 highB=-2" } } },
    FileCase { "non-finite numbers read as 0",
               "<STORES><S i=\"8\" used=\"1\" pd=\"nan\" decay=\"inf\" pdB=\"-INF\" decayB=\"1e999\"/></STORES>",
               { { 8, "used=1 prog=0 pd=0 decay=0 pdB=0 decayB=0 low=0 high=0 lowB=0 highB=-2" } } },
    FileCase { "byte-order mark", "\xEF\xBB\xBF<STORES><S i=\"9\" used=\"1\"/></STORES>",
               { { 9, "used=1 prog=0 pd=0 decay=1 pdB=125 decayB=3 low=0 high=0 lowB=0 highB=-2" } } },
    FileCase { "not XML", "stores, but not as you know them", {} },
    FileCase { "empty file", "", {} },
    FileCase { "cut off inside an element", "<STORES><S i=\"1\" used=\"1\" pro", {} },
    FileCase { "deeply nested", "<STORES>" + std::string (100000, '<'), {} },
    FileCase { "entity from a DTD", "<!DOCTYPE STORES [<!ENTITY e \"1\">]><STORES><S i=\"1\" used=\"&e;\"/></STORES>", {} },
    FileCase { "binary attribute of absurd size", "<STORES><S i=\"1\" used=\"1\" base64:=\"-60.0\"/></STORES>", {} }));
// clang-format on

namespace
{
/** Runs `body` while writes to files larger than `bytes` come up short. */
template <typename Fn>
void withFileSizeLimit (rlim_t bytes, Fn&& body)
{
    rlimit old {};
    getrlimit (RLIMIT_FSIZE, &old);
    // SIGXFSZ ends the process by default. Ignored, it lets the oversized write fail with an error
    // that the code under test can handle, so this has to come before the limit is lowered.
    const auto oldHandler = signal (SIGXFSZ, SIG_IGN);
    // Starting from the old values keeps the hard limit unchanged, and only the soft one is
    // lowered; a process may raise its soft limit again without privileges.
    rlimit limited = old;
    limited.rlim_cur = bytes;
    setrlimit (RLIMIT_FSIZE, &limited);
    body();
    // The limit is lifted before the handler returns, in the reverse of the order above, so no
    // write meets the limit with the default action in force.
    setrlimit (RLIMIT_FSIZE, &old);
    signal (SIGXFSZ, oldHandler);
}
} // namespace

// Ways to make a store's write fail: the folder refuses new entries, the folder's path names a
// regular file, or the write starts but runs out of room.
enum class WriteFault
{
    readOnlyFolder,
    folderIsAFile,
    shortWrite
};

class FailedStoreWrite : public PanelTest, public ::testing::WithParamInterface<WriteFault>
{};

TEST_P (FailedStoreWrite, KeepsTheOldFileAndStillStores)
{
    const auto path = orvatest::storesFilePath();
    const auto folder = path.parent_path();
    auto fault = GetParam();

    // Permissions mean nothing to root: there a folder that is a file stands in for a locked one.
    if (fault == WriteFault::readOnlyFolder && geteuid() == 0)
        fault = WriteFault::folderIsAFile;

    // A good first write provides the content that the failed one must leave alone.
    storeTo (p(), 1);
    const auto oldText = readFile (path);
    // A missing file also reads as empty, so without this check the later comparisons could pass
    // with no file at all.
    ASSERT_FALSE (oldText.empty());

    // A new decay makes the second store differ from the first, so a replaced file or an unchanged
    // store 6 would show.
    p().setParam (orva::Param::decay, 7.7f);
    // Set by hand so that finding it false at the end proves the store cleared it.
    orvatest::panelState (p()).modified = true;

    auto store = [&] { storeTo (p(), 6); };
    switch (fault)
    {
        case WriteFault::readOnlyFolder:
            // Mode 0555 still allows entering and listing the folder, but not creating, renaming
            // or removing anything in it.
            ASSERT_EQ (chmod (folder.c_str(), 0555), 0);
            store();
            // Write permission comes back before the checks, so the folder can be removed
            // afterwards whatever they find.
            chmod (folder.c_str(), 0755);
            EXPECT_EQ (readFile (path), oldText);
            break;

        case WriteFault::folderIsAFile:
            // The old stores file goes with the folder, so in this case the thing that must
            // survive is the file put in the folder's place.
            fs::remove_all (folder);
            writeFile (folder, oldText); // "ORVA9" is now a file
            store();
            EXPECT_TRUE (fs::is_regular_file (folder));
            EXPECT_EQ (readFile (folder), oldText);
            fs::remove (folder);
            break;

        case WriteFault::shortWrite:
            // A store writes all nine entries, so the new text is about as long as the old one and
            // cannot fit in half of it: 1000 old bytes would give a limit of 500.
            withFileSizeLimit ((rlim_t) oldText.size() / 2, store);
            EXPECT_EQ (readFile (path), oldText) << "a truncated write must not replace the file";
            break;
    }

    // The store took effect in memory all the same.
    EXPECT_TRUE (p().panel.stores()[6].used);
    EXPECT_NEAR (p().panel.stores()[6].decay, 7.7f, 1e-5f);
    EXPECT_FALSE (p().panel.modified());
    EXPECT_EQ (p().panel.curStore(), 6);
    EXPECT_EQ (p().panel.makeDisplay (0).storeText, "6");

    // No temporary file is left behind.
    if (fs::is_directory (folder))
    {
        for (const auto& e : fs::directory_iterator (folder))
            EXPECT_EQ (e.path().filename(), "stores.xml");
    }
}

// Run as root, the first value turns into the second, so two of the three runs then exercise the
// same fault.
INSTANTIATE_TEST_SUITE_P (Panel, FailedStoreWrite,
                          ::testing::Values (WriteFault::readOnlyFolder, WriteFault::folderIsAFile, WriteFault::shortWrite));
