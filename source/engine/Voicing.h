#pragma once

// What each algorithm type makes of the unit's fixed figures: the rooms of
// the reverb programs (line lengths, diffusers, reflections, line input,
// modulation depth), the decay time each room realises for the panel's
// value, the high filter's corner, the wet trim and the multi-tap patterns.

#include "engine/Sizes.h"

#include <array>

namespace orva
{

/** One room of the reverb programs. */
struct ReverbVoicing
{
    float sizeMs, spread, density, apGainA, apGainB, erLevel, erSpreadMs, lineInput, modDepthSec;
};

/** The room of algorithm type t: types 0..4 and 10..14 have their own, every
    other type the default one (whose diffusers the multi-tap uses). */
const ReverbVoicing& voicingOf (int t) noexcept;

/** The reverb lines' lengths in samples for a room at rate fs. */
std::array<int, numLines> lineLengths (const ReverbVoicing& v, float fs) noexcept;

/** Diffuser j of channel c at rate fs: its delay in whole samples and its
    gain in the room. */
float diffuserDelay (size_t c, size_t j, float fs) noexcept;
float diffuserGain (const ReverbVoicing& v, size_t j) noexcept;

/** The early reflections of type t's room at rate fs, fixed by the type's
    seed. */
struct Reflections
{
    std::array<int, numReflections> delay {};
    std::array<float, numReflections> gain {}, pan {};
};
Reflections reflectionsOf (int t, const ReverbVoicing& v, float fs) noexcept;

/** The decay time in seconds the lines of type t realise for the panel's
    decay value: each room stretches it by its own factor, AMBIENCE at the
    top of its range holds for 600 s, and no time is under 0.1 s. */
float decayTimeOf (int t, float decay) noexcept;

/** Cutoff of a high decay-filter step: -9 gives 1 kHz, 0 and above 18 kHz. */
float highCutoff (int high) noexcept;

/** The gain of the wet output trim of type t. */
float trimGainOf (int t) noexcept;

/** One multi-tap program's taps: fixed by its seed, only the positions
    follow the panel. */
struct TapPattern
{
    std::array<float, numTaps> pos {};
    std::array<float, numTaps> gainL {};
    std::array<float, numTaps> gainR {};
};
TapPattern makeTaps (int tapType) noexcept;

} // namespace orva
