/*
 * Builds the whole panel background as one opaque picture by painting layers from back to front
 * into a single juce::Image. renderPanel creates the image and hands it to the paint functions in
 * a fixed order, and each one draws over the pixels the earlier ones left. Shapes go through a
 * short-lived juce::Graphics, while grain, glass and lighting go through shadePixels, which
 * rewrites pixels one by one. Positions are picture pixels, taken from the L layout constants and
 * the local constants below. Variation comes from fixed seeds, either as noise tied to a pixel
 * position or as an Lcg whose results depend on the order of its calls.
 */
#include "PanelArt.h"

#include "editor/LampSocket.h"
#include "editor/PanelLayout.h"

#include <cmath>

namespace art
{
namespace
{
constexpr float pi = 3.14159265f;

// The unit's face fills the part of the picture the editor shows.
constexpr float faceX = L::visible.x, faceY = L::visible.y;
// Right and bottom edges are position plus size, so they lie just past the last face pixel.
// paintReflection relies on this: its first desk row is faceB and its first mirrored row is the
// one above.
constexpr float faceR = L::visible.x + L::visible.w, faceB = L::visible.y + L::visible.h;

// Rack ears: the seam between ear and face, and the two slots of each ear.
constexpr float earSeamLeft = 132.0f, earSeamRight = 2438.0f;
// Slot positions are centres, and every x is combined with every y to give four slots. With a
// width of 50, the slot at 62 runs from 37 to 87.
constexpr float slotX[2] = { 62.0f, 2508.0f };
constexpr float slotY[2] = { 92.0f, 480.0f };
constexpr float slotW = 50.0f, slotH = 22.0f;
// Screw centres, combined the same way. They sit inside the seams, on the face and not on the
// ears: 159 is 27 pixels right of the left seam and 2417 is 21 pixels left of the right one.
constexpr float screwX[2] = { 159.0f, 2417.0f };
constexpr float screwY[2] = { 96.0f, 476.0f };

// The outlined sections of the five columns.
constexpr L::Rect sections[] = {
    { 186.0f, 80.0f, 367.0f, 176.0f },  // logotype
    { 186.0f, 264.0f, 367.0f, 188.0f }, // in / o/flo / out
    { 561.0f, 80.0f, 187.0f, 372.0f },  // data pot and link
    { 756.0f, 80.0f, 1183.0f, 372.0f }, // display and function buttons
    { 1948.0f, 80.0f, 325.0f, 372.0f }, // keypad
    { 2280.0f, 80.0f, 114.0f, 372.0f }, // power
};

constexpr float ruleTop = 476.0f, ruleBottom = 481.0f;
// The rule runs from the left edge of the logotype section to the right edge of the power section,
// 2280 + 114 = 2394, so it has to follow if those sections move.
constexpr float ruleLeft = 186.0f, ruleRight = 2394.0f;
// Centre of the text that interrupts the rule. It is the middle of the display section, 756 + 1183
// / 2 = 1347.5, not the middle of the rule, so the left piece of the rule comes out longer than
// the right.
constexpr float ruleTextX = 1347.5f;

constexpr float powerHoleX = 2339.0f, powerHoleY = 215.0f, powerHoleR = 31.0f;

const juce::Colour cream { 0xffd9cfb1 };
const juce::Colour labelCream { 0xffe4dac0 };

float sq (float v) noexcept { return v * v; }

juce::Rectangle<float> rect (const L::Rect& r) { return { r.x, r.y, r.w, r.h }; }

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path disc (float x, float y, float r)
{
    juce::Path p;
    p.addEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
    return p;
}

// Both ends have x = 0, so the colour changes with y alone. The y values are picture coordinates,
// not relative to the filled shape, and rows beyond y0 or y1 keep the end colours.
juce::ColourGradient vertical (juce::Colour top, float y0, juce::Colour bottom, float y1)
{
    return juce::ColourGradient (top, 0.0f, y0, bottom, 0.0f, y1, false);
}

//==============================================================================
void paintBackdrop (juce::Image& img)
{
    // The old colour is ignored, so this must be the first layer. The level climbs from 0.030 at
    // the top row to 0.042 at the top of the face, and the clamp holds it there for all rows
    // further down.
    shadePixels (img, img.getBounds(), [] (int x, int y, juce::Colour) {
        // The dark room around the unit; a little lighter close to it.
        const auto v = 0.030f + 0.012f * clamp01 (static_cast<float> (y) / faceY)
                       + 0.002f * pixelNoise (x, y, 0x51u);
        return tinted (v, 1.0f, 1.0f, 1.05f);
    });
}

void paintFace (juce::Image& img)
{
    // Uses the same rounding as applyLighting, so the pixels given a surface here are the ones lit
    // there.
    const auto area = juce::Rectangle<float> (faceX, faceY, faceR - faceX, faceB - faceY).toNearestInt();
    shadePixels (img, area, [] (int x, int y, juce::Colour) {
        const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
        // Matt black anodised aluminium: a slow mottle, a finer grain and
        // per-pixel sensor noise.
        const auto v = 0.083f
                       + 0.0045f * smoothNoise (fx, fy, 46.0f, 0x1001u)
                       + 0.0030f * smoothNoise (fx, fy, 6.0f, 0x1002u)
                       + 0.0060f * pixelNoise (x, y, 0x1003u)
                       // the soft reflection of the room's light in the matt finish
                       + 0.016f * std::exp (-sq ((fx - 1050.0f) / 700.0f) - sq ((fy - 110.0f) / 170.0f));
        // The ears are bent steel brackets with a horizontally brushed finish.
        const auto onEar = fx < earSeamLeft || fx > earSeamRight + 2.0f;
        // Scaling x by 0.02 with a cell of 1 puts the noise lattice 50 pixels apart across but one
        // pixel apart down, which stretches the noise into long horizontal streaks. The added
        // 0.006 makes the ears slightly lighter than the face on average.
        const auto brushed = onEar ? 0.012f * smoothNoise (fx * 0.02f, fy, 1.0f, 0x1004u) + 0.006f : 0.0f;
        return tinted (v + brushed, 1.0f, 1.0f, 1.07f);
    });

    // Opened only after shadePixels has returned and released its pixel access. The bevels are
    // translucent and need the finished surface beneath them.
    juce::Graphics g (img);
    // Edge bevels: the top and left edges catch the light, the bottom falls away.
    g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.16f), faceY, juce::Colours::white.withAlpha (0.0f), faceY + 4.0f));
    g.fillRect (faceX, faceY, faceR - faceX, 4.0f);
    g.setGradientFill (vertical (juce::Colours::black.withAlpha (0.0f), faceB - 5.0f, juce::Colours::black.withAlpha (0.7f), faceB - 1.0f));
    g.fillRect (faceX, faceB - 5.0f, faceR - faceX, 5.0f);
    // The dark ramp above ends one pixel before faceB, and this faint light line then goes over
    // the last row, so the order of the two fills matters.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (faceX, faceB - 1.0f, faceR - faceX, 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.08f), faceX, 0.0f, juce::Colours::white.withAlpha (0.0f), faceX + 3.0f, 0.0f, false));
    g.fillRect (faceX, faceY, 3.0f, faceB - faceY);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), faceR - 3.0f, 0.0f, juce::Colours::black.withAlpha (0.5f), faceR, 0.0f, false));
    g.fillRect (faceR - 3.0f, faceY, 3.0f, faceB - faceY);
}

