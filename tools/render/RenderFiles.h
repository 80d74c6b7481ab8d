#pragma once

// Audio files for orva9-render: reading and writing through JUCE's audio
// formats (WAV, AIFF, FLAC, Ogg Vorbis), the output written to a temporary
// file beside the target and moved into place only when complete, and the
// tail that follows the input.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace orvarender
{
class AudioFiles
{
public:
    AudioFiles();

    /** A reader for an existing audio file, or nullptr with a message (also
        for a file that holds no audio). A file cut short is read as far as
        it goes, with a note saying so. */
    std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file, juce::String& error);

    /** What the user should know about the files that are still usable. */
    const juce::StringArray& warnings() const noexcept { return notes; }

    /** A stereo writer for file, chosen by its extension, or nullptr with a
        message (unknown extension, bit depth the format lacks, folder missing). */
    std::unique_ptr<juce::AudioFormatWriter> create (const juce::File& file, double sampleRate, int bits,
                                                     juce::String& error);

    /** Closes the writer and moves the finished file into place. */
    bool finish (std::unique_ptr<juce::AudioFormatWriter> writer, juce::String& error);

    /** Whether the output format keeps values beyond full scale (float WAV). */
    bool keepsOverloads() const noexcept { return floatOutput; }

private:
    juce::int64 framesInFile (const juce::File& file, const juce::AudioFormatReader& reader);

    juce::AudioFormatManager formats;
    juce::StringArray notes;
    std::unique_ptr<juce::TemporaryFile> temp;
    bool floatOutput = false;
};

/** Writes rendered blocks and keeps the peak and the count of samples. */
class RenderSink
{
public:
    explicit RenderSink (juce::AudioFormatWriter& w) : writer (w) {}

    bool write (const juce::AudioBuffer<float>& buffer);
    float peak() const noexcept { return peakLevel; }
    juce::int64 samples() const noexcept { return count; }

    /** Samples written since the last one above -90 dBFS. */
    juce::int64 quietSamples() const noexcept { return count - (lastAudible + 1); }

private:
    juce::AudioFormatWriter& writer;
    float peakLevel = 0.0f;
    juce::int64 count = 0, lastAudible = -1;
};

/** Collects the output that follows the input, for the automatic tail: it
    ends half a second after the last sample above -90 dBFS (or at the
    longest tail). quietBefore: the samples already written since the last
    audible one. */
class TailBuffer
{
public:
    TailBuffer (juce::int64 maxSamples, double sampleRate, juce::int64 quietBefore);

    bool done() const noexcept;
    juce::int64 room() const noexcept { return max - count; }
    void add (const juce::AudioBuffer<float>& block);

    /** The tail to keep. */
    juce::AudioBuffer<float> result() const;

private:
    juce::AudioBuffer<float> buffer;
    juce::int64 max = 0, count = 0, lastAudible = -1, quietNeeded = 0;
};
} // namespace orvarender
