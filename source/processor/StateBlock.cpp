#include "processor/OrvaProcessor.h"
#include "processor/UntrustedXml.h"

#include <cmath>

namespace
{
// "VC2!" little-endian: the framework's marker for an XML state block.
constexpr uint32_t kStateMagic = 0x21324356;
constexpr const char* kStoresType = "STORES";
constexpr const char* kParamType = "PARAM";
constexpr const char* kId = "id";
constexpr const char* kValue = "value";

/** Before the parameter tree reads them, every parameter value in the
    restored tree becomes a finite number in the parameter's own units: text
    that spells NaN or infinity (or overflows a float) takes the parameter's
    default, so no non-finite value ever reaches the host or the engine. The
    parameter tree matches children by "id" whatever their type, so every
    child is checked. */
void mendParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto child : tree)
    {
        if (! child.hasProperty (kValue))
            continue;

        auto* ranged = apvts.getParameter (child.getProperty (kId).toString());
        if (ranged == nullptr)
            continue;

        auto v = (float) orva::untrusted::readNumber (child, kValue, 0.0);
        if (! std::isfinite (v))
            v = ranged->convertFrom0to1 (ranged->getDefaultValue());

        child.setProperty (kValue, (double) v, nullptr);
    }
}
} // namespace

void OrvaProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    auto state = apvts.copyState();

    const auto saved = panel.saved();
    state.setProperty ("uiScale3", (double) uiScale, nullptr);
    state.setProperty ("potPos", (double) saved.potPos, nullptr);
    state.setProperty ("selected", saved.selected, nullptr);
    state.setProperty ("potLinked", saved.potLinked, nullptr);
    state.setProperty ("potFn", saved.potFn, nullptr);
    state.setProperty ("modified", saved.modified, nullptr);
    state.setProperty ("curStore", saved.curStore, nullptr);
    state.setProperty ("lastRecall", saved.lastRecall, nullptr);

    // Exactly one STORES element, last, from the stores in memory now.
    const auto oldStores = state.getChildWithName (kStoresType);
    if (oldStores.isValid())
        state.removeChild (oldStores, nullptr);
    state.appendChild (panel.storesTree(), nullptr);

    // Magic, length (size - 9), one-line XML, 0 byte.
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, dest);
}

std::unique_ptr<juce::XmlElement> OrvaProcessor::readStateXml (const void* data, int sizeInBytes) const
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kStateMagic)
        return {};

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    // A length that overstates the data is cut to the data.
    const auto textBytes = (size_t) juce::jmin (length, sizeInBytes - 8);
    auto xml = orva::untrusted::parseXml (bytes + 8, textBytes);
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return {};
    return xml;
}

void OrvaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Everything that can refuse the block comes before the first change.
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    orva::untrusted::removeDuplicateProperties (tree);
    mendParameterValues (tree, apvts);

    const auto storesChild = tree.getChildWithName (kStoresType);
    if (storesChild.isValid())
    {
        panel.storesFromTree (storesChild);
        tree.removeChild (storesChild, nullptr);
    }

    apvts.replaceState (tree);

    // The host's view of every parameter follows the restored state, changed or not.
    for (const auto& row : orva::kParameters)
    {
        const auto* id = row.id;
        auto* ranged = apvts.getParameter (id);

        for (const auto& child : tree)
        {
            if (! child.hasType (kParamType) || child.getProperty (kId).toString() != id)
                continue;

            if (child.hasProperty (kValue))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 ((float) orva::untrusted::readNumber (child, kValue, 0.0)));
            break;
        }
    }

    const auto program = orva::clampProgram ((int) std::lround (param (orva::Param::program)));
    panel.followProgram (program);
    audioProgram.exchange (program);

    using namespace orva::untrusted;
    uiScale = readFiniteFloat (tree, "uiScale3", 0.0f);

    FrontPanel::Saved saved;
    saved.potPos = juce::jlimit (0.0f, 1.0f, readFiniteFloat (tree, "potPos", 0.5f));
    saved.selected = juce::jlimit (0, 6, readInt (tree, "selected", 0));
    saved.potLinked = readBool (tree, "potLinked", false);
    saved.potFn = 2; // the pot drives only the decay, whatever the block says
    saved.modified = readBool (tree, "modified", false);
    saved.curStore = juce::jlimit (0, orva::kNumStores, readInt (tree, "curStore", 0));
    saved.lastRecall = juce::jlimit (0, orva::kNumStores, readInt (tree, "lastRecall", 0));
    panel.restore (saved);

    // Parameters that the block did not name keep their values; an LV2 host hears them too.
    reportValuesToLv2Host();
}