//==============================================================================
void paintScrew (juce::Image& img, float x, float y, float angle)
{
    // All parts of the head scale with this radius; the slots, for instance, reach 0.62 * 9 = 5.6
    // pixels from the centre.
    constexpr float r = 9.0f;
    softShadow (img, disc (x, y, r), { 1.0f, 2.0f }, 3.0f, 0.9f);

    juce::Graphics g (img);
    // Countersunk ring, then the domed head.
    g.setColour (juce::Colour (0xff050506));
    g.fillPath (disc (x, y, r + 1.2f));
    // The final true makes the gradient radial: the first point is its centre and the distance to
    // the second is its radius. That is about 1.77 r, while the farthest part of the rim is about
    // 1.71 r away, so the darkest colour is only just approached at the lower right.
    juce::ColourGradient head (juce::Colour (0xffc9cbd0), x - 0.45f * r, y - 0.55f * r,
                               juce::Colour (0xff3c3e43), x + 0.7f * r, y + 0.8f * r, true);
    head.addColour (0.45, juce::Colour (0xff8d9096));
    g.setGradientFill (head);
    g.fillPath (disc (x, y, r));

    // The cross recess: dark slots, lit on their lower edge.
    for (int i = 0; i < 2; ++i)
    {
        // The second slot is a quarter turn from the first, so the cross looks the same again
        // after pi / 2.
        const auto a = angle + static_cast<float> (i) * 0.5f * pi;
        const auto dx = std::cos (a) * 0.62f * r, dy = std::sin (a) * 0.62f * r;
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // The light line is drawn first and slightly lower. The dark line of equal width then
        // covers all but a thin sliver, which reads as the lit edge.
        g.drawLine (x - dx + 0.4f, y - dy + 0.9f, x + dx + 0.4f, y + dy + 0.9f, 2.6f);
        g.setColour (juce::Colour (0xff141416));
        g.drawLine (x - dx, y - dy, x + dx, y + dy, 2.6f);
    }
    g.setColour (juce::Colour (0xff0e0e10));
    g.fillPath (disc (x, y, 2.0f));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (disc (x, y, r), juce::PathStrokeType (0.8f));
}

void paintEars (juce::Image& img)
{
    {
        juce::Graphics g (img);
        for (auto seam : { earSeamLeft, earSeamRight })
        {
            g.setColour (juce::Colours::black.withAlpha (0.85f));
            g.fillRect (seam, faceY + 2.0f, 1.5f, faceB - faceY - 4.0f);
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.fillRect (seam + 1.5f, faceY + 2.0f, 1.0f, faceB - faceY - 4.0f);
        }
    }

    for (auto sx : slotX)
        for (auto sy : slotY)
        {
            const auto slot = juce::Rectangle<float> (sx - 0.5f * slotW, sy - 0.5f * slotH, slotW, slotH);
            juce::Graphics g (img);
            // The lower lip of the slot catches the light; the void behind is black.
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            g.fillRoundedRectangle (slot.translated (0.0f, 1.2f), 0.5f * slotH);
            g.setColour (juce::Colour (0xff030304));
            g.fillRoundedRectangle (slot, 0.5f * slotH);
            // The inner shape is inset by 4 pixels, so its corner radius drops by 4 as well: 11 -
            // 4 = 7 is half of its 14 pixel height and keeps the ends fully round.
            g.setGradientFill (vertical (juce::Colour (0xff18181b), slot.getY() + 0.5f * slotH, juce::Colour (0xff030304), slot.getBottom()));
            g.fillRoundedRectangle (slot.reduced (4.0f, 4.0f).translated (0.0f, 2.0f), 0.5f * slotH - 4.0f);
        }

    // One generator serves all the screws, so each angle depends on the loop order. Adding a screw
    // or swapping the loops changes the angles of those drawn after it.
    Lcg turns (0x5c7eu);
    for (auto sx : screwX)
        for (auto sy : screwY)
            paintScrew (img, sx, sy, turns.unit() * pi);
}

void paintSections (juce::Image& img)
{
    juce::Graphics g (img);
    for (const auto& s : sections)
    {
        // The outline is stroked along the centre of its path, so insetting by half of the 1.8
        // line width keeps the ink inside the section. For x = 186 the line covers 186 to 187.8.
        const auto r = rect (s).reduced (0.9f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (r.translated (0.0f, 1.0f), 8.0f, 1.8f);
        g.setColour (cream.withAlpha (0.92f));
        g.drawRoundedRectangle (r, 8.0f, 1.8f);
    }
}

//==============================================================================
void fillPrinted (juce::Graphics& g, const juce::Path& p, juce::Colour c)
{
    // Screen-printed ink: a faint dark bleed under the letters, then the ink.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The dark copy is shifted down by 0.8 and must come first, because the ink drawn on top
    // leaves only its lower fringe visible.
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 0.8f));
    g.setColour (c);
    g.fillPath (p);
}

