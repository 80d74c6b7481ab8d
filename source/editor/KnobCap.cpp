/*
 * Draws a knob from vector shapes in three steps, back to front: the knurled skirt, the cap face,
 * and the cap top with its pointer. knobAngle turns a value into the angle that the skirt and the
 * top take, while the face takes none because its light stays still. drawKnobCap runs the steps in
 * one go, and paintKnob runs the same steps with the face cached. A detail that should turn with
 * the knob therefore belongs in the skirt or the top.
 */
#include "editor/OrvaEditor.h"

#include "editor/PanelLayout.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;

// Machining marks on the cap: angle offsets from the pointer and their lengths
// as fractions of the cap radius.
constexpr float grainOffset[9] = { 0.31f, 0.9f, 1.47f, 2.2f, 2.71f, 3.5f, 4.06f, 4.9f, 5.6f };
// Read with the same index as grainOffset, so the two arrays must stay the same length.
constexpr float grainLength[9] = { 0.95f, 0.6f, 0.8f, 0.5f, 0.9f, 0.7f, 0.55f, 0.85f, 0.65f };

const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);
} // namespace

// The result is in radians with 0 straight up: a value of 0 gives -150 degrees, 0.5 gives 0 and 1
// gives 150. Values outside 0 to 1 stop at the ends.
float OrvaEditor::knobAngle (float v) noexcept
{
    // 300 degrees of travel, from lower left through straight up to lower right.
    return (300.0f * juce::jlimit (0.0f, 1.0f, v) - 150.0f) * 0.017453292f;
}

// Used both to skip knobs while painting and to choose what to repaint. Anything drawn beyond the
// 3 unit margin could be left behind when the knob turns.
juce::Rectangle<float> OrvaEditor::knobArea (int index) noexcept
{
    const auto& k = L::knobs[index];
    return juce::Rectangle<float> (k.x - k.r, k.y - k.r, 2.0f * k.r, 2.0f * k.r).expanded (3.0f);
}

void OrvaEditor::drawKnobCap (juce::Graphics& g, float x, float y, float r, float v) const
{
    const auto a = knobAngle (v);
    drawKnobSkirt (g, x, y, r, a);
    drawCapFace (g, x, y, r);
    drawCapTop (g, x, y, r, a);
}

// Bounds the cached layer, so whatever drawCapFace draws must fit inside. With r = 20 the shadow
// runs from y - 16.4 to y + 18.8, and one more unit is added all round.
juce::Rectangle<float> OrvaEditor::capFaceArea (float x, float y, float r) noexcept
{
    // The cap's shadow reaches furthest: 1.2 to the sides, 1.6 below.
    const auto r2 = 0.8f * r;
    return juce::Rectangle<float> (x - r2 - 1.2f, y - r2 - 0.4f, 2.0f * (r2 + 1.2f), 2.0f * (r2 + 1.6f)).expanded (1.0f);
}

void OrvaEditor::drawKnobSkirt (juce::Graphics& g, float x, float y, float r, float a)
{
    // Polar to panel coordinates: theta 0 points up and grows clockwise, because y runs downwards.
    // A rho of 10 at theta 0 gives (x, y - 10).
    const auto at = [x, y] (float rho, float theta) {
        return juce::Point<float> (x + rho * std::sin (theta), y - rho * std::cos (theta));
    };

    // Skirt with its knurling, which turns with the knob.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4e5056), x - r, y - r,
                                             juce::Colour (0xff101012), x + r, y + r, false));
    g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);

    for (int l = 0; l < 64; ++l)
    {
        const auto theta = (float) l * 0.015625f * twoPi + a;
        // theta already includes the knob's angle, so the ridges turn while the bright side stays
        // at the lower left. The opacity runs from 0.05 to 0.27.
        const auto w = std::cos (theta + 2.4f) * 0.5f + 0.5f;
        g.setColour (white.withAlpha (w * (0.22f * w) + 0.05f));
        g.drawLine ({ at (0.81f * r, theta), at (r - 0.8f, theta) }, 1.1f);
    }

    g.setColour (black.withAlpha (0.8f));
    g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 1.2f);
}

