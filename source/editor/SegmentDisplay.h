#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

/** The glowing red characters of the display window: the nine seven-segment
    value windows above buttons 1..9 and the eight-character star name display.
    The layout functions are pure so that the cell arithmetic can be checked
    without drawing anything. */
namespace seg
{

inline constexpr juce::uint32 litColour = 0xffff2214;
inline constexpr juce::uint32 coreColour = 0xffff9678;
inline constexpr juce::uint32 unlitSevenColour = 0xff500806; // used at alpha 0.32
inline constexpr juce::uint32 unlitStarColour = 0x29500806;

// Seven-segment cells: 24 x 54 at y 168, one every 28.
inline constexpr float sevenTop = 168.0f, sevenW = 24.0f, sevenH = 54.0f, sevenPitch = 28.0f;
// Star cells: 16 x 33 at y 121, one every 20.5 from x 1732.5.
inline constexpr float starLeft = 1732.5f, starTop = 121.0f, starW = 16.0f, starH = 33.0f, starPitch = 20.5f;
inline constexpr int starCells = 8;

/** Segments a..g (bits 0..6) lit by a window character; 0 for anything unlisted. */
int sevenBits (juce::juce_wchar c) noexcept;

/** Star segments (bit n lights segment n) for a name character, case-folded. */
juce::uint32 starBits (juce::juce_wchar c) noexcept;

/** One character of a value window, with its decimal point. */
struct SevenCell
{
    wchar_t ch = L' ';
    bool dot = false;
};

/** A value window's text split into cells, leading spaces dropped. */
struct WindowCells
{
    static constexpr int capacity = 12;
    std::array<SevenCell, capacity> cell {};
    int count = 0;
};

WindowCells splitCells (const juce::String& text) noexcept;

/** Left edge of the first of n cells centred on centreX (n > 0). */
float windowLeft (int n, float centreX) noexcept;

inline juce::Rectangle<float> sevenCellRect (float x0, int k) noexcept
{
    return { x0 + sevenPitch * (float) k, sevenTop, sevenW, sevenH };
}

/** The area a value window's text can touch (glow, slant and point included);
    empty when the text draws nothing. */
juce::Rectangle<float> windowArea (const juce::String& text, float centreX) noexcept;

/** The name cut into the eight star cells, centred; unused cells hold a space. */
std::array<juce::juce_wchar, starCells> starLayout (const juce::String& name);

inline juce::Rectangle<float> starCellRect (int i) noexcept
{
    return { starLeft + starPitch * (float) i, starTop, starW, starH };
}

/** The area the star display can touch. */
juce::Rectangle<float> starArea() noexcept;

/** The seven-segment character ch (with its point) in the cell; "+" is a drawn cross. */
void drawSevenCell (juce::Graphics& g, juce::Rectangle<float> cell, wchar_t ch, bool dot);

/** The star character ch in the cell; unlit segments show dimly. */
void drawStarCell (juce::Graphics& g, juce::Rectangle<float> cell, wchar_t ch);

} // namespace seg
