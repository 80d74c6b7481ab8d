/*
 * Translates between rows of the control table and Hits, and tests whether a point reaches a
 * control. A key's Hit carries its label instead of an index, so controlOf() has to search the
 * labels to get back to the row.
 */
#include "editor/PanelControls.h"

Hit hitOf (const L::Control& c)
{
    if (c.kind == L::Kind::button)
        return { HitKind::button, c.index, {} };
    if (c.kind == L::Kind::key)
        return { HitKind::key, -1, L::keys[c.index].label };
    if (c.kind == L::Kind::knob)
        return { HitKind::knob, c.index, {} };
    if (c.kind == L::Kind::power)
        return { HitKind::power, -1, {} };
    return {};
}

const L::Control* controlOf (const Hit& hit) noexcept
{
    switch (hit.kind)
    {
        case HitKind::button: return L::findControl (L::Kind::button, hit.index);
        case HitKind::knob: return L::findControl (L::Kind::knob, hit.index);
        case HitKind::power: return L::findControl (L::Kind::power, 0);
        case HitKind::key:
            // The label is not the index: "0" is found at i = 13, the row named Key 0.
            for (int i = 0; i < 16; ++i)
                if (hit.key == L::keys[i].label)
                    return L::findControl (L::Kind::key, i);
            return nullptr;
        default:
            return nullptr;
    }
}

bool reaches (const L::Control& c, juce::Point<float> p) noexcept
{
    if (! L::isOperable (c.kind))
        return false;

    // A knob's reach is a circle: 48.5 + 6 = 54.5 for the input knob, so (320, 420), 61.9 from its
    // centre, misses although it lies inside the square.
    const auto area = rectOf (c.area);
    if (c.kind == L::Kind::knob)
        return p.getDistanceFrom (area.getCentre()) < 0.5f * area.getWidth() + L::hitReach (c.kind);

    // Left and top edges belong to the control, right and bottom ones do not.
    return area.expanded (L::hitReach (c.kind)).contains (p);
}
