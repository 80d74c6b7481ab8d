#include "editor/OrvaEditor.h"

#include "ManualData.h"
#include "ManualPlots.h"

namespace
{
/** Writes the resources of one generated table into a folder under their file names;
    `subfolderFor` places each file. */
template <typename SubfolderFor>
bool writeResources (const juce::File& folder, int count, const char* const* names, const char* const* files,
                     const char* (*get) (const char*, int&), SubfolderFor subfolderFor)
{
    for (int i = 0; i < count; ++i)
    {
        int size = 0;
        const auto* data = get (names[i], size);
        const auto target = folder.getChildFile (subfolderFor (juce::String (files[i]))).getChildFile (files[i]);
        if (data == nullptr || ! target.getParentDirectory().createDirectory()
            || ! target.replaceWithData (data, (size_t) size))
            return false;
    }
    return true;
}
} // namespace

juce::File OrvaEditor::writeManualCopy (const juce::File& folder)
{
    // The manual at the top, its pictures in images/, the plots it links in plots/:
    // the layout of docs/, so that its relative links hold.
    const bool written =
        writeResources (folder, ManualData::namedResourceListSize, ManualData::namedResourceList, ManualData::originalFilenames,
                        &ManualData::getNamedResource,
                        [] (const juce::String& file) { return file == "manual.md" ? juce::String (".") : juce::String ("images"); })
        && writeResources (folder, ManualPlots::namedResourceListSize, ManualPlots::namedResourceList, ManualPlots::originalFilenames,
                           &ManualPlots::getNamedResource, [] (const juce::String&) { return juce::String ("plots"); });
    return written ? folder.getChildFile ("manual.md") : juce::File();
}

void OrvaEditor::openManual()
{
    const auto manual = writeManualCopy (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ORVA9 manual"));
    if (manual == juce::File() || ! manual.startAsProcess())
        showNotice ("The manual could not be opened" + (manual != juce::File() ? ": it is in " + manual.getFullPathName() : juce::String()) + ".");
}