void OrvaEditor::drawCapFace (juce::Graphics& g, float x, float y, float r)
{
    const auto at = [x, y] (float rho, float theta) {
        return juce::Point<float> (x + rho * std::sin (theta), y - rho * std::cos (theta));
    };

    // Shadow, face, and the light on it, which stays put while the knob turns.
    const auto r2 = 0.8f * r;
    g.setColour (black.withAlpha (0.55f));
    g.fillEllipse (x - r2 - 1.2f, y - r2 - 0.4f, 2.0f * (r2 + 1.2f), 2.0f * (r2 + 1.6f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd6d8dc), x - 0.5f * r2, y - 0.6f * r2,
                                             juce::Colour (0xff96989e), x + 0.6f * r2, y + 0.8f * r2, false));
    g.fillEllipse (x - r2, y - r2, 2.0f * r2, 2.0f * r2);

    for (int i = 0; i < 72; ++i)
    {
        const auto theta = (float) i / 72.0f * twoPi;
        // Doubling the angle gives two light sectors opposite each other, around 0.7 radians and
        // half a turn on, with two dark ones between them.
        const auto k = std::cos ((theta - 0.7f) * 2.0f);
        g.setColour ((k > 0.0f ? white : black).withAlpha (0.1f * std::abs (k)));
        g.drawLine ({ { x, y }, at (r2, theta) }, 2.0f);
    }

    auto ringColour = white;
    for (float rho = 2.0f; rho < r2;)
    {
        g.setColour (ringColour.withAlpha (0.035f));
        g.drawEllipse (x - rho, y - rho, 2.0f * rho, 2.0f * rho, 0.6f);
        rho += 1.3f;
        // The parity of the truncated product picks the next ring's colour, which gives an uneven
        // pattern: 3.3 gives 12 and black, 4.6 gives 17 and white, 5.9 gives 21 and white again.
        ringColour = ((int) (3.7f * rho) % 2 != 0) ? white : black;
    }
}

void OrvaEditor::drawCapTop (juce::Graphics& g, float x, float y, float r, float a)
{
    const auto at = [x, y] (float rho, float theta) {
        return juce::Point<float> (x + rho * std::sin (theta), y - rho * std::cos (theta));
    };
    const auto r2 = 0.8f * r;

    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path face;
        face.addEllipse (x - r2, y - r2, 2.0f * r2, 2.0f * r2);
        g.reduceClipRegion (face);

        for (int i = 0; i < 9; ++i)
        {
            const auto phi = a + grainOffset[i];
            g.setColour ((i % 2 == 0 ? white : black).withAlpha (0.1f));
            g.drawLine ({ at (0.12f * r2, phi), at (grainLength[i] * r2, phi) }, 0.7f);
        }

        g.setColour (black.withAlpha (0.18f));
        g.fillEllipse (x - 1.4f, y - 1.4f, 2.8f, 2.8f);
    }

    // A very small knob has no room for the rim: r = 0.5 gives a radius of -0.2 and the arc is
    // skipped. The arc's angles leave out a, so this light stays on the left.
    if (const auto rimRadius = r2 - 0.6f; rimRadius > 0.0f)
    {
        juce::Path rim;
        rim.addCentredArc (x, y, rimRadius, rimRadius, 0.0f, -2.6f, -0.3f, true);
        g.setColour (white.withAlpha (0.55f));
        g.strokePath (rim, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (black.withAlpha (0.45f));
    g.drawEllipse (x - r2, y - r2, 2.0f * r2, 2.0f * r2, 0.8f);

    // The pointer, with a light edge just below and right of it.
    const auto p1 = at (0.38f * r2, a), p2 = at (r - 0.5f, a);
    // The light line is drawn first, so the dark pointer covers all but a sliver of it. Both come
    // after the clip to the cap has ended, since the pointer runs on over the skirt.
    const juce::Point<float> edge (0.5f, 0.8f);
    g.setColour (white.withAlpha (0.35f));
    g.drawLine ({ p1 + edge, p2 + edge }, 2.6f);
    g.setColour (juce::Colour (0xff0a0a0c));
    g.drawLine ({ p1, p2 }, 2.4f);
}
