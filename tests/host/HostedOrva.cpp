/*
 * Loads the built VST3 bundle through JUCE's hosting classes and drives the instance as a host
 * would. A scan yields descriptions, the first of them is instantiated, and edits go in by
 * parameter name. Tests pump the message loop after an edit before they read its effect back.
 * Runner cuts a buffer of any length into blocks and expects an instance that is already prepared.
 */
#include "HostedOrva.h"

#include <gtest/gtest.h>

namespace orvahost
{
std::vector<juce::PluginDescription> scanBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, ORVA9_VST3_BUNDLE);

    std::vector<juce::PluginDescription> result;
    // The OwnedArray deletes its descriptions on return, so the result holds copies.
    for (auto* d : found)
        result.push_back (*d);
    return result;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (double rate, int block)
{
    const auto found = scanBundle();
    if (found.empty())
    {
        ADD_FAILURE() << "no plug-in found in " << ORVA9_VST3_BUNDLE;
        return {};
    }

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (found.front(), rate, block, error);
    if (instance == nullptr)
        ADD_FAILURE() << "instantiation failed: " << error;
    return instance;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (128) == name)
            return param;
    return nullptr;
}

void setText (juce::AudioPluginInstance& p, const juce::String& name, const juce::String& text)
{
    auto* param = parameterNamed (p, name);
    // ASSERT_NE leaves this helper only; the calling test goes on with the failure recorded.
    ASSERT_NE (param, nullptr) << name;
    param->setValueNotifyingHost (param->getValueForText (text));
}

Runner::Runner (juce::AudioPluginInstance& instance, int blockSize)
    : plugin (instance), block (blockSize)
{
}

juce::AudioBuffer<float> Runner::run (const juce::AudioBuffer<float>& input)
{
    // At least two channels, since the copy to the output below reads channels 0 and 1 whatever
    // the plug-in's layout.
    const int channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const int n = input.getNumSamples();
    juce::AudioBuffer<float> out (2, n);
    juce::AudioBuffer<float> io (channels, block);
    juce::MidiBuffer midi;

    for (int start = 0; start < n; start += block)
    {
        // The last block may be short: 1000 samples in blocks of 512 run as 512 and then 488.
        const int len = juce::jmin (block, n - start);
        io.setSize (channels, len, false, false, true);
        io.clear();
        for (int c = 0; c < juce::jmin (input.getNumChannels(), plugin.getTotalNumInputChannels()); ++c)
            io.copyFrom (c, 0, input, c, start, len);

        plugin.processBlock (io, midi);

        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, io, c, 0, len);
    }
    return out;
}

juce::AudioBuffer<float> Runner::silence (int n)
{
    juce::AudioBuffer<float> in (2, n);
    in.clear();
    return run (in);
}
} // namespace orvahost
