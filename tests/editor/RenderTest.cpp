// What the paint puts where: knob pointer, lamps, segments, empty windows, and
// partial repaints that add up to the same picture as a full one.

#include "EditorDriver.h"
#include "support/FrontPanelProbe.h"

#include "editor/SegmentDisplay.h"

#include <cmath>

namespace
{
using RenderTest = edtest::EditorTest;

juce::Colour pixelAt (const juce::Image& image, juce::Point<float> panel, float scale = 1.0f)
{
    const auto p = ((panel - juce::Point<float> (L::visible.x, L::visible.y)) * scale).toInt();
    return image.getPixelAt (p.x, p.y);
}

bool isLitRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 170; }
bool isDim (juce::Colour c) { return c.getRed() < 120 && c.getGreen() < 120 && c.getBlue() < 120; }

/** A component-free canvas in panel coordinates at scale 1 around a point. */
struct Canvas
{
    explicit Canvas (juce::Colour fill = juce::Colours::black) : image (juce::Image::ARGB, 200, 200, true)
    {
        juce::Graphics g (image);
        g.fillAll (fill);
    }
    juce::Image image;
};
} // namespace

TEST (KnobCap, PointerAngleIsClampedToItsTravel)
{
    const float deg = 0.017453292f;
    EXPECT_NEAR (OrvaEditor::knobAngle (0.0f), -150.0f * deg, 1e-6f);
    EXPECT_NEAR (OrvaEditor::knobAngle (0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR (OrvaEditor::knobAngle (1.0f), 150.0f * deg, 1e-6f);
    EXPECT_EQ (OrvaEditor::knobAngle (-0.3f), OrvaEditor::knobAngle (0.0f));
    EXPECT_EQ (OrvaEditor::knobAngle (7.0f), OrvaEditor::knobAngle (1.0f));
}

TEST_F (RenderTest, KnobPointerPointsAtItsValue)
{
    // r = 50 at the canvas centre: the pointer is dark on the light cap at 0.7 r.
    const auto drawn = [this] (float v) {
        Canvas c;
        juce::Graphics g (c.image);
        editor->drawKnobCap (g, 100.0f, 100.0f, 50.0f, v);
        return c.image;
    };
    const auto along = [] (float angleDeg) {
        const auto a = angleDeg * 0.017453292f;
        return juce::Point<int> (juce::roundToInt (100.0f + 35.0f * std::sin (a)), juce::roundToInt (100.0f - 35.0f * std::cos (a)));
    };

    const auto low = drawn (0.0f), high = drawn (1.0f);
    const auto atLow = along (-150.0f), atHigh = along (150.0f);
    EXPECT_LT (low.getPixelAt (atLow.x, atLow.y).getBrightness(), 0.2f);
    EXPECT_GT (high.getPixelAt (atLow.x, atLow.y).getBrightness(), 0.45f);
    EXPECT_LT (high.getPixelAt (atHigh.x, atHigh.y).getBrightness(), 0.2f);

    // Beyond the ends the cap looks exactly as at the ends.
    EXPECT_EQ (edtest::differingPixels (drawn (-0.5f), low), 0);
    EXPECT_EQ (edtest::differingPixels (drawn (1.5f), high), 0);
}

TEST (Lamp, BodyColoursAtLevelsZeroAndOne)
{
    const juce::Colour red (0xffff2218);
    // Lit: each channel 255 - (255 - c) * 0.8, then brightened by 0.85 and darkened by 0.2.
    const auto [inner1, outer1] = OrvaEditor::lampBody (red, 1.0f);
    EXPECT_EQ (inner1, juce::Colour (255, 159, 155));
    EXPECT_EQ (outer1, juce::Colour (212, 65, 58));

    // Dark: saturation x 0.85 and brightness x 0.3 of the lamp colour.
    const auto [inner0, outer0] = OrvaEditor::lampBody (red, 0.0f);
    const auto base = red.withMultipliedSaturation (0.85f).withMultipliedBrightness (0.3f);
    EXPECT_NEAR (base.getBrightness(), 0.3f, 0.01f);
    EXPECT_EQ (inner0, base.brighter (0.25f));
    EXPECT_EQ (outer0, base.darker (0.5f));
}

TEST_F (RenderTest, DarkLampHasNoGlowLitLampDoes)
{
    const auto drawn = [this] (float level) {
        Canvas c;
        juce::Graphics g (c.image);
        editor->drawLamp (g, 100.0f, 100.0f, 20.0f, juce::Colour (0xffff2218), level);
        return c.image;
    };
    const auto dark = drawn (0.0f), lit = drawn (1.0f);

    // 1.6 r from the centre lies in the glow but beyond the drop shadow.
    EXPECT_EQ (dark.getPixelAt (100, 132), juce::Colours::black);
    EXPECT_GT (lit.getPixelAt (100, 132).getRed(), 20);
    EXPECT_TRUE (isDim (dark.getPixelAt (100, 100)));
    EXPECT_GT (lit.getPixelAt (100, 100).getRed(), 240);
    EXPECT_GT (lit.getPixelAt (100, 100).getGreen(), 150); // the white hot spot
}

TEST_F (RenderTest, LitSegmentAppearsWhereItsCellIs)
{
    Canvas c;
    {
        juce::Graphics g (c.image);
        g.addTransform (juce::AffineTransform::translation (-100.0f, -120.0f));
        seg::drawSevenCell (g, seg::sevenCellRect (150.0f, 0), L'1', true);
    }
    // "1" lights b and c on the right; e and f on the left stay dim.
    // Panel point (x, y) is canvas (x - 100, y - 120); the slant moves x by (222 - y) * 0.11.
    const auto at = [&] (float x, float y) { return c.image.getPixelAt (juce::roundToInt (x + (222.0f - y) * 0.11f - 100.0f),
                                                                        juce::roundToInt (y - 120.0f)); };
    EXPECT_TRUE (isLitRed (at (150.0f + 24.0f - 2.97f, 183.0f)));          // b
    EXPECT_TRUE (isLitRed (at (150.0f + 24.0f - 2.97f, 207.0f)));          // c
    EXPECT_TRUE (isDim (at (150.0f + 2.97f, 207.0f)));                     // e
    EXPECT_TRUE (isDim (at (150.0f + 12.0f, 170.97f)));                    // a
    EXPECT_TRUE (isLitRed (at (150.0f + 24.0f + 0.5f + 3.267f, 219.03f))); // the point
}

TEST_F (RenderTest, PanelShowsProgramLampsAndBlankWindows)
{
    proc.panel.loadProgram (10); // FREEZE: no pre-delay, no filters
    editor->tick (1000);
    const auto on = edtest::render (*editor);

    powerOff();
    editor->tick (1022);
    const auto off = edtest::render (*editor);

    // Window 1 shows "11": the right-hand "1" lights segment b.
    const auto x0 = seg::windowLeft (2, L::fnX[1]);
    const auto b = juce::Point<float> (x0 + 28.0f + 24.0f - 2.97f + (222.0f - 183.0f) * 0.11f, 183.0f);
    EXPECT_TRUE (isLitRed (pixelAt (on, b)));
    EXPECT_FALSE (isLitRed (pixelAt (off, b)));

    // The program lamp is lit while on and dark while off.
    EXPECT_GT (pixelAt (on, { L::fnX[1], L::lampY }).getRed(), 200);
    EXPECT_TRUE (isDim (pixelAt (off, { L::fnX[1], L::lampY })));

    // The empty pre-delay window draws nothing, not even unlit segments.
    const auto area = editor->toEditor ({ L::fnX[2] - 60.0f, 160.0f, 120.0f, 70.0f });
    EXPECT_EQ (edtest::differingPixels (on.getClippedImage (area), off.getClippedImage (area)), 0);
    // ... whereas the decay window next to it does.
    const auto decay = editor->toEditor ({ L::fnX[3] - 40.0f, 160.0f, 80.0f, 70.0f });
    EXPECT_GT (edtest::differingPixels (on.getClippedImage (decay), off.getClippedImage (decay)), 100);
}

TEST (BackgroundCache, IsBuiltForThePhysicalPixelSize)
{
    struct Case
    {
        float scale, pixelScale;
        int width, height;
    };
    const Case cases[] = {
        { 1.5f, 2.0f, 7626, 1392 },
        { 900.0f / 2542.0f, 1.0f, 900, 164 },
        { 0.5891424f, 1.0f, 1498, 273 },
        { 0.5f, 1.25f, 1589, 290 },
    };
    for (const auto& c : cases)
    {
        OrvaProcessor proc;
        proc.uiScale = c.scale;
        OrvaEditor editor (proc);
        juce::Image image (juce::Image::ARGB, c.width, c.height, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (c.pixelScale));
            editor.paint (g);
        }
        EXPECT_EQ (editor.backgroundCacheSize(), juce::Point<int> (c.width, c.height)) << c.scale << " x " << c.pixelScale;

        // A resize forces a rebuild on the next paint.
        editor.setSize (1100, 201);
        EXPECT_EQ (editor.backgroundCacheSize(), juce::Point<int>());
    }
}

TEST (PartialRepaint, AddsUpToAFullRender)
{
    OrvaProcessor proc;
    proc.uiScale = 0.5891424f;
    OrvaEditor editor (proc);

    juce::Image screen (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    edtest::paintInto (editor, screen);

    juce::uint32 now = 200000;
    const auto flush = [&] {
        const auto regions = editor.requestedRepaints();
        edtest::paintInto (editor, screen, &regions);
    };
    const auto step = [&] (auto&& action) {
        action();
        flush();
        now += 22;
        editor.tick (now);
        flush();
        SCOPED_TRACE (now);
        const auto full = edtest::render (editor);
        EXPECT_EQ (edtest::differingPixels (screen, full), 0)
            << "in " << edtest::differenceBounds (screen, full).toString()
            << ", repainted " << editor.requestedRepaints().getBounds().toString();
    };

    step ([] {});
    step ([&] { proc.panel.pressKey ("1"); }); // entry, blinking lamp
    step ([&] { now += 260; });                // the other blink phase
    step ([&] { proc.panel.pressKey ("2"); proc.panel.pressKey ("#"); });
    step ([&] { proc.panel.selectFunction (5); }); // store: blinking cursor
    step ([&] { now += 250; });
    step ([&] { proc.peakLevel = 0.8f; proc.overload = true; });
    for (int i = 0; i < 6; ++i)
        step ([] {});            // the meter falls
    step ([&] { now += 1000; }); // overload lamp goes out
    step ([&] { proc.setParam (orva::Param::in, 3.3f); orvatest::panelState (proc).potPos = 0.9f; });
    step ([&] { proc.panel.selectFunction (2); proc.panel.pressKey ("9"); });
    step ([&] { editor.mouseDown (edtest::mouseAt (editor, { L::fnX[8], 360.0f })); });
    step ([&] { editor.mouseUp (edtest::mouseAt (editor, { L::fnX[8], 360.0f })); });
    step ([&] { editor.keyPressed (juce::KeyPress ('5', {}, '5')); });
    step ([&] { editor.keyStateChanged (false); });
    step ([&] { editor.mouseWheelMove (edtest::mouseAt (editor, { L::knobs[1].x, L::knobs[1].y }, {}),
                                       { 0.0f, 0.4f, false, false, false }); }); // the timer finds the knob moved
    step ([&] { editor.mouseWheelMove (edtest::mouseAt (editor, { L::knobs[2].x, L::knobs[2].y }, {}),
                                       { 0.0f, -0.5f, false, false, false }); });
    step ([&] { proc.panel.loadProgram (6); }); // ECHO: other texts and name
    step ([&] { proc.setParam (orva::Param::power, 0.0f); });
    step ([&] { proc.setParam (orva::Param::power, 1.0f); });
}
