#pragma once

// One program's plot: its impulse response (left and right) above its
// energy decay curve with the line fit that gives the measured RT60.

#include "Measure.h"

#include <juce_graphics/juce_graphics.h>

namespace orvaplots
{
struct PlotData
{
    juce::String title;    // "03 HALL C1"
    juce::String subtitle; // nominal and measured decay
    const juce::AudioBuffer<float>* ir = nullptr;
    double sampleRate = 48000.0;
    const Decay* decay = nullptr;
    double nominalRt60 = 0.0; // > 0: drawn as the -60 dB point it promises
    double seconds = 1.0;     // time axis span
};

juce::Image drawPlot (const PlotData& data);
} // namespace orvaplots
