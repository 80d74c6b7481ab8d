#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** A piece of the panel that costs many paths to draw but seldom changes (a
    value window's characters, the name display, the face of a knob cap). It is
    drawn once into an image at the device resolution and then copied pixel for
    pixel, until what it shows, the editor scale or the display's pixel scale
    changes. Copying at whole device pixels also makes a partial repaint of it
    look exactly like a full one. */
class PanelLayer
{
public:
    /** Draws the layer onto g, which must be in editor (component) coordinates.
        panelArea bounds everything drawContent draws, in panel coordinates;
        drawContent is called with a context in panel coordinates when the layer
        has to be rebuilt. */
    void draw (juce::Graphics& g, float scale, juce::Rectangle<float> panelArea, const juce::String& key,
               const std::function<void (juce::Graphics&)>& drawContent);

    void reset() { image = {}; }

private:
    juce::Image image;
    juce::String shownKey;
    juce::Rectangle<float> shownArea;
    float shownScale = 0.0f, shownPixelScale = 0.0f;
    juce::Point<int> origin;
};
