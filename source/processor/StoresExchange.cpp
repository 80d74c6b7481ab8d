#include "processor/OrvaProcessor.h"
#include "processor/UntrustedXml.h"

juce::Result FrontPanel::exportStores (const juce::File& file) const
{
    const auto xml = storesTree().createXml();
    if (xml == nullptr || ! xml->writeTo (file))
        return juce::Result::fail ("the file " + file.getFullPathName() + " could not be written");
    return juce::Result::ok();
}

juce::Result FrontPanel::importStores (const juce::File& file)
{
    // Read with the same reader as the stores file, and checked more strictly:
    // a file the user picked that is not a stores file must change nothing.
    if (! file.existsAsFile())
        return juce::Result::fail ("there is no file " + file.getFullPathName());
    if (file.getSize() > (juce::int64) orva::untrusted::kMaxDocumentBytes)
        return juce::Result::fail ("the file is far too large to be a stores file");

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return juce::Result::fail ("the file could not be read");

    const auto xml = orva::untrusted::parseXml (data.getData(), data.getSize());
    if (xml == nullptr)
        return juce::Result::fail ("the file is not a readable XML document");

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.hasType ("STORES"))
        return juce::Result::fail ("the file is not an ORVA9 stores file (its root is not STORES)");

    int listed = 0;
    for (const auto& child : tree)
        if (child.hasType ("S"))
            if (const auto n = orva::untrusted::readInt (child, "i", -1); n >= 1 && n <= orva::kNumStores)
                ++listed;
    if (listed == 0)
        return juce::Result::fail ("the file holds no store numbered 1 to 9");

    // The file's stores replace all nine; one it does not list is empty.
    for (auto& s : state.stores)
        s = {};
    storesFromTree (tree);
    writeStoresFile();
    return juce::Result::ok();
}