// x is the centre of the text and baseline is its baseline, not its top. The function opens its
// own Graphics, so callers can mix it freely with passes that work on the image.
void label (juce::Image& img, const Fonts& fonts, const juce::String& text, float x, float baseline, float height = 19.0f)
{
    juce::Graphics g (img);
    fillPrinted (g, textPath (makeFont (fonts.sans, height), text, x, baseline), labelCream);
}

void paintLogo (juce::Image& img, const Fonts& fonts)
{
    // Takes the logotype outline by index, so it must stay the first entry of sections. The plate
    // is centred in it, at 369.5, 168.
    const auto& s = sections[0];
    const auto cx = s.x + 0.5f * s.w, cy = s.y + 0.5f * s.h;
    const auto plate = juce::Rectangle<float> (cx - 142.0f, cy - 44.0f, 284.0f, 88.0f);

    juce::Path shape;
    shape.addRoundedRectangle (plate, 3.0f);
    constexpr int tabs = 8;
    for (int i = 0; i < tabs; ++i)
    {
        // Each tab is centred in its eighth of the width: 284 / 8 = 35.5, so the first is 17.75
        // pixels from the left edge and the rest follow at steps of 35.5.
        const auto tx = plate.getX() + plate.getWidth() * (static_cast<float> (i) + 0.5f) / tabs;
        // The tabs are 8 high but stick out by only 7, so they overlap the plate by one pixel and
        // the filled shape has no hairline gap between them.
        shape.addRoundedRectangle (tx - 7.0f, plate.getY() - 7.0f, 14.0f, 8.0f, 1.5f);
        shape.addRoundedRectangle (tx - 7.0f, plate.getBottom() - 1.0f, 14.0f, 8.0f, 1.5f);
    }

    // The shadow has to be laid before the plate is filled; the fill then hides the part that
    // falls under the plate itself.
    softShadow (img, shape, { 1.0f, 3.0f }, 4.0f, 0.85f);
    {
        juce::Graphics g (img);
        g.setGradientFill (vertical (juce::Colour (0xffece4ca), plate.getY() - 7.0f, juce::Colour (0xffcfc4a4), plate.getBottom() + 7.0f));
        g.fillPath (shape);
    }
    // Enamel grain.
    const auto bounds = shape.getBounds().getSmallestIntegerContainer();
    // Tests the centre of each pixel and returns the old colour outside the shape, so the face and
    // the shadow around the tabs stay as they were.
    shadePixels (img, bounds, [&] (int x, int y, juce::Colour c) {
        if (! shape.contains (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f))
            return c;
        // The two noises add up to roughly 0.022 at most, so the brightness changes by about two
        // per cent either way.
        const auto n = 0.012f * pixelNoise (x, y, 0x2201u) + 0.01f * smoothNoise (static_cast<float> (x), static_cast<float> (y), 9.0f, 0x2202u);
        return c.withMultipliedBrightness (1.0f + n);
    });

    juce::Graphics g (img);
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.drawLine (plate.getX() + 3.0f, plate.getY() + 0.6f, plate.getRight() - 3.0f, plate.getY() + 0.6f, 1.0f);
    g.setColour (juce::Colour (0x80403a2c));
    g.strokePath (shape, juce::PathStrokeType (0.8f));

    // The logotype: heavy letters with an outline ring around them.
    const auto letters = textPathCentred (makeFont (fonts.sansBold, 90.0f, 0.93f), "ORVA", { cx, cy + 1.0f });
    const auto ink = juce::Colour (0xff17161a);
    // The order of these three passes makes the rings. Strokes are centred on the letter outline,
    // so the dark one reaches 5 pixels outwards and the cream one 2.8, which leaves 2.2 pixels of
    // dark ring. The last fill covers the strokes' inner halves and restores the letters.
    g.setColour (ink);
    g.strokePath (letters, juce::PathStrokeType (10.0f, juce::PathStrokeType::curved));
    g.setColour (juce::Colour (0xffe3dabe));
    g.strokePath (letters, juce::PathStrokeType (5.6f, juce::PathStrokeType::curved));
    g.setColour (ink);
    g.fillPath (letters);
}

//==============================================================================
// Concentrically brushed aluminium, lit from the upper left.
juce::Colour brushedAluminium (float dx, float dy, float radius, const std::vector<float>& rings)
{
    const auto d = std::sqrt (dx * dx + dy * dy);
    // With y pointing down, angles grow clockwise on screen. Both sheen terms below repeat after
    // half a turn, so they peak together at 0.14 for theta = -0.75 and again directly opposite.
    const auto theta = std::atan2 (dy, dx);
    // The table holds three values per pixel of radius, so a distance of 10 reads entry 30. The
    // limit keeps the index inside the table, which must not be empty.
    const auto ring = rings[static_cast<size_t> (juce::jlimit (0, static_cast<int> (rings.size()) - 1, static_cast<int> (d * 3.0f)))];
    // Anisotropic sheen of the circular brushing: two bright sectors facing the light.
    const auto sheen = 0.10f * std::cos (2.0f * (theta + 0.75f)) + 0.04f * std::cos (4.0f * (theta + 0.75f));
    // Brightens towards the upper left, where dx and dy are negative, and darkens the opposite
    // side. At the right edge the term is -0.10 and at the bottom edge -0.14.
    const auto falloff = -0.10f * (dx + 1.4f * dy) / radius;
    const auto v = 0.66f + sheen + falloff + 0.045f * ring;
    return tinted (juce::jlimit (0.0f, 1.0f, v), 0.97f, 0.98f, 1.0f);
}

