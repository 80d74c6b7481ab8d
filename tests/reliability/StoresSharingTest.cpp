// One stores file for every instance of the user: instances in one host and
// instances in two hosts store at the same time. Whoever stores last writes
// the whole file; a reader must only ever find one complete version, never
// a mix of two writers or a cut-off file.

#include <gtest/gtest.h>

#include "reliability/Harness.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <iostream>

namespace
{
constexpr const char* kWorkerHome = "ORVA9_STORES_WORKER_HOME";
constexpr const char* kWorkerId = "ORVA9_STORES_WORKER_ID";
constexpr int kWorkerStores = 150;

void storeViaKeypad (OrvaProcessor& proc, int n)
{
    proc.panel.selectFunction (5);
    proc.panel.pressKey (juce::String (n));
    proc.panel.pressKey ("#");
}

/** Every store a writer makes carries its number in the pre-delay's
    hundreds, so a file that mixes two writers shows it. */
float signedPredelay (int writer, int k)
{
    return (float) (writer * 100 + k % 100);
}

/** Reads the stores file: -1 if it is not one complete version, otherwise
    the writer whose stores it holds (0 when no store is used yet). */
int readWriter (const juce::File& file, juce::String& why)
{
    auto xml = juce::parseXML (file);
    if (xml == nullptr)
    {
        why = "not XML (" + juce::String (file.getSize()) + " bytes)";
        return -1;
    }
    if (! xml->hasTagName ("STORES") || xml->getNumChildElements() != 9)
    {
        why = "not nine stores";
        return -1;
    }
    int writer = 0, i = 1;
    for (auto* s : xml->getChildIterator())
    {
        if (! s->hasTagName ("S") || s->getIntAttribute ("i") != i++ || ! s->hasAttribute ("highB"))
        {
            why = "store element incomplete";
            return -1;
        }
        if (s->getIntAttribute ("used") == 0)
            continue;
        const int w = (int) s->getDoubleAttribute ("pd") / 100;
        if (writer != 0 && w != writer)
        {
            why = "stores of two writers in one file";
            return -1;
        }
        writer = w;
    }
    return writer;
}

juce::String asText (const juce::ValueTree& tree)
{
    return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

TEST (StoresSharing, TwoInstancesInOneHostEachWriteTheirWholeVersion)
{
    const juce::File file (orvatest::storesFilePath().string());
    file.deleteFile();
    OrvaProcessor a, b;
    OrvaProcessor* writers[] = { &a, &b };

    for (int k = 0; k < 24; ++k)
    {
        SCOPED_TRACE (k);
        const int w = 1 + k % 2;
        auto& proc = *writers[w - 1];
        proc.setParam (orva::Param::predelay, signedPredelay (w, k));
        storeViaKeypad (proc, 1 + k % 9);
        ASSERT_EQ (proc.panel.curStore(), 1 + k % 9);

        juce::String why;
        ASSERT_EQ (readWriter (file, why), w) << why;
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
                   asText (proc.panel.storesTree()));
    }

    // A new instance starts from the last writer's version.
    OrvaProcessor c;
    EXPECT_EQ (asText (c.panel.storesTree()), asText (b.panel.storesTree()));
}

TEST (StoresSharing, TwoHostProcessesStoringAtOnceLeaveOneCompleteVersion)
{
    const juce::File file (orvatest::storesFilePath().string());
    file.deleteFile();
    for (auto* name : { "ready-1", "ready-2", "go" })
        juce::File (orvatest::testHome()).getChildFile (name).deleteFile();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    setenv (kWorkerHome, orvatest::testHome().c_str(), 1);
    juce::ChildProcess workers[2];
    for (int w = 0; w < 2; ++w)
    {
        setenv (kWorkerId, juce::String (w + 1).toRawUTF8(), 1);
        ASSERT_TRUE (workers[w].start (juce::StringArray { self.getFullPathName(),
                                                           "--gtest_also_run_disabled_tests",
                                                           "--gtest_filter=StoresWorker.DISABLED_StoreRepeatedly" },
                                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }
    unsetenv (kWorkerHome);
    unsetenv (kWorkerId);

    // Both read the (missing) file when their instance is created; only then
    // may either store, or the second would start from the first one's
    // stores and rightly write both writers' sounds.
    const juce::File home (orvatest::testHome());
    for (int w = 1; w <= 2; ++w)
    {
        const auto ready = home.getChildFile ("ready-" + juce::String (w));
        for (int tries = 0; ! ready.existsAsFile() && tries < 6000; ++tries)
            juce::Thread::sleep (10);
        ASSERT_TRUE (ready.existsAsFile()) << "worker " << w << " did not start";
    }
    ASSERT_TRUE (home.getChildFile ("go").create());

    // Read the file as often as possible while both write.
    int reads = 0;
    bool seen[3] = {};
    const auto giveUp = juce::Time::getMillisecondCounter() + 120000;
    while (workers[0].isRunning() || workers[1].isRunning())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
        {
            for (auto& worker : workers)
                worker.kill();
            FAIL() << "the workers did not finish within two minutes";
        }
        if (file.existsAsFile())
        {
            juce::String why;
            const int w = readWriter (file, why);
            ASSERT_GE (w, 0) << "read " << reads << ": " << why;
            seen[w] = true;
            ++reads;
        }
        else
        {
            // Before the first store the file may not exist yet; never afterwards.
            ASSERT_EQ (reads, 0) << "the stores file vanished while being replaced";
        }
    }

    for (auto& worker : workers)
    {
        const auto output = worker.readAllProcessOutput();
        EXPECT_EQ (worker.getExitCode(), 0u) << output;
    }
    juce::String why;
    EXPECT_GT (readWriter (file, why), 0) << why;
    EXPECT_GT (reads, 0);
    EXPECT_TRUE (seen[1] || seen[2]);
    std::cout << "[ stores   ] " << reads << " complete reads while two processes stored; versions of writer"
              << (seen[1] ? " 1" : "") << (seen[2] ? " 2" : "") << " seen\n";
}

// Run only as a child of the test above, in the same private HOME.
TEST (StoresWorker, DISABLED_StoreRepeatedly)
{
    const char* home = std::getenv (kWorkerHome);
    const char* id = std::getenv (kWorkerId);
    if (home == nullptr || id == nullptr)
        GTEST_SKIP() << "only run by StoresSharing.TwoHostProcessesStoringAtOnceLeaveOneCompleteVersion";

    setenv ("HOME", home, 1);
    setenv ("XDG_CONFIG_HOME", (juce::String (home) + "/.config").toRawUTF8(), 1);
    const int w = std::atoi (id);

    OrvaProcessor proc;
    ASSERT_EQ (proc.panel.storesFile().getFullPathName(),
               juce::String (home) + "/.config/Brackwold/ORVA9/stores.xml");

    // Ready, then wait for the other worker to be ready as well.
    const juce::File dir (home);
    ASSERT_TRUE (dir.getChildFile ("ready-" + juce::String (w)).create());
    for (int tries = 0; ! dir.getChildFile ("go").existsAsFile() && tries < 60000; ++tries)
        juce::Thread::sleep (1);
    ASSERT_TRUE (dir.getChildFile ("go").existsAsFile());

    for (int k = 0; k < kWorkerStores; ++k)
    {
        proc.setParam (orva::Param::predelay, signedPredelay (w, k));
        storeViaKeypad (proc, 1 + k % 9);
        ASSERT_EQ (proc.panel.curStore(), 1 + k % 9);
        ASSERT_TRUE (proc.panel.stores()[(size_t) (1 + k % 9)].used);
    }
}
