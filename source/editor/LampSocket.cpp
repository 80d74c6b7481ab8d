#include "editor/LampSocket.h"

#include "editor/PanelLayout.h"

void drawPowerLampSocket (juce::Graphics& g)
{
    const auto disc = [&g] (float r, float drop) {
        g.fillEllipse (L::powerLampX - r, L::powerLampY - r + drop, 2.0f * r, 2.0f * r);
    };

    // A rim lit from below, a dark ring, a black hole one pixel lower.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff080809), L::socketLightTop,
                                                       juce::Colour (0xff2e2e32), L::socketLightBottom));
    disc (L::socketRimR, 0.0f);
    g.setColour (juce::Colour (0xff0c0c0d));
    disc (L::socketRingR, 0.0f);
    g.setColour (juce::Colours::black);
    disc (L::socketHoleR, L::socketHoleDrop);
}
