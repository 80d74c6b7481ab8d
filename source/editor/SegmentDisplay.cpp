/*
 * Turns characters into leaning seven-segment and star shapes and draws them with a glow. Text is
 * first split into cells by splitCells or starLayout, and windowLeft places the value cells. The
 * two draw functions then look up a bit mask for each character and paint its segments lit or dim.
 * windowArea and starArea give the area this can touch, from the same cell sizes and slant but
 * with margins written as numbers, so a wider glow or a moved point must be carried over there by
 * hand.
 */
#include "editor/SegmentDisplay.h"

#include <cmath>

namespace seg
{
namespace
{
// Both displays lean their characters to the right; the bottom edge stays put.
constexpr float slant = 0.11f;

// Star segments as lines in unit cell coordinates (u across, v down).
struct UnitLine
{
    float u1, v1, u2, v2;
};

// The index is the bit number in a starTable mask, so the entries cannot be reordered without
// rewriting the table. For "-", 0x300 sets bits 8 and 9, the two halves of the middle line.
constexpr UnitLine starSegments[18] = {
    { 0.0f, 0.0f, 0.5f, 0.0f },
    { 0.5f, 0.0f, 1.0f, 0.0f }, // top
    { 1.0f, 0.0f, 1.0f, 0.5f },
    { 1.0f, 0.5f, 1.0f, 1.0f }, // right
    { 1.0f, 1.0f, 0.5f, 1.0f },
    { 0.5f, 1.0f, 0.0f, 1.0f }, // bottom
    { 0.0f, 1.0f, 0.0f, 0.5f },
    { 0.0f, 0.5f, 0.0f, 0.0f }, // left
    { 0.0f, 0.5f, 0.5f, 0.5f },
    { 0.5f, 0.5f, 1.0f, 0.5f }, // middle
    { 0.0f, 0.0f, 0.5f, 0.5f },
    { 0.5f, 0.0f, 0.5f, 0.5f },
    { 1.0f, 0.0f, 0.5f, 0.5f }, // upper inner
    { 0.5f, 0.5f, 0.0f, 1.0f },
    { 0.5f, 0.5f, 0.5f, 1.0f },
    { 0.5f, 0.5f, 1.0f, 1.0f }, // lower inner
    { 0.0f, 0.5f, 0.5f, 1.0f },
    { 1.0f, 0.5f, 0.5f, 1.0f }, // the V's extra diagonals
};

// Masks for "*" (0x2a) to "_" (0x5f); zero where the character set has a gap.
constexpr juce::uint32 starTable[0x5f - 0x2a + 1] = {
    0xff00,                                                                   // *
    0x4b00,                                                                   // +
    0,                                                                        // ,
    0x300,                                                                    // -
    0,                                                                        // .
    0,                                                                        // /
    0x30ff, 0x100c, 0x377, 0x23f, 0x38c, 0x3bb, 0x3fb, 0xf, 0x3ff, 0x3bf,     // 0..9
    0, 0, 0, 0, 0, 0, 0,                                                      // : ; < = > ? @
    0x3cf, 0x2ff, 0xf3, 0x483f, 0x3f3, 0x1c3, 0x2fb, 0x3cc, 0x4833, 0x7c,     // A..J
    0x91c0, 0xf0, 0x14cc, 0x84cc, 0xff, 0x3c7, 0x80ff, 0x83c7, 0x3bb, 0x4803, // K..T
    0xfc, 0x30084, 0xa0cc, 0xb400, 0x5400, 0x3033,                            // U..Z
    0, 0, 0, 0,                                                               // [ \ ] ^
    0x30,                                                                     // _
};

void segGlow (juce::Graphics& g, const juce::Path& path)
{
    // Painted from back to front: a wide faint stroke, a narrower stronger one, the solid shape,
    // then a thin bright edge. The widest stroke reaches 9 / 2 = 4.5 beyond the outline, which the
    // margins of the area functions have to cover.
    const juce::Colour lit (litColour);
    g.setColour (lit.withAlpha (0.1f));
    g.strokePath (path, juce::PathStrokeType (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (lit.withAlpha (0.25f));
    g.strokePath (path, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (lit);
    g.fillPath (path);
    g.setColour (juce::Colour (coreColour).withAlpha (0.5f));
    g.strokePath (path, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

struct Skew
{
    float bottom;
    // No shift at the bottom edge, more with height: the top of a 54 high cell moves 54 * 0.11 =
    // 5.94 to the right.
    float operator() (float y) const noexcept { return (bottom - y) * slant; }
};

// A bar with pointed ends; every point leans with its own height.
juce::Path horizontalSegment (float x, float w, float y, float f, float gap, Skew skew)
{
    juce::Path p;
    auto at = [&] (float px, float py) { return juce::Point<float> (px + skew (py), py); };
    // f is half the thickness and y the centre line. With x 0, w 24, f 2.97 and gap 1 the tips lie
    // at 3.97 and 20.03. The width must exceed 2 * gap + 4 * f, or the shoulders would cross.
    p.startNewSubPath (at (x + gap + f, y));
    p.lineTo (at (x + gap + 2.0f * f, y - f));
    p.lineTo (at (x + w - gap - 2.0f * f, y - f));
    p.lineTo (at (x + w - gap - f, y));
    p.lineTo (at (x + w - gap - 2.0f * f, y + f));
    p.lineTo (at (x + gap + 2.0f * f, y + f));
    p.closeSubPath();
    return p;
}

// The tips lie on the centre line x, one gap inside y1 and y2, so two segments that meet at the
// middle stay two gaps apart.
juce::Path verticalSegment (float x, float y1, float y2, float f, float gap, Skew skew)
{
    juce::Path p;
    auto at = [&] (float px, float py) { return juce::Point<float> (px + skew (py), py); };
    p.startNewSubPath (at (x, y1 + gap));
    p.lineTo (at (x + f, y1 + gap + f));
    p.lineTo (at (x + f, y2 - gap - f));
    p.lineTo (at (x, y2 - gap));
    p.lineTo (at (x - f, y2 - gap - f));
    p.lineTo (at (x - f, y1 + gap + f));
    p.closeSubPath();
    return p;
}
} // namespace

int sevenBits (juce::juce_wchar c) noexcept
{
    // Each value is a sum of segment bits: "2" is 91 = 1 + 2 + 8 + 16 + 64, segments a, b, d, e
    // and g. Letters are matched exactly, so "e" is blank although "E" is not.
    switch (c)
    {
        case '-': return 64;
        case '0': return 63;
        case '1': return 6;
        case '2': return 91;
        case '3': return 79;
        case '4': return 102;
        case '5': return 109;
        case '6': return 125;
        case '7': return 7;
        case '8': return 127;
        case '9': return 111;
        case 'E': return 121;
        case '_': return 8;
        case 'r': return 80;
        case 't': return 120;
        default: return 0;
    }
}

juce::uint32 starBits (juce::juce_wchar c) noexcept
{
    const auto u = juce::CharacterFunctions::toUpperCase (c);
    // The check comes after the case folding and keeps the index within the table. A space lies
    // below the range and so lights nothing.
    if (u < 0x2a || u > 0x5f)
        return 0;
    return starTable[u - 0x2a];
}

WindowCells splitCells (const juce::String& text) noexcept
{
    WindowCells out;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // A point joins the character before it: "1.5" takes two cells, the first with its dot
        // set. A point at the start, or after a cell that already has one, gets a cell of its own.
        // Characters beyond the capacity are dropped.
        if (c == '.' && out.count > 0 && ! out.cell[(size_t) out.count - 1].dot)
            out.cell[(size_t) out.count - 1].dot = true;
        else if (out.count < WindowCells::capacity)
            out.cell[(size_t) out.count++] = { (wchar_t) c, false };
    }

    // Spaces are dropped after the split, so leading ones still use up capacity. Text of spaces
    // alone ends with a count of 0, for which windowArea returns an empty area.
    int lead = 0;
    while (lead < out.count && out.cell[(size_t) lead].ch == L' ')
        ++lead;
    if (lead > 0)
    {
        // Copying upwards is right for the overlap, as each target lies below its source. Cells
        // from count onwards keep stale contents and must not be read.
        for (int i = lead; i < out.count; ++i)
            out.cell[(size_t) (i - lead)] = out.cell[(size_t) i];
        out.count -= lead;
    }
    return out;
}

float windowLeft (int n, float centreX) noexcept
{
    // The 2.97 is the slant at the middle line: it centres the leaning digits by eye.
    return centreX - ((float) (n - 1) * sevenPitch + sevenW) / 2.0f - 2.97f;
}

juce::Rectangle<float> windowArea (const juce::String& text, float centreX) noexcept
{
    const auto cells = splitCells (text);
    if (cells.count == 0)
        return {};

    // Glow reaches 4.5 beyond a segment; the top leans 5.94 to the right and the
    // last point sits up to 7.1 right of its cell.
    constexpr float margin = 7.0f;
    const auto x0 = windowLeft (cells.count, centreX);
    // Three cells centred on 100 start at 57.03 and reach 150.07 here; with the margin on both
    // sides the area is 107.04 wide.
    const auto right = x0 + sevenPitch * (float) (cells.count - 1) + sevenW + sevenH * slant + 7.1f;
    return { x0 - margin, sevenTop - margin, right - x0 + 2.0f * margin, sevenH + 2.0f * margin };
}

std::array<juce::juce_wchar, starCells> starLayout (const juce::String& name)
{
    std::array<juce::juce_wchar, starCells> cells;
    cells.fill (' ');
    // Trimmed before it is cut, so outer spaces cost no cells.
    const auto text = name.trim().substring (0, starCells);
    const int length = text.length();
    // An odd remainder goes to the right: five characters get one empty cell before them and two
    // after.
    const int lead = (starCells - length) / 2;
    for (int j = 0; j < length; ++j)
        cells[(size_t) (j + lead)] = text[j];
    return cells;
}

juce::Rectangle<float> starArea() noexcept
{
    constexpr float margin = 7.0f;
    // Covers all eight cells whatever the name is, so the area also holds when a long name gives
    // way to a short one.
    const auto right = starLeft + starPitch * (float) (starCells - 1) + starW + starH * slant;
    return { starLeft - margin, starTop - margin, right - starLeft + 2.0f * margin, starH + 2.0f * margin };
}

void drawSevenCell (juce::Graphics& g, juce::Rectangle<float> cell, wchar_t ch, bool dot)
{
    const auto x = cell.getX(), y = cell.getY(), w = cell.getWidth(), h = cell.getHeight();
    const Skew skew { cell.getBottom() };
    // A cell 54 high gives bars 5.94 thick. The outer centre lines are moved in by half of that,
    // so the unslanted bars stay inside the cell.
    const auto t = 0.11f * h, f = t / 2.0f, gap = 1.0f;
    const auto top = y + f, mid = y + h / 2.0f, bottom = y + h - f;
    const auto left = x + f, right = x + w - f;

    // The order must match the bits of sevenBits, since bit i lights segments[i].
    const juce::Path segments[7] = {
        horizontalSegment (x, w, top, f, gap, skew),        // a
        verticalSegment (right, top, mid, f, gap, skew),    // b
        verticalSegment (right, mid, bottom, f, gap, skew), // c
        horizontalSegment (x, w, bottom, f, gap, skew),     // d
        verticalSegment (left, mid, bottom, f, gap, skew),  // e
        verticalSegment (left, top, mid, f, gap, skew),     // f
        horizontalSegment (x, w, mid, f, gap, skew),        // g
    };
    const auto unlit = juce::Colour (unlitSevenColour).withAlpha (0.32f);

    // "+" has no mask in sevenBits, so it is caught before the lookup: the seven segments are
    // drawn dim and the cross goes over them.
    if (ch == L'+')
    {
        g.setColour (unlit);
        for (const auto& s : segments)
            g.fillPath (s);

        // Only the centre follows the slant, taken at middle height; the cross itself stands
        // upright.
        const auto cx = x + w / 2.0f + skew (mid);
        juce::Path plus;
        plus.addRoundedRectangle (cx - 0.42f * w, mid - t / 2.0f, 0.84f * w, t, 0.4f * t, 0.4f * t);
        plus.addRoundedRectangle (cx - t / 2.0f, y + 0.2f * h, t, 0.6f * h, 0.4f * t, 0.4f * t);
        segGlow (g, plus);
        return;
    }

    const auto bits = sevenBits (ch);
    for (int i = 0; i < 7; ++i)
    {
        if ((bits >> i) & 1)
        {
            segGlow (g, segments[i]);
        }
        else
        {
            g.setColour (unlit);
            g.fillPath (segments[i]);
        }
    }

    if (dot)
    {
        const auto k = 0.55f * t;
        juce::Path point;
        // The point lies to the right of the cell's rectangle, which is why windowArea adds room
        // after the last cell.
        point.addEllipse (x + w + 0.5f + skew (bottom), bottom - k, 2.0f * k, 2.0f * k);
        segGlow (g, point);
    }
}

void drawStarCell (juce::Graphics& g, juce::Rectangle<float> cell, wchar_t ch)
{
    const auto x = cell.getX(), y = cell.getY(), w = cell.getWidth(), h = cell.getHeight();
    const Skew skew { cell.getBottom() };
    const auto mask = starBits ((juce::juce_wchar) ch);
    const juce::PathStrokeType stroke (0.075f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    for (int n = 0; n < 18; ++n)
    {
        const bool lit = ((mask >> n) & 1u) != 0;
        // The two extra diagonals appear only when lit; the other sixteen segments show dimly when
        // off.
        if (n >= 16 && ! lit)
            continue;

        const auto& s = starSegments[n];
        const auto y1 = y + h * s.v1, y2 = y + h * s.v2;
        juce::Point<float> p1 (x + w * s.u1 + skew (y1), y1);
        juce::Point<float> p2 (x + w * s.u2 + skew (y2), y2);

        // No entry of starSegments has equal ends, so the length is above zero for a cell with a
        // real width and height, as the division below needs.
        const auto length = p1.getDistanceFrom (p2);
        const auto d = juce::jmin (0.12f * length, 3.0f);
        const auto along = (p2 - p1) / length;
        p1 += along * d;
        p2 -= along * d;

        juce::Path line, outline;
        line.startNewSubPath (p1);
        line.lineTo (p2);
        // segGlow fills its path as well as stroking it, and a bare line has no area to fill, so
        // the stroke is turned into an outline first.
        stroke.createStrokedPath (outline, line);

        if (lit)
        {
            segGlow (g, outline);
        }
        else
        {
            // This colour carries its own alpha, unlike the seven-segment one, which is opaque
            // until withAlpha is applied.
            g.setColour (juce::Colour (unlitStarColour));
            g.fillPath (outline);
        }
    }
}

} // namespace seg
