#pragma once

// Where every control of the front panel sits, in panel coordinates (pixels of
// the panel background picture). The artwork generator draws the controls at
// these places and the editor paints and hit-tests them here, so the picture
// and the editor are one design.

namespace L
{

struct KeyDef
{
    const char* label;
    float x, y;   // centre of the key
};

struct KnobDef
{
    float x, y, r;
    const char* param;   // parameter ID, or nullptr for the data pot
};

inline constexpr KeyDef keys[16] = {
    { "1", 2005.0f, 168.0f },   { "2", 2075.0f, 168.0f },   { "3", 2146.0f, 168.0f },   { "A", 2216.5f, 168.0f },
    { "4", 2005.0f, 233.5f },   { "5", 2075.5f, 233.5f },   { "6", 2146.5f, 233.5f },   { "B", 2216.5f, 233.5f },
    { "7", 2004.5f, 300.0f },   { "8", 2075.5f, 300.0f },   { "9", 2145.5f, 300.0f },   { "C", 2216.5f, 300.0f },
    { "*", 2004.5f, 367.0f },   { "0", 2075.0f, 367.0f },   { "#", 2145.5f, 367.0f },   { "D", 2216.0f, 367.0f },
};

// A key's face: (x - keyHalfW, y - keyHalfH, keyW, keyH).
inline constexpr float keyW = 57.0f, keyH = 53.0f;
inline constexpr float keyHalfW = 28.5f, keyHalfH = 26.5f;

inline constexpr KnobDef knobs[3] = {
    { 277.5f, 375.0f, 48.5f, "in" },
    { 480.0f, 375.0f, 48.5f, "out" },
    { 655.0f, 185.0f, 50.0f, nullptr },
};

// Centre x of the ten panel buttons: 0 pot link, 1..7 functions, 8 step down, 9 step up.
inline constexpr float fnX[10] = { 656.5f, 849.0f, 981.0f, 1111.5f, 1243.0f,
                                   1377.0f, 1506.5f, 1630.5f, 1752.0f, 1872.5f };

// A button face spans fnX ± buttonHalfW and buttonTop..buttonBottom; its lamp sits at (fnX, lampY).
inline constexpr float buttonHalfW = 49.0f;
inline constexpr float buttonTop = 326.0f, buttonBottom = 405.0f;
inline constexpr float lampY = 347.0f, lampR = 5.6f;

struct Rect
{
    float x, y, w, h;
};

// The power switch: its active area, and where the switch picture is drawn.
inline constexpr Rect toggleArea { 2303.0f, 172.0f, 71.0f, 82.0f };
inline constexpr Rect toggleImage { 2290.5f, 154.0f, 96.0f, 120.0f };

// Lamps drawn by the editor over the picture.
inline constexpr float powerLampX = 2339.0f, powerLampY = 352.0f, powerLampR = 11.0f;
inline constexpr float levelLampX = 378.5f, levelLampR = 8.5f;
inline constexpr float overloadLampY = 333.0f;
inline constexpr float meterLampY[3] = { 357.5f, 382.0f, 406.5f };   // -6, -12, -18 dB

// The dark red display glass (approximate; the characters are drawn by the editor).
inline constexpr Rect displayGlass { 794.0f, 115.0f, 1130.0f, 122.0f };

// The visible region of the background picture, and the whole picture.
inline constexpr Rect visible { 14.0f, 54.0f, 2542.0f, 464.0f };
inline constexpr int backgroundW = 2570, backgroundH = 612;

} // namespace L
