#pragma once

#include <juce_graphics/juce_graphics.h>

/** The dark socket the power lamp sits in, in panel coordinates. The artwork
    has it in the picture and the editor draws it again over the picture, so
    that the lamp's glow never shows the background through the socket. */
void drawPowerLampSocket (juce::Graphics& g);
