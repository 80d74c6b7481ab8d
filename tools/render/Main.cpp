// orva9-render: renders audio files offline through the ORVA9 VST3 module,
// hosted the way a DAW hosts it.
//
//   orva9-render --program "HALL C1" --set decay=3.5 --set mix=40 in.wav out.wav
//
// Exit status: 0 done; 2 a bad command line (unknown option, program or
// parameter, bad value); 3 the input file (missing, unreadable, unsupported);
// 4 the output file (unsupported format or bit depth, cannot be written);
// 5 the plug-in cannot be loaded.

#include "HeadlessJuce.h"
#include "OrvaHost.h"
#include "PanelLimits.h"
#include "RenderFiles.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#if JUCE_WINDOWS
 #include <io.h>
 // Windows has these two calls under underscored names; the mapping lets Progress use the POSIX
 // ones.
 #define isatty _isatty
 #define fileno _fileno
#else
 #include <unistd.h>
#endif

namespace
{
enum Exit
{
    ok = 0,
    usage = 2,
    inputFault = 3,
    outputFault = 4,
    pluginFault = 5
};

// The command line as typed, with the defaults the usage text states. files keeps its order: input
// first, output second. program and sets stay raw text, because only a loaded plug-in can tell
// whether they are valid.
struct Options
{
    juce::String program;
    juce::StringArray sets;
    juce::String tail = "auto";
    int bits = 24;
    int block = 512;
    juce::String plugin;
    bool listPrograms = false, listParams = false, quiet = false, progress = true;
    juce::StringArray files;
};

const char* const kUsage =
    "usage: orva9-render [options] <input> <output>\n"
    "       orva9-render --list-programs | --list-params [--plugin <path>]\n"
    "       orva9-render --version\n"
    "\n"
    "Renders <input> through ORVA9 into <output> (always stereo, at the input's\n"
    "sample rate; mono input is fed to the plug-in's mono input).\n"
    "\n"
    "  --program <p>      factory program to load first: name (\"HALL C1\"),\n"
    "                     number (3) or host name (\"03 HALL C1\")\n"
    "  --set <id>=<v>     set a parameter after the program load, in plain units\n"
    "                     (decay=3.5, mix=40, predelay=120) or as text (echoside=B,\n"
    "                     power=Off); <id> is a short ID or the host's name; repeatable\n"
    "  --tail <s|auto>    seconds rendered after the input ends (0 to 600); auto\n"
    "                     (default) ends 0.5 s after the last output sample above\n"
    "                     -90 dBFS, at most at the plug-in's tail (12 s)\n"
    "  --bits <16|24|32>  sample format of WAV/AIFF/FLAC output (default 24;\n"
    "                     32 is 32-bit float, WAV only)\n"
    "  --block <n>        processing block size, 1 to 8192 (default 512); the\n"
    "                     output is the same for every block size\n"
    "  --plugin <path>    the ORVA9.vst3 bundle; by default the first one found of\n"
    "%INSTALLED%"
    "                     else the one of this build\n"
    "  --list-programs    print the 18 factory programs and exit\n"
    "  --list-params      print the parameters with ranges and defaults and exit\n"
    "  --no-progress      no progress bar (it is shown only on a terminal)\n"
    "  --quiet            print nothing but errors\n"
    "\n"
    "Formats: WAV, AIFF, FLAC and Ogg Vorbis in and out (by file extension:\n"
    ".wav, .aif/.aiff, .flac, .ogg).\n";

// The usage text with the folders the plug-in is looked for in, from the list the search uses.
juce::String usageText()
{
    juce::String installed;
    for (const auto* path : orvarender::OrvaHost::installedBundles)
        installed << "                       " << path << "\n";
    // kUsage carries the placeholder on a line of its own, and each path line ends in a newline,
    // so the text after it keeps its layout.
    return juce::String (kUsage).replace ("%INSTALLED%", installed);
}

// Hands the code back so that a caller can report and leave in one statement.
int fail (int code, const juce::String& message)
{
    std::cerr << "orva9-render: error: " << message << "\n";
    return code;
}

void warn (const Options& o, const juce::StringArray& messages)
{
    if (! o.quiet)
        for (const auto& m : messages)
            std::cerr << "orva9-render: warning: " << m << "\n";
}

// Fills o from the arguments, or returns false with a message in error. A repeated option replaces
// its earlier value, except --set, which collects them in order. Program and parameter names are
// not checked here; run() does that once the plug-in is loaded.
bool parse (int argc, char** argv, Options& o, juce::String& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (juce::CharPointer_UTF8 (argv[i]));
        // Takes the next argument as the value, whatever it looks like, and advances i so that the
        // loop does not read it again as an option.
        auto value = [&] (juce::String& out) {
            if (i + 1 >= argc)
            {
                error = "option " + a + " needs a value";
                return false;
            }
            out = juce::String (juce::CharPointer_UTF8 (argv[++i]));
            return true;
        };
        juce::String v;

        if (a == "--program")
        {
            if (! value (o.program)) return false;
        }
        else if (a == "--set")
        {
            if (! value (v)) return false;
            o.sets.add (v);
        }
        else if (a == "--tail")
        {
            if (! value (o.tail)) return false;
        }
        else if (a == "--plugin")
        {
            if (! value (o.plugin)) return false;
        }
        else if (a == "--bits" || a == "--block")
        {
            if (! value (v))
                return false;
            // getIntValue() would read "24k" as 24, so anything but digits is refused first. This
            // also rules out a minus sign.
            if (! v.containsOnly ("0123456789") || v.isEmpty())
            {
                error = "bad value '" + v + "' for " + a;
                return false;
            }
            (a == "--bits" ? o.bits : o.block) = v.getIntValue();
        }
        else if (a == "--list-programs")
            o.listPrograms = true;
        else if (a == "--list-params")
            o.listParams = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--no-progress")
            o.progress = false;
        else if (a.startsWith ("-") && a.length() > 1)
        {
            // A lone "-" does not come here; it counts as a file name.
            error = "unknown option " + a;
            return false;
        }
        else
            o.files.add (a);
    }

