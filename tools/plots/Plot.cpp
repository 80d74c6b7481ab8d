/*
 * Draws an impulse response above its energy decay curve, as one image of fixed size. Both plots
 * run from 0 to the same end time over the same width, so a moment in one lies directly above the
 * same moment in the other. Panel turns times and values into pixels and paints the grid, and
 * drawPlot puts the data on top, then the legends. The response and the decay are reached through
 * pointers, so both must be set and stay alive during the call. The response needs two channels,
 * and the decay curve a value for each sample shown.
 */
#include "Plot.h"

#include <cmath>

namespace orvaplots
{
namespace
{
constexpr int kWidth = 1000, kHeight = 620;
const juce::Colour kInk (0xff202428), kGrid (0xffdde1e5), kLeft (0xff2f6db5), kRight (0xffe08a1e),
    kCurve (0xff202428), kFit (0xffc8322d), kNominal (0xff2e8b57);

// Takes the first, and so the smallest, step that divides the span into at most maxTicks
// intervals. With 2 s and 12, a step of 0.1 gives 20 and is passed over, and 0.2 gives 10 and is
// used.
double niceStep (double span, int maxTicks)
{
    for (double s : { 0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0 })
        if (span / s <= maxTicks)
            return s;
    return 20.0;
}

juce::String tickText (double v, double step)
{
    return juce::String (v, step < 0.1 ? 2 : (step < 1.0 ? 1 : 0));
}

// Maps time and value linearly to the area. Pixel rows grow downwards, so y subtracts from the
// bottom: with -90 to 0 dB over 240 pixels ending at row 570, -60 dB is a third of the way up, at
// row 490. t0 and t1 must differ, as must y0 and y1, since both differences are divisors.
struct Panel
{
    juce::Rectangle<float> area;
    double t0, t1, y0, y1; // y0 at the bottom

    float x (double t) const { return area.getX() + (float) ((t - t0) / (t1 - t0)) * area.getWidth(); }
    float y (double v) const { return area.getBottom() - (float) ((v - y0) / (y1 - y0)) * area.getHeight(); }

    void frame (juce::Graphics& g, double yStep, const juce::String& yLabel, bool timeLabels) const
    {
        g.setFont (juce::FontOptions (13.0f));
        const double tStep = niceStep (t1 - t0, 12);
        // The small allowance keeps the last grid line when the repeated additions end slightly
        // above t1.
        for (double t = t0; t <= t1 + 1e-9; t += tStep)
        {
            g.setColour (kGrid);
            g.drawVerticalLine ((int) x (t), area.getY(), area.getBottom());
            if (timeLabels)
            {
                g.setColour (kInk);
                g.drawText (tickText (t, tStep), juce::Rectangle<float> (x (t) - 30, area.getBottom() + 4, 60, 16),
                            juce::Justification::centredTop);
            }
        }
        for (double v = y0; v <= y1 + 1e-9; v += yStep)
        {
            g.setColour (kGrid);
            g.drawHorizontalLine ((int) y (v), area.getX(), area.getRight());
            g.setColour (kInk);
            g.drawText (tickText (v, yStep), juce::Rectangle<float> (area.getX() - 52, y (v) - 8, 46, 16),
                        juce::Justification::centredRight);
        }
        g.setColour (kInk);
        g.drawRect (area, 1.0f);

        // Turns the label a quarter turn anticlockwise about its own centre, so its box is as long
        // as the area is high. The saved state keeps the rotation from reaching later drawing.
        juce::Graphics::ScopedSaveState save (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi,
                                                         area.getX() - 66, area.getCentreY()));
        g.drawText (yLabel, juce::Rectangle<float> (area.getX() - 66 - area.getHeight() / 2, area.getCentreY() - 9, area.getHeight(), 18),
                    juce::Justification::centred);
    }
};

// y is the middle of the row, for both the line sample and the text. The text takes whatever font
// is set in g, so the caller sets it first.
void legend (juce::Graphics& g, float x, float y, juce::Colour c, const juce::String& text, bool dashed = false)
{
    g.setColour (c);
    if (dashed)
    {
        const float dashes[] = { 6.0f, 4.0f };
        g.drawDashedLine (juce::Line<float> (x, y, x + 24, y), dashes, 2, 2.0f);
    }
    else
        g.fillRect (x, y - 1.5f, 24.0f, 3.0f);
    g.setColour (kInk);
    g.drawText (text, juce::Rectangle<float> (x + 30, y - 8, 260, 16), juce::Justification::centredLeft);
}
} // namespace

