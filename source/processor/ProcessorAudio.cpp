#include "processor/OrvaProcessor.h"

orva::Params OrvaProcessor::gather() const
{
    orva::Params p;
    p.program = orva::clampProgram (audioProgram.load());
    p.predelay = rawPredelay->load();
    p.decay = rawDecay->load();
    p.low = (int) rawLow->load();
    p.high = (int) rawHigh->load();
    p.echoside = rawEchoside->load() > 0.5f ? 1 : 0;
    p.predelayB = rawPredelayB->load();
    p.decayB = rawDecayB->load();
    p.lowB = (int) rawLowB->load();
    p.highB = (int) rawHighB->load();

    const auto& row = orva::kPrograms[p.program];

    // The echo clamps its own delay times; every other program is held to
    // its pre-delay limit.
    if (row.type != orva::kEchoType)
        p.predelay = p.predelay < 0.0f ? 0.0f : std::min ((float) row.maxPredelay, p.predelay);

    p.decay = row.decayMin > p.decay ? row.decayMin : std::min (row.decayMax, p.decay);
    return p;
}

void OrvaProcessor::prepareToPlay (double rate, int blockSize)
{
    sampleRate = rate;
    dsp.sampleRate = (float) rate;
    juce::ignoreUnused (blockSize);
}

void OrvaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Until the engine exists the unit passes its input through unchanged.
    juce::ignoreUnused (buffer);
}