    // The ranges are checked after the loop, on the final values, so an option given twice is
    // judged by its last value.
    if (o.bits != 16 && o.bits != 24 && o.bits != 32)
    {
        error = "bad value '" + juce::String (o.bits) + "' for --bits: use 16, 24 or 32";
        return false;
    }
    if (o.block < 1 || o.block > 8192)
    {
        error = "bad value '" + juce::String (o.block) + "' for --block: use 1 to 8192";
        return false;
    }
    // No lower limit is tested, because the allowed characters leave no way to write a negative
    // number. 600 itself passes.
    if (o.tail != "auto" && (! o.tail.containsOnly ("0123456789.") || o.tail.isEmpty() || o.tail.getDoubleValue() > 600.0))
    {
        error = "bad value '" + o.tail + "' for --tail: use seconds (0 to 600) or auto";
        return false;
    }
    // The list modes return from run() before files is used, so the count matters only for a
    // render.
    if (! (o.listPrograms || o.listParams) && o.files.size() != 2)
    {
        error = o.files.size() < 2 ? "an input and an output file are needed" : "too many files: " + o.files.joinIntoString (" ");
        return false;
    }
    return true;
}

void listParams (orvarender::OrvaHost& host)
{
    std::cout << juce::String ("ID").paddedRight (' ', 11) << juce::String ("NAME").paddedRight (' ', 21)
              << juce::String ("RANGE").paddedRight (' ', 27) << "DEFAULT\n";
    for (const auto& p : host.params())
    {
        const auto unit = p.unit.isNotEmpty() ? " " + p.unit : juce::String();
        juce::String range;
        if (p.numeric)
            range = p.minText + " to " + p.maxText + unit;
        else
        {
            juce::StringArray texts;
            const int steps = p.param->getNumSteps();
            // The texts are read at evenly spaced normalised values: three steps give 0, 0.5 and
            // 1. A single step is read at 0, with jmax keeping the divisor from being zero.
            for (int i = 0; i < steps; ++i)
                texts.add (p.param->getText ((float) i / (float) juce::jmax (1, steps - 1), 128));
            // Up to four choices are written out, as in "A|B|C"; a longer list shows its first and
            // last text and the count, to keep the column short.
            range = texts.size() > 4 ? texts[0] + " ... " + texts[texts.size() - 1] + " (" + juce::String (texts.size()) + ")"
                                     : texts.joinIntoString ("|");
        }
        std::cout << p.id.paddedRight (' ', 11) << p.name.paddedRight (' ', 21) << range.paddedRight (' ', 27)
                  << p.defaultText << unit << "\n";
    }
}

// A one-line bar on stderr that redraws itself with a carriage return. It stays silent unless
// stderr is a terminal, so redirected output holds no bar, and the summary on stdout is kept apart
// from it.
class Progress
{
public:
    Progress (bool enabled, const juce::String& what, juce::int64 totalSamples, double sampleRate)
        : on (enabled && isatty (fileno (stderr)) != 0), label (what), total (totalSamples), rate (sampleRate)
    {
    }

