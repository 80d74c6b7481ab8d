#pragma once

// 64-bit floating-point WAV files, which JUCE's WAV reader refuses: mixes
// bounced from DAWs at double precision. Read as the renderer reads every
// file, in single precision (the plug-in runs in single precision anyway).

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvarender
{
class Float64WavReader final : public juce::AudioFormatReader
{
public:
    /** A reader when file is a 64-bit float WAV file (plain or extensible
        format), else nullptr. */
    static std::unique_ptr<Float64WavReader> open (const juce::File& file);

    /** The frames the file really holds; fewer than lengthInSamples when
        it was cut short. */
    juce::int64 framesInFile() const noexcept { return framesPresent; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    explicit Float64WavReader (juce::InputStream* stream);

    juce::int64 dataStart = 0, framesPresent = 0;
    juce::HeapBlock<double> frames;
    int framesAllocated = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Float64WavReader)
};
} // namespace orvarender
