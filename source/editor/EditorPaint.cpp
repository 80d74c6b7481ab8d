/*
 * Draws the panel from a Look, a snapshot that look() builds from the display state, the clock of
 * the last tick, the meter level and the knob values. paint lays down the background first, then
 * pressed controls, knobs, the power switch and lamps, and finally the lit windows, so later parts
 * cover earlier ones. The scaled background, knob faces and window texts go through cached layers,
 * while the rest is drawn afresh in panel coordinates. The refresh tick compares two Looks to
 * choose what to repaint, so anything drawn that can change with time belongs in Look.
 */
#include "editor/OrvaEditor.h"

#include "editor/LampSocket.h"
#include "editor/PanelControls.h"
#include "editor/SegmentDisplay.h"

namespace
{
constexpr juce::uint32 powerLampColour = 0xffff1e16;
constexpr juce::uint32 overloadLampColour = 0xffff1e16;
constexpr juce::uint32 meterLampColours[3] = { 0xffff221a, 0xffffaa14, 0xff28dc46 };
// Index 0 is the loudest step. Thresholds, colours and L::meterLampY share this index and must
// keep the same order.
constexpr float meterThresholds[3] = { -6.0f, -12.0f, -18.0f };
constexpr juce::uint32 buttonLampColour = 0xffff2218;
constexpr juce::uint32 pressedFloor = 0xff040405;

// A pressed control: its picture moved down onto a dark floor, dimmed, with a
// shadow falling from the upper edge of the opening.
void paintPressedControl (juce::Graphics& g, const juce::Image& background,
                          juce::Rectangle<float> face, float corner, int drop, float shadowDepth)
{
    const int rx = juce::roundToInt (face.getX()), ry = juce::roundToInt (face.getY());
    const int w = (int) face.getWidth(), h = (int) face.getHeight();

    g.setColour (juce::Colour (pressedFloor));
    g.fillRoundedRectangle (face, corner);

    g.setOpacity (1.0f);
    // Panel coordinates serve directly as pixel positions in the background image. The lowest
    // rows, drop in number, are cut off, and the rest is squeezed by one pixel at each side: a
    // face 30 high with a drop of 3 shows its top 27 rows, 3 lower.
    g.drawImage (background, rx + 1, ry + drop, w - 2, h - drop, rx, ry, w, h - drop);

    const auto inner = face.reduced (1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRoundedRectangle (inner, corner);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.75f), face.getY(),
                                                       juce::Colours::black.withAlpha (0.0f), face.getY() + shadowDepth));
    g.fillRoundedRectangle (inner, corner);
}
} // namespace

// The lamps fill up like a bar: -10 dB lights the -12 and -18 lamps but not the -6 one. A level
// exactly on a threshold lights its lamp.
std::array<bool, 3> OrvaEditor::meterLamps (float db) noexcept
{
    std::array<bool, 3> lit {};
    for (size_t i = 0; i < 3; ++i)
        lit[i] = db >= meterThresholds[i];
    return lit;
}

OrvaEditor::Look OrvaEditor::look() const
{
    Look l;
    l.on = ! display.off;

    // Blinking lamps share one phase, 260 ms lit and 260 ms dark. At 300 ms the quotient is 1,
    // which is odd, so they are dark; at 520 ms it is 2 and they are lit again.
    const bool blinkDark = ((frameNow / 260u) & 1u) != 0;
    for (size_t n = 0; n < 10; ++n)
        l.buttonLamp[n] = l.on && display.lamp[n] && ! (display.blink[n] && blinkDark);

    l.overloadLamp = l.on && frameNow < overloadUntil;
    if (l.on)
        l.meterLamp = meterLamps (meterDb);

    for (int i = 0; i < 3; ++i)
        l.knob[(size_t) i] = knobValue (i);

    if (l.on)
    {
        // Entry n - 1 belongs to window number n of the layout, which is how paintDisplays and
        // repaintChanges find its place. A change of order here would show texts in the wrong
        // windows.
        l.window = { display.progText, display.predelayText, display.decayText, display.lowText, display.highText,
                     display.storeText, display.recallText, display.stepDownText, display.stepUpText };
        l.name = display.nameText;
    }
    return l;
}

