#pragma once

// The eighteen factory programs of the unit, one row each: everything that
// differs from one program to the next. A row names the program, fixes what
// the front panel may do with it, then says what the engine makes of it. The
// row index is the value of the "program" parameter, the host's program index
// and the panel's program number minus one. Plain constant data, free of JUCE: the engine and the processor read
// the same rows, from any thread.

#include "engine/ReverbVoicing.h"
#include "engine/TailHold.h"

namespace orva
{

/** The engine's algorithm families. */
enum class Algorithm
{
    reverbNetwork, // diffusers, eight fed-back lines and early reflections
    chorus,        // five modulated voices
    echo,          // two echoes, A on the left and B on the right, each with its own settings
    delay,         // the input on the left, its repeats on the right
    multiTap,      // 48 taps over a window
};

/** How a multi-tap program's gains run over its window. */
enum class TapShape
{
    none,    // not a multi-tap program: its taps are silent
    gated,   // level to three quarters of the window, then falling to nothing
    reverse, // rising toward the end
    image,   // falling, each tap panned by its place in the window: early ones left, late ones right
};

/** Which side of a multi-tap program skips the two diffusers. */
enum class Undiffused
{
    none,
    right,
};

struct ProgramDef
{
    // The program and its panel
    const char* name;
    int type;            // the row index; the seed its reflections and taps are drawn from
    int maxPredelay;     // ms; 0 = the program has no pre-delay
    float decayMin;      // s
    float decayMax;      // s
    float decayDefault;  // s, written by a program load
    int predelayDefault; // ms, written by a program load
    bool hasLow;
    bool hasHigh;
    int lowDefault;
    int highDefault;
    int predelayStep; // ms per step button press

    // What the engine makes of it
    Algorithm algorithm;
    ReverbVoicing voicing; // the network's room; the multi-tap takes its diffusers from it
    float trimDb;          // wet output trim
    float decayScale;      // seconds of decay the lines realise per second of the panel's decay
    TailHold hold = TailHold::never;
    TapShape taps = TapShape::none;
    Undiffused undiffused = Undiffused::none;

