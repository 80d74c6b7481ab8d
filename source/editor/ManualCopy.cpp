#include "editor/OrvaEditor.h"

#include "ManualData.h"
#include "ManualPlots.h"

namespace
{
/** Writes every resource of one generated table into a folder, under its file name. */
template <typename Table>
bool writeAll (const juce::File& folder, Table)
{
    if (! folder.createDirectory())
        return false;
    for (int i = 0; i < Table::count; ++i)
    {
        int size = 0;
        const auto* data = Table::get (Table::names[i], size);
        if (data == nullptr || ! folder.getChildFile (Table::files[i]).replaceWithData (data, (size_t) size))
            return false;
    }
    return true;
}

struct Text
{
    static constexpr int count = ManualData::namedResourceListSize;
    static inline const char* const* names = ManualData::namedResourceList;
    static inline const char* const* files = ManualData::originalFilenames;
    static const char* get (const char* name, int& size) { return ManualData::getNamedResource (name, size); }
};

struct Plots
{
    static constexpr int count = ManualPlots::namedResourceListSize;
    static inline const char* const* names = ManualPlots::namedResourceList;
    static inline const char* const* files = ManualPlots::originalFilenames;
    static const char* get (const char* name, int& size) { return ManualPlots::getNamedResource (name, size); }
};
} // namespace

juce::File OrvaEditor::writeManualCopy (const juce::File& folder)
{
    // The manual at the top, its pictures in images/, the plots it links in plots/.
    if (! folder.createDirectory())
        return {};
    for (int i = 0; i < Text::count; ++i)
    {
        int size = 0;
        const auto* data = Text::get (Text::names[i], size);
        const juce::String file (Text::files[i]);
        const auto target = file == "manual.md" ? folder.getChildFile (file) : folder.getChildFile ("images").getChildFile (file);
        target.getParentDirectory().createDirectory();
        if (data == nullptr || ! target.replaceWithData (data, (size_t) size))
            return {};
    }
    if (! writeAll (folder.getChildFile ("plots"), Plots {}))
        return {};
    return folder.getChildFile ("manual.md");
}

void OrvaEditor::openManual()
{
    const auto manual = writeManualCopy (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ORVA9 manual"));
    if (manual == juce::File() || ! manual.startAsProcess())
        showNotice ("The manual could not be opened" + (manual != juce::File() ? ": it is in " + manual.getFullPathName() : juce::String()) + ".");
}