// Works outwards in and bottom to top: shadow, washer, scale, skirt, cap, then rims. The seed only
// decides the pattern of the brushed rings, so different seeds keep the knobs from looking
// identical.
void paintKnob (juce::Image& img, const Fonts& fonts, const L::KnobDef& k, std::uint32_t seed)
{
    const auto x = k.x, y = k.y, r = k.r;
    // The knob's shadow on the face and the washer it sits on.
    softShadow (img, disc (x, y, r + 1.0f), { 2.0f, 5.0f }, 7.0f, 0.95f);
    {
        juce::Graphics g (img);
        g.setColour (juce::Colour (0xff060607));
        g.fillPath (disc (x, y, r + 2.0f));

        // The scale: ticks and the numbers 1 to 10 over a 300 degree sweep.
        const auto font = makeFont (fonts.sans, 14.5f);
        for (int n = 1; n <= 10; ++n)
        {
            // Zero degrees points straight up and positive angles run clockwise, hence sin for x
            // and -cos for y. The ten numbers have nine gaps of 33.3 degrees: 1 is at -150, lower
            // left, and 10 is at +150, lower right.
            const auto a = (-150.0f + static_cast<float> (n - 1) * 300.0f / 9.0f) * pi / 180.0f;
            const auto sx = std::sin (a), sy = -std::cos (a);
            juce::Path tick;
            tick.startNewSubPath (x + sx * (r + 3.5f), y + sy * (r + 3.5f));
            tick.lineTo (x + sx * (r + 7.0f), y + sy * (r + 7.0f));
            juce::Path stroked;
            // The tick is turned into a filled outline so that fillPrinted, which only fills, can
            // give it the same bleed and ink as the numbers.
            juce::PathStrokeType (1.6f).createStrokedPath (stroked, tick);
            fillPrinted (g, stroked, labelCream);
            fillPrinted (g, textPathCentred (font, juce::String (n), { x + sx * (r + 16.0f), y + sy * (r + 16.0f) }), labelCream);
        }
    }

    // Ring grain of the brushing, one value every third of a pixel of radius.
    std::vector<float> rings (static_cast<size_t> (r * 3.0f + 8.0f));
    Lcg lcg (seed);
    auto smooth = 0.0f;
    for (auto& v : rings)
    {
        // Each value leans on the one before, so neighbouring rings blend instead of flickering.
        // The weights 0.55 and 0.45 add up to 1, which keeps the result within the range of
        // next().
        smooth = 0.55f * smooth + 0.45f * lcg.next();
        v = smooth;
    }

    // Knurled dark skirt, then the brushed cap (the editor paints the turning cap over it).
    const auto area = juce::Rectangle<float> (x - r - 1.0f, y - r - 1.0f, 2.0f * r + 2.0f, 2.0f * r + 2.0f).getSmallestIntegerContainer();
    // The cap reads rings only up to about 0.8 r, so the table has room to spare. For a radius of
    // 50 it has 158 entries, and the cap's edge at 40.5 uses entry 121 at most.
    const auto capR = 0.8f * r;
    shadePixels (img, area, [&] (int px, int py, juce::Colour c) {
        // Approximates how much of a pixel a disc covers, for smooth edges: 1 from half a pixel
        // inside the radius, 0.5 on it and 0 from half a pixel outside. For a radius of 40 that is
        // 39.5, 40 and 40.5.
        auto cover = [&] (float rad, float dx, float dy) { return clamp01 (rad - std::sqrt (dx * dx + dy * dy) + 0.5f); };
        const auto dx = static_cast<float> (px) + 0.5f - x, dy = static_cast<float> (py) + 0.5f - y;
        const auto outer = cover (r, dx, dy);
        if (outer <= 0.0f)
            return c;
        const auto theta = std::atan2 (dy, dx);
        // Makes 64 ridges around the skirt. The factor has to be a whole number, or a visible
        // break would appear on the left, where atan2 jumps from pi to -pi.
        const auto ridge = 0.5f + 0.5f * std::cos (theta * 64.0f);
        // One broad light over the full turn, brightest at theta = -2.3, which is the upper left.
        // It multiplies the ridges, so they stand out there and flatten on the far side.
        const auto light = 0.5f + 0.5f * std::cos (theta + 2.3f);
        const auto skirt = tinted (0.10f + 0.10f * light * ridge + 0.04f * ridge, 1.0f, 1.0f, 1.06f);
        // Blending by coverage mixes the edge pixels with the washer already painted there; the
        // cap is blended over the skirt in the same way.
        auto out = c.interpolatedWith (skirt, outer);
        const auto inner = cover (capR, dx, dy);
        if (inner > 0.0f)
            out = out.interpolatedWith (brushedAluminium (dx, dy, capR, rings), inner);
        return out;
    });

    juce::Graphics g (img);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    juce::Path rim;
    // Arc angles run clockwise from the top, so this highlight goes from the lower left, up the
    // left side, to just before the top.
    rim.addCentredArc (x, y, capR - 0.6f, capR - 0.6f, 0.0f, -2.6f, -0.3f, true);
    g.strokePath (rim, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (disc (x, y, capR), juce::PathStrokeType (0.8f));
    g.strokePath (disc (x, y, r), juce::PathStrokeType (1.2f));
}

//==============================================================================
// An indicator lamp as it looks unlit, in its dark bezel.
void paintUnlitLamp (juce::Image& img, float x, float y, float r, juce::Colour colour, float bezel)
{
    juce::Graphics g (img);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillPath (disc (x, y + 0.8f, bezel));
    g.setColour (juce::Colour (0xff08080a));
    g.fillPath (disc (x, y, bezel));
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillPath (disc (x, y + 0.6f, r + 1.4f));
    // The colour passed in is that of the lit lamp. Cutting brightness to 0.3 and saturation
    // slightly gives the dull look of the same lens when off.
    const auto body = colour.withMultipliedSaturation (0.85f).withMultipliedBrightness (0.3f);
    g.setGradientFill (juce::ColourGradient (body.brighter (0.25f), x - 0.25f * r, y - 0.3f * r, body.darker (0.5f), x + r, y + r, true));
    g.fillPath (disc (x, y, r));
    g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.18f), y - 0.55f * r, juce::Colours::white.withAlpha (0.0f), y));
    // The highlight ends at 0.05 r above the centre, while its gradient reaches zero at the
    // centre, so it has almost faded out at its lower edge.
    g.fillEllipse (x - 0.7f * r, y - 0.85f * r, 1.1f * r, 0.8f * r);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (disc (x, y, r), juce::PathStrokeType (0.7f));
}

