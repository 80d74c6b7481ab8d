#pragma once

// Impulse responses of the hosted plug-in and what is read from them: the
// Schroeder energy decay curve and the reverberation time from its slope.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orvaplots
{
struct Decay
{
    std::vector<float> edcDb;          // energy decay curve, dB re. total energy, per sample
    double rt60 = 0.0;                 // seconds; 0 when the curve does not fall far enough
    juce::String method;               // "T30", "T20" or empty
    double fitFrom = 0.0, fitTo = 0.0; // seconds: the span of the line fit
    double slope = 0.0, offset = 0.0;  // dB per second and dB at 0 s of the fit
};

/** The Schroeder backward integral of the energy of both channels, in dB,
    and the decay time extrapolated to 60 dB from the -5 to -35 dB span (T30),
    or from -5 to -25 dB (T20) when the curve does not reach -35 dB within
    the first half of the response. */
Decay analyse (const juce::AudioBuffer<float>& ir, double sampleRate);
} // namespace orvaplots
