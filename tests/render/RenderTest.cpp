// orva9-render run as a user runs it: files rendered and read back, the
// list outputs, and every error with its message and exit status.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "support/PrivateHome.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Runs the command-line renderer as a child process and checks its exit code, its two output
// streams and the audio files it leaves behind. The fixture supplies a working folder, helpers
// that write or truncate input files, and a reader that turns a rendered file back into float
// samples. Most tests go through render(), which launches the command once per stream, so a
// command must give the same result when repeated over its own output file. The block-size tests
// use renderQuietly() instead, which launches it once and keeps only the exit code. SetUp() has to
// register the audio formats before read() can open anything.
struct Result
{
    // Stays -1 when the child cannot be started, so that case is never mistaken for exit status 0.
    int code = -1;
    juce::String out, err;
};

/** Runs orva9-render with the build's module; stdout and stderr apart. */
Result render (juce::StringArray args)
{
    // Each insert at 0 pushes the earlier ones back, so the final order is binary, "--plugin",
    // bundle, then the caller's arguments. The binary must go in last to end up first.
    args.insert (0, "--plugin");
    args.insert (1, ORVA9_VST3_BUNDLE);
    args.insert (0, ORVA9_RENDER_BIN);

    Result r;
    // One child captures one stream, so the whole command runs twice: first for stdout, then for
    // stderr. The second run writes the same output file again.
    for (const auto stream : { juce::ChildProcess::wantStdOut, juce::ChildProcess::wantStdErr })
    {
        juce::ChildProcess child;
        if (! child.start (args, stream))
        {
            ADD_FAILURE() << "cannot start " << ORVA9_RENDER_BIN;
            return r;
        }
        // Read before waiting: this returns once the child's output has ended. Waiting first could
        // stall a child whose pipe is full until the timeout.
        const auto text = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        (stream == juce::ChildProcess::wantStdOut ? r.out : r.err) = text;
        // The second pass overwrites this, so the status returned belongs to the run whose stderr
        // was captured.
        r.code = (int) child.getExitCode();
    }
    return r;
}