void paintLevelSection (juce::Image& img, const Fonts& fonts)
{
    label (img, fonts, "in", L::knobs[0].x, 296.0f);
    label (img, fonts, "o/flo", L::levelLampX, 296.0f);
    label (img, fonts, "out", L::knobs[1].x, 296.0f);

    const juce::Colour colours[4] = { juce::Colour (0xffff1e16), juce::Colour (0xffff221a), juce::Colour (0xffffaa14), juce::Colour (0xff28dc46) };
    // Runs parallel to colours: the overload lamp comes first, then the three meter lamps. A
    // change to one array needs the same change in the other.
    const float ys[4] = { L::overloadLampY, L::meterLampY[0], L::meterLampY[1], L::meterLampY[2] };
    for (int i = 0; i < 4; ++i)
        paintUnlitLamp (img, L::levelLampX, ys[i], L::levelLampR, colours[i], L::levelLampR + 2.4f);

    // Both knobs share their x with the "in" and "out" labels above, so moving a knob in the
    // layout moves its label too.
    paintKnob (img, fonts, L::knobs[0], 0x4b01u);
    paintKnob (img, fonts, L::knobs[1], 0x4b02u);
}

//==============================================================================
void paintDisplay (juce::Image& img)
{
    const auto glass = rect (L::displayGlass);
    const auto bezel = glass.expanded (8.0f);
    {
        juce::Graphics g (img);
        // The recess in the face: black, its lower lip catching the light.
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.fillRoundedRectangle (bezel.translated (0.0f, 1.2f), 12.0f);
        g.setColour (juce::Colour (0xff040405));
        g.fillRoundedRectangle (bezel, 12.0f);
    }

    const auto shape = roundedRect (glass, 7.0f);
    const auto area = glass.getSmallestIntegerContainer();
    shadePixels (img, area, [&] (int x, int y, juce::Colour c) {
        const auto fx = static_cast<float> (x) + 0.5f, fy = static_cast<float> (y) + 0.5f;
        // This is a yes or no test at the pixel centre, so the rounded corners come out stepped;
        // the one pixel outline stroked afterwards covers the steps.
        if (! shape.contains (fx, fy))
            return c;
        const auto v = (fy - glass.getY()) / glass.getHeight();
        const auto u = (fx - glass.getX()) / glass.getWidth();
        // Deep red filter glass, slightly lighter where the room light falls on it.
        // A soft slanted reflection of a window runs across the left part.
        const auto slant = (fx - glass.getX() - 210.0f) + 0.9f * (fy - glass.getY());
        // Level falls from 0.20 at the top to 0.14 at the bottom, with a soft bump of 0.02 centred
        // 30 per cent across.
        const auto level = 0.20f - 0.06f * v + 0.02f * std::exp (-((u - 0.3f) * (u - 0.3f)) * 8.0f)
                           + 0.004f * pixelNoise (x, y, 0x3301u);
        // slant is zero 210 pixels from the left at the top and shifts 0.9 pixels left with each
        // row, so the reflection leans. A wide band lies on that line, and a narrower, weaker one
        // runs 170 pixels to its right.
        const auto sheen = 0.022f * std::exp (-sq (slant / 80.0f)) + 0.012f * std::exp (-sq ((slant - 170.0f) / 22.0f));
        // The base level goes mostly into red, but the sheen goes into all channels almost
        // equally, so the reflection looks pale and not just a brighter red.
        return juce::Colour::fromFloatRGBA (level + sheen, 0.12f * level + 0.8f * sheen, 0.15f * level + 0.8f * sheen, 1.0f);
    });

    // Soft edge where the glass meets the antialiased corners.
    juce::Graphics g (img);
    g.setColour (juce::Colour (0xff1d0304));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Inner shadow under the top of the bezel, and a faint sky reflection.
    g.saveState();
    // The gradients below fill the plain rectangle; without this clip they would spill over the
    // rounded corners onto the bezel.
    g.reduceClipRegion (shape);
    g.setGradientFill (vertical (juce::Colours::black.withAlpha (0.75f), glass.getY(), juce::Colours::black.withAlpha (0.0f), glass.getY() + 12.0f));
    g.fillRect (glass);
    g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.0f), glass.getBottom() - 6.0f, juce::Colours::white.withAlpha (0.07f), glass.getBottom()));
    g.fillRect (glass);
    g.restoreState();
}