juce::Image drawPlot (const PlotData& d)
{
    juce::Image image (juce::Image::RGB, kWidth, kHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);

    g.setColour (kInk);
    g.setFont (juce::FontOptions (22.0f, juce::Font::bold));
    g.drawText (d.title, 90, 10, 500, 28, juce::Justification::centredLeft);
    g.setFont (juce::FontOptions (15.0f));
    g.drawText (d.subtitle, 90, 38, 880, 20, juce::Justification::centredLeft);

    const auto& ir = *d.ir;
    const double rate = d.sampleRate;
    // Rounded up to cover the whole time span, but never more samples than the response has.
    const int shown = juce::jmin (ir.getNumSamples(), (int) std::ceil (d.seconds * rate));

    // Impulse response, scaled to its peak; per pixel column the span of the samples.
    Panel top { { 90.0f, 70.0f, 880.0f, 220.0f }, 0.0, d.seconds, -1.0, 1.0 };
    top.frame (g, 0.5, "amplitude (peak = 1)", false);
    // The tiny starting value keeps the division below defined for a silent response. One peak
    // serves both channels, so their relative level stays visible.
    float peak = 1.0e-12f;
    for (int c = 0; c < 2; ++c)
        peak = juce::jmax (peak, ir.getMagnitude (c, 0, shown));
    for (int c = 0; c < 2; ++c)
    {
        g.setColour ((c == 0 ? kLeft : kRight).withAlpha (0.75f));
        const int columns = (int) top.area.getWidth();
        for (int px = 0; px < columns; ++px)
        {
            // Each pixel column covers its share of the samples: 48000 over 880 columns puts
            // samples 0 to 53 in the first. With fewer samples than columns, b still gives a
            // column one sample to read.
            const int a = (int) ((double) px / columns * shown), b = juce::jmax (a + 1, (int) ((double) (px + 1) / columns * shown));
            // Starting from zero makes each column reach the zero line, even when its samples all
            // have the same sign.
            float lo = 0.0f, hi = 0.0f;
            for (int i = a; i < juce::jmin (b, shown); ++i)
            {
                lo = juce::jmin (lo, ir.getSample (c, i) / peak);
                hi = juce::jmax (hi, ir.getSample (c, i) / peak);
            }
            const float x = top.area.getX() + (float) px;
            // At least one pixel high, so silence shows as a baseline and not as a gap.
            g.drawLine (x, top.y (hi), x, juce::jmax (top.y (lo), top.y (hi) + 1.0f), 1.0f);
        }
    }
    g.setFont (juce::FontOptions (13.0f));
    legend (g, 700, 85, kLeft, "left");
    legend (g, 800, 85, kRight, "right");

    // Energy decay curve and the fit.
    Panel bottom { { 90.0f, 330.0f, 880.0f, 240.0f }, 0.0, d.seconds, -90.0, 0.0 };
    // frame leaves its 13 point font set in g, and the time label below is drawn with it.
    bottom.frame (g, 10.0, "energy decay (dB)", true);
    g.setColour (kInk);
    g.drawText ("time (s)", juce::Rectangle<float> (bottom.area.getCentreX() - 50, bottom.area.getBottom() + 22, 100, 18),
                juce::Justification::centred);

    {
        // The fit may start above 0 dB and the curve may run below -90 dB; the clip keeps both
        // inside the frame. It ends with this block, before the legend is drawn.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (bottom.area.toNearestInt());
        juce::Path curve;
        const auto& edc = d.decay->edcDb;
        // Thins long curves: 144000 samples give a step of 72 and 2000 points. Below 4000 samples
        // each one is used.
        const int step = juce::jmax (1, shown / 2000);
        for (int i = 0; i < shown; i += step)
        {
            // Held just under the -90 dB floor, so the -200 dB that analyse stores for silence
            // leaves the frame at the bottom without far-off coordinates.
            const float px = bottom.x (i / rate), py = bottom.y (juce::jmax (-95.0f, edc[(size_t) i]));
            if (i == 0)
                curve.startNewSubPath (px, py);
            else
                curve.lineTo (px, py);
        }
        g.setColour (kCurve);
        g.strokePath (curve, juce::PathStrokeType (2.0f));

        if (d.decay->rt60 > 0.0)
        {
            const float dashes[] = { 8.0f, 5.0f };
            // The time at which the fitted line reaches the floor, or the end of the plot if that
            // comes first. At -30 dB per second from 0 dB it is 3 s. analyse sets rt60 above zero
            // only together with a negative slope, so the division is defined.
            const double tEnd = juce::jmin (d.seconds, (-90.0 - d.decay->offset) / d.decay->slope);
            g.setColour (kFit);
            g.drawDashedLine (juce::Line<float> (bottom.x (0.0), bottom.y (d.decay->offset), bottom.x (tEnd),
                                                 bottom.y (d.decay->offset + d.decay->slope * tEnd)),
                              dashes, 2, 2.0f);
            g.setColour (kFit.withAlpha (0.12f));
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (bottom.x (d.decay->fitFrom), bottom.area.getY(),
                                                                    bottom.x (d.decay->fitTo), bottom.area.getBottom()));
        }
        // Drawn only when the time lies within the plot. A fitted line that starts at 0 dB and has
        // exactly this decay time passes through the middle of the dot.
        if (d.nominalRt60 > 0.0 && d.nominalRt60 <= d.seconds)
        {
            g.setColour (kNominal);
            g.fillEllipse (bottom.x (d.nominalRt60) - 5, bottom.y (-60.0) - 5, 10, 10);
        }
    }

    // The legend sits low on the left, where a decaying curve never is.
    g.setFont (juce::FontOptions (13.0f));
    const float lx = bottom.area.getX() + 14, ly = bottom.area.getBottom() - 62;
    // The nearly opaque white box keeps the grid and the fit from showing strongly through the
    // text.
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillRect (lx - 8, ly - 12, 300.0f, 62.0f);
    legend (g, lx, ly, kCurve, "Schroeder energy decay");
    if (d.decay->rt60 > 0.0)
        legend (g, lx, ly + 19, kFit, d.decay->method + " fit (shaded span), extended", true);
    if (d.nominalRt60 > 0.0)
    {
        g.setColour (kNominal);
        g.fillEllipse (lx + 7, ly + 33, 10, 10);
        g.setColour (kInk);
        g.drawText ("-60 dB at the nominal decay time", juce::Rectangle<float> (lx + 30, ly + 30, 260, 16),
                    juce::Justification::centredLeft);
    }
    return image;
}
} // namespace orvaplots
