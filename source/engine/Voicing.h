#pragma once

// What a program's row makes of the unit's fixed figures: its room (line
// lengths, diffusers, reflections), the decay time its lines realise for
// the panel's value, the high filter's corner, the wet trim and the
// multi-tap patterns.

#include "engine/Programs.h"
#include "engine/ReverbVoicing.h"
#include "engine/Sizes.h"

#include <array>

namespace orva
{

/** The reverb lines' lengths in samples for a room at rate fs. */
std::array<int, numLines> lineLengths (const ReverbVoicing& v, float fs) noexcept;

/** Diffuser j of channel c at rate fs: its delay in whole samples and its
    gain in the room. */
float diffuserDelay (size_t c, size_t j, float fs) noexcept;
float diffuserGain (const ReverbVoicing& v, size_t j) noexcept;

/** The early reflections of a program's room at rate fs, fixed by the
    seed its type gives. */
struct Reflections
{
    std::array<int, numReflections> delay {};
    std::array<float, numReflections> gain {}, pan {};
};
Reflections reflectionsOf (const ProgramDef& program, float fs) noexcept;

/** The decay time in seconds the lines of a program realise for the
    panel's decay value: each room stretches it by its own factor, a program
    that holds at the top of its range decays there over 600 s, and no time
    is under 0.1 s. */
float decayTimeOf (const ProgramDef& program, float decay) noexcept;

/** Cutoff of a high decay-filter step: -9 gives 1 kHz, 0 and above 18 kHz. */
float highCutoff (int high) noexcept;

/** The gain of a program's wet output trim. */
float trimGainOf (const ProgramDef& program) noexcept;

/** One multi-tap program's taps: drawn from the seed its type gives and
    shaped by its tap shape; only the positions follow the panel. */
struct TapPattern
{
    std::array<float, numTaps> pos {};
    std::array<float, numTaps> gainL {};
    std::array<float, numTaps> gainR {};
};
TapPattern makeTaps (const ProgramDef& program) noexcept;

} // namespace orva