//==============================================================================
void paintButton (juce::Image& img, float x)
{
    const auto face = juce::Rectangle<float> (x - L::buttonHalfW, L::buttonTop, 2.0f * L::buttonHalfW, L::buttonBottom - L::buttonTop);
    // The hole extends 2 pixels outside the face and the body sits 1 pixel inside it, which leaves
    // a black gap of 3 pixels around the cap.
    const auto hole = face.expanded (2.0f);
    const auto body = face.reduced (1.0f);
    // The flat top of the cap; the bevels around it are wider below, as seen from a little above.
    const auto top = juce::Rectangle<float>::leftTopRightBottom (body.getX() + 5.5f, body.getY() + 4.0f, body.getRight() - 5.5f, body.getBottom() - 8.5f);
    {
        juce::Graphics g (img);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (hole.translated (0.0f, 1.0f), 6.0f);
        g.setColour (juce::Colour (0xff040405));
        g.fillRoundedRectangle (hole, 6.0f);
    }
    softShadow (img, roundedRect (body.reduced (2.0f), 5.0f), { 0.0f, 2.5f }, 3.0f, 1.0f);
    {
        juce::Graphics g (img);
        const auto outline = roundedRect (body, 5.0f);
        g.saveState();
        // The bevels are straight-edged and reach a pixel past the body, so the clip both rounds
        // the corners and leaves no unpainted sliver at the rim.
        g.reduceClipRegion (outline);
        // Four bevels: the upper one faces the light, the lower one is in shade.
        auto bevel = [&] (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d, juce::ColourGradient grad) {
            juce::Path p;
            p.startNewSubPath (a);
            p.lineTo (b);
            p.lineTo (c);
            p.lineTo (d);
            p.closeSubPath();
            g.setGradientFill (grad);
            g.fillPath (p);
        };
        const auto o = body.expanded (1.0f);
        bevel (o.getBottomLeft(), o.getBottomRight(), top.getBottomRight(), top.getBottomLeft(),
               vertical (juce::Colour (0xff2c2d31), top.getBottom(), juce::Colour (0xff17181a), body.getBottom()));
        bevel (o.getTopLeft(), top.getTopLeft(), top.getBottomLeft(), o.getBottomLeft(),
               juce::ColourGradient (juce::Colour (0xff606267), body.getX(), 0.0f, juce::Colour (0xff4a4c50), top.getX(), 0.0f, false));
        bevel (o.getTopRight(), top.getTopRight(), top.getBottomRight(), o.getBottomRight(),
               juce::ColourGradient (juce::Colour (0xff26272a), body.getRight(), 0.0f, juce::Colour (0xff36373b), top.getRight(), 0.0f, false));
        bevel (o.getTopLeft(), o.getTopRight(), top.getTopRight(), top.getTopLeft(),
               vertical (juce::Colour (0xff9c9ea4), body.getY(), juce::Colour (0xff6e7075), top.getY()));
        g.restoreState();

        // The flat top, lit from the upper left.
        juce::ColourGradient flat (juce::Colour (0xff5d5f64), top.getX(), top.getY(), juce::Colour (0xff404246), top.getRight(), top.getBottom(), false);
        flat.addColour (0.45, juce::Colour (0xff515358));
        g.setGradientFill (flat);
        g.fillRoundedRectangle (top, 3.0f);
    }
    // The grain depends on the picture position, so each button gets its own pattern. The inset of
    // one pixel leaves the smooth edge of the top untouched.
    shadePixels (img, top.getSmallestIntegerContainer(), [&] (int px, int py, juce::Colour c) {
        if (! top.reduced (1.0f).contains (static_cast<float> (px) + 0.5f, static_cast<float> (py) + 0.5f))
            return c;
        // Moulded plastic with a fine spark-eroded grain.
        return c.withMultipliedBrightness (1.0f + 0.03f * pixelNoise (px, py, 0x7101u) + 0.025f * smoothNoise (static_cast<float> (px), static_cast<float> (py), 3.0f, 0x7102u));
    });
    {
        juce::Graphics g (img);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawLine (body.getX() + 4.0f, body.getY() + 0.6f, body.getRight() - 4.0f, body.getY() + 0.6f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.drawLine (top.getX() + 2.0f, top.getY() + 0.5f, top.getRight() - 2.0f, top.getY() + 0.5f, 0.8f);
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.drawRoundedRectangle (top, 3.0f, 0.7f);
        g.setColour (juce::Colours::black.withAlpha (0.85f));
        g.drawRoundedRectangle (body, 5.0f, 0.9f);
    }
    paintUnlitLamp (img, x, L::lampY, L::lampR, juce::Colour (0xffff2218), L::lampR + 2.6f);
}

void paintButtonRow (juce::Image& img, const Fonts& fonts)
{
    struct ButtonLabel
    {
        const char* upper;
        const char* lower;
    };
    // Entry n belongs to the button at L::fnX[n], so the order here must match the layout, left to
    // right or otherwise.
    static constexpr ButtonLabel labels[10] = {
        { "", "pot" },
        { "", "program" },
        { "", "predelay" },
        { "", "decay time" },
        { "decay filter", "low" },
        { "decay filter", "high" },
        { "store", "save" },
        { "control", "recall" },
        { "nudge", "down" },
        { "nudge", "up" },
    };
    for (int n = 0; n < 10; ++n)
    {
        paintButton (img, L::fnX[n]);
        // Looks at the first character, so upper must always point to a string, even for a button
        // that has no upper line.
        if (*labels[n].upper != 0)
            label (img, fonts, labels[n].upper, L::fnX[n], 285.0f);
        label (img, fonts, labels[n].lower, L::fnX[n], 306.0f);
    }
}

//==============================================================================
void paintKey (juce::Image& img, const Fonts& fonts, const L::KeyDef& k, float age)
{
    // The left edge uses the half width and the size uses the full width, so the key is centred on
    // k.x only while keyW is twice keyHalfW; the same holds for the height.
    const auto face = juce::Rectangle<float> (k.x - L::keyHalfW, k.y - L::keyHalfH, L::keyW, L::keyH);
    const auto body = face.reduced (1.0f);
    // The top is inset by 4.5 at the sides, 2.5 above and 7.5 below, so more of the near side
    // shows, as if seen from slightly in front.
    const auto top = juce::Rectangle<float> (body.getX() + 4.5f, body.getY() + 2.5f, body.getWidth() - 9.0f, body.getHeight() - 10.0f);

    softShadow (img, roundedRect (body, 5.0f), { 1.0f, 4.0f }, 5.0f, 0.9f);
    {
        juce::Graphics g (img);
        juce::ColourGradient sides = vertical (juce::Colour (0xfff1ead6), body.getY(), juce::Colour (0xff8f8670), body.getBottom());
        sides.addColour (0.55, juce::Colour (0xffcdc3a6));
        g.setGradientFill (sides);
        g.fillRoundedRectangle (body, 5.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.12f), body.getX(), 0.0f, juce::Colours::black.withAlpha (0.18f), body.getRight(), 0.0f, false));
        g.fillRoundedRectangle (body, 5.0f);
        // Slightly dished top: lighter at the far edge, shaded towards the near one.
        juce::ColourGradient dish = vertical (juce::Colour (0xffe4dcc4), top.getY(), juce::Colour (0xfff3ecd8), top.getBottom());
        dish.addColour (0.3, juce::Colour (0xffede6d0));
        g.setGradientFill (dish);
        g.fillRoundedRectangle (top, 4.0f);
    }
    // The caps have yellowed a little, each by its own amount; the dished top
    // is shaded under its far rim and towards its sides.
    const auto outline = roundedRect (body, 5.0f);
    shadePixels (img, body.getSmallestIntegerContainer(), [&] (int px, int py, juce::Colour c) {
        const auto fx = static_cast<float> (px) + 0.5f, fy = static_cast<float> (py) + 0.5f;
        if (! outline.contains (fx, fy))
            return c;
        auto f = 1.0f;
        if (top.reduced (0.5f).contains (fx, fy))
        {
            // ny runs from 0 at the far rim to 1 at the near one, and nx from -1 to 1 across. The
            // rim shade starts at 0.05 and is down to about 0.005 a quarter of the way; the side
            // shade grows with the square of nx to 0.025.
            const auto ny = (fy - top.getY()) / top.getHeight(), nx = (fx - top.getCentreX()) / (0.5f * top.getWidth());
            f += 0.012f * pixelNoise (px, py, 0x8101u) - 0.05f * std::exp (-ny * 9.0f) - 0.025f * nx * nx;
        }
        // Ageing takes a little green and more blue but leaves red alone, which shifts the cap to
        // yellow. At age 1 green loses 1.2 per cent and blue 5; at age 0 nothing changes.
        return juce::Colour::fromFloatRGBA (clamp01 (c.getFloatRed() * f), clamp01 (c.getFloatGreen() * f * (1.0f - 0.012f * age)),
                                            clamp01 (c.getFloatBlue() * f * (1.0f - 0.05f * age)), 1.0f);
    });

    juce::Graphics g (img);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.drawLine (body.getX() + 4.0f, body.getY() + 0.6f, body.getRight() - 4.0f, body.getY() + 0.6f, 1.0f);
    g.setColour (juce::Colour (0x40574f3c));
    g.drawRoundedRectangle (top, 4.0f, 0.8f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (body, 5.0f, 0.8f);

    // The asterisk sits high and small in the face; it is cut larger on the cap.
    const auto isStar = juce::String (k.label) == "*";
    const auto legend = textPathCentred (makeFont (fonts.sansBold, isStar ? 36.0f : 25.0f), k.label, top.getCentre());
    // A light copy slightly below the dark legend leaves a bright lower fringe, so the character
    // looks cut into the cap. It must be drawn first.
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillPath (legend, juce::AffineTransform::translation (0.0f, 0.7f));
    g.setColour (juce::Colour (0xff26231f));
    g.fillPath (legend);
}

