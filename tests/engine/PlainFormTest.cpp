// Every algorithm as the unit runs it (run-wise stages, several lines or
// samples per vector, the fast Hadamard transform, four-sample filter
// steps) against its plain per-sample form (engine/PlainForms.cpp), output
// stage included, on every lane type of the build (engine/LaneTypes.h).
//
// With both low-passes made transparent every path must give the plain
// form's bits: the kernels only reorder work, never the arithmetic of a
// sample. With the real low-passes the scalar path still must; the vector
// paths advance the low-passes four samples a step, whose products are
// rounded in another order, so they are held to a stated bound instead.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/LaneTypes.h"

#include <cmath>
#include <string>
#include <vector>

using enginetest::paramsFor;
using enginetest::prepare;

namespace
{
constexpr float fs = 48000.0f;

// The low-passes' four-sample steps differ from the plain recurrence by a
// float's rounding of each step (about 1e-7 of full scale); over these
// renders the feedback of the lines and echoes grows that to under 1e-6. A
// wrong tap, gain or order of stages shows up at 1e-3 and more.
constexpr double kStepRounding = 5e-6;

struct Case
{
    const char* name;
    int program;
    float decay; // < 0: the program's load value
    int block;
    float laterDecay = -1.0f; // >= 0: the decay for the second half
};

// clang-format off
const Case kCases[] = {
    { "Ambience",     0,  -1.0f, 256 },
    { "AmbienceHeld", 0,  9.9f,  64, 9.0f },
    { "RoomA1",       1,  -1.0f, 256 },
    { "HallC1",       2,  -1.0f, 32 },
    { "PlateA1",      3,  -1.0f, 256 },
    { "HallB3",       4,  -1.0f, 1000 },
    { "Chorus",       5,  -1.0f, 256 },
    { "ChorusDeep",   5,  9.9f,  33 },
    { "Echo",         6,  -1.0f, 128 },
    { "EchoLoud",     6,  9.9f,  2048 },
    { "Nonlin2",      7,  -1.0f, 256 },
    { "Reverse1",     8,  -1.0f, 100 },
    { "Reverse2",     9,  -1.0f, 256 },
    { "FreezeClear",  10, 0.0f,  256 },
    { "FreezeHold",   10, 0.5f,  128, 0.1f },
    { "FreezeAdd",    10, 0.5f,  256 },
    { "RoomA0",       11, -1.0f, 1 },
    { "RoomB1",       12, -1.0f, 256 },
    { "HallA1",       13, -1.0f, 2048 },
    { "PlateB1",      14, -1.0f, 17 },
    { "Delay",        15, 9.9f,  256 },
    { "ImageP1",      16, -1.0f, 64 },
    { "Nonlin1",      17, 0.1f,  500 },
};
// clang-format on

struct Rendered
{
    std::vector<float> optimised, plain;
    bool optimisedClipped = false, plainClipped = false;
};

/** The case through two copies of one prepared engine, one as the unit runs
    it on the given path, one in the plain form, in varying block lengths
    that cross every chunk and run boundary. Left then right output. */
Rendered render (const Case& c, orva::simd::Path path, bool transparentFilters)
{
    auto p = paramsFor (c.program);
    if (c.decay >= 0.0f)
        p.decay = c.decay;
    if (c.program == 0 && c.decay >= 9.85f)
        p.low = p.high = 0; // the held AMBIENCE

    orva::OrvaEngine fast;
    prepare (fast, fs, p);
    if (transparentFilters)
    {
        enginetest::bypassInputFilter (fast);
        fast.output.design (mx::Biquad {});
    }
    auto plain = fast;
    fast.scalarLanes = path == orva::simd::Path::scalar;
    fast.wideVectors = path == orva::simd::Path::wide;

    // Long enough for the longest line to come round several times; loud
    // enough that some writes reach the limiters' knees.
    constexpr int n = 12000;
    auto fastL = enginetest::noise (n, 11u, 0.9f), fastR = enginetest::noise (n, 12u, 0.9f);
    auto plainL = fastL, plainR = fastR;
    for (int i = 0, b = 0; i < n; ++b)
    {
        const auto len = std::min (n - i, c.block + (b % 3) * (c.block / 2 + 1));
        if (c.laterDecay >= 0.0f && i >= n / 2)
            p.decay = c.laterDecay;
        fast.update (p);
        plain.update (p);
        fast.process (fastL.data() + i, fastR.data() + i, len);
        plain.processPlain (plainL.data() + i, plainR.data() + i, len);
        i += len;
    }

    Rendered r;
    r.optimised = fastL;
    r.optimised.insert (r.optimised.end(), fastR.begin(), fastR.end());
    r.plain = plainL;
    r.plain.insert (r.plain.end(), plainR.begin(), plainR.end());
    r.optimisedClipped = fast.clipped;
    r.plainClipped = plain.clipped;
    return r;
}

class PlainForm : public ::testing::TestWithParam<Case>
{
};

TEST_P (PlainForm, EveryPathGivesThePlainFormsBitsWithTransparentLowPasses)
{
    for (const auto& path : enginetest::pathsOfThisBuild())
    {
        SCOPED_TRACE (path.name);
        const auto r = render (GetParam(), path.path, true);
        EXPECT_GT (enginetest::peak (r.plain), 0.01) << "the program must sound for the comparison to mean anything";
        const auto difference = enginetest::bitDifference (r.optimised, r.plain);
        EXPECT_EQ (difference.count, 0u) << "first at " << difference.first;
        EXPECT_EQ (r.optimisedClipped, r.plainClipped);
    }
}

TEST_P (PlainForm, EveryPathFollowsThePlainFormWithTheLowPasses)
{
    for (const auto& path : enginetest::pathsOfThisBuild())
    {
        SCOPED_TRACE (path.name);
        const auto r = render (GetParam(), path.path, false);
        EXPECT_GT (enginetest::peak (r.plain), 0.01) << "the program must sound for the comparison to mean anything";
        if (path.path == orva::simd::Path::scalar)
        {
            const auto difference = enginetest::bitDifference (r.optimised, r.plain);
            EXPECT_EQ (difference.count, 0u) << "first at " << difference.first;
            continue;
        }
        double worst = 0.0;
        for (size_t i = 0; i < r.plain.size(); ++i)
            worst = std::max (worst, (double) std::abs (r.optimised[i] - r.plain[i]));
        EXPECT_LT (worst, kStepRounding);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryAlgorithm, PlainForm, ::testing::ValuesIn (kCases), [] (const auto& info) { return std::string (info.param.name); });
} // namespace