    /** The echo program: the panel edits echo A or echo B ("echoside"),
        each with its own pre-delay limit, and a load also writes echo B's
        values. */
    constexpr bool hasEchoSides() const noexcept { return algorithm == Algorithm::echo; }
};

inline constexpr int kNumPrograms = 18;

/** The room of the programs that do not run the network. */
inline constexpr ReverbVoicing kDefaultVoicing { 50, 1.0f, 0.2f, 0.7f, 0.595f, 0.3f, 20, 0.5f, 0.0004f };

// name, type, maxPredelay, decayMin, decayMax, decayDefault, predelayDefault, hasLow, hasHigh, lowDefault, highDefault, predelayStep,
// algorithm, voicing { sizeMs, spread, density, apGainA, apGainB, erLevel, erSpreadMs, lineInput, modDepthSec }, trimDb, decayScale[, hold, taps, undiffused]
inline constexpr ProgramDef kPrograms[kNumPrograms] = {
    { "AMBIENCE", 0, 200, 0.1f, 9.9f, 4.0f, 0, true, true, 0, -4, 10, Algorithm::reverbNetwork, { 52, 1.0f, 0.15f, 0.72f, 0.612f, 0.18f, 18, 0.55f, 0.00045f }, 1.5f, 0.92f, TailHold::topOfRange },
    { "ROOM A1", 1, 300, 0.1f, 5.0f, 1.2f, 10, false, true, 0, -7, 10, Algorithm::reverbNetwork, { 24, 0.8181818f, 0.75f, 0.55f, 0.4675f, 0.75f, 22, 0.5f, 0.00015f }, 0.0f, 1.33f },
    { "HALL C1", 2, 300, 0.2f, 9.9f, 2.4f, 30, true, true, 0, -3, 10, Algorithm::reverbNetwork, { 70, 1.0909091f, 0.3f, 0.62f, 0.527f, 0.95f, 55, 0.45f, 0.00055f }, -2.3f, 1.33f },
    { "PLATE A1", 3, 300, 0.1f, 9.9f, 2.0f, 0, true, true, 0, -2, 10, Algorithm::reverbNetwork, { 36, 0.9090909f, 0.45f, 0.78f, 0.663f, 0.05f, 6, 0.52f, 0.0003f }, 0.5f, 1.21f },
    { "HALL B3", 4, 300, 0.2f, 9.9f, 2.8f, 40, true, true, 1, -4, 10, Algorithm::reverbNetwork, { 72, 1.0909091f, 0.25f, 0.65f, 0.5525f, 0.55f, 60, 0.47f, 0.00055f }, 1.0f, 1.17f },
    { "CHORUS", 5, 50, 0.0f, 9.9f, 3.0f, 20, false, true, 0, -2, 1, Algorithm::chorus, kDefaultVoicing, 6.0f, 1.0f },
    { "ECHO", 6, 1200, 0.0f, 9.9f, 3.0f, 375, true, true, 0, -2, 10, Algorithm::echo, kDefaultVoicing, 0.0f, 1.0f },
    { "NONLIN 2", 7, 300, 0.1f, 9.9f, 3.0f, 0, false, true, 0, -2, 10, Algorithm::multiTap, kDefaultVoicing, 2.8f, 1.0f, TailHold::never, TapShape::gated, Undiffused::none },
    { "REVERSE1", 8, 300, 0.1f, 9.9f, 4.0f, 0, false, true, 0, -2, 10, Algorithm::multiTap, kDefaultVoicing, 7.5f, 1.0f, TailHold::never, TapShape::reverse, Undiffused::right },
    { "REVERSE2", 9, 300, 0.1f, 9.9f, 4.0f, 0, false, true, 0, -2, 10, Algorithm::multiTap, kDefaultVoicing, 7.5f, 1.0f, TailHold::never, TapShape::reverse, Undiffused::right },
    { "FREEZE", 10, 0, 0.0f, 9.9f, 0.0f, 0, false, false, 0, 0, 10, Algorithm::reverbNetwork, { 60, 1.0909091f, 0.1f, 0.7f, 0.595f, 0.0f, 1, 0.5f, 0.0002f }, -7.0f, 1.0f, TailHold::freezeModes },
    { "ROOM A0", 11, 300, 0.1f, 5.0f, 1.2f, 10, false, true, 0, -5, 10, Algorithm::reverbNetwork, { 24, 0.8181818f, 0.8f, 0.55f, 0.4675f, 0.8f, 22, 0.52f, 0.00015f }, -1.0f, 1.33f },
    { "ROOM B1", 12, 300, 0.1f, 0.7f, 0.4f, 5, false, true, 0, -3, 10, Algorithm::reverbNetwork, { 14, 1.0909091f, 0.35f, 0.7f, 0.595f, 0.55f, 12, 0.55f, 0.0001f }, 0.0f, 0.9f },
    { "HALL A1", 13, 300, 0.2f, 9.9f, 2.6f, 30, false, true, 0, -3, 10, Algorithm::reverbNetwork, { 66, 1.1272727f, 0.2f, 0.7f, 0.595f, 0.5f, 48, 0.47f, 0.0006f }, 0.9f, 1.24f },
    { "PLATE B1", 14, 300, 0.1f, 9.9f, 2.4f, 0, true, true, 1, -1, 10, Algorithm::reverbNetwork, { 42, 1.0f, 0.4f, 0.8f, 0.68f, 0.05f, 6, 0.52f, 0.00035f }, 0.0f, 1.07f },
    { "DELAY", 15, 810, 0.0f, 9.9f, 0.0f, 250, false, false, 0, 0, 10, Algorithm::delay, kDefaultVoicing, 2.5f, 1.0f },
    { "IMAGE P1", 16, 300, 0.1f, 9.9f, 3.0f, 0, false, true, 0, -2, 10, Algorithm::multiTap, kDefaultVoicing, 5.0f, 1.0f, TailHold::never, TapShape::image, Undiffused::none },
    { "NONLIN 1", 17, 300, 0.1f, 9.9f, 3.0f, 0, false, true, 0, -2, 10, Algorithm::multiTap, kDefaultVoicing, 2.8f, 1.0f, TailHold::never, TapShape::gated, Undiffused::right },
};

/** Brings any index into 0..17 before a row is read. */
constexpr int clampProgram (int index) noexcept
{
    return index < 0 ? 0 : (index >= kNumPrograms ? kNumPrograms - 1 : index);
}

constexpr const ProgramDef& programRow (int index) noexcept
{
    return kPrograms[clampProgram (index)];
}

/** The echo program's type, for scripts of a session that set its echo B
    values by it. */
inline constexpr int kEchoType = [] {
    for (const auto& row : kPrograms)
        if (row.hasEchoSides())
            return row.type;
    return -1;
}();

} // namespace orva
