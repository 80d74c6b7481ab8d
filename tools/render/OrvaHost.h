#pragma once

// ORVA9 hosted the way a DAW hosts it: the VST3 module scanned and
// instantiated through JUCE's VST3 hosting, with the plug-in's parameters
// addressed by their short IDs ("decay", "mix") or by the names the host
// shows ("Decay Time"). Used by orva9-render and the plot generator; runs on
// the message thread of a JUCE application.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace orvarender
{
/** One of the plug-in's parameters as the host sees it. */
struct HostedParam
{
    juce::String id;   // short ID, e.g. "decay"
    juce::String name; // host name, e.g. "Decay Time"
    juce::String unit; // "ms", "s", "%" or empty
    juce::String minText, maxText, defaultText;
    bool numeric = true; // false for the choices and the switch
    juce::AudioProcessorParameter* param = nullptr;
};

class OrvaHost
{
public:
    /** Loads the module at bundlePath (an ORVA9.vst3 folder) and creates an
        instance for inputChannels (1 or 2) in, stereo out. Empty with a
        message in error when that fails. */
    static std::unique_ptr<OrvaHost> load (const juce::File& bundlePath, double sampleRate, int blockSize,
                                           int inputChannels, juce::String& error);

    /** The bundle used when none is named: the installed ~/.vst3/ORVA9.vst3
        if there is one, else the fallback (the build's). */
    static juce::File defaultBundle (const juce::File& fallback);

    /** The installed copies that defaultBundle() looks for, in the order a
        Linux VST3 host searches: the user's own copy (scripts/build, the
        tarball) before the Debian package's; "~" is the user's home folder. */
    static constexpr std::array<const char*, 3> installedBundles { "~/.vst3/ORVA9.vst3",
                                                                   "/usr/lib/vst3/ORVA9.vst3",
                                                                   "/usr/local/lib/vst3/ORVA9.vst3" };

    ~OrvaHost();

    const juce::Array<HostedParam>& params() const noexcept { return hosted; }
    const HostedParam* findParam (const juce::String& idOrName) const;

    juce::StringArray programNames();

    /** Finds a program by name ("HALL C1", any case), by number ("3", "03")
        or by its numbered host name ("03 HALL C1"); -1 when none matches. */
    int findProgram (const juce::String& key);

    /** Selects a program from the host's program list, which loads it. */
    void loadProgram (int index);

    /** Sets a parameter from text in plain units ("3.5", "-2") or, for the
        choices and the switch, one of its texts ("B", "Off"); false with a
        message when the text is not a value of that parameter. */
    bool setParam (const HostedParam& p, const juce::String& text, juce::String& error);

    /** Lets queued program changes and parameter edits reach the plug-in. */
    void settle();

    /** Prepares the instance and runs the given time of silence (rounded to
        whole samples, not to blocks), so that the program change and the
        plug-in's gain smoothing have settled before the first sample that
        counts. */
    void start (double prerollSeconds = 0.25);

    /** Processes one block in place: channels 0 (and 1 for stereo input) in,
        channels 0 and 1 out. buffer must have two channels. */
    void process (juce::AudioBuffer<float>& buffer);

    double tailSeconds() const;
    int blockSize() const noexcept { return block; }
    juce::AudioPluginInstance& instance() noexcept { return *plugin; }

private:
    OrvaHost() = default;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::Array<HostedParam> hosted;
    juce::MidiBuffer midi;
    double rate = 48000.0;
    int block = 512;
};
} // namespace orvarender
