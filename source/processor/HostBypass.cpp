#include "processor/OrvaProcessor.h"

// The host's bypass switch (the VST3 wrapper's bypass parameter). Bypassed,
// the unit passes its input through untouched, on both sides for a mono
// input as when it runs. The engine is cleared once and the wet path fades
// in from silence when processing resumes, as after power-on, so a tail that
// rang when the bypass came in does not return when it goes out.
void OrvaProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto n = buffer.getNumSamples();
    if (getTotalNumInputChannels() == 1 && n >= 1 && buffer.getNumChannels() > 1 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    if (! poweredDown)
    {
        dsp.clear();
        poweredDown = true;
    }
    peakLevel.store (0.0f);
}