    void update (juce::int64 done)
    {
        if (! on)
            return;
        const auto now = juce::Time::getMillisecondCounter();
        // Limits redrawing to about ten times a second, as small blocks would otherwise print far
        // more often. The last update (done equal to total) is let through, so the bar ends at
        // 100%. The unsigned subtraction stays right when the millisecond counter wraps.
        if (now - last < 100 && done < total)
            return;
        last = now;
        // An empty total counts as complete, which avoids dividing zero by zero.
        const double f = total > 0 ? juce::jlimit (0.0, 1.0, (double) done / (double) total) : 1.0;
        // Halfway, 15 of the 30 places are filled.
        const int width = 30, filled = (int) (f * width);
        std::fprintf (stderr, "\r%s [%s%s] %3d%%  %.1f / %.1f s", label.toRawUTF8(),
                      std::string ((size_t) filled, '#').c_str(), std::string ((size_t) (width - filled), '-').c_str(),
                      (int) (f * 100.0), (double) done / rate, (double) total / rate);
        std::fflush (stderr);
    }

    // Ends the bar's line, so that later messages do not start on top of it.
    void finish()
    {
        if (on)
            std::fprintf (stderr, "\n");
    }

private:
    bool on;
    juce::String label;
    juce::int64 total;
    double rate;
    juce::uint32 last = 0;
};

