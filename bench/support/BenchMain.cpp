// Main of the benchmark binaries: Google Benchmark's own, inside one JUCE GUI
// initialiser (processors and editors need it), without attaching to an X
// server, and with a private HOME, so the processors read no user's stores
// file and every run starts from the same state.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "HeadlessJuce.h"
#include "support/PrivateHome.h"

int main (int argc, char** argv)
{
    orvatools::keepJuceHeadless();
    orvatest::PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
