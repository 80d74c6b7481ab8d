// How value texts become seven-segment cells and names become star cells.

#include <gtest/gtest.h>

#include "editor/PanelLayout.h"
#include "editor/SegmentDisplay.h"

#include <string>

namespace
{
// A window's cells written back as text, with "." after a cell whose point is lit.
std::string cellsText (const seg::WindowCells& cells)
{
    std::string s;
    for (int i = 0; i < cells.count; ++i)
    {
        s += (char) cells.cell[(size_t) i].ch;
        if (cells.cell[(size_t) i].dot)
            s += '.';
    }
    return s;
}

std::string starText (const juce::String& name)
{
    std::string s;
    for (auto c : seg::starLayout (name))
        s += (char) c;
    return s;
}
} // namespace

TEST (SegmentLayout, WindowCells)
{
    struct Case
    {
        const char* text;
        int count;
        const char* cells; // cell characters, "." marking a lit point
    };
    const Case cases[] = {
        { "2.4", 2, "2.4" },
        { "..5", 2, "..5" }, // a point-only cell whose point is lit, then 5
        { "5.", 1, "5." },
        { " 0", 1, "0" },
        { "  1 ", 2, "1 " }, // trailing spaces stay as blank cells
        { "-7", 2, "-7" },
        { "+1", 2, "+1" },
        { "1.2.", 2, "1.2." },
        { "...", 2, "..." }, // ".", its point, then a new "." cell
        { "", 0, "" },
        { "   ", 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto cells = seg::splitCells (c.text);
        EXPECT_EQ (cells.count, c.count);
        EXPECT_EQ (cellsText (cells), c.cells);
    }
}

TEST (SegmentLayout, WindowsAreCentredOnTheirButtons)
{
    // One cell: its box (24 wide) centred, then moved left by the slant at mid height.
    EXPECT_FLOAT_EQ (seg::windowLeft (1, 849.0f), 849.0f - 12.0f - 2.97f);
    EXPECT_FLOAT_EQ (seg::windowLeft (2, 849.0f), 849.0f - 26.0f - 2.97f);
    EXPECT_FLOAT_EQ (seg::windowLeft (4, 1000.0f), 1000.0f - 54.0f - 2.97f);
    EXPECT_EQ (seg::sevenCellRect (100.0f, 2), juce::Rectangle<float> (156.0f, 168.0f, 24.0f, 54.0f));
    EXPECT_TRUE (seg::windowArea ("", 849.0f).isEmpty());
    EXPECT_TRUE (seg::windowArea ("  ", 849.0f).isEmpty());

    // Neighbouring windows with four characters each stay apart.
    for (int n = 1; n < 9; ++n)
        EXPECT_LT (seg::windowLeft (4, L::fnX[n]) + 3 * 28 + 24, seg::windowLeft (4, L::fnX[n + 1])) << n;
}

TEST (SegmentLayout, StarNamesAreCentredAndCut)
{
    struct Case
    {
        const char* name;
        const char* cells;
    };
    const Case cases[] = {
        { "DELAY", " DELAY  " },   // 5: cells 1..5
        { "CHORUS", " CHORUS " },  // 6: cells 1..6
        { "ROOM B1", "ROOM B1 " }, // 7: cells 0..6
        { "PLATE B1", "PLATE B1" },
        { "REVERSE1X", "REVERSE1" },  // 9+: the first 8
        { "  ECHO A  ", " ECHO A " }, // trimmed first, then centred
        { "", "        " },
        { "A", "   A    " },
    };
    for (const auto& c : cases)
        EXPECT_EQ (starText (c.name), c.cells) << c.name;

    EXPECT_EQ (seg::starCellRect (0), juce::Rectangle<float> (1732.5f, 121.0f, 16.0f, 33.0f));
    EXPECT_EQ (seg::starCellRect (7), juce::Rectangle<float> (1732.5f + 143.5f, 121.0f, 16.0f, 33.0f));
}

TEST (SegmentLayout, CharacterMaps)
{
    struct SevenCase
    {
        juce::juce_wchar c;
        int bits;
    };
    const SevenCase seven[] = {
        { '-', 64 },
        { '0', 63 },
        { '1', 6 },
        { '2', 91 },
        { '3', 79 },
        { '4', 102 },
        { '5', 109 },
        { '6', 125 },
        { '7', 7 },
        { '8', 127 },
        { '9', 111 },
        { 'E', 121 },
        { '_', 8 },
        { 'r', 80 },
        { 't', 120 },
        // No case folding in the windows: other letters and the space are blank.
        { 'e', 0 },
        { 'R', 0 },
        { 'T', 0 },
        { ' ', 0 },
        { 'a', 0 },
        { '+', 0 },
    };
    for (const auto& c : seven)
        EXPECT_EQ (seg::sevenBits (c.c), c.bits) << (char) c.c;

    struct StarCase
    {
        juce::juce_wchar c;
        juce::uint32 mask;
    };
    const StarCase star[] = {
        { '*', 0xff00 },
        { '+', 0x4b00 },
        { '-', 0x300 },
        { '0', 0x30ff },
        { '9', 0x3bf },
        { 'A', 0x3cf },
        { 'D', 0x483f },
        { 'K', 0x91c0 },
        { 'V', 0x30084 },
        { 'Z', 0x3033 },
        { '_', 0x30 },
        { 'v', 0x30084 },
        { 'r', 0x83c7 },
        { 'm', 0x14cc }, // the name display folds case
        { ' ', 0 },
        { ',', 0 },
        { '.', 0 },
        { '/', 0 },
        { ':', 0 },
        { '@', 0 },
        { '[', 0 },
        { '^', 0 },
        { ')', 0 },
        { '`', 0 },
        { '{', 0 },
        { 0xe9, 0 },
    };
    for (const auto& c : star)
        EXPECT_EQ (seg::starBits (c.c), c.mask) << (int) c.c;

    // The letters S and 5 share a shape, as on the unit.
    EXPECT_EQ (seg::starBits ('S'), seg::starBits ('5'));
}
