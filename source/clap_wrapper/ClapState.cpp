#include "clap_wrapper/ClapInstance.h"

#include <limits>

// The saved state of a CLAP project is exactly the processor's state block,
// the bytes getStateInformation writes (and the VST3 wrapper wraps), so a
// project's sound moves between the formats.

namespace orvaclap
{
namespace
{
// A state block is a few kilobytes; anything near this is not one of ours.
constexpr uint64_t kMaxStateBytes = 64u << 20;
} // namespace

bool Instance::saveState (const clap_ostream_t& stream)
{
    if (! initialised || stream.write == nullptr || ! onMainThreadNow())
        return false;

    followHostValues();

    juce::MemoryBlock block;
    proc->getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    uint64_t written = 0;
    while (written < block.getSize())
    {
        const auto n = stream.write (&stream, bytes + written, block.getSize() - written);
        if (n <= 0)
            return false;
        written += (uint64_t) n;
    }
    return true;
}

bool Instance::loadState (const clap_istream_t& stream)
{
    if (! initialised || stream.read == nullptr || ! onMainThreadNow())
        return false;

    // The whole stream first: one that fails, or never ends, changes nothing.
    juce::MemoryOutputStream data;
    char chunk[4096];
    for (;;)
    {
        const auto n = stream.read (&stream, chunk, sizeof (chunk));
        if (n < 0 || n > (int64_t) sizeof (chunk))
            return false;
        if (n == 0)
            break;
        if (data.getDataSize() + (uint64_t) n > kMaxStateBytes)
            return false;
        data.write (chunk, (size_t) n);
    }

    // A block the processor would refuse is refused here, before anything
    // changes: the unit keeps its sound, and the host hears that it failed.
    const auto size = (int) data.getDataSize();
    const auto xml = proc->readStateXml (data.getData(), size);
    if (xml == nullptr || ! juce::ValueTree::fromXml (*xml).isValid())
        return false;

    // The restored values replace any the host set that the tree has not
    // taken yet.
    followHostValues();
    {
        const juce::ScopedValueSetter<bool> restoring (restoringState, true);
        proc->setStateInformation (data.getData(), size);
    }
    holdMayHaveChanged.store (true);
    panelSaved = panelState(); // a restore is no change to save

    tellHostValuesChanged();
    return true;
}
} // namespace orvaclap
