// The committed pictures are exactly what the generator renders: running it
// again into a fresh folder gives byte-identical files.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#ifdef ORVA9_ARTWORK_TOOL

TEST (ArtworkGenerator, RegeneratesTheCommittedFilesByteForByte)
{
    const juce::TemporaryFile tempFolder;
    // The temporary name is used for a folder, which has to exist before the tool is started with
    // its path.
    const auto out = tempFolder.getFile();
    ASSERT_TRUE (out.createDirectory());

    const auto fonts = juce::File ("/usr/share/fonts/truetype/dejavu");
    if (! fonts.getChildFile ("DejaVuSans.ttf").existsAsFile())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";

    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray { ORVA9_ARTWORK_TOOL, out.getFullPathName() }));
    // Reads until the tool closes its output, before waiting for it to exit: a full pipe would
    // otherwise block the tool. The text is kept to explain a non-zero exit code.
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (120000));
    ASSERT_EQ (tool.getExitCode(), 0u) << output;

    const juce::File committed (ORVA9_RESOURCES_DIR);
    for (const auto* name : { "panel_bg.png", "toggle_on.png", "toggle_off.png" })
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock fresh, stored;
        ASSERT_TRUE (out.getChildFile (name).loadFileAsData (fresh));
        ASSERT_TRUE (committed.getChildFile (name).loadFileAsData (stored));
        // The block comparison below covers the size too; checking it separately puts both sizes
        // in the failure message.
        EXPECT_EQ (fresh.getSize(), stored.getSize());
        EXPECT_TRUE (fresh == stored) << "resources/" << name << " is not what tools/artwork renders; regenerate it";
    }
    // The folder now holds files, so it is removed with its contents here.
    out.deleteRecursively();
}

#endif
