// The reverb lines' kernel is written once over a lane type, and every lane
// type must give the same bits: the scalar lane is what the builds without
// vector code run, the 128-bit lanes what every x86-64 (SSE2) and aarch64
// (NEON) processor runs, the 256-bit lanes what x86 runs with AVX2. Each
// build holds every vector lane type it has to the scalar one (under
// scripts/portability aarch64, the NEON lane). Each case sets the eight
// lines up to take one of the kernel's paths (steady streams, reads
// sample by sample, clamped reads under two samples, reads and writes
// across the end of the buffers, runs that are no whole number of vector
// groups, modulator segments ending inside a run) and compares every output
// sample, every line sample and every state the kernel carries.

#include <gtest/gtest.h>

#include "engine/LaneTypes.h"
#include "engine/kernels/Lines.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 1024;
constexpr int kMask = kSize - 1;

struct Case
{
    const char* name;
    bool modulated;
    int length;  // samples of delay of line 0; line k adds 7 k
    float depth; // modulation depth in samples
    int period;  // samples per modulator segment (line k adds k)
    int startAt; // write position of the first run
    int runs;
    int count; // samples per run
};

// clang-format off
constexpr Case kCases[] = {
    { "steady streams",               true,  300, 0.001f, 4000, 100,  4, 128 },
    { "reads sample by sample",       true,  300, 40.0f,  9,    100,  4, 128 },
    { "clamped reads under two",      true,  3,   1.3f,   5,    100,  6, 1   },
    { "streams across the end",       true,  300, 0.001f, 4000, 1000, 4, 100 },
    { "reads across the end",         true,  200, 25.0f,  3,    1010, 5, 77  },
    { "no whole group of lanes",      true,  150, 6.0f,   2,    500,  9, 13  },
    { "fixed reads",                  false, 250, 0.0f,   16,   990,  4, 128 },
    { "fixed reads, short runs",      false, 60,  0.0f,   16,   5,    11, 3  },
};
// clang-format on

size_t samplesOf (const Case& c)
{
    return (size_t) std::max (0, c.runs * c.count);
}

/** Everything the kernel reads and changes, laid out so that two of them
    start equal and can be compared to the bit. */
struct Network
{
    orva::LineCoefficients coefs;
    orva::LineState state;
    std::vector<std::vector<float>> data = std::vector<std::vector<float>> (8, std::vector<float> (kSize));
    orva::LineModulators mods;
    std::vector<float> el, er;
    int wp = 0;

    explicit Network (const Case& c)
    {
        mx::Lcg noise { 12345u };
        for (int k = 0; k < 8; ++k)
        {
            const auto uk = (size_t) k;
            for (auto& x : data[uk])
                x = 0.95f * noise.draw(); // loud enough for the limiter
            coefs.dampCoef[k] = 0.3f + 0.05f * (float) k;
            coefs.crossCoef[k] = 0.9f + 0.01f * (float) k;
            coefs.gainHigh[k] = 0.71f + 0.02f * (float) k;
            coefs.gainLow[k] = 0.83f + 0.015f * (float) k;
            coefs.lineLen[uk] = c.length + 7 * k;
            coefs.lineDelay[k] = (float) coefs.lineLen[uk] - c.depth;
            state.dampState[k] = 0.1f * noise.draw();
            state.crossState[k] = 0.1f * noise.draw();
            mods.value[k] = noise.draw();
            mods.step[k] = 0.01f * noise.draw();
            mods.countdown[k] = 1 + k;
            mods.seed[k] = 777u + (uint32_t) k;
            mods.period[k] = c.period + k;
        }
        const auto n = samplesOf (c);
        el.assign (n, 0.0f);
        er.assign (n, 0.0f);
        for (size_t i = 0; i < n; ++i)
        {
            el[i] = 0.2f * noise.draw();
            er[i] = 0.2f * noise.draw();
        }
        wp = c.startAt;
    }

    template <typename L>
    void run (const Case& c, const std::vector<float>& u0, const std::vector<float>& u1)
    {
        orva::LineNetwork ln;
        static_cast<orva::LineState&> (ln) = state;
        ln.c = &coefs;
        for (size_t k = 0; k < 8; ++k)
            ln.data[k] = data[k].data();
        ln.mods = &mods;
        ln.depth = c.depth;
        for (int r = 0; r < c.runs; ++r)
        {
            const auto at = (size_t) (r * c.count);
            orva::kernels::lines<L> (ln, c.modulated, wp, kMask, u0.data() + at, u1.data() + at, 0.8f, el.data() + at, er.data() + at, c.count);
            wp = (wp + c.count) & kMask;
        }
        state = ln;
    }
};

bool sameBits (const void* a, const void* b, size_t bytes)
{
    return std::memcmp (a, b, bytes) == 0;
}

/** Where two float vectors first differ in their bits, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<uint32_t> (a[i]) != std::bit_cast<uint32_t> (b[i]))
            return (long) i;
    return -1;
}

void expectSame (const Network& want, const Network& got)
{
    EXPECT_EQ (firstDifference (want.el, got.el), -1) << "left output";
    EXPECT_EQ (firstDifference (want.er, got.er), -1) << "right output";
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (firstDifference (want.data[k], got.data[k]), -1) << "line " << k;
    EXPECT_TRUE (sameBits (&want.state, &got.state, sizeof want.state)) << "filter state";
    EXPECT_TRUE (sameBits (&want.mods, &got.mods, sizeof want.mods)) << "modulators";
    EXPECT_EQ (want.wp, got.wp);
}

class LinesKernel : public ::testing::TestWithParam<Case>
{
};

TEST_P (LinesKernel, EveryLaneTypeGivesTheSameBits)
{
    const auto& c = GetParam();
    std::vector<float> u0 (samplesOf (c)), u1 (u0.size());
    mx::Lcg noise { 99u };
    for (size_t i = 0; i < u0.size(); ++i)
    {
        u0[i] = 0.7f * noise.draw();
        u1[i] = 0.7f * noise.draw();
    }

    const Network start (c);
    Network scalar = start;
    scalar.run<orva::simd::Scalar> (c, u0, u1);

    // The case must move the lines for the comparison to mean anything.
    ASSERT_NE (firstDifference (scalar.el, start.el), -1);
    ASSERT_NE (firstDifference (scalar.data[3], start.data[3]), -1);

    int compared = 0;
    enginetest::forEachVectorLane ([&] (auto lane) {
        using L = decltype (lane);
        SCOPED_TRACE (enginetest::laneName<L>());
        Network vector = start;
        vector.run<L> (c, u0, u1);
        expectSame (scalar, vector);
        ++compared;
    });
    if (compared == 0)
        GTEST_SKIP() << "this build has no vector lane type";
}

INSTANTIATE_TEST_SUITE_P (Engine, LinesKernel, ::testing::ValuesIn (kCases), [] (const auto& info) {
    std::string name = info.param.name;
    for (auto& ch : name)
        if (! std::isalnum ((unsigned char) ch))
            ch = '_';
    return name;
});

} // namespace
