/*
 * Opens input audio, checking the header's length against the frames really there, and writes
 * output through a temporary file. create() must come before finish(), because finish() moves the
 * temporary file that create() stored. RenderSink passes blocks to the writer while noting the
 * peak and the last audible position. TailBuffer holds back what follows the input until it has
 * faded or the limit is reached, and its quietBefore argument lets silence already written count
 * towards the fade.
 */
#include "RenderFiles.h"

#include "Float64Wav.h"

namespace orvarender
{
namespace
{
// From decibels to amplitude: 10^(-90/20) = 10^-4.5, about 0.0000316.
constexpr float kAudible = 3.1622777e-5f; // -90 dBFS
constexpr double kQuietSeconds = 0.5;     // kept after the last audible sample
} // namespace

AudioFiles::AudioFiles()
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> AudioFiles::open (const juce::File& file, juce::String& error)
{
    if (file.isDirectory())
    {
        error = "cannot read " + file.getFullPathName() + ": it is a folder, not an audio file";
        return {};
    }
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return {};
    }

    // The registered formats go first; Float64WavReader is tried only when none of them accepts
    // the file, and it supplies its own frame count.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::int64 present = 0;
    if (reader != nullptr)
    {
        present = framesInFile (file, *reader);
    }
    else if (auto wide = Float64WavReader::open (file))
    {
        present = wide->framesInFile();
        reader = std::move (wide);
    }
    else
    {
        error = "cannot read " + file.getFullPathName() + ": not a WAV (8, 16, 24 or 32-bit integer, 32 or 64-bit float), "
                                                          "AIFF, FLAC or Ogg Vorbis file";
        return {};
    }

    const auto announced = reader->lengthInSamples;
    // An announced length above zero tells a file cut off right after its header from one that is
    // simply empty, and only the former gets the longer message.
    if (present <= 0)
    {
        error = file.getFullPathName() + " holds no audio"
                + (announced > 0 ? ": its header announces " + juce::String (announced) + " frames, but the file ends before the first"
                                 : juce::String());
        return {};
    }
    // Only a shortfall changes the reader. With 96000 frames announced at 48000 Hz and 48000
    // present, the note says 1.00 of 2.00 s, and the shortened length makes callers stop at the
    // last real frame.
    if (present < announced)
    {
        // A cut-short file (an interrupted recording or copy): what is there is
        // rendered, as other audio tools do, and the user is told how much is missing.
        notes.add (file.getFileName() + " is cut short: its header announces " + juce::String (announced)
                   + " frames, the file holds " + juce::String (present) + " (" + juce::String ((double) present / reader->sampleRate, 2)
                   + " of " + juce::String ((double) announced / reader->sampleRate, 2) + " s); rendering those");
        reader->lengthInSamples = present;
    }
    return reader;
}

juce::int64 AudioFiles::framesInFile (const juce::File& file, const juce::AudioFormatReader& reader)
{
    // WAV and AIFF hold plain frames after their header: mapping them shows how
    // many are really there (the mapping stops at the end of the file).
    // FLAC and Ogg Vorbis know their own length.
    juce::AudioFormat* format = nullptr;
    // The reader knows its format only by name, so the name leads back to the format object that
    // can map the file.
    for (auto* f : formats)
        if (f->getFormatName() == reader.getFormatName())
            format = f;

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format != nullptr ? format->createMemoryMappedReader (file) : nullptr);
    if (mapped == nullptr)
        return reader.lengthInSamples;
    // The section starts at frame 0, so its end is the frame count. A failed mapping gives 0,
    // which open() reports as a file without audio.
    return mapped->mapEntireFile() ? mapped->getMappedSection().getEnd() : 0;
}

