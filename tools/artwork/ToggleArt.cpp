/*
 * Draws the switch with JUCE vector fills into a software image, back to front, with later layers
 * covering earlier ones: shadow, knurled ring, hexagonal nut, bushing with its bore, then lever.
 * The lever direction reaches only the last step, so everything under it is painted the same way
 * for both pictures. Coordinates are pixels with y growing downwards, and the fixed parts share
 * one centre, cx, cy. The path helpers build outlines, and the paint functions fill them with
 * gradients whose light comes from the upper left.
 */
#include "ToggleArt.h"

#include <cmath>

namespace art
{
namespace
{
constexpr float pi = 3.14159265f;
constexpr int width = 384, height = 480;

// The nut and ring are at the same place in both pictures; only the lever moves.
constexpr float cx = 201.5f, cy = 249.0f;
constexpr float ringR = 103.0f;   // knurled ring behind the nut
// The flats lie at 113.5 * cos 30°, about 98.3 px from the centre, so some 4.7 px of the ring
// (radius 103) shows beyond each flat while the corners reach past it.
constexpr float hexR = 113.5f;    // nut, centre to corner (corners left and right)
constexpr float bushingR = 50.0f; // threaded bushing
constexpr float boreR = 25.0f;    // the dark hole the lever comes out of
constexpr float ballR = 28.0f;
// Measured from cy = 249, the ball sits 111 px above the centre or 130 px below it, so the two
// positions are not mirror images.
constexpr float ballUpY = 138.0f, ballDownY = 379.0f;

juce::Path disc (float x, float y, float r)
{
    juce::Path p;
    p.addEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
    return p;
}

// Corner 0 points right and, as y grows downwards, the numbers run clockwise to corner 3 on the
// left. An index of 6 comes round to corner 0, which the chamfer loop in paintNut relies on.
juce::Point<float> hexCorner (int i, float r)
{
    const auto a = static_cast<float> (i) * pi / 3.0f;
    return { cx + r * std::cos (a), cy + r * std::sin (a) };
}

juce::Path hexagon (float r)
{
    juce::Path p;
    p.startNewSubPath (hexCorner (0, r));
    for (int i = 1; i < 6; ++i)
        p.lineTo (hexCorner (i, r));
    p.closeSubPath();
    return p;
}

// Chrome reflects the room: bright window bands and dark floor bands.
juce::ColourGradient chromeAcross (float x0, float x1, float y)
{
    // Both ends share the same y, so the bands run straight up and down and vary only from x0 to
    // x1. Passing a part's own left and right edges fits the whole reflection to its width.
    juce::ColourGradient grad (juce::Colour (0xff2a2b2f), x0, y, juce::Colour (0xff303136), x1, y, false);
    grad.addColour (0.12, juce::Colour (0xffd8dade));
    grad.addColour (0.22, juce::Colour (0xfff7f8fa));
    grad.addColour (0.38, juce::Colour (0xff8c8f96));
    grad.addColour (0.58, juce::Colour (0xff3a3c41));
    grad.addColour (0.78, juce::Colour (0xffb8bbc1));
    grad.addColour (0.9, juce::Colour (0xff6a6d73));
    return grad;
}

void paintRing (juce::Graphics& g)
{
    // The ring is painted as a full disc; the nut and bushing drawn afterwards cover its middle,
    // leaving only the rim in view.
    juce::ColourGradient base (juce::Colour (0xffc4c7cc), cx - ringR, cy - ringR, juce::Colour (0xff44464b), cx + ringR, cy + ringR, false);
    base.addColour (0.5, juce::Colour (0xff8a8d93));
    g.setGradientFill (base);
    g.fillPath (disc (cx, cy, ringR));

    // Knurling: fine ridges all round the rim.
    constexpr int ridges = 120;
    for (int i = 0; i < ridges; ++i)
    {
        const auto a = static_cast<float> (i) * 2.0f * pi / ridges;
        // Peaks at a = -2.3 rad, which is up and to the left with y downwards, so the ridge
        // highlights go from alpha 0.60 there to 0.15 on the opposite side.
        const auto light = 0.5f + 0.5f * std::cos (a + 2.3f);
        const auto sx = std::cos (a), sy = std::sin (a);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine (cx + sx * (ringR - 13.0f), cy + sy * (ringR - 13.0f), cx + sx * (ringR - 0.5f), cy + sy * (ringR - 0.5f), 1.6f);
        g.setColour (juce::Colours::white.withAlpha (0.15f + 0.45f * light));
        // The highlight is turned 0.018 rad from its groove, about 1.8 px at the rim. Ridges are 2
        // pi / 120 = 0.052 rad apart, so it stays clear of the next groove.
        const auto b = a + 0.018f;
        g.drawLine (cx + std::cos (b) * (ringR - 13.0f), cy + std::sin (b) * (ringR - 13.0f),
                    cx + std::cos (b) * (ringR - 0.5f), cy + std::sin (b) * (ringR - 0.5f), 1.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (disc (cx, cy, ringR - 0.5f), juce::PathStrokeType (1.0f));
}

void paintNut (juce::Graphics& g)
{
    const auto outer = hexagon (hexR), inner = hexagon (hexR - 12.0f);
    juce::ColourGradient top (juce::Colour (0xffe9ebee), cx - 70.0f, cy - 90.0f, juce::Colour (0xff53565c), cx + 80.0f, cy + 95.0f, false);
    top.addColour (0.35, juce::Colour (0xffa9acb2));
    top.addColour (0.6, juce::Colour (0xff7b7e84));
    g.setGradientFill (top);
    g.fillPath (outer);

    // Polished steel mirrors the room: a bright diagonal window band and a dark one.
    juce::ColourGradient band (juce::Colours::white.withAlpha (0.0f), cx - 60.0f, cy - 60.0f, juce::Colours::white.withAlpha (0.0f), cx + 60.0f, cy + 60.0f, false);
    band.addColour (0.30, juce::Colours::white.withAlpha (0.0f));
    band.addColour (0.38, juce::Colours::white.withAlpha (0.38f));
    band.addColour (0.46, juce::Colours::white.withAlpha (0.0f));
    // White changes to black between 0.46 and 0.62 while both are fully transparent, so the switch
    // of colour leaves no grey seam between the two bands.
    band.addColour (0.62, juce::Colours::black.withAlpha (0.0f));
    band.addColour (0.72, juce::Colours::black.withAlpha (0.22f));
    band.addColour (0.86, juce::Colours::black.withAlpha (0.0f));
    g.setGradientFill (band);
    g.fillPath (inner);

    // Chamfers: each of the six bevelled edges is lit by its direction.
    for (int i = 0; i < 6; ++i)
    {
        juce::Path facet;
        facet.startNewSubPath (hexCorner (i, hexR));
        facet.lineTo (hexCorner (i + 1, hexR));
        facet.lineTo (hexCorner (i + 1, hexR - 12.0f));
        facet.lineTo (hexCorner (i, hexR - 12.0f));
        facet.closeSubPath();
        // The outward direction of the edge between corners i and i + 1 is halfway between their
        // angles, for example 30° for edge 0.
        const auto normal = (static_cast<float> (i) + 0.5f) * pi / 3.0f;
        const auto light = 0.5f + 0.5f * std::cos (normal + 2.2f);
        // Both alphas reach zero at light = 0.5, so edges turn from lit to shaded without a jump.
        // Edge 3, facing upper left at 210°, has light 0.96 and gets white at about 0.50; edge 0
        // opposite has 0.04 and gets black at about 0.55.
        g.setColour (light > 0.5f ? juce::Colours::white.withAlpha (0.55f * (light - 0.5f) * 2.0f)
                                  : juce::Colours::black.withAlpha (0.6f * (0.5f - light) * 2.0f));
        g.fillPath (facet);
    }

    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.strokePath (inner, juce::PathStrokeType (0.8f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (outer, juce::PathStrokeType (1.2f));
}

void paintBushing (juce::Graphics& g)
{
    juce::ColourGradient body (juce::Colour (0xffdcdee2), cx - bushingR, cy - bushingR, juce::Colour (0xff3e4045), cx + bushingR, cy + bushingR, false);
    body.addColour (0.45, juce::Colour (0xff9a9da3));
    g.setGradientFill (body);
    g.fillPath (disc (cx, cy, bushingR));

    // The thread, seen end on: fine concentric grooves.
    for (auto r = boreR + 4.0f; r < bushingR - 1.0f; r += 2.4f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.strokePath (disc (cx, cy, r), juce::PathStrokeType (0.9f));
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.strokePath (disc (cx + 0.3f, cy + 0.6f, r + 0.9f), juce::PathStrokeType (0.6f));
    }
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (disc (cx, cy, bushingR), juce::PathStrokeType (1.0f));

    // The bore.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff000000), cx, cy - boreR, juce::Colour (0xff26272b), cx, cy + boreR, false));
    g.fillPath (disc (cx, cy, boreR));
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    juce::Path lip;
    // JUCE measures arc angles clockwise from the top, so 2.2 to 4.1 rad lights the lower lip of
    // the bore. The final true starts a new subpath; without it a line would lead into the arc
    // from the origin.
    lip.addCentredArc (cx, cy, boreR, boreR, 0.0f, 2.2f, 4.1f, true);
    g.strokePath (lip, juce::PathStrokeType (1.2f));
}

// Takes the image instead of a Graphics because the shadow is applied to the image itself and has
// to be there before the shaft and ball are drawn over it.
void paintLever (juce::Image& img, bool up)
{
    const auto ballY = up ? ballUpY : ballDownY;
    // The sign of the way from the bore to the ball in y: -1 is up the image, +1 down.
    const auto dir = up ? -1.0f : 1.0f;

    // A tapering bat from the bore to the ball.
    juce::Path shaft;
    shaft.startNewSubPath (cx - 17.0f, cy);
    // The shaft ends 6 px short of the ball's centre, at y = 144 when up and 373 when down. That
    // is well inside the 28 px radius, so the ball hides the blunt end.
    shaft.lineTo (cx - 11.0f, ballY - dir * 6.0f);
    shaft.lineTo (cx + 11.0f, ballY - dir * 6.0f);
    shaft.lineTo (cx + 17.0f, cy);
    shaft.closeSubPath();
    juce::Path whole (shaft);
    whole.addPath (disc (cx, ballY, ballR));

    softShadow (img, whole, { 6.0f, up ? 9.0f : 12.0f }, 7.0f, 0.55f);

    juce::Graphics g (img);
    g.setGradientFill (chromeAcross (cx - 17.0f, cx + 17.0f, cy));
    g.fillPath (shaft);
    // Along the bat the light falls off towards the ball.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), cx, cy, juce::Colours::black.withAlpha (0.3f), cx, ballY, false));
    g.fillPath (shaft);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (shaft, juce::PathStrokeType (0.8f));

    // The collar where the bat leaves the bore.
    g.setGradientFill (chromeAcross (cx - 21.0f, cx + 21.0f, cy));
    // Wider than the shaft's 34 px base and centred on it, so it covers the straight cut at cy.
    g.fillEllipse (cx - 21.0f, cy - 12.0f, 42.0f, 24.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (cx - 21.0f, cy - 12.0f, 42.0f, 24.0f, 0.8f);

    // The ball: a chrome sphere with the window highlight up left and the dark floor below.
    juce::ColourGradient ball (juce::Colour (0xffffffff), cx - 0.35f * ballR, ballY - 0.45f * ballR,
                               juce::Colour (0xff1e1f22), cx + ballR, ballY + ballR, true);
    ball.addColour (0.12, juce::Colour (0xfff0f1f3));
    ball.addColour (0.35, juce::Colour (0xff9a9da3));
    ball.addColour (0.6, juce::Colour (0xff3e4045));
    ball.addColour (0.82, juce::Colour (0xff8e9197));
    g.setGradientFill (ball);
    g.fillPath (disc (cx, ballY, ballR));
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillEllipse (cx - 0.55f * ballR, ballY - 0.62f * ballR, 0.42f * ballR, 0.28f * ballR);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (disc (cx, ballY, ballR), juce::PathStrokeType (0.9f));
}
} // namespace

juce::Image renderToggle (bool leverUp)
{
    // The true clears the image, so whatever is not painted stays transparent. The software type
    // keeps the pixels in ordinary memory.
    juce::Image img (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    // The assembly's shadow on the panel.
    juce::Path footprint (hexagon (hexR));
    footprint.addPath (disc (cx, cy, ringR));
    softShadow (img, footprint, { 3.0f, 6.0f }, 6.0f, 0.7f);

    {
        juce::Graphics g (img);
        paintRing (g);
        paintNut (g);
        paintBushing (g);
    }
    paintLever (img, leverUp);
    return img;
}

} // namespace art
