#include "processor/OrvaProcessor.h"
#include "processor/UntrustedXml.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace
{
constexpr const char* kStoresType = "STORES";
constexpr const char* kStoreType = "S";

/** A file's path for the standard library, read as UTF-8 on every system. */
std::filesystem::path pathOf (const juce::File& f)
{
    const auto utf8 = f.getFullPathName().toStdString();
    return std::filesystem::path (std::u8string (utf8.begin(), utf8.end()));
}
} // namespace

juce::ValueTree FrontPanel::storesTree() const
{
    juce::ValueTree tree (kStoresType);

    for (int n = 1; n <= orva::kNumStores; ++n)
    {
        const auto& s = state.stores[(size_t) n];
        juce::ValueTree child (kStoreType);
        child.setProperty (orva::kStoreNumberKey, n, nullptr);
        child.setProperty (orva::kStoreUsedKey, s.used ? 1 : 0, nullptr);
        child.setProperty (orva::kStoreProgramKey, s.prog, nullptr);

        // The eight values in layout order: floats widened to 64 bits, filter
        // settings as integers.
        for (const auto& row : orva::kParameters)
        {
            const auto& field = row.store;
            if (field.real != nullptr)
                child.setProperty (field.key, (double) (s.*field.real), nullptr);
            else if (field.whole != nullptr)
                child.setProperty (field.key, s.*field.whole, nullptr);
        }

        tree.appendChild (child, nullptr);
    }

    return tree;
}

void FrontPanel::storesFromTree (const juce::ValueTree& tree)
{
    using namespace orva::untrusted;

    for (const auto& child : tree)
    {
        const auto n = readInt (child, orva::kStoreNumberKey, -1);
        if (n < 1 || n > orva::kNumStores)
            continue;

        // Every field is replaced; a missing one takes the empty store's value.
        const orva::Store defaults;
        orva::Store s;
        s.used = readBool (child, orva::kStoreUsedKey, defaults.used);
        s.prog = orva::clampProgram (readInt (child, orva::kStoreProgramKey, defaults.prog));

        for (const auto& row : orva::kParameters)
        {
            const auto& field = row.store;
            if (field.real != nullptr)
                s.*field.real = readFiniteFloat (child, field.key, defaults.*field.real);
            else if (field.whole != nullptr)
                s.*field.whole = readInt (child, field.key, defaults.*field.whole);
        }

        state.stores[(size_t) n] = s;
    }
}

juce::File FrontPanel::storesFile() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Brackwold")
        .getChildFile ("ORVA9")
        .getChildFile ("stores.xml");
}

void FrontPanel::readStoresFile()
{
    const auto file = storesFile();

    // A missing, unreadable, oversized or damaged file leaves the stores empty.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) orva::untrusted::kMaxDocumentBytes)
        return;

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return;

    if (auto xml = orva::untrusted::parseXml (data.getData(), data.getSize()))
        storesFromTree (juce::ValueTree::fromXml (*xml));
}

void FrontPanel::writeStoresFile() const
{
    const auto file = storesFile();
    file.getParentDirectory().createDirectory();

    const auto xml = storesTree().createXml();
    if (xml == nullptr)
        return;

    // The framework's default document form, written to a temporary file beside
    // the target and then moved over it, so a failed write leaves the previous
    // file whole. The size is checked before the move: the framework's stream
    // takes a short write (a full disk, a file-size limit) for success, and the
    // move would then replace a good file with a truncated one.
    juce::MemoryOutputStream text;
    xml->writeTo (text, juce::XmlElement::TextFormat());

    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return;

        out.write (text.getData(), text.getDataSize());
        out.flush();

        if (out.getStatus().failed())
            return;
    }

    if (temp.getFile().getSize() != (juce::int64) text.getDataSize())
        return;

    // Renamed over the target in one step, so that another host reading it
    // finds the old version or the new one, never no file. The framework's
    // move deletes the target first when it saw none a moment before, and
    // two hosts storing for the first time at once would then delete each
    // other's fresh file.
    std::error_code error;
    std::filesystem::rename (pathOf (temp.getFile()), pathOf (file), error);
    if (error)
        temp.overwriteTargetFileWithTemporary();
}
