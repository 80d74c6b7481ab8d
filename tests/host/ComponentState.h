#pragma once

// The VST3 component state (what a DAW keeps of the plug-in's processor in
// its project: our block followed by the wrapper's own data) inside the state
// that JUCE's VST3 hosting hands out for a whole instance.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvahost
{
/** The component state inside the host's state of a VST3 instance. */
inline juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock result;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* c = xml->getChildByName ("IComponent"))
            result.fromBase64Encoding (c->getAllSubText());
    return result;
}

/** The host's state with its component state replaced; empty (and a failure) if hostState is not one. */
inline juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    EXPECT_NE (xml, nullptr);
    juce::MemoryBlock result;
    if (xml == nullptr)
        return result;

    if (auto* c = xml->getChildByName ("IComponent"))
        xml->removeChildElement (c, true);
    xml->createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}
} // namespace orvahost
