#include "RenderFiles.h"

namespace orvarender
{
namespace
{
constexpr float kAudible = 3.1622777e-5f; // -90 dBFS
} // namespace

AudioFiles::AudioFiles()
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> AudioFiles::open (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "input file not found: " + file.getFullPathName();
        return {};
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        error = "cannot read " + file.getFullPathName() + ": not a WAV, AIFF, FLAC or Ogg Vorbis file";
    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> AudioFiles::create (const juce::File& file, double sampleRate, int bits,
                                                            juce::String& error)
{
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
    if (! isOgg && ! format->getPossibleBitDepths().contains (bits))
    {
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

    temp = std::make_unique<juce::TemporaryFile> (file);
    auto stream = temp->getFile().createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return {};
    }

    // Ogg Vorbis ignores the bit depth; 192 kbps is its quality here.
    const int quality = isOgg ? juce::jmax (0, format->getQualityOptions().indexOf ("192 kbps")) : 0;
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
        peakLevel = juce::jmax (peakLevel, buffer.getMagnitude (c, 0, n));
    count += n;
    return writer.writeFromAudioSampleBuffer (buffer, 0, n);
}

TailBuffer::TailBuffer (juce::int64 maxSamples, double sampleRate)
    : buffer (2, (int) juce::jmax ((juce::int64) 1, maxSamples)),
      max (maxSamples),
      quietNeeded ((juce::int64) (0.5 * sampleRate))
{
    buffer.clear();
}

bool TailBuffer::done() const noexcept
{
    return count >= max || count - (lastAudible + 1) >= quietNeeded;
}

void TailBuffer::add (const juce::AudioBuffer<float>& block)
{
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

juce::AudioBuffer<float> TailBuffer::result() const
{
    const int keep = (int) juce::jmin (count, lastAudible + 1);
    juce::AudioBuffer<float> out (2, keep);
    for (int c = 0; c < 2; ++c)
        out.copyFrom (c, 0, buffer, c, 0, keep);
    return out;
}
} // namespace orvarender
