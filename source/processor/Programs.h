#pragma once

// The eighteen factory programs of the unit. A row names the program, picks
// the engine's algorithm and fixes what the front panel may do with it. The
// row index is the value of the "program" parameter, the host's program index
// and the panel's program number minus one. Plain constant data: readable
// from any thread, also by the engine, which is why it needs nothing of JUCE.

namespace orva
{

struct ProgramDef
{
    const char* name;
    int type;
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
};

inline constexpr int kNumPrograms = 18;

inline constexpr ProgramDef kPrograms[kNumPrograms] = {
    { "AMBIENCE", 0, 200, 0.1f, 9.9f, 4.0f, 0, true, true, 0, -4, 10 },
    { "ROOM A1", 1, 300, 0.1f, 5.0f, 1.2f, 10, false, true, 0, -7, 10 },
    { "HALL C1", 2, 300, 0.2f, 9.9f, 2.4f, 30, true, true, 0, -3, 10 },
    { "PLATE A1", 3, 300, 0.1f, 9.9f, 2.0f, 0, true, true, 0, -2, 10 },
    { "HALL B3", 4, 300, 0.2f, 9.9f, 2.8f, 40, true, true, 1, -4, 10 },
    { "CHORUS", 5, 50, 0.0f, 9.9f, 3.0f, 20, false, true, 0, -2, 1 },
    { "ECHO", 6, 1200, 0.0f, 9.9f, 3.0f, 375, true, true, 0, -2, 10 },
    { "NONLIN 2", 7, 300, 0.1f, 9.9f, 3.0f, 0, false, true, 0, -2, 10 },
    { "REVERSE1", 8, 300, 0.1f, 9.9f, 4.0f, 0, false, true, 0, -2, 10 },
    { "REVERSE2", 9, 300, 0.1f, 9.9f, 4.0f, 0, false, true, 0, -2, 10 },
    { "FREEZE", 10, 0, 0.0f, 9.9f, 0.0f, 0, false, false, 0, 0, 10 },
    { "ROOM A0", 11, 300, 0.1f, 5.0f, 1.2f, 10, false, true, 0, -5, 10 },
    { "ROOM B1", 12, 300, 0.1f, 0.7f, 0.4f, 5, false, true, 0, -3, 10 },
    { "HALL A1", 13, 300, 0.2f, 9.9f, 2.6f, 30, false, true, 0, -3, 10 },
    { "PLATE B1", 14, 300, 0.1f, 9.9f, 2.4f, 0, true, true, 1, -1, 10 },
    { "DELAY", 15, 810, 0.0f, 9.9f, 0.0f, 250, false, false, 0, 0, 10 },
    { "IMAGE P1", 16, 300, 0.1f, 9.9f, 3.0f, 0, false, true, 0, -2, 10 },
    { "NONLIN 1", 17, 300, 0.1f, 9.9f, 3.0f, 0, false, true, 0, -2, 10 },
};

// The echo program: the panel edits echo A or B and its pre-delay limits differ.
inline constexpr int kEchoType = 6;

// The two programs whose network can hold the sound for ever: FREEZE in its
// hold modes, AMBIENCE at the top of its range with flat filters.
inline constexpr int kAmbienceType = 0;
inline constexpr int kFreezeType = 10;

/** Brings any index into 0..17 before a row is read. */
constexpr int clampProgram (int index) noexcept
{
    return index < 0 ? 0 : (index >= kNumPrograms ? kNumPrograms - 1 : index);
}

constexpr const ProgramDef& programRow (int index) noexcept
{
    return kPrograms[clampProgram (index)];
}

} // namespace orva
