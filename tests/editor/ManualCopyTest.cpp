// The manual the panel menu opens is this version's docs/manual.md, with every
// picture and plot it links next to it.

#include "EditorDriver.h"

TEST (ManualCopy, IsTheManualWithEveryLinkedFile)
{
    const juce::TemporaryFile temp;
    const auto manual = OrvaEditor::writeManualCopy (temp.getFile());
    ASSERT_TRUE (manual.existsAsFile());

    juce::MemoryBlock written, committed;
    ASSERT_TRUE (manual.loadFileAsData (written));
    ASSERT_TRUE (juce::File (ORVA9_DOCS_DIR).getChildFile ("manual.md").loadFileAsData (committed));
    EXPECT_TRUE (written == committed);

    // Every relative link target of the text: "(images/x.png)" and "(plots/y.png)".
    const auto text = manual.loadFileAsString();
    int links = 0;
    for (auto at = text.indexOf ("]("); at >= 0; at = text.indexOf (at + 2, "]("))
    {
        const auto target = text.substring (at + 2).upToFirstOccurrenceOf (")", false, false);
        if (target.startsWith ("images/") || target.startsWith ("plots/"))
        {
            ++links;
            EXPECT_TRUE (manual.getSiblingFile (target).existsAsFile()) << target;
            EXPECT_TRUE (juce::File (ORVA9_DOCS_DIR).getChildFile (target).existsAsFile()) << target;
        }
    }
    EXPECT_EQ (links, 5 + 18); // five pictures, eighteen plots
    temp.getFile().deleteRecursively();
}