class RenderCli : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so no test works in a folder that
    // could not be made.
    void SetUp() override
    {
        dir = juce::File (home.path).getChildFile ("render");
        ASSERT_TRUE (dir.createDirectory());
        formats.registerBasicFormats();
    }

    // Only builds the name inside the test folder; the file need not exist, which the
    // missing-input and missing-folder cases rely on.
    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }

    /** A test file: a decaying sine burst per channel, different per side. */
    juce::String writeInput (const char* name, int channels, double rate, int n, int bits = 24)
    {
        juce::AudioBuffer<float> b (channels, n);
        // Channel 0 advances 0.02 rad per sample and channel 1 0.033, about 153 Hz and 252 Hz at
        // 48 kHz, so swapped channels would show. The envelope falls from 1 to about 0.37 over the
        // file, and the 0.4 peak never clips. With n = 0 the loop body is skipped, so the division
        // by n is never reached.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, 0.4f * std::sin ((float) i * (0.02f + 0.013f * (float) c)) * std::exp (-(float) i / (float) n));
        const auto file = dir.getChildFile (name);
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (stream.get(), rate, (unsigned) channels, bits, {}, 0));
        EXPECT_NE (w, nullptr);
        if (w != nullptr)
        {
            // The writer owns the stream once it has been created, so the unique_ptr must let go
            // or both would delete it. If creation failed, the unique_ptr still owns the stream
            // and frees it.
            stream.release();
            w->writeFromAudioSampleBuffer (b, 0, n);
        }
        // The writer is destroyed as the function returns, which completes the header; the caller
        // therefore gets a finished file.
        return file.getFullPathName();
    }

    /** A copy of a 24-bit stereo file, cut after `frames` frames (its header
        still announces them all): WAV, or AIFF, whose frames follow the id,
        size, offset and block size of its "SSND" chunk. */
    juce::String cutShort (const juce::String& source, const char* name, int frames)
    {
        // The container is chosen by suffix alone: any name not ending in ".aiff" is treated as
        // WAV.
        const bool aiff = source.endsWith (".aiff");
        // Two channels of three bytes each; another depth or channel count would cut in the wrong
        // place.
        const int bytesPerFrame = 6;
        juce::MemoryBlock bytes;
        EXPECT_TRUE (juce::File (source).loadFileAsData (bytes));
        // The data follow the header's "data" chunk id and its size.
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto* end = begin + bytes.getSize();
        const char* id = aiff ? "SSND" : "data";
        // The offset of the first frame. WAV skips the id and size (4 + 4 = 8 bytes); AIFF also
        // skips the offset and block size (16 bytes). If the id is missing, std::search returns
        // the end, the sum lies past the file size and the check below fails.
        const auto header = std::search (begin, end, id, id + 4) - begin + (aiff ? 16 : 8);
        EXPECT_LT (header, (std::ptrdiff_t) bytes.getSize());
        // Keeps the header plus the wanted frames: 1200 frames leave 7200 bytes of audio, and 0
        // frames end the file right where the audio would begin.
        bytes.setSize ((size_t) header + (size_t) (frames * bytesPerFrame));
        const auto file = dir.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file.getFullPathName();
    }

    // What read() found in a file. The defaults, with no samples and a rate of 0, are what a test
    // sees when the file could not be opened.
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double rate = 0.0;
        int bits = 0;
        bool isFloat = false;
        juce::String format;
    };

    Audio read (const juce::String& file)
    {
        Audio a;
        // Null when none of the registered formats accepts the file. That is recorded as a
        // non-fatal failure and the test goes on with an empty Audio, so tests assert the sample
        // count before indexing where it matters.
        std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (juce::File (file)));
        if (r == nullptr)
        {
            ADD_FAILURE() << "cannot read " << file;
            return a;
        }
        a.samples.setSize ((int) r->numChannels, (int) r->lengthInSamples);
        // Integer files are converted to float here too, so files of different bit depths can be
        // compared sample by sample.
        r->read (&a.samples, 0, (int) r->lengthInSamples, 0, true, true);
        a.rate = r->sampleRate;
        a.bits = (int) r->bitsPerSample;
        a.isFloat = r->usesFloatingPointData;
        a.format = r->getFormatName();
        return a;
    }

    // The test framework builds a new fixture object for each test, so each test has its own
    // PrivateHome; it is declared first and so outlives the other members.
    orvatest::PrivateHome home;
    juce::File dir;
    juce::AudioFormatManager formats;
};

// Largest absolute sample difference over the first n frames. The two channel numbers are separate
// so that one input channel can be compared with either output channel. Both buffers must hold n
// frames and the named channels, since getSample() does no range check in release builds; n = 0
// gives 0.
float maxDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB, int n)
{
    float worst = 0.0f;
    for (int i = 0; i < n; ++i)
        worst = std::max (worst, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));
    return worst;
}
} // namespace

TEST_F (RenderCli, DryRenderIsARoundTripOfTheInput)
{
    const auto in = writeInput ("in.wav", 2, 48000.0, 24000);
    // With mix at 0 only the dry signal is left, and a zero tail keeps the length equal to the
    // input, so frame i of one file matches frame i of the other.
    const auto r = render ({ "--set", "mix=0", "--tail", "0", in, path ("out.wav") });
    ASSERT_EQ (r.code, 0) << r.err;
    EXPECT_TRUE (r.out.contains ("wrote")) << r.out;
    EXPECT_TRUE (r.err.isEmpty()) << r.err; // no progress bar without a terminal

    const auto a = read (in);
    const auto b = read (path ("out.wav"));
    // Fatal checks, because the comparison below indexes both channels up to frame 24000.
    ASSERT_EQ (b.samples.getNumChannels(), 2);
    ASSERT_EQ (b.samples.getNumSamples(), 24000);
    EXPECT_EQ (b.rate, 48000.0);
    EXPECT_EQ (b.bits, 24);
    // Fully dry at unity output level: the input, to 24-bit precision.
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (maxDifference (a.samples, c, b.samples, c, 24000), 1.0e-6f) << c;
}