std::unique_ptr<juce::AudioFormatWriter> AudioFiles::create (const juce::File& file, double sampleRate, int bits,
                                                             juce::String& error)
{
    if (file.isDirectory())
    {
        error = "cannot write " + file.getFullPathName() + ": it is a folder; name the output file, e.g. "
                + file.getChildFile ("out.wav").getFullPathName();
        return {};
    }

    const auto ext = file.getFileExtension().toLowerCase();
    juce::AudioFormat* format = nullptr;
    for (auto* f : formats)
        if (f->getFileExtensions().contains (ext))
            format = f;

    if (ext.isEmpty() || format == nullptr)
    {
        error = "unsupported output format '" + (ext.isEmpty() ? file.getFileName() : ext)
                + "': use .wav, .aif, .aiff, .flac or .ogg";
        return {};
    }

    const bool isOgg = ext == ".ogg";
    // Ogg Vorbis is lossy and has no sample depth to check, so the requested bits are not held
    // against it.
    if (! isOgg && ! format->getPossibleBitDepths().contains (bits))
    {
        // Depths below 16 are left out of the message. FLAC asked for 32 bits answers "takes 16 or
        // 24 bits, not 32".
        juce::StringArray depths;
        for (int b : format->getPossibleBitDepths())
            if (b >= 16)
                depths.add (juce::String (b));
        error = format->getFormatName() + " output takes " + depths.joinIntoString (" or ") + " bits, not " + juce::String (bits);
        return {};
    }
    if (! file.getParentDirectory().isDirectory())
    {
        error = "cannot write " + file.getFullPathName() + ": the folder does not exist";
        return {};
    }

    // Kept as a member because finish() needs it later. Its destructor deletes the temporary file,
    // so an abandoned render leaves the target as it was.
    temp = std::make_unique<juce::TemporaryFile> (file);
    auto stream = temp->getFile().createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return {};
    }

    // Ogg Vorbis ignores the bit depth; 192 kbps is its quality here.
    const int quality = isOgg ? juce::jmax (0, format->getQualityOptions().indexOf ("192 kbps")) : 0;
    // createWriterFor() takes over the stream only on success. The unique_ptr therefore keeps it
    // until the null check has passed; releasing earlier would leak it on failure, and not
    // releasing at all would delete it twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, 2, isOgg ? 16 : bits, {}, quality));
    if (writer == nullptr)
    {
        error = "cannot write " + file.getFullPathName() + " as " + format->getFormatName() + " at "
                + juce::String (sampleRate, 0) + " Hz";
        return {};
    }
    stream.release(); // the writer owns it now
    floatOutput = writer->isFloatingPoint();
    return writer;
}

bool AudioFiles::finish (std::unique_ptr<juce::AudioFormatWriter> writer, juce::String& error)
{
    // Destroying the writer completes the header and closes the stream, so this must happen before
    // the file is moved.
    writer.reset();
    if (temp == nullptr || ! temp->overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished file into place"
                + (temp != nullptr ? ": " + temp->getTargetFile().getFullPathName() : juce::String());
        return false;
    }
    return true;
}

bool RenderSink::write (const juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    if (n == 0)
        return true;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        peakLevel = juce::jmax (peakLevel, buffer.getMagnitude (c, 0, n));
        const auto* d = buffer.getReadPointer (c);
        // Scans backwards and stops at the first audible sample, since storing it makes the loop
        // condition false. With count 1000 and 512 samples, a left hit at index 300 stores 1300,
        // and the right channel then checks only 1511 down to 1301.
        for (int i = n; --i >= 0 && count + i > lastAudible;)
            if (std::abs (d[i]) > kAudible)
                lastAudible = count + i;
    }
    // Advances only after the scan, which uses count as the position of the block's first sample.
    count += n;
    return writer.writeFromAudioSampleBuffer (buffer, 0, n);
}

// Starting lastAudible below zero places the last audible sample before the tail. With quietBefore
// 1000 it is -1001, so at 48000 Hz, where 24000 quiet samples are needed, a silent tail is done
// after 23000 more.
TailBuffer::TailBuffer (juce::int64 maxSamples, double sampleRate, juce::int64 quietBefore)
    : buffer (2, (int) juce::jmax ((juce::int64) 1, maxSamples)),
      max (maxSamples),
      lastAudible (-1 - quietBefore),
      quietNeeded ((juce::int64) std::llround (kQuietSeconds * sampleRate))
{
    buffer.clear();
}

bool TailBuffer::done() const noexcept
{
    return count >= max || count - (lastAudible + 1) >= quietNeeded;
}

void TailBuffer::add (const juce::AudioBuffer<float>& block)
{
    // Clips the block to the remaining room: with max 1000 and count 900, a block of 512 adds 100
    // samples. The block must have at least two channels.
    const int n = (int) juce::jmin ((juce::int64) block.getNumSamples(), max - count);
    for (int c = 0; c < 2; ++c)
    {
        buffer.copyFrom (c, (int) count, block, c, 0, n);
        const auto* d = block.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            if (std::abs (d[i]) > kAudible)
                lastAudible = juce::jmax (lastAudible, count + i);
    }
    count += n;
}

// Quiet samples from before the tail count here too. If 30000 came before and 24000 are needed,
// the sum is -6000, which is clamped to an empty buffer; RenderSink::write() accepts that and
// writes nothing.
juce::AudioBuffer<float> TailBuffer::result() const
{
    // Up to half a second after the last audible sample, or all there is.
    const int keep = (int) juce::jlimit ((juce::int64) 0, count, lastAudible + 1 + quietNeeded);
    juce::AudioBuffer<float> out (2, keep);
    for (int c = 0; c < 2; ++c)
        out.copyFrom (c, 0, buffer, c, 0, keep);
    return out;
}
} // namespace orvarender