//==============================================================================
void paintPower (juce::Image& img, const Fonts& fonts)
{
    label (img, fonts, "on", powerHoleX, 146.0f);
    label (img, fonts, "off", powerHoleX, 286.0f);
    label (img, fonts, "power", powerHoleX, 420.0f);

    {
        juce::Graphics g (img);
        // The switch's mounting hole: a dark bore with a bright lower lip.
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillPath (disc (powerHoleX, powerHoleY + 1.2f, powerHoleR));
        g.setGradientFill (vertical (juce::Colour (0xff010101), powerHoleY - powerHoleR, juce::Colour (0xff141416), powerHoleY + powerHoleR));
        g.fillPath (disc (powerHoleX, powerHoleY, powerHoleR));
        g.setColour (juce::Colour (0xff000000));
        // The inner disc is 5 pixels smaller and 2 pixels higher, so the lighter bore shows as a
        // crescent that is widest at the bottom.
        g.fillPath (disc (powerHoleX, powerHoleY - 2.0f, powerHoleR - 5.0f));

        // The lamp socket: the same three discs the editor draws over it.
        drawPowerLampSocket (g);
    }
    // Drawn after the socket because the lens lies on top of it.
    paintUnlitLamp (img, L::powerLampX, L::powerLampY, L::powerLampR, juce::Colour (0xffff1e16), L::powerLampR + 1.0f);
}

//==============================================================================
void paintRule (juce::Image& img, const Fonts& fonts)
{
    auto text = textPath (makeFont (fonts.sans, 19.0f), "model orva9 : digital reverberation system : ORVA audio", 0.0f, 0.0f);
    // Slants the text about its baseline, which is still at y = 0. Points above it have negative
    // y, so the factor moves them right: 14 pixels up gives 2.9 pixels.
    text.applyTransform (juce::AffineTransform::shear (-0.21f, 0.0f));
    // Measured after the shear, because slanting changes the bounds. The centring and the gap in
    // the rule both depend on the slanted width.
    const auto ink = text.getBounds();
    text.applyTransform (juce::AffineTransform::translation (ruleTextX - ink.getCentreX(), 0.5f * (ruleTop + ruleBottom) - ink.getCentreY()));
    // Leaves 14 pixels free on each side of the text. For ink 600 wide the left piece would end at
    // 1033.5 and the right one start at 1661.5.
    const auto gapLeft = ruleTextX - 0.5f * ink.getWidth() - 14.0f, gapRight = ruleTextX + 0.5f * ink.getWidth() + 14.0f;

    juce::Graphics g (img);
    for (auto [x0, x1] : { std::pair { ruleLeft, gapLeft }, std::pair { gapRight, ruleRight } })
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The same bar one pixel lower in black; after the cream bar is drawn over it, one row of
        // shadow remains underneath.
        g.fillRect (x0, ruleTop + 1.0f, x1 - x0, ruleBottom - ruleTop);
        g.setGradientFill (vertical (juce::Colour (0xffe2d8bb), ruleTop, juce::Colour (0xffc3b898), ruleBottom));
        g.fillRect (x0, ruleTop, x1 - x0, ruleBottom - ruleTop);
    }
    // Engraved: the cut's upper wall is in shadow, the ink sits in the groove.
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillPath (text, juce::AffineTransform::translation (-0.3f, -0.8f));
    g.setColour (cream);
    g.fillPath (text);
}

//==============================================================================
// A little dust and a few hairline scuffs on the face, as on any unit that has
// lived in a studio.
void paintWear (juce::Image& img)
{
    // All specks and scuffs draw from this one sequence: four values per speck, so 560 are used
    // before the first scuff. An extra or reordered call changes everything that follows.
    Lcg lcg (0xd057u);
    juce::Graphics g (img);
    for (int i = 0; i < 140; ++i)
    {
        const auto x = faceX + 8.0f + lcg.unit() * (faceR - faceX - 16.0f);
        const auto y = faceY + 6.0f + lcg.unit() * (faceB - faceY - 12.0f);
        const auto r = 0.4f + 0.8f * lcg.unit();
        g.setColour (juce::Colour (0xffd8d4cc).withAlpha (0.05f + 0.12f * lcg.unit()));
        g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
    }
    for (int i = 0; i < 18; ++i)
    {
        const auto x = faceX + 20.0f + lcg.unit() * (faceR - faceX - 40.0f);
        const auto y = faceY + 10.0f + lcg.unit() * (faceB - faceY - 20.0f);
        // next() gives -1 to 1, so the angle stays within half a radian of horizontal, about 29
        // degrees either way.
        const auto a = lcg.next() * 0.5f;
        const auto len = 6.0f + 22.0f * lcg.unit();
        g.setColour (juce::Colours::white.withAlpha (0.025f + 0.03f * lcg.unit()));
        g.drawLine (x, y, x + len * std::cos (a), y + len * std::sin (a), 0.6f);
    }
}