TEST_F (RenderCli, MonoInputAndTheFileRateAreKept)
{
    const auto in = writeInput ("mono.wav", 1, 44100.0, 8000, 16);
    // The parameter is addressed by its display name here, not by its id "mix"; both forms have to
    // work. The tail of 0.5 s at 44100 Hz makes the 22050 extra frames expected below.
    const auto r = render ({ "--set", "Dry/Wet=0", "--tail", "0.5", in, path ("out.wav") });
    ASSERT_EQ (r.code, 0) << r.err;

    const auto a = read (in);
    const auto b = read (path ("out.wav"));
    EXPECT_EQ (b.rate, 44100.0);
    ASSERT_EQ (b.samples.getNumChannels(), 2);
    EXPECT_EQ (b.samples.getNumSamples(), 8000 + 22050); // the input and the tail asked for
    // The mono input must appear on both output channels, so input channel 0 is compared with each
    // of them.
    EXPECT_LT (maxDifference (a.samples, 0, b.samples, 0, 8000), 1.0e-6f);
    EXPECT_LT (maxDifference (a.samples, 0, b.samples, 1, 8000), 1.0e-6f);
}

TEST_F (RenderCli, AReverbRenderEndsWhenItsTailHasDiedAway)
{
    const auto in = writeInput ("in.wav", 2, 48000.0, 4800);
    // No --tail is given, so the renderer decides itself where to stop. The program is given by
    // name and must be reported with its number.
    const auto r = render ({ "--program", "HALL C1", "--set", "decay=1.0", in, path ("out.wav") });
    ASSERT_EQ (r.code, 0) << r.err;
    EXPECT_TRUE (r.out.contains ("03 HALL C1")) << r.out;

    const auto b = read (path ("out.wav"));
    const int n = b.samples.getNumSamples();
    // A 1 s reverb falls by 90 dB in about 1.5 s: the automatic tail stops
    // well before the 12 s limit, and long after the input.
    EXPECT_GT (n, 4800 + 48000);
    // Four seconds after the input ends, or 196800 frames: far enough below the limit to show that
    // silence ended the render.
    EXPECT_LT (n, 4800 + 4 * 48000);
    // Frames 9600 to 14399 lie 0.1 to 0.2 s after the input's end, so whatever sounds there comes
    // from the reverb alone. The last 0.1 s, checked next, must be below -60 dBFS.
    EXPECT_GT (b.samples.getMagnitude (4800 + 4800, 4800), 1.0e-3f);
    EXPECT_LT (b.samples.getMagnitude (n - 4800, 4800), 1.0e-3f);
}

