#pragma once

// A plug-in instance as a DAW holds it: ORVA9.vst3 scanned and instantiated
// through JUCE's VST3 hosting, plus the few things a host does around it
// (pumping its message loop, running blocks, finding parameters by name).

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace orvahost
{
/** The descriptions the host's scan of the built bundle yields. */
std::vector<juce::PluginDescription> scanBundle();

/** A new hosted instance (not yet prepared); fails the test if none. */
std::unique_ptr<juce::AudioPluginInstance> createInstance (double rate = 48000.0, int block = 512);

/** Lets the message loop run for a while, as a host's idle time does: the
    host hands parameter edits and program changes to the plug-in's
    controller on a 60 Hz timer there; 100 ms leaves room for a busy machine. */
void pump (int milliseconds = 100);

/** The hosted parameter with this name, or nullptr. */
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& p, const juce::String& name);

/** Sets a parameter from a typed text ("250", "HALL C1", "-3") through the
    plug-in's own text conversion, as a host does with a value typed into
    its parameter list. */
void setText (juce::AudioPluginInstance& p, const juce::String& name, const juce::String& text);

/** Fixture: a fresh hosted instance per test, released at the end as a host
    releases it; prepared at once when the fixture asks for it. */
class InstanceTest : public ::testing::Test
{
protected:
    explicit InstanceTest (bool prepareAtOnce = false, double sampleRate = 48000.0, int blockSize = 512)
        : prepareOnSetUp (prepareAtOnce), hostRate (sampleRate), hostBlock (blockSize) {}

    void SetUp() override
    {
        plugin = createInstance (hostRate, hostBlock);
        ASSERT_NE (plugin, nullptr);
        if (prepareOnSetUp)
            plugin->prepareToPlay (hostRate, hostBlock);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    const bool prepareOnSetUp;
    const double hostRate;
    const int hostBlock;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

/** Stereo blocks run through a prepared instance. */
struct Runner
{
    Runner (juce::AudioPluginInstance& instance, int blockSize);

    /** Processes input (2 channels, any length) in blocks; returns the output. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input);

    /** Processes n samples of silence. */
    juce::AudioBuffer<float> silence (int n);

    juce::AudioPluginInstance& plugin;
    int block;
};
} // namespace orvahost
