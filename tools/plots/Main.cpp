// orva9-plots: impulse-response and energy-decay plots (PNG) of every
// factory program, measured by rendering an impulse through the real
// plug-in hosted as a DAW hosts it, with the RT60 read from each curve. It
// also writes the table of measured against nominal decay times.
//
//   orva9-plots [--plugin <ORVA9.vst3>] [--out <folder>] [--rate <Hz>]

#include "HeadlessJuce.h"
#include "Measure.h"
#include "OrvaHost.h"
#include "Plot.h"
#include "processor/ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
// What the decay value means in each program; only the reverberation
// programs promise a reverberation time.
juce::String decayMeaning (int program)
{
    switch (program)
    {
        case 5: return "modulation depth";
        case 6: return "echo feedback";
        case 15: return "delay feedback";
        case 7:
        case 8:
        case 9:
        case 16:
        case 17: return "tap window";
        case 10: return "freeze mode (0.0: rings out at 0.1 s)";
        default: return "decay time";
    }
}

bool isReverb (int program)
{
    return program <= 4 || (program >= 10 && program <= 14);
}

int fail (const juce::String& message)
{
    std::cerr << "orva9-plots: error: " << message << "\n";
    return 1;
}

int run (int argc, char** argv)
{
    juce::File bundle (ORVA9_BUILD_VST3_BUNDLE);
    auto out = juce::File::getCurrentWorkingDirectory().getChildFile ("docs/plots");
    double rate = 48000.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String a (argv[i]), v (argv[i + 1]);
        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (v);
        if (a == "--plugin")
            bundle = path;
        else if (a == "--out")
            out = path;
        else if (a == "--rate")
            rate = v.getDoubleValue();
        else
            return fail ("unknown option " + a);
    }
    if (argc % 2 == 0)
        return fail ("usage: orva9-plots [--plugin <ORVA9.vst3>] [--out <folder>] [--rate <Hz>]");
    if (! out.createDirectory())
        return fail ("cannot create " + out.getFullPathName());

    juce::StringArray table;
    table.add ("| Program | Decay setting | Meaning of decay | Nominal RT60 | Measured RT60 | Plot |");
    table.add ("|---|---|---|---|---|---|");

    for (int program = 0; program < 18; ++program)
    {
        juce::String error;
        auto host = orvarender::OrvaHost::load (bundle, rate, 512, 2, error);
        if (host == nullptr)
            return fail (error);
        host->loadProgram (program);
        const auto name = host->programNames()[program];
        const auto decayText = host->findParam (orva::paramId (orva::Param::decay))->param->getCurrentValueAsText();
        host->start();

        // A unit impulse on both inputs, at half scale to stay clear of the
        // converter's clipping; the response is scaled back to a unit impulse.
        const int length = (int) (host->tailSeconds() * rate);
        juce::AudioBuffer<float> ir (2, length), io (2, host->blockSize());
        for (int pos = 0; pos < length; pos += host->blockSize())
        {
            const int n = juce::jmin (host->blockSize(), length - pos);
            io.setSize (2, n, false, false, true);
            io.clear();
            if (pos == 0)
                for (int c = 0; c < 2; ++c)
                    io.setSample (c, 0, 0.5f);
            host->process (io);
            for (int c = 0; c < 2; ++c)
                ir.copyFrom (c, pos, io.getReadPointer (c), n, 2.0f);
        }

        auto decay = orvaplots::analyse (ir, rate);
        const double nominal = ! isReverb (program) ? 0.0 : (program == 10 ? 0.1 : decayText.getDoubleValue());
        juce::String measured;
        if (! isReverb (program))
        {
            // Echoes, taps and voices: the curve falls in steps, and a slope
            // read from it would be no reverberation time.
            decay.rt60 = 0.0;
            measured = "-";
        }
        else
        {
            measured = decay.rt60 > 0.0 ? juce::String (decay.rt60, 2) + " s (" + decay.method + ")"
                                        : juce::String ("does not decay by 25 dB in 12 s");
        }

        // Long enough to see the curve reach -60 dB, or the whole render.
        double seconds = (double) length / rate;
        for (size_t i = 0; i < decay.edcDb.size(); ++i)
            if (decay.edcDb[i] <= -75.0f)
            {
                seconds = juce::jlimit (0.25, (double) length / rate, 1.15 * (double) i / rate);
                break;
            }
        if (nominal > 0.0)
            seconds = juce::jmin ((double) length / rate, juce::jmax (seconds, 1.1 * nominal));

        orvaplots::PlotData data;
        data.title = name;
        data.subtitle = "decay " + decayText + " (" + decayMeaning (program) + ")"
                        + (isReverb (program) ? ", measured RT60 " + measured : juce::String())
                        + ", " + juce::String (rate / 1000.0, 1) + " kHz, program defaults, 100 % wet";
        data.ir = &ir;
        data.sampleRate = rate;
        data.decay = &decay;
        data.nominalRt60 = nominal;
        data.seconds = seconds;

        const auto file = out.getChildFile (name.toLowerCase().replaceCharacter (' ', '-') + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (orvaplots::drawPlot (data), stream))
            return fail ("cannot write " + file.getFullPathName());

        table.add ("| " + name + " | " + decayText + " | " + decayMeaning (program) + " | "
                   + (nominal > 0.0 ? juce::String (nominal, 1) + " s" : juce::String ("-")) + " | " + measured
                   + " | [plot](docs/plots/" + file.getFileName() + ") |");
        std::cout << name.paddedRight (' ', 14) << "decay " << decayText.paddedRight (' ', 5) << "measured " << measured << "\n";
    }

    // The table links the plots as the top README sees them.
    const auto tableFile = out.getChildFile ("rt60.md");
    if (! tableFile.replaceWithText (table.joinIntoString ("\n") + "\n"))
        return fail ("cannot write " + tableFile.getFullPathName());
    std::cout << "plots and " << tableFile.getFileName() << " in " << out.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    orvatools::keepJuceHeadless(); // nothing here opens a window
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}
