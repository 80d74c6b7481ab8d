#pragma once

// The engine's fixed sizes, each named once.

#include <cstddef>

namespace orva
{

/** How many samples an algorithm takes at a time, stage by stage: the
    length of its scratch runs. */
inline constexpr int chunkSize = 256;

/** The reverb lines, fed back through the 8 x 8 Hadamard mix. */
inline constexpr size_t numLines = 8;

/** The early reflections, tapped alternately from the two pre-delay lines. */
inline constexpr size_t numReflections = 14;

/** The allpass diffusers in series on each channel. */
inline constexpr size_t numDiffusers = 4;

/** The chorus voices. */
inline constexpr size_t numVoices = 5;

/** The taps of the multi-tap programs. */
inline constexpr size_t numTaps = 48;

} // namespace orva