TEST_F (RenderCli, OutputFormatsByExtension)
{
    const auto in = writeInput ("in.wav", 2, 48000.0, 4800);
    struct Case
    {
        const char* file;
        const char* bits;
        const char* format;
        // Depth reported by the reader, which can differ from the one asked for. It is not
        // compared for Ogg, where the loop moves on first.
        int bitsRead;
        bool isFloat;
    };
    // Among the WAV rows, 16 bits must come back as integer samples and 32 bits as float. Both
    // AIFF spellings must select the same format.
    const Case cases[] = {
        { "o16.wav", "16", "WAV file", 16, false },
        { "o32.wav", "32", "WAV file", 32, true },
        { "o.aiff", "24", "AIFF file", 24, false },
        { "o.aif", "16", "AIFF file", 16, false },
        { "o.flac", "24", "FLAC file", 24, false },
        { "o.ogg", "24", "Ogg-Vorbis file", 16, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // A tail of 0.1 s at 48 kHz adds 4800 frames, which the length check below counts on.
        const auto r = render ({ "--bits", c.bits, "--tail", "0.1", in, path (c.file) });
        ASSERT_EQ (r.code, 0) << r.err;
        const auto a = read (path (c.file));
        EXPECT_EQ (a.format, c.format);
        EXPECT_EQ (a.samples.getNumChannels(), 2);
        EXPECT_EQ (a.rate, 48000.0);
        if (juce::String (c.file).endsWith (".ogg"))
            continue; // a lossy format: no exact length or bit depth
        EXPECT_EQ (a.samples.getNumSamples(), 4800 + 4800);
        EXPECT_EQ (a.bits, c.bitsRead);
        EXPECT_EQ (a.isFloat, c.isFloat);
    }
}

TEST_F (RenderCli, ListsProgramsAndParameters)
{
    const auto programs = render ({ "--list-programs" });
    ASSERT_EQ (programs.code, 0) << programs.err;
    const auto lines = juce::StringArray::fromLines (programs.out.trimEnd());
    // Programs are listed in order and numbered from 1, so index i holds program i + 1: lines[2]
    // is "03 HALL C1".
    ASSERT_EQ (lines.size(), 18);
    EXPECT_EQ (lines[0], "01 AMBIENCE");
    EXPECT_EQ (lines[2], "03 HALL C1");
    EXPECT_EQ (lines[15], "16 DELAY");
    EXPECT_EQ (lines[17], "18 NONLIN 1");

    const auto params = render ({ "--list-params" });
    ASSERT_EQ (params.code, 0) << params.err;
    auto rows = juce::StringArray::fromLines (params.out.trimEnd());
    ASSERT_EQ (rows.size(), 15); // a header and fourteen parameters
    // Each row holds the id, the display name, and text from the range or list of choices; the
    // order must match the order printed.
    const char* expected[][3] = {
        { "program", "Program", "AMBIENCE" },
        { "predelay", "Pre-Delay", "0 to 1200 ms" },
        { "decay", "Decay Time", "0.0 to 9.9 s" },
        { "low", "Decay Filter Low", "-9 to 9" },
        { "high", "Decay Filter High", "-9 to 0" },
        { "predelayB", "Echo B Delay", "0 to 400 ms" },
        { "decayB", "Echo B Feedback", "0.0 to 9.9" },
        { "lowB", "Echo B Filter Low", "-9 to 9" },
        { "highB", "Echo B Filter High", "-9 to 0" },
        { "echoside", "Echo Output Edited", "A|B" },
        { "in", "Input Level", "1.0 to 10.0" },
        { "out", "Output Level", "1.0 to 10.0" },
        { "mix", "Dry/Wet", "0.0 to 100.0 %" },
        { "power", "Power", "Off|On" },
    };
    for (int i = 0; i < 14; ++i)
    {
        // Row 0 is the header, hence the offset of one.
        const auto& row = rows[i + 1];
        // The added space makes the id match in full: without it "predelay" would also accept a
        // row for "predelayB", and "low" one for "lowB".
        EXPECT_TRUE (row.startsWith (juce::String (expected[i][0]) + " ")) << row;
        EXPECT_TRUE (row.contains (expected[i][1])) << row;
        EXPECT_TRUE (row.contains (expected[i][2])) << row;
    }
}

TEST_F (RenderCli, ErrorsSayWhatIsWrongAndExitNonZero)
{
    const auto in = writeInput ("in.wav", 2, 48000.0, 2400);
    dir.getChildFile ("text.wav").replaceWithText ("not audio");
    const auto six = writeInput ("six.wav", 6, 48000.0, 2400);
    // Two ways of having no audio: this header still announces 2400 frames although none follow,
    // while empty.wav is a complete file that announces none. The expected messages differ.
    const auto headerOnly = cutShort (in, "header-only.wav", 0);
    const auto empty = writeInput ("empty.wav", 2, 48000.0, 0);
    const auto out = path ("out.wav");

    struct Case
    {
        juce::StringArray args;
        int code;
        const char* message;
    };
    // The exit status tells the stage that failed: 2 for the command line, 3 for the input file, 4
    // for the output file; the missing module at the end of the test gives 5. Values just outside
    // a limit, such as a block of 0 or 8193, pin both ends of the range.
    const Case cases[] = {
        { { "--program", "HALL Z9", in, out }, 2, "unknown program 'HALL Z9'" },
        { { "--set", "decoy=1", in, out }, 2, "unknown parameter 'decoy'" },
        { { "--set", "decay", in, out }, 2, "--set needs <id>=<value>" },
        { { "--set", "decay=long", in, out }, 2, "bad value 'long' for decay: not a number" },
        { { "--set", "decay=12", in, out }, 2, "bad value '12' for decay: the range is 0.0 to 9.9 s" },
        { { "--set", "mix=-1", in, out }, 2, "bad value '-1' for mix" },
        { { "--set", "echoside=C", in, out }, 2, "bad value 'C' for echoside: use one of A, B" },
        { { "--bits", "20", in, out }, 2, "bad value '20' for --bits" },
        { { "--tail", "soon", in, out }, 2, "bad value 'soon' for --tail" },
        { { "--colour", in, out }, 2, "unknown option --colour" },
        { { in }, 2, "an input and an output file are needed" },
        { { path ("nothing.wav"), out }, 3, "input file not found" },
        { { path ("text.wav"), out }, 3, "not a WAV (8, 16, 24 or 32-bit integer, 32 or 64-bit float), AIFF, FLAC or Ogg Vorbis file" },
        { { headerOnly, out }, 3, "holds no audio: its header announces 2400 frames, but the file ends before the first" },
        { { empty, out }, 3, "empty.wav holds no audio" },
        { { dir.getFullPathName(), out }, 3, "it is a folder, not an audio file" },
        { { in, dir.getFullPathName() }, 4, "it is a folder; name the output file" },
        { { "--block", "0", in, out }, 2, "bad value '0' for --block: use 1 to 8192" },
        { { "--block", "8193", in, out }, 2, "bad value '8193' for --block: use 1 to 8192" },
        { { "--tail", "600.5", in, out }, 2, "bad value '600.5' for --tail: use seconds (0 to 600) or auto" },
        { { six, out }, 3, "has 6 channels; ORVA9 takes mono or stereo" },
        { { in, path ("out.mp3") }, 4, "unsupported output format '.mp3'" },
        { { "--bits", "32", in, path ("out.flac") }, 4, "output takes 16 or 24 bits, not 32" },
        { { in, path ("missing/out.wav") }, 4, "the folder does not exist" },
        { { in, in }, 4, "the output would overwrite the input" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = render (c.args);
        EXPECT_EQ (r.code, c.code);
        EXPECT_TRUE (r.err.startsWith ("orva9-render: error: ")) << r.err;
        // Only a part of the message is required, so a row can leave out varying text such as full
        // paths; the prefix is checked separately from the start of the line.
        EXPECT_TRUE (r.err.contains (c.message)) << r.err;
        EXPECT_TRUE (r.out.isEmpty()) << r.out;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()); // nothing half-written
    }

    // A module that is not there.
    juce::ChildProcess child;
    // Started directly because render() always passes the build's own module, while this case has
    // to name one that does not exist.
    ASSERT_TRUE (child.start (juce::StringArray { ORVA9_RENDER_BIN, "--plugin", path ("none.vst3"), in, out },
                              juce::ChildProcess::wantStdErr));
    const auto err = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    EXPECT_EQ (child.getExitCode(), 5u);
    EXPECT_TRUE (err.contains ("plug-in not found")) << err;
}

namespace
{
/** Runs orva9-render with the build's module and waits; the exit code only. */
int renderQuietly (juce::StringArray args)
{
    // Same insertion order as in render(): the binary goes in last so that it comes first.
    args.insert (0, "--plugin");
    args.insert (1, ORVA9_VST3_BUNDLE);
    args.insert (0, ORVA9_RENDER_BIN);
    juce::ChildProcess child;
    // With flags 0 neither stream is captured, so there is no pipe to drain and waiting straight
    // away cannot block on one.
    if (! child.start (args, 0))
        return -1;
    child.waitForProcessToFinish (120000);
    return (int) child.getExitCode();
}

// Joins the fixture's helpers with a test parameter, which is the program number.
class RenderBlockSize : public RenderCli, public ::testing::WithParamInterface<int>
{
};
} // namespace

// The modulators of the reverbs and the chorus run from the first block on:
// whatever the block size, a render starts at the same phase and gives the
// same samples, to the bit.
TEST_P (RenderBlockSize, EveryBlockSizeGivesTheSameFile)
{
    const auto program = juce::String (GetParam());
    const auto in = writeInput ("in.wav", 2, 48000.0, 4800);
    // 512 comes first because its file becomes the reference, and the failure message below
    // reopens it by name. 1 and 8192 are the ends of the accepted range, and 37 does not divide
    // the 4800 input frames, so blocks straddle the input's end.
    const char* blocks[] = { "512", "1", "37", "8192" };

    juce::MemoryBlock reference;
    for (const auto* block : blocks)
    {
        SCOPED_TRACE (juce::String ("--block ") + block);
        // path() takes a raw pointer; the temporary String lives until the end of this statement,
        // so the pointer stays valid for the call.
        const auto out = path ((juce::String ("out-") + block + ".wav").toRawUTF8());
        // 32-bit float output keeps tiny differences that rounding to integers could hide. The
        // fixed tail gives 0.4 s × 48000 = 19200 extra frames whatever the program.
        ASSERT_EQ (renderQuietly ({ "--quiet", "--program", program, "--bits", "32", "--tail", "0.4", "--block", block, in, out }), 0);

        const auto a = read (out);
        ASSERT_EQ (a.samples.getNumSamples(), 4800 + 19200);
        EXPECT_GT (a.samples.getMagnitude (0, 4800 + 19200), 1.0e-3f); // something sounds

        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (out).loadFileAsData (bytes));
        // The first block size fills the reference; the later ones are compared with it as whole
        // files, header included.
        if (reference.isEmpty())
            reference = bytes;
        else
            EXPECT_TRUE (bytes == reference) << "differs by up to "
                                             << maxDifference (read (path ("out-512.wav")).samples, 0, a.samples, 0, 4800 + 19200);
    }
}

