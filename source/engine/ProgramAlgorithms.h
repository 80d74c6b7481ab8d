#pragma once

// What the engine needs of each of the eighteen factory programs: the
// algorithm it runs and whether its decay filters act on the reverb lines.
// Row index = program index, as in the processor's program table, which
// checks at compile time that the two tables have the same rows.

namespace orva
{

struct ProgramAlgorithm
{
    int type;     // algorithm index
    bool hasLow;  // the low decay filter shapes the lines' lower band
    bool hasHigh; // the high decay filter damps the lines
};

inline constexpr int kNumProgramAlgorithms = 18;

inline constexpr ProgramAlgorithm kProgramAlgorithms[kNumProgramAlgorithms] = {
    { 0, true, true },
    { 1, false, true },
    { 2, true, true },
    { 3, true, true },
    { 4, true, true },
    { 5, false, true },
    { 6, true, true },
    { 7, false, true },
    { 8, false, true },
    { 9, false, true },
    { 10, false, false },
    { 11, false, true },
    { 12, false, true },
    { 13, false, true },
    { 14, true, true },
    { 15, false, false },
    { 16, false, true },
    { 17, false, true },
};

/** The row of a program index, any index brought into 0..17 first. */
constexpr const ProgramAlgorithm& programAlgorithm (int index) noexcept
{
    return kProgramAlgorithms[index < 0 ? 0 : (index >= kNumProgramAlgorithms ? kNumProgramAlgorithms - 1 : index)];
}

} // namespace orva
