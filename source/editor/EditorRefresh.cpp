#include "editor/OrvaEditor.h"

#include "editor/PanelControls.h"
#include "editor/SegmentDisplay.h"

#include <cmath>

namespace
{
// What a lamp can touch: its glow, or its drop shadow for the small ones.
juce::Rectangle<float> lampArea (float x, float y, float r)
{
    const auto reach = juce::jmax (3.2f * r, r + 2.6f) + 1.0f;
    return { x - reach, y - reach, 2.0f * reach, 2.0f * reach };
}

juce::Rectangle<float> buttonLampArea (int n)
{
    // Covers both places of the lamp, up and pressed down.
    const auto x = L::findControl (L::Kind::button, n)->area.centreX();
    return lampArea (x, L::lampY, L::lampR).getUnion (lampArea (x, L::lampY + 4.0f, L::lampR));
}

float peakToDb (float v) noexcept
{
    // A report that is not a finite level reads as silence, so one bad value
    // cannot hold the meter for ever.
    if (! (v > 0.000001f) || ! std::isfinite (v))
        return -100.0f;
    return juce::jmax (-100.0f, 20.0f * std::log10 (v));
}
} // namespace

void OrvaEditor::timerCallback()
{
    tick (juce::Time::getMillisecondCounter());
}

void OrvaEditor::tick (juce::uint32 now)
{
    requested.clear();

    if (proc.panel.nudgeDir() != 0)
        proc.panel.repeatStep (now);

    display = proc.panel.makeDisplay (now);

    // Each report is taken once; a new peak shows at once, then the reading falls 1.2 dB a tick.
    meterDb = juce::jmax (meterDb - 1.2f, peakToDb (proc.peakLevel.exchange (0.0f)));

    if (proc.overload.exchange (false))
        overloadUntil = now + 900;

    frameNow = now;
    auto next = look();
    repaintChanges (onScreen, next);
    onScreen = std::move (next);
}

void OrvaEditor::repaintChanges (const Look& before, const Look& after)
{
    if (before.on != after.on)
    {
        repaintAll(); // the switch, every lamp and every window change together
        return;
    }

    for (int n = 0; n < 10; ++n)
        if (before.buttonLamp[(size_t) n] != after.buttonLamp[(size_t) n])
            repaintPanel (buttonLampArea (n));

    if (before.overloadLamp != after.overloadLamp)
        repaintPanel (lampArea (L::levelLampX, L::overloadLampY, L::levelLampR));

    for (size_t i = 0; i < 3; ++i)
        if (before.meterLamp[i] != after.meterLamp[i])
            repaintPanel (lampArea (L::levelLampX, L::meterLampY[i], L::levelLampR));

    for (int i = 0; i < 3; ++i)
        if (! juce::exactlyEqual (before.knob[(size_t) i], after.knob[(size_t) i]))
            repaintPanel (knobArea (i));

    for (int n = 1; n <= 9; ++n)
    {
        const auto& was = before.window[(size_t) n - 1];
        const auto& is = after.window[(size_t) n - 1];
        if (was != is)
        {
            const auto centre = L::findControl (L::Kind::window, n)->area.centreX();
            repaintPanel (seg::windowArea (was, centre).getUnion (seg::windowArea (is, centre)));
        }
    }

    if (before.name != after.name)
        repaintPanel (seg::starArea());
}

void OrvaEditor::repaintPanel (juce::Rectangle<float> panelArea)
{
    // A picture drawn through a scaling transform comes out slightly differently
    // when only part of it is repainted, so such pictures are always repainted whole.
    const auto wholeIfTouched = [&panelArea] (juce::Rectangle<float> picture) {
        if (panelArea.intersects (picture))
            panelArea = panelArea.getUnion (picture);
    };
    wholeIfTouched ({ L::toggleImage.x, L::toggleImage.y, L::toggleImage.w, L::toggleImage.h });
    for (const auto& c : L::controls)
        if (isDrawnPressed (c))
            wholeIfTouched (rectOf (c.area));

    const auto area = toEditor (panelArea).getIntersection (getLocalBounds());
    if (area.isEmpty())
        return;
    requested.add (area);
    repaint (area);
}

void OrvaEditor::repaintAll()
{
    requested.add (getLocalBounds());
    repaint();
}