// The upper end of Range is exclusive, so this covers programs 1 to 18, the number that
// --list-programs must print. Test names may hold only letters, digits and underscores, hence
// "program7" and not the panel name.
INSTANTIATE_TEST_SUITE_P (EveryProgram, RenderBlockSize, ::testing::Range (1, 19),
                          [] (const auto& info) { return "program" + std::to_string (info.param); });

TEST_F (RenderCli, TheAutomaticTailEndsHalfASecondAfterTheLastAudibleSample)
{
    const auto in = writeInput ("in.wav", 2, 48000.0, 4800);
    struct Case
    {
        const char* program;
        const char* decay;
    };
    // One reverb and one echo: a smooth decay and one made of separate repeats, where a quiet gap
    // must not be taken for the end.
    for (const auto& c : { Case { "PLATE A1", "0.5" }, Case { "ECHO", "2.0" } })
    {
        SCOPED_TRACE (c.program);
        // Float output matters here: one 16-bit step is about 3.05e-5, so rounding would blur a
        // threshold of 3.16e-5.
        const auto r = render ({ "--program", c.program, "--set", juce::String ("decay=") + c.decay, "--bits", "32", in, path ("out.wav") });
        ASSERT_EQ (r.code, 0) << r.err;

        const auto b = read (path ("out.wav"));
        const int n = b.samples.getNumSamples();
        // Also keeps the index n - 24001 used below inside the file.
        ASSERT_GT (n, 4800 + 24000);
        ASSERT_LT (n, 4800 + 12 * 48000);
        constexpr float audible = 3.1622777e-5f; // -90 dBFS
        // The last 24000 frames, half a second at 48 kHz, must all be inaudible, and the frame
        // just before them must be audible on at least one channel. Together the two checks fix
        // the end to the exact sample.
        EXPECT_LE (b.samples.getMagnitude (n - 24000, 24000), audible);
        EXPECT_GT (std::max (std::abs (b.samples.getSample (0, n - 24001)), std::abs (b.samples.getSample (1, n - 24001))), audible);
    }
}