//==============================================================================
// Light from above and a little left: the face darkens towards its ends and
// towards the bottom, like a photograph lit from one lamp.
void applyLighting (juce::Image& img)
{
    const auto area = juce::Rectangle<float> (faceX, faceY, faceR - faceX, faceB - faceY).toNearestInt();
    shadePixels (img, area, [] (int x, int y, juce::Colour c) {
        // Zero at x = 1150, the brightest column, and growing to both sides; the exponential below
        // depends on its square, so the falloff is symmetrical about that column.
        const auto u = (static_cast<float> (x) - 1150.0f) / 1500.0f;
        const auto v = (static_cast<float> (y) - faceY) / (faceB - faceY);
        // The gain peaks at 0.80 + 0.27 = 1.07 at the top of the brightest column and is 0.99 at
        // its bottom. At x = 2650 it has fallen to about 0.90 at the top.
        const auto f = 0.80f + 0.27f * std::exp (-u * u) - 0.08f * v;
        // and the fine grain of the photograph over everything
        const auto grain = 0.7f * pixelNoise (x, y, 0x6a1du);
        // Works in 0 to 255 steps and must limit before narrowing: 250 * 1.07 is 267.5, which
        // would wrap round in eight bits, and grain can push black below zero. The same grain goes
        // to all three channels, so it adds no colour.
        auto ch = [f, grain] (juce::uint8 value) { return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (std::lround (static_cast<float> (value) * f + grain)))); };
        return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()));
    });
}

// The desk under the unit is glossy: a dim mirror image that blurs and fades
// with distance from the unit.
void paintReflection (juce::Image& img)
{
    const auto w = img.getWidth();
    // depth is the number of rows between the unit's lower edge and the bottom of the picture; all
    // planes below cover just that strip, row by row.
    const auto top = static_cast<int> (faceB), depth = img.getHeight() - top;
    const auto count = static_cast<size_t> (w * depth);

    std::vector<float> sharp[3], soft[3];
    {
        // The block ends this read access before shadePixels opens the image for writing further
        // down.
        const juce::Image::BitmapData data (img, juce::Image::BitmapData::readOnly);
        for (auto& plane : sharp)
            plane.resize (count);
        for (int d = 0; d < depth; ++d)
            for (int x = 0; x < w; ++x)
            {
                // Row 0 of the strip copies the last face row, row 1 the one above, and so on,
                // which turns the picture upside down. The strip must not be deeper than top, or
                // the row would become negative.
                const auto c = data.getPixelColour (x, top - 1 - d);
                const auto i = static_cast<size_t> (d * w + x);
                sharp[0][i] = c.getFloatRed();
                sharp[1][i] = c.getFloatGreen();
                sharp[2][i] = c.getFloatBlue();
            }
    }
    for (int ch = 0; ch < 3; ++ch)
    {
        // Copied before the light blur, because blurPlane works in place and the strong blur
        // should start from the sharp picture.
        soft[ch] = sharp[ch];
        blurPlane (sharp[ch], w, depth, 2.0f);
        blurPlane (soft[ch], w, depth, 12.0f);
    }

    shadePixels (img, { 0, top, w, depth }, [&] (int x, int y, juce::Colour) {
        const auto d = y - top;
        const auto t = static_cast<float> (d) / static_cast<float> (depth);
        const auto i = static_cast<size_t> (d * w + x);
        // Strength of the mirror image: 0.26 at the unit, about 0.08 halfway down and close to
        // zero at the bottom.
        const auto fade = 0.26f * std::pow (1.0f - t, 1.7f);
        const auto desk = 0.028f + 0.006f * t + 0.002f * pixelNoise (x, y, 0x9901u);
        // A contact shadow over the first four rows, with factors 0.5, 0.625, 0.75 and 0.875
        // before it reaches 1.
        const auto contact = d < 4 ? 0.5f + 0.125f * static_cast<float> (d) : 1.0f;
        // Weight of the strongly blurred plane. It reaches 1 at t = 0.625, so the mirror image
        // goes from nearly sharp to fully soft in the first five eighths.
        const auto blur = clamp01 (t * 1.6f);
        auto mix = [&] (int ch) { return contact * (desk + fade * (sharp[ch][i] + (soft[ch][i] - sharp[ch][i]) * blur)); };
        return juce::Colour::fromFloatRGBA (mix (0), mix (1), juce::jmin (1.0f, mix (2) * 1.03f), 1.0f);
    });
}
} // namespace

juce::Image renderPanel (const Fonts& fonts)
{
    // RGB has no alpha channel, so the result is always opaque. The software image type keeps the
    // pixels in ordinary memory, which suits the constant switching between Graphics and direct
    // pixel access.
    juce::Image img (juce::Image::RGB, L::backgroundW, L::backgroundH, true, juce::SoftwareImageType());

    // The order matters from here on. Backdrop and face replace their pixels outright, so anything
    // painted earlier would be lost, and the parts that follow cast shadows onto the surface
    // beneath them.
    paintBackdrop (img);
    paintFace (img);
    paintEars (img);
    paintSections (img);
    paintLogo (img, fonts);
    paintLevelSection (img, fonts);
    paintKnob (img, fonts, L::knobs[2], 0x4b03u);
    paintDisplay (img);
    paintButtonRow (img, fonts);
    // One value per key, drawn in the order of L::keys, so reordering the keys also moves the
    // degrees of yellowing between them.
    Lcg ages (0xa9e5u);
    for (const auto& k : L::keys)
        paintKey (img, fonts, k, ages.unit());
    paintPower (img, fonts);
    paintRule (img, fonts);
    // Comes after all the parts, so dust also lies on buttons and glass, and before the lighting,
    // so it is shaded along with them.
    paintWear (img);
    applyLighting (img);
    // Has to be last: it mirrors the finished, lit face and replaces the backdrop below the unit.
    paintReflection (img);
    return img;
}

} // namespace art
