// orva9-demo-signal: writes the demo's test signal, a short synthesised drum
// pattern (kick, snare and hi-hat bursts, then a single snare hit in
// silence, so that each program's tail is heard on its own). Everything is
// generated here; nothing is read or downloaded.
//
//   orva9-demo-signal <out.wav> [--rate <Hz>] [--bars <n>]

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

struct Voice
{
    double rate;
    juce::Random rng { 9 }; // fixed: every run writes the same file

    float noise() { return 2.0f * rng.nextFloat() - 1.0f; }

    void kick (juce::AudioBuffer<float>& b, int at, float gain)
    {
        double phase = 0.0;
        for (int i = 0; i < (int) (0.45 * rate) && at + i < b.getNumSamples(); ++i)
        {
            const double t = i / rate;
            const double freq = 48.0 + 110.0 * std::exp (-t / 0.035);
            phase += kTwoPi * freq / rate;
            const double env = std::exp (-t / 0.13);
            const double click = i < (int) (0.002 * rate) ? 0.5 * noise() : 0.0;
            const auto v = (float) (gain * (std::sin (phase) * env + click * env));
            b.addSample (0, at + i, v);
            b.addSample (1, at + i, v);
        }
    }

    void snare (juce::AudioBuffer<float>& b, int at, float gain)
    {
        double phase = 0.0;
        float lp = 0.0f;
        for (int i = 0; i < (int) (0.3 * rate) && at + i < b.getNumSamples(); ++i)
        {
            const double t = i / rate;
            phase += kTwoPi * 185.0 / rate;
            const float n = noise();
            lp += 0.35f * (n - lp);
            const double body = std::sin (phase) * std::exp (-t / 0.04);
            const double rattle = (n - lp) * std::exp (-t / 0.07);
            const auto v = (float) (gain * (0.55 * body + 0.8 * rattle));
            b.addSample (0, at + i, v * 0.95f);
            b.addSample (1, at + i, v);
        }
    }

    void hat (juce::AudioBuffer<float>& b, int at, float gain, float pan)
    {
        float previous = 0.0f;
        for (int i = 0; i < (int) (0.08 * rate) && at + i < b.getNumSamples(); ++i)
        {
            const double t = i / rate;
            const float n = noise();
            const float high = n - previous; // a first difference: only the top of the noise
            previous = n;
            const auto v = (float) (gain * 0.5 * high * std::exp (-t / 0.018));
            b.addSample (0, at + i, v * (1.0f - pan));
            b.addSample (1, at + i, v * pan);
        }
    }
};

int fail (const juce::String& message)
{
    std::cerr << "orva9-demo-signal: error: " << message << "\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String outPath;
    double rate = 48000.0;
    int bars = 2;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        if ((a == "--rate" || a == "--bars") && i + 1 < argc)
        {
            const juce::String v (argv[++i]);
            if (v.isEmpty() || ! v.containsOnly ("0123456789"))
                return fail ("bad value '" + v + "' for " + a);
            if (a == "--rate")
                rate = v.getDoubleValue();
            else
                bars = v.getIntValue();
        }
        else if (a.startsWith ("-"))
            return fail ("unknown option " + a + " (usage: orva9-demo-signal <out.wav> [--rate <Hz>] [--bars <n>])");
        else
            outPath = a;
    }
    if (outPath.isEmpty())
        return fail ("usage: orva9-demo-signal <out.wav> [--rate <Hz>] [--bars <n>]");
    if (rate < 8000.0 || rate > 384000.0 || bars < 1 || bars > 10000)
        return fail ("rate must be 8000 to 384000 Hz and bars 1 to 10000");

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return fail ("cannot write " + file.getFullPathName());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write " + file.getFullPathName());
    stream.release();

    // 112 BPM in sixteenths; a bar is kick on 1 and 3 (and the "and" of 3),
    // snare on 2 and 4, hats on every eighth. Then 1.2 s of silence, one snare
    // hit and 2.5 s for its tail. Written a bar at a time, with the sound
    // that rings past a bar carried into the next, so long files need little
    // memory.
    const double sixteenth = 60.0 / 112.0 / 4.0;
    const int barLength = (int) (16 * sixteenth * rate);
    const int carry = (int) rate; // every voice has ended within 1 s
    juce::AudioBuffer<float> work (2, barLength + carry);
    work.clear();
    Voice v { rate };

    auto emit = [&] (int length) {
        if (! writer->writeFromAudioSampleBuffer (work, 0, length))
            return false;
        for (int c = 0; c < 2; ++c)
        {
            work.copyFrom (c, 0, work, c, length, work.getNumSamples() - length);
            work.clear (c, work.getNumSamples() - length, length);
        }
        return true;
    };

    for (int bar = 0; bar < bars; ++bar)
    {
        auto at = [&] (int step) { return (int) (step * sixteenth * rate); };
        for (int step : { 0, 8, 10 })
            v.kick (work, at (step), step == 10 ? 0.35f : 0.5f);
        for (int step : { 4, 12 })
            v.snare (work, at (step), 0.45f);
        for (int step = 0; step < 16; step += 2)
            v.hat (work, at (step), step % 4 == 2 ? 0.3f : 0.2f, step % 4 == 2 ? 0.65f : 0.4f);
        if (! emit (barLength))
            return fail ("cannot write " + file.getFullPathName());
    }

    v.snare (work, (int) (1.2 * rate), 0.5f);
    if (! emit ((int) (1.2 * rate)) || ! emit ((int) (2.5 * rate)))
        return fail ("cannot write " + file.getFullPathName());
    return 0;
}