TEST_F (RenderCli, SixtyFourBitFloatWavIsRead)
{
    // Written by hand: JUCE writes no 64-bit WAV. The plain float format and
    // the extensible one with the float sub-format, mono and stereo.
    struct Case
    {
        const char* name;
        int channels;
        bool extensible;
    };
    for (const auto& c : { Case { "f64.wav", 2, false }, Case { "f64x.wav", 1, true } })
    {
        SCOPED_TRACE (c.name);
        const int n = 3000;
        juce::MemoryOutputStream fmt, data;
        // Format tag 3 is IEEE float; 0xfffe says that the real format is given by the sub-format
        // further on. These stream writes are little-endian, as RIFF requires.
        fmt.writeShort ((short) (c.extensible ? 0xfffe : 3));
        fmt.writeShort ((short) c.channels);
        fmt.writeInt (44100);
        // Bytes per second, then bytes per frame: stereo gives 44100 × 16 = 705600 and 16, mono
        // 352800 and 8.
        fmt.writeInt (44100 * 8 * c.channels);
        fmt.writeShort ((short) (8 * c.channels));
        fmt.writeShort (64);
        if (c.extensible)
        {
            // Size of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16
            // of sub-format make 22.
            fmt.writeShort (22);
            fmt.writeShort (64);
            // Speaker mask: front centre for mono, front left plus front right for stereo.
            fmt.writeInt (c.channels == 1 ? 4 : 3);
            const unsigned char floatGuid[] = { 3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
            fmt.write (floatGuid, sizeof (floatGuid));
        }
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                data.writeDouble (0.5 * std::sin (0.01 * i * (ch + 1)));

        juce::MemoryOutputStream file;
        file.write ("RIFF", 4);
        // Counts everything after this field: "WAVE", two chunk headers of 8 bytes and both chunk
        // bodies. The stereo file gives 4 + 8 + 16 + 8 + 48000 = 48036.
        file.writeInt ((int) (4 + 8 + fmt.getDataSize() + 8 + data.getDataSize()));
        file.write ("WAVE", 4);
        file.write ("fmt ", 4);
        file.writeInt ((int) fmt.getDataSize());
        file << fmt.getMemoryBlock();
        file.write ("data", 4);
        file.writeInt ((int) data.getDataSize());
        file << data.getMemoryBlock();
        ASSERT_TRUE (dir.getChildFile (c.name).replaceWithData (file.getData(), file.getDataSize()));

        const auto r = render ({ "--set", "mix=0", "--tail", "0", "--bits", "32", path (c.name), path ("out.wav") });
        ASSERT_EQ (r.code, 0) << r.err;
        const auto b = read (path ("out.wav"));
        EXPECT_EQ (b.rate, 44100.0);
        ASSERT_EQ (b.samples.getNumSamples(), n);
        // Both output channels are checked even for mono input: jmin() maps channel 1 back to
        // source channel 0 there. Every 97th frame is compared, which keeps the number of checks
        // small.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; i += 97)
                EXPECT_NEAR (b.samples.getSample (ch, i), 0.5 * std::sin (0.01 * i * (juce::jmin (ch, c.channels - 1) + 1)), 1.0e-6) << ch << " " << i;
    }
}

TEST_F (RenderCli, WarningsNameWhatTheUnitDoesWithTheRequest)
{
    const auto in = writeInput ("in.wav", 2, 48000.0, 4800);
    const auto shortFile = cutShort (in, "short.wav", 1200);
    // writeInput() only makes WAV files, so the AIFF to be cut is rendered first. It must be
    // 24-bit stereo for cutShort() to find the frame boundaries.
    ASSERT_EQ (render ({ "--set", "mix=0", "--tail", "0", in, path ("in.aiff") }).code, 0);
    const auto shortAiff = cutShort (path ("in.aiff"), "short.aiff", 1200);

    struct Case
    {
        juce::StringArray args;
        const char* warning;
    };
    // The output file is left out of each row and appended in the loop. The times in the cut-short
    // message are rounded: 1200 frames at 48 kHz are 0.025 s, shown as 0.03.
    const Case cases[] = {
        { { "--program", "ROOM B1", "--set", "decay=9.9", in }, "decay 9.9 s is outside the panel range of ROOM B1 (0.1 to 0.7 s); the unit runs it at 0.7 s" },
        { { "--program", "HALL C1", "--set", "decay=0.1", in }, "decay 0.1 s is outside the panel range of HALL C1 (0.2 to 9.9 s); the unit runs it at 0.2 s" },
        { { "--program", "FREEZE", "--set", "predelay=500", in }, "FREEZE has no pre-delay: predelay 500 ms has no effect" },
        { { "--program", "CHORUS", "--set", "predelay=80", in }, "predelay 80 ms is beyond the panel limit of CHORUS (50 ms); the unit runs it at 50 ms" },
        { { "--program", "ROOM A1", "--set", "low=3", in }, "ROOM A1 has no low decay filter: low=3 has no effect" },
        { { "--program", "DELAY", "--set", "high=-5", in }, "DELAY has no high decay filter: high=-5 has no effect" },
        { { "--program", "PLATE A1", "--set", "decayB=2", in }, "PLATE A1 uses no echo B values (only ECHO does): decayB=2.0 has no effect" },
        { { "--set", "power=off", in }, "power is off: the unit is silent, so the output is silence" },
        { { "--set", "program=ROOM B1", in }, "decay 4.0 s is outside the panel range of ROOM B1" }, // the algorithm alone, no load
        { { shortFile }, "short.wav is cut short: its header announces 4800 frames, the file holds 1200 (0.03 of 0.10 s); rendering those" },
        { { shortAiff }, "short.aiff is cut short: its header announces 4800 frames, the file holds 1200" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        auto args = c.args;
        // Options go in front and the output path at the end, so the input stays the first of the
        // two file names.
        args.insert (0, "--tail");
        args.insert (1, "0");
        args.add (path ("out.wav"));
        const auto r = render (args);
        ASSERT_EQ (r.code, 0) << r.err;
        EXPECT_TRUE (r.err.startsWith ("orva9-render: warning: ")) << r.err;
        EXPECT_TRUE (r.err.contains (c.warning)) << r.err;
        // Exactly one line: a request must not set off a second, unrelated warning.
        EXPECT_EQ (juce::StringArray::fromLines (r.err.trimEnd()).size(), 1) << r.err;
        EXPECT_TRUE (r.out.contains ("wrote")) << r.out;

        // Still rendered as asked; --quiet keeps the warning to itself.
        const auto b = read (path ("out.wav"));
        // The expected length follows from the warning text: a truncated input yields the 1200
        // frames it really holds, the others their full 4800.
        EXPECT_EQ (b.samples.getNumSamples(), juce::String (c.warning).contains ("cut short") ? 1200 : 4800);
        args.insert (0, "--quiet");
        const auto quiet = render (args);
        EXPECT_EQ (quiet.code, 0);
        EXPECT_TRUE (quiet.err.isEmpty()) << quiet.err;
    }

    // Within the panel's limits, and at the edges: nothing to say.
    for (const auto& args : { juce::StringArray { "--program", "ROOM B1", "--set", "decay=0.7", "--set", "predelay=300" },
                              juce::StringArray { "--program", "ECHO", "--set", "predelay=1200", "--set", "decayB=9.9", "--set", "echoside=B" },
                              juce::StringArray { "--program", "HALL C1", "--set", "low=-9", "--set", "power=on" } })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        auto all = args;
        all.addArray (juce::StringArray { "--tail", "0", in, path ("out.wav") });
        const auto r = render (all);
        EXPECT_EQ (r.code, 0);
        // The limits are inclusive: 0.7 s is the top of ROOM B1's decay range, as the warning
        // above states it, and must pass in silence.
        EXPECT_TRUE (r.err.isEmpty()) << r.err;
    }
}
