/*
 * Walks the RIFF chunks of a WAV file, accepts it only when its samples are 64-bit floats, and
 * serves them as 32-bit floats through JUCE's reader interface. open() does the header work and
 * fills in the format fields and the data position before it hands the reader out. readSamples()
 * relies on those fields to seek, reads interleaved frames into a scratch buffer and splits them
 * into channels. The scratch buffer and the stream position belong to the reader, so two threads
 * must not read through one reader at once.
 */
#include "Float64Wav.h"

namespace orvarender
{
namespace
{
constexpr int kFloatTag = 3;           // WAVE_FORMAT_IEEE_FLOAT
constexpr int kExtensibleTag = 0xfffe; // WAVE_FORMAT_EXTENSIBLE: the real tag opens its sub-format

bool isId (juce::InputStream& in, const char* id)
{
    char got[4] {};
    return in.read (got, 4) == 4 && std::memcmp (got, id, 4) == 0;
}
} // namespace

Float64WavReader::Float64WavReader (juce::InputStream* stream) : juce::AudioFormatReader (stream, "WAV file") {}

std::unique_ptr<Float64WavReader> Float64WavReader::open (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr || ! isId (*stream, "RIFF"))
        return {};
    stream->readInt();
    if (! isId (*stream, "WAVE"))
        return {};

    int tag = 0, channels = 0, bits = 0, blockAlign = 0;
    double rate = 0.0;
    juce::int64 dataStart = -1, dataBytes = 0;

    while (! stream->isExhausted() && dataStart < 0)
    {
        char id[4] {};
        if (stream->read (id, 4) != 4)
            break;
        // Going through uint32 keeps a chunk of 2 GiB or more from turning into a negative size.
        const auto size = (juce::int64) (juce::uint32) stream->readInt();
        // Chunks are padded to an even length that the size field leaves out: a size of 5 puts the
        // next header 6 bytes on.
        const auto next = stream->getPosition() + size + (size & 1);

        if (std::memcmp (id, "fmt ", 4) == 0 && size >= 16)
        {
            tag = (juce::uint16) stream->readShort();
            channels = (juce::uint16) stream->readShort();
            rate = (double) (juce::uint32) stream->readInt();
            stream->readInt(); // bytes per second
            blockAlign = (juce::uint16) stream->readShort();
            bits = (juce::uint16) stream->readShort();
            if (tag == kExtensibleTag && size >= 40)
            {
                stream->skipNextBytes (8); // extension size, valid bits, channel mask
                tag = (juce::uint16) stream->readShort();
            }
        }
        else if (std::memcmp (id, "data", 4) == 0)
        {
            dataStart = stream->getPosition();
            dataBytes = size;
        }

        if (dataStart < 0 && ! stream->setPosition (next))
            break;
    }

    // A file whose data chunk comes before its fmt chunk fails here too, since tag is still 0. The
    // blockAlign test guarantees tightly packed frames (16 bytes for stereo), which the offsets in
    // readSamples() depend on, and a divisor above zero below.
    if (tag != kFloatTag || bits != 64 || channels < 1 || rate <= 0.0 || blockAlign != channels * 8 || dataStart < 0)
        return {};

    // The reader takes over the stream and deletes it.
    std::unique_ptr<Float64WavReader> reader (new Float64WavReader (stream.release()));
    reader->sampleRate = rate;
    reader->numChannels = (unsigned int) channels;
    reader->bitsPerSample = 64;
    reader->usesFloatingPointData = true;
    reader->dataStart = dataStart;
    reader->lengthInSamples = dataBytes / blockAlign;
    // If the header promises 1000 stereo frames but only 8000 bytes follow dataStart, this is 500.
    reader->framesPresent = juce::jmin (reader->lengthInSamples,
                                        juce::jmax ((juce::int64) 0, file.getSize() - dataStart) / blockAlign);
    return reader;
}

bool Float64WavReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                    juce::int64 startSampleInFile, int numSamples)
{
    // Fills the part of the request past the last real frame with silence and shortens numSamples
    // to match, so a truncated file reads as silence there.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, framesPresent);
    if (numSamples <= 0)
        return true;

    const int channels = (int) numChannels;
    if (framesAllocated < numSamples)
    {
        frames.malloc ((size_t) numSamples * (size_t) channels);
        framesAllocated = numSamples;
    }

    const auto bytes = (int) (sizeof (double) * (size_t) numSamples * (size_t) channels);
    input->setPosition (dataStart + startSampleInFile * channels * (juce::int64) sizeof (double));
    const int got = input->read (frames.get(), bytes);
    // A short or failed read (got may be negative) leaves zeros, not old samples from an earlier
    // call.
    if (got < bytes)
        std::memset (reinterpret_cast<char*> (frames.get()) + juce::jmax (0, got), 0, (size_t) (bytes - juce::jmax (0, got)));

    for (int c = 0; c < numDestChannels; ++c)
    {
        // With usesFloatingPointData set, callers expect floats in these int buffers.
        auto* dest = reinterpret_cast<float*> (destChannels[c]);
        if (dest == nullptr)
            continue;
        dest += startOffsetInDestBuffer;
        if (c >= channels)
        {
            juce::FloatVectorOperations::clear (dest, numSamples);
            continue;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            // WAV data is little-endian.
            auto bits = juce::ByteOrder::swapIfBigEndian (reinterpret_cast<const juce::uint64*> (frames.get())[(size_t) i * (size_t) channels + (size_t) c]);
            double value;
            std::memcpy (&value, &bits, sizeof (value));
            dest[i] = (float) value;
        }
    }
    return true;
}
} // namespace orvarender