void OrvaEditor::paint (juce::Graphics& g)
{
    paintBackground (g);

    // Everything but the pre-drawn layers is drawn in panel coordinates.
    const auto panel = juce::AffineTransform::translation (-L::visible.x, -L::visible.y).scaled (scale);
    // The saved state keeps the panel transform from leaking into paintKnob and paintDisplays,
    // whose cached layers are handed the scale separately.
    const auto inPanel = [&g, &panel] (auto&& draw) {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (panel);
        draw();
    };
    // Brings the area being repainted back into panel units, so that it can be compared with
    // knobArea and the window areas.
    const auto panelClip = g.getClipBounds().toFloat().transformedBy (panel.inverted());
    const auto shown = look();

    inPanel ([&] { paintPressed (g); });

    // A knob is costly to draw; skip the ones outside the area being repainted.
    for (int i = 0; i < 3; ++i)
        if (panelClip.intersects (knobArea (i)))
            paintKnob (g, i, shown.knob[(size_t) i]);

    inPanel ([&] {
        g.setOpacity (1.0f);
        g.drawImage (shown.on ? toggleOn : toggleOff,
                     { L::toggleImage.x, L::toggleImage.y, L::toggleImage.w, L::toggleImage.h });

        drawPowerLampSocket (g);

        paintLamps (g, shown);
    });

    if (shown.on)
        paintDisplays (g, shown, panelClip);
}

// The skirt and the cap top turn with the value and are redrawn at each call. The face between
// them does not depend on the angle, so its cached layer can serve while the knob turns. The order
// matters, since the face covers the middle of the skirt and carries the pointer.
void OrvaEditor::paintKnob (juce::Graphics& g, int index, float value)
{
    const auto& k = L::knobs[index];
    const auto a = knobAngle (value);
    const auto panel = juce::AffineTransform::translation (-L::visible.x, -L::visible.y).scaled (scale);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (panel);
        drawKnobSkirt (g, k.x, k.y, k.r, a);
    }
    knobFaces[(size_t) index].draw (g, scale, capFaceArea (k.x, k.y, k.r), {},
                                    [&k] (juce::Graphics& lg) { drawCapFace (lg, k.x, k.y, k.r); });
    {
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (panel);
        drawCapTop (g, k.x, k.y, k.r, a);
    }
}

void OrvaEditor::paintBackground (juce::Graphics& g)
{
    auto ps = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Written as a negation so that a scale factor that is not a number also becomes 1.
    if (! (ps > 1.0f))
        ps = 1.0f;
    const int w = juce::roundToInt ((float) getWidth() * ps);
    const int h = juce::roundToInt ((float) getHeight() * ps);

    if (w != cacheWidth || h != cacheHeight)
    {
        // Halving first and one good rescale last keeps a large reduction free of aliasing.
        auto copy = background.getClippedImage ({ (int) L::visible.x, (int) L::visible.y,
                                                  (int) L::visible.w, (int) L::visible.h })
                        .createCopy();
        // With a width of 2000 and a target of 450, the copy goes to 1000 and then 500, where the
        // loop stops because 500 is not above 900. The last rescale takes it to 450.
        while (copy.isValid() && copy.getWidth() > 2 * w)
            copy = copy.rescaled (copy.getWidth() / 2, copy.getHeight() / 2, juce::Graphics::highResamplingQuality);
        backgroundCache = copy.isValid() ? copy.rescaled (w, h, juce::Graphics::highResamplingQuality) : juce::Image();
        cacheWidth = w;
        cacheHeight = h;
    }

    juce::Graphics::ScopedSaveState state (g);
    // The cache is in physical pixels, so this undoes the display's scale: at a factor of 2, a 600
    // wide editor has a 1200 wide cache drawn at half size.
    g.addTransform (juce::AffineTransform::scale (1.0f / ps));
    g.setOpacity (1.0f);
    g.drawImageAt (backgroundCache, 0, 0);
}