// Runs the whole job and returns the exit status. The order of the steps matters: the program is
// loaded before the --set values so that they override it, both come before start(), which lets
// them reach the plug-in, and the file is finished before success is reported. Each failure
// returns at once with the status of the part that failed.
int run (int argc, char** argv)
{
    Options o;
    juce::String error;
    // Handled before parse(), which does not know --help, -h or --version.
    if (argc == 2 && (juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h"))
    {
        std::cout << usageText();
        return ok;
    }
    if (argc == 2 && juce::String (argv[1]) == "--version")
    {
        std::cout << "orva9-render " << ORVA9_VERSION << "\n";
        return ok;
    }
    if (! parse (argc, argv, o, error))
        return fail (usage, error + " (orva9-render --help shows the options)");

    // getChildFile() resolves a relative path against the working directory and leaves an absolute
    // one as it is.
    const auto bundle = o.plugin.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (o.plugin)
                                              : orvarender::OrvaHost::defaultBundle (juce::File (ORVA9_BUILD_VST3_BUNDLE));

    if (o.listPrograms || o.listParams)
    {
        // The lists come from the module itself, so listing needs an instance too. With no input
        // file to take a format from, it is made for 48 kHz stereo.
        auto host = orvarender::OrvaHost::load (bundle, 48000.0, o.block, 2, error);
        if (host == nullptr)
            return fail (pluginFault, error);
        if (o.listPrograms)
            for (const auto& name : host->programNames())
                std::cout << name << "\n";
        if (o.listParams)
            listParams (*host);
        return ok;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inFile = cwd.getChildFile (o.files[0]);
    const auto outFile = cwd.getChildFile (o.files[1]);

    orvarender::AudioFiles files;
    auto reader = files.open (inFile, error);
    if (reader == nullptr)
        return fail (inputFault, error);
    warn (o, files.warnings());
    // The render buffer has two channels, and load() only tells mono from stereo, so wider files
    // stop here.
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return fail (inputFault, inFile.getFileName() + " has " + juce::String (reader->numChannels)
                                     + " channels; ORVA9 takes mono or stereo");
    // Has to come before files.create(), while the input is still untouched.
    if (outFile == inFile)
        return fail (outputFault, "the output would overwrite the input");

    const double rate = reader->sampleRate;
    auto writer = files.create (outFile, rate, o.bits, error);
    if (writer == nullptr)
        return fail (outputFault, error);

    // The plug-in runs at the input's own rate and channel count; nothing in this loop of work
    // resamples.
    auto host = orvarender::OrvaHost::load (bundle, rate, o.block, (int) reader->numChannels, error);
    if (host == nullptr)
        return fail (pluginFault, error);

    juce::String programName = "default settings";
    if (o.program.isNotEmpty())
    {
        const int index = host->findProgram (o.program);
        if (index < 0)
            return fail (usage, "unknown program '" + o.program + "' (orva9-render --list-programs shows them)");
        host->loadProgram (index);
        programName = host->programNames()[index];
    }

    juce::StringArray setIds;
    for (const auto& s : o.sets)
    {
        if (! s.containsChar ('='))
            return fail (usage, "--set needs <id>=<value>, got '" + s + "'");
        // Only the first "=" separates the two, so the value may contain others. Spaces around the
        // value are dealt with in setParam().
        const auto key = s.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto* p = host->findParam (key);
        if (p == nullptr)
            return fail (usage, "unknown parameter '" + key + "' (orva9-render --list-params shows them)");
        if (! host->setParam (*p, s.fromFirstOccurrenceOf ("=", false, false), error))
            return fail (usage, error);
        // Stores the short ID, even when the user typed the host's name, so panelWarnings() gets
        // one form of key.
        setIds.add (p->id);
    }
    warn (o, orvarender::panelWarnings (*host, setIds));

    // Must follow the last parameter change and precede the first block of input.
    host->start();

    // With auto this is only the upper limit, taken from the plug-in; otherwise it is the exact
    // length to render.
    const double maxTail = o.tail == "auto" ? host->tailSeconds() : o.tail.getDoubleValue();
    // Rounded to whole samples: 1.5 s at 44100 Hz is 66150.
    const auto tailMax = (juce::int64) std::llround (maxTail * rate);
    const auto length = reader->lengthInSamples;
    const int block = host->blockSize();

    orvarender::RenderSink sink (*writer);
    Progress progress (o.progress && ! o.quiet, inFile.getFileName(), length, rate);
    // Two channels even for mono input, because process() returns its stereo output in the same
    // buffer.
    juce::AudioBuffer<float> io (2, block);

    for (juce::int64 pos = 0; pos < length; pos += block)
    {
        // The last block is cut to what is left: 1000 samples at a block size of 512 run as 512
        // and 488. Rounding up would lengthen the output.
        const int n = (int) juce::jmin ((juce::int64) block, length - pos);
        // The final true keeps the allocated memory when the block gets shorter.
        io.setSize (2, n, false, false, true);
        // The buffer still holds the previous block's output, which must not be fed back in.
        io.clear();
        reader->read (&io, 0, n, pos, true, reader->numChannels > 1);
        host->process (io);
        if (! sink.write (io))
            return fail (outputFault, "cannot write " + outFile.getFullPathName());
        progress.update (pos + n);
    }

    // The tail: silence in, for the time asked, or until the sound has died
    // away (at most the plug-in's own tail).
    juce::int64 tailSamples = 0;
    if (o.tail == "auto")
    {
        // Where an automatic tail ends is known only after listening past that point, so the tail
        // is collected in memory and written in one go once done() is true. quietSamples() hands
        // over the sink's count from the part already written.
        orvarender::TailBuffer tail (tailMax, rate, sink.quietSamples());
        while (! tail.done())
        {
            // Never asks for more than the tail buffer has room for, so the last block may be
            // short.
            io.setSize (2, (int) juce::jmin ((juce::int64) block, tail.room()), false, false, true);
            io.clear();
            host->process (io);
            tail.add (io);
        }
        const auto kept = tail.result();
        tailSamples = kept.getNumSamples();
        if (! sink.write (kept))
            return fail (outputFault, "cannot write " + outFile.getFullPathName());
    }
    else
    {
        // A fixed tail is written as it is rendered. The count advances by the size of the block
        // just processed, so it lands exactly on tailMax; --tail 0 skips the loop.
        for (; tailSamples < tailMax; tailSamples += io.getNumSamples())
        {
            io.setSize (2, (int) juce::jmin ((juce::int64) block, tailMax - tailSamples), false, false, true);
            io.clear();
            host->process (io);
            if (! sink.write (io))
                return fail (outputFault, "cannot write " + outFile.getFullPathName());
        }
    }
    progress.finish();

    // Gives the writer away, so nothing may be written through sink after this; its peak and
    // sample count are still read below. A failure here means the file is not complete, so it is
    // reported before the success line.
    if (! files.finish (std::move (writer), error))
        return fail (outputFault, error);

    if (! o.quiet)
    {
        // The floor makes a silent render print -200.0 dBFS instead of minus infinity.
        const auto peakDb = juce::Decibels::gainToDecibels (sink.peak(), -200.0f);
        std::cout << "wrote " << outFile.getFullPathName() << ": " << juce::String ((double) sink.samples() / rate, 2)
                  << " s (" << juce::String ((double) tailSamples / rate, 2) << " s tail), "
                  << juce::String (rate, 0) << " Hz stereo, " << programName << ", peak "
                  << juce::String (peakDb, 1) << " dBFS\n";
        // A peak of exactly 1.0 brings no warning, nor does a format that stores values above full
        // scale.
        if (sink.peak() > 1.0f && ! files.keepsOverloads())
            std::cerr << "orva9-render: warning: the output went above full scale and was clipped in the file\n";
    }
    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    orvatools::keepJuceHeadless(); // nothing here opens a window
    // Has to outlive run(): the host waits on JUCE's message loop, and the plug-in must be gone
    // before JUCE shuts down.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
