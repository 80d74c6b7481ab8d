/*
 * Draws a single lamp as layers from back to front: a dark surround, the glow, the lens, a hot
 * spot, a reflection and the rim. The level runs from 0 for dark to 1 for fully lit, and lampBody
 * blends the lens colours by it.
 */
#include "editor/OrvaEditor.h"

// Returns the inner colour first, then the outer, as drawLamp unpacks them. From level 0 to 1 the
// inner brightening rises from 0.25 to 0.85 and the outer darkening falls from 0.5 to 0.2.
std::pair<juce::Colour, juce::Colour> OrvaEditor::lampBody (juce::Colour colour, float level) noexcept
{
    // A dark lens over an unlit bulb, blending towards the bulb's own colour as it lights.
    const auto base = colour.withMultipliedSaturation (0.85f).withMultipliedBrightness (0.3f);
    const auto lit = colour.brighter (0.25f);
    const auto body = base.interpolatedWith (lit, level);
    return { body.brighter (0.25f + 0.6f * level), body.darker (0.5f - 0.3f * level) };
}

void OrvaEditor::drawLamp (juce::Graphics& g, float x, float y, float r, juce::Colour colour, float level) const
{
    const auto white = juce::Colours::white;
    const auto black = juce::Colours::black;

    g.setColour (black.withAlpha (0.75f));
    g.fillEllipse (x - r - 1.6f, y - r - 1.0f, 2.0f * (r + 1.6f), 2.0f * (r + 1.6f));

    if (level > 0.0f)
    {
        // The gradient reaches zero just where the ellipse ends, so the glow has no hard edge.
        // lampArea uses the same 3.2 for repainting, so the two must change together.
        const auto glow = 3.2f * r;
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.32f * level), x, y,
                                                 colour.withAlpha (0.0f), x + glow, y, true));
        g.fillEllipse (x - glow, y - glow, 2.0f * glow, 2.0f * glow);
    }

    const auto [inner, outer] = lampBody (colour, level);
    g.setGradientFill (juce::ColourGradient (inner, x - 0.25f * r, y - 0.3f * r, outer, x + r, y + r, true));
    g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);

    if (level > 0.0f)
    {
        const auto spot = 0.75f * r;
        g.setGradientFill (juce::ColourGradient (white.withAlpha (0.55f * level), x, y,
                                                 colour.withAlpha (0.0f), x + spot, y, true));
        g.fillEllipse (x - spot, y - spot, 2.0f * spot, 2.0f * spot);
    }

    // The reflection comes from outside the lamp, so an unlit lens shows it too.
    g.setGradientFill (juce::ColourGradient (white.withAlpha (0.18f + 0.1f * level), x - 0.3f * r, y - 0.55f * r,
                                             white.withAlpha (0.0f), x - 0.3f * r, y, false));
    g.fillEllipse (x - 0.7f * r, y - 0.85f * r, 1.1f * r, 0.8f * r);

    g.setColour (black.withAlpha (0.5f));
    g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 0.7f);
}