void OrvaEditor::paintPressed (juce::Graphics& g) const
{
    for (const auto& c : L::controls)
        if (isDrawnPressed (c))
            paintPressedControl (g, background, rectOf (c.area), c.kind == L::Kind::button ? 5.0f : 4.0f,
                                 c.kind == L::Kind::button ? 4 : 3, c.kind == L::Kind::button ? 12.0f : 9.0f);
}

// A key can be down by mouse, through pressed, or by keyboard, through heldKey. repaintPanel asks
// this too, to repaint pressed pictures whole.
bool OrvaEditor::isDrawnPressed (const L::Control& c) const
{
    if (c.kind == L::Kind::button)
        return pressed.is (HitKind::button, c.index);
    if (c.kind == L::Kind::key)
        return (pressed.kind == HitKind::key && pressed.key == L::keys[c.index].label) || heldKey == L::keys[c.index].label;
    return false;
}

void OrvaEditor::paintLamps (juce::Graphics& g, const Look& shown) const
{
    const auto lit = [&] (bool b) { return shown.on && b ? 1.0f : 0.0f; };

    drawLamp (g, L::powerLampX, L::powerLampY, L::powerLampR, juce::Colour (powerLampColour), lit (true));
    drawLamp (g, L::levelLampX, L::overloadLampY, L::levelLampR, juce::Colour (overloadLampColour), lit (shown.overloadLamp));
    for (size_t i = 0; i < 3; ++i)
        drawLamp (g, L::levelLampX, L::meterLampY[i], L::levelLampR, juce::Colour (meterLampColours[i]), lit (shown.meterLamp[i]));

    for (const auto& c : L::controls)
    {
        if (c.kind != L::Kind::button)
            continue;
        // A lamp sits in its button and travels down with it.
        const auto n = c.index;
        // The 4 matches the drop that paintPressed gives a button and the second place in
        // buttonLampArea. Change all three together, or the lamp leaves its button or is only
        // partly repainted.
        const auto y = pressed.is (HitKind::button, n) ? L::lampY + 4.0f : L::lampY;
        drawLamp (g, c.area.centreX(), y, L::lampR, juce::Colour (buttonLampColour), lit (shown.buttonLamp[(size_t) n]));
    }
}

void OrvaEditor::paintDisplays (juce::Graphics& g, const Look& shown, juce::Rectangle<float> panelClip)
{
    for (int n = 1; n <= 9; ++n)
    {
        const auto& text = shown.window[(size_t) n - 1];
        const auto centre = L::findControl (L::Kind::window, n)->area.centreX();
        // The area depends on the text as well as the centre, so it has to be worked out again for
        // each text. The layout must hold a window for every number from 1 to 9, because the
        // result of findControl is used unchecked.
        const auto area = seg::windowArea (text, centre);
        if (! panelClip.intersects (area))
            continue;

        windowLayers[(size_t) n - 1].draw (g, scale, area, text, [this, &text, centre] (juce::Graphics& lg) {
            const auto cells = seg::splitCells (text);
            const auto x0 = seg::windowLeft (cells.count, centre);
            for (int k = 0; k < cells.count; ++k)
                drawSeven (lg, seg::sevenCellRect (x0, k), cells.cell[(size_t) k].ch, cells.cell[(size_t) k].dot);
        });
    }

    if (panelClip.intersects (seg::starArea()))
        starLayer.draw (g, scale, seg::starArea(), shown.name, [this, &shown] (juce::Graphics& lg) {
            const auto cells = seg::starLayout (shown.name);
            for (int i = 0; i < seg::starCells; ++i)
                drawStar (lg, seg::starCellRect (i), (wchar_t) cells[(size_t) i]);
        });
}

void OrvaEditor::drawSeven (juce::Graphics& g, juce::Rectangle<float> cell, wchar_t ch, bool dot) const
{
    seg::drawSevenCell (g, cell, ch, dot);
}

void OrvaEditor::drawStar (juce::Graphics& g, juce::Rectangle<float> cell, wchar_t ch) const
{
    seg::drawStarCell (g, cell, ch);
}
