#pragma once

// The unit's 14 values as the tests expect them, in their own units (decay
// in seconds, pre-delay in ms), in the host's order (orva::Param), and the
// comparisons that say value by value what was seen instead.
//
// The host sees each parameter normalised; the ranges below are the
// plug-in's parameter ranges as the host's generic editor shows them.

#include "engine/Programs.h"
#include "fixtures/FixtureStates.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace hostorder
{
using Values = std::array<float, orva::kNumParams>;

struct Range
{
    const char* title; // the name the host lists
    float lo, hi;
};

/** In the order of orva::Param. */
inline constexpr std::array<Range, orva::kNumParams> kRanges { {
    { "Program", 0.0f, (float) (orva::kNumPrograms - 1) },
    { "Pre-Delay", 0.0f, 1200.0f },
    { "Decay Time", 0.0f, 9.9f },
    { "Decay Filter Low", -9.0f, 9.0f },
    { "Decay Filter High", -9.0f, 0.0f },
    { "Echo B Delay", 0.0f, 400.0f },
    { "Echo B Feedback", 0.0f, 9.9f },
    { "Echo B Filter Low", -9.0f, 9.0f },
    { "Echo B Filter High", -9.0f, 0.0f },
    { "Echo Output Edited", 0.0f, 1.0f },
    { "Input Level", 1.0f, 10.0f },
    { "Output Level", 1.0f, 10.0f },
    { "Dry/Wet", 0.0f, 100.0f },
    { "Power", 0.0f, 1.0f },
} };

inline const Range& range (orva::Param p) { return kRanges[(size_t) p]; }
inline float normalised (orva::Param p, float plain) { return (plain - range (p).lo) / (range (p).hi - range (p).lo); }
inline float fromNormalised (orva::Param p, double n) { return (float) (range (p).lo + n * (range (p).hi - range (p).lo)); }

/** What a program load leaves in a fresh unit: the program's load values and
    echo B's defaults (the 1.0.0 fixture of that program), the levels, mix
    and power as a fresh unit has them. */
inline Values programLoad (int program)
{
    const auto states = orvafixture::states();
    return states[(size_t) program].params;
}

/** A fresh unit: AMBIENCE as the parameters' defaults have it. */
inline Values freshUnit() { return programLoad (0); }

inline Values with (Values v, orva::Param p, float plain)
{
    v[(size_t) p] = plain;
    return v;
}

/** The program's name as the host lists it: "03 HALL C1". */
inline std::string presetName (int program)
{
    std::ostringstream s;
    s << (program < 9 ? "0" : "") << program + 1 << " " << orva::kPrograms[program].name;
    return s.str();
}

/** Within a hundredth of the smallest step any value takes (0.1 s, 1 ms, 1 dB). */
inline bool same (float expected, double seen) { return std::abs ((double) expected - seen) < 1.0e-3; }

inline std::string format (double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

/** Every value seen against the one expected; the message names each that differs. */
inline ::testing::AssertionResult sameValues (const std::string& what, const Values& expected,
                                              const std::array<std::optional<double>, orva::kNumParams>& seen)
{
    std::ostringstream wrong;
    int n = 0;
    for (size_t i = 0; i < orva::kNumParams; ++i)
    {
        if (seen[i] && same (expected[i], *seen[i]))
            continue;
        wrong << (n++ == 0 ? "" : ", ") << orva::kParameters[i].id << " "
              << (seen[i] ? format (*seen[i]) : std::string ("missing")) << " (expected " << format (expected[i]) << ")";
    }
    if (n == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": " << wrong.str();
}

/** The processor's values read from its state ("decay" -> 5.0). */
inline ::testing::AssertionResult processorHas (const std::string& what, const Values& expected,
                                                const std::map<std::string, double>& state)
{
    std::array<std::optional<double>, orva::kNumParams> seen;
    for (size_t i = 0; i < orva::kNumParams; ++i)
        if (const auto it = state.find (orva::kParameters[i].id); it != state.end())
            seen[i] = it->second;
    return sameValues (what, expected, seen);
}

/** Normalised values port by port, with each port's title. */
inline ::testing::AssertionResult hostShows (const std::string& what, const Values& expected,
                                             const std::vector<std::string>& titles, const std::vector<float>& normalisedValues)
{
    std::array<std::optional<double>, orva::kNumParams> seen;
    for (size_t i = 0; i < orva::kNumParams; ++i)
        for (size_t port = 0; port < titles.size() && port < normalisedValues.size(); ++port)
            if (titles[port] == kRanges[i].title)
                seen[i] = fromNormalised ((orva::Param) i, normalisedValues[port]);
    return sameValues (what, expected, seen);
}
} // namespace hostorder
