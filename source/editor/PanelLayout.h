#pragma once

// Where every control of the front panel sits, in panel coordinates (pixels of
// the panel background picture). The artwork generator draws the controls at
// these places and the editor paints and hit-tests them here, so the picture
// and the editor are one design.

#include "processor/ParameterTable.h"

namespace L
{

struct Rect
{
    float x, y, w, h;

    constexpr float centreX() const noexcept { return x + 0.5f * w; }
    constexpr float centreY() const noexcept { return y + 0.5f * h; }
};

struct KeyDef
{
    const char* label;
    float x, y; // centre of the key
};

struct KnobDef
{
    float x, y, r;
    const char* param; // parameter ID, or nullptr for the data pot
};

inline constexpr KeyDef keys[16] = {
    { "1", 2005.0f, 168.0f },
    { "2", 2075.0f, 168.0f },
    { "3", 2146.0f, 168.0f },
    { "A", 2216.5f, 168.0f },
    { "4", 2005.0f, 233.5f },
    { "5", 2075.5f, 233.5f },
    { "6", 2146.5f, 233.5f },
    { "B", 2216.5f, 233.5f },
    { "7", 2004.5f, 300.0f },
    { "8", 2075.5f, 300.0f },
    { "9", 2145.5f, 300.0f },
    { "C", 2216.5f, 300.0f },
    { "*", 2004.5f, 367.0f },
    { "0", 2075.0f, 367.0f },
    { "#", 2145.5f, 367.0f },
    { "D", 2216.0f, 367.0f },
};

// A key's face: (x - keyHalfW, y - keyHalfH, keyW, keyH).
inline constexpr float keyW = 57.0f, keyH = 53.0f;
inline constexpr float keyHalfW = 28.5f, keyHalfH = 26.5f;

inline constexpr KnobDef knobs[3] = {
    { 277.5f, 375.0f, 48.5f, orva::paramId (orva::Param::in) },
    { 480.0f, 375.0f, 48.5f, orva::paramId (orva::Param::out) },
    { 655.0f, 185.0f, 50.0f, nullptr },
};

// Centre x of the ten panel buttons: 0 pot link, 1..7 functions, 8 step down, 9 step up.
inline constexpr float fnX[10] = { 656.5f, 849.0f, 981.0f, 1111.5f, 1243.0f,
                                   1377.0f, 1506.5f, 1630.5f, 1752.0f, 1872.5f };

// A button face spans fnX ± buttonHalfW and buttonTop..buttonBottom; its lamp sits at (fnX, lampY).
inline constexpr float buttonHalfW = 49.0f;
inline constexpr float buttonTop = 326.0f, buttonBottom = 405.0f;
inline constexpr float lampY = 347.0f, lampR = 5.6f;

// The power switch: its active area, and where the switch picture is drawn.
inline constexpr Rect toggleArea { 2303.0f, 172.0f, 71.0f, 82.0f };
inline constexpr Rect toggleImage { 2290.5f, 154.0f, 96.0f, 120.0f };

// Lamps drawn by the editor over the picture.
inline constexpr float powerLampX = 2339.0f, powerLampY = 352.0f, powerLampR = 11.0f;
inline constexpr float levelLampX = 378.5f, levelLampR = 8.5f;
inline constexpr float overloadLampY = 333.0f;
inline constexpr float meterLampY[3] = { 357.5f, 382.0f, 406.5f }; // -6, -12, -18 dB

// The dark red display glass (approximate; the characters are drawn by the editor).
inline constexpr Rect displayGlass { 794.0f, 115.0f, 1130.0f, 122.0f };

// The power lamp's socket, three stacked discs around the lamp: a rim lit from
// below, a dark ring, and a black hole one pixel lower.
inline constexpr float socketRimR = 26.5f, socketRingR = 22.0f, socketHoleR = 14.0f, socketHoleDrop = 1.0f;
inline constexpr float socketLightTop = powerLampY - 26.0f, socketLightBottom = powerLampY + 26.0f;

// The visible region of the background picture, and the whole picture.
inline constexpr Rect visible { 14.0f, 54.0f, 2542.0f, 464.0f };
inline constexpr int backgroundW = 2570, backgroundH = 612;

//==============================================================================
// Every control of the panel, one row each: what it is, where it sits, its name
// and what operating it does. Painting, hit testing, tooltips, accessibility and
// the manual's pictures all read these rows.

enum class Kind
{
    knob,   // index 0 input, 1 output, 2 the data pot
    button, // index 0..9: 0 pot link, 1..7 functions, 8 step down, 9 step up
    key,    // index into keys
    power,  // the power switch
    window, // index 1..9: the seven-segment window above button index
    name    // the eight-character name display
};

struct Control
{
    Kind kind;
    int index;
    const char* name;
    const char* does;
    Rect area; // a button's or key's face, a knob's bounding square, the switch's area, a display's cells
};

constexpr Rect buttonFace (int n) noexcept
{
    return { fnX[n] - buttonHalfW, buttonTop, 2.0f * buttonHalfW, buttonBottom - buttonTop };
}

constexpr Rect keyFace (int i) noexcept
{
    return { keys[i].x - keyHalfW, keys[i].y - keyHalfH, keyW, keyH };
}

constexpr Rect knobSquare (int i) noexcept
{
    return { knobs[i].x - knobs[i].r, knobs[i].y - knobs[i].r, 2.0f * knobs[i].r, 2.0f * knobs[i].r };
}

// The cells of a value window holding four characters, centred on its button.
inline constexpr float windowCellsTop = 168.0f, windowCellsH = 54.0f, windowCellsW = 4 * 28.0f - 4.0f;
constexpr Rect windowCells (int n) noexcept
{
    return { fnX[n] - 0.5f * windowCellsW, windowCellsTop, windowCellsW, windowCellsH };
}

// The eight star cells of the name display.
inline constexpr Rect nameCells { 1732.5f, 121.0f, 7 * 20.5f + 16.0f, 33.0f };

// How far around a control's area a press still reaches it: the buttons' bands
// are two pixels wider than their faces, the knobs take a ring of six pixels
// around the cap (a circle), the small switch six pixels on every side.
constexpr float hitReach (Kind kind) noexcept
{
    if (kind == Kind::button)
        return 2.0f;
    if (kind == Kind::knob || kind == Kind::power)
        return 6.0f;
    return 0.0f;
}

constexpr bool isOperable (Kind kind) noexcept
{
    return kind != Kind::window && kind != Kind::name;
}

inline constexpr const char* stepDoes = "Steps the selected value by the amount its window shows; hold for repeats, "
                                        "after 0.45 s every 130 ms, then faster. The arrow keys step once.";
inline constexpr const char* digitDoes = "Types this digit into the selected value; # enters it.";

// In reading order, left to right across the panel; Tab follows it.
inline constexpr Control controls[] = {
    { Kind::knob, 0, "Input level", "Sets the level going into the reverb; the level lamps show it. Drag up or down (Shift for fine steps) or turn the wheel; double-click for 7.", knobSquare (0) },
    { Kind::knob, 1, "Output level", "Sets the level of everything the unit puts out, dry and wet. Drag up or down (Shift for fine steps) or turn the wheel; double-click for 7.", knobSquare (1) },
    { Kind::knob, 2, "Data pot", "Once linked, sets the decay time across the program's whole range. Drag up or down or turn the wheel.", knobSquare (2) },
    { Kind::button, 0, "Pot link", "Links the data pot to the decay time: press with decay selected (otherwise it selects decay and shows E; press again). Press again to unlink.", buttonFace (0) },
    { Kind::window, 1, "Program window", "Shows the program number, or what you type.", windowCells (1) },
    { Kind::button, 1, "Program", "Select, then type 1 to 18 and press #, or step with the nudge buttons.", buttonFace (1) },
    { Kind::window, 2, "Pre-delay window", "Shows the pre-delay in ms, or what you type; E for a refused entry.", windowCells (2) },
    { Kind::button, 2, "Pre-delay", "Select, then type a value in ms and press #, or step with the nudge buttons.", buttonFace (2) },
    { Kind::window, 3, "Decay window", "Shows the decay time in seconds, or what you type; E for a refused entry.", windowCells (3) },
    { Kind::button, 3, "Decay time", "Select, then type a value and press #, or link the pot.", buttonFace (3) },
    { Kind::window, 4, "Low filter window", "Shows the low decay filter, -9 to 9, or what you type.", windowCells (4) },
    { Kind::button, 4, "Low decay filter", "Select, then type a digit and press #; * before the digit makes it negative. Or step.", buttonFace (4) },
    { Kind::window, 5, "High filter window", "Shows the high decay filter, -9 to 0, or what you type.", windowCells (5) },
    { Kind::button, 5, "High decay filter", "Select, then type 0, or * and a digit for a cut, and press #. Or step.", buttonFace (5) },
    { Kind::window, 6, "Store window", "Shows the store the sound came from, t once it is edited, - for none.", windowCells (6) },
    { Kind::button, 6, "Store", "Select, then type a store number 1 to 9 and press # to keep the sound there.", buttonFace (6) },
    { Kind::window, 7, "Recall window", "Shows the store recalled last, - for none.", windowCells (7) },
    { Kind::button, 7, "Recall", "Select, then type a store number 1 to 9 and press # to bring its sound back.", buttonFace (7) },
    { Kind::name, 0, "Name display", "Shows the running program's name; on the echo program ECHO A or ECHO B, the side being edited.", nameCells },
    { Kind::window, 8, "Step down window", "Shows how far a step down moves the selected value.", windowCells (8) },
    { Kind::button, 8, "Nudge down", stepDoes, buttonFace (8) },
    { Kind::window, 9, "Step up window", "Shows how far a step up moves the selected value.", windowCells (9) },
    { Kind::button, 9, "Nudge up", stepDoes, buttonFace (9) },
    { Kind::key, 0, "Key 1", digitDoes, keyFace (0) },
    { Kind::key, 1, "Key 2", digitDoes, keyFace (1) },
    { Kind::key, 2, "Key 3", digitDoes, keyFace (2) },
    { Kind::key, 3, "Key A", "On the echo program: edit echo A.", keyFace (3) },
    { Kind::key, 4, "Key 4", digitDoes, keyFace (4) },
    { Kind::key, 5, "Key 5", digitDoes, keyFace (5) },
    { Kind::key, 6, "Key 6", digitDoes, keyFace (6) },
    { Kind::key, 7, "Key B", "On the echo program: edit echo B.", keyFace (7) },
    { Kind::key, 8, "Key 7", digitDoes, keyFace (8) },
    { Kind::key, 9, "Key 8", digitDoes, keyFace (9) },
    { Kind::key, 10, "Key 9", digitDoes, keyFace (10) },
    { Kind::key, 11, "Key C", "Not used.", keyFace (11) },
    { Kind::key, 12, "Key *", "The decimal point for the decay time, the minus sign for the filters.", keyFace (12) },
    { Kind::key, 13, "Key 0", digitDoes, keyFace (13) },
    { Kind::key, 14, "Key #", "Enters what you typed.", keyFace (14) },
    { Kind::key, 15, "Key D", "Not used.", keyFace (15) },
    { Kind::power, 0, "Power", "Switches the unit on or off. Off, the display is dark, the panel ignores keys and buttons and the unit is silent.", toggleArea },
};

inline constexpr int numControls = (int) (sizeof (controls) / sizeof (controls[0]));

/** The row of a control, or nullptr. */
constexpr const Control* findControl (Kind kind, int index) noexcept
{
    for (const auto& c : controls)
        if (c.kind == kind && c.index == index)
            return &c;
    return nullptr;
}

} // namespace L
