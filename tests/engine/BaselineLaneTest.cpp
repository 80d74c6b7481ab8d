// The baseline lane type (SSE2 on x86-64, NEON on aarch64) must do on every
// lane what the scalar lane does on its one float, to the bit: the kernels
// rely on it to give every lane width the same output. Each operation of
// the lane interface is fed values that tell implementations apart (NaN in
// either operand of max and min, signed zeros, infinities, negative
// fractions truncated, negative integers shifted right, one lane set in
// each position of a test across the lanes), and so are the input
// converter and the meters, which run on the baseline lane alone. The
// 256-bit lane's operations are compiled only inside the AVX2 kernels; the
// kernel tests (LinesKernel, WideVectors) hold them to these. A build
// without vector code has nothing here to compare.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/kernels/Converter.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#if ORVA_HAS_VECTOR_BASELINE
namespace
{
using orva::simd::Scalar;
using L = orva::simd::Baseline;
constexpr int W = L::width;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// clang-format off
const std::vector<float> kValues = {
    0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.49999997f, 0.75f, -0.75f, 1.5f, -2.75f, 2.5f, -2.5f,
    1e-30f, -1e-30f, 3.0e-5f, 0.99999994f, 1.0000001f, 123456.7f, -8388607.5f, 2147483520.0f,
    -2147483648.0f, kInf, -kInf, kNaN, -kNaN, 7.0f, -7.0f, 0.125f,
};
// clang-format on

uint32_t bitsOf (float x)
{
    return std::bit_cast<uint32_t> (x);
}

/** The values in groups of the lane width, the last group filled up with
    the first values. */
std::vector<std::vector<float>> groupsOf (const std::vector<float>& values)
{
    std::vector<std::vector<float>> groups;
    for (size_t i = 0; i < values.size(); i += (size_t) W)
    {
        std::vector<float> g ((size_t) W);
        for (size_t k = 0; k < (size_t) W; ++k)
            g[k] = values[(i + k) % values.size()];
        groups.push_back (g);
    }
    return groups;
}

std::vector<float> lanesOf (L::V v)
{
    std::vector<float> out ((size_t) W);
    L::store (out.data(), v);
    return out;
}

std::vector<int> intLanesOf (L::I v)
{
    std::vector<int> out ((size_t) W);
    L::storeInts (out.data(), v);
    return out;
}

/** Every lane of the vector form of op against its scalar form on the
    same values (a, b the lane's operands), compared as bits; with
    anyNaN, a NaN result as any NaN (arithmetic on two NaNs passes on one
    of them, whichever operand order the compiler chose). */
template <typename VectorOp, typename ScalarOp>
void expectLanewise (const char* name, const std::vector<float>& as, const std::vector<float>& bs, VectorOp&& vectorOp, ScalarOp&& scalarOp,
                     bool anyNaN = false)
{
    const auto ga = groupsOf (as), gb = groupsOf (bs);
    for (size_t g = 0; g < ga.size(); ++g)
    {
        const auto got = lanesOf (vectorOp (L::load (ga[g].data()), L::load (gb[g].data())));
        for (size_t k = 0; k < (size_t) W; ++k)
        {
            const auto want = scalarOp (ga[g][k], gb[g][k]);
            if (anyNaN && std::isnan (want))
                EXPECT_TRUE (std::isnan (got[k])) << name << " of " << ga[g][k] << " and " << gb[g][k] << " in lane " << k;
            else
                EXPECT_EQ (bitsOf (got[k]), bitsOf (want)) << name << " of " << ga[g][k] << " and " << gb[g][k] << " in lane " << k;
        }
    }
}

TEST (BaselineLane, FloatOperationsMatchTheScalarLane)
{
    // Every value against every other, so that NaN and the signed zeros meet
    // each other in both operands.
    std::vector<float> as, bs;
    for (const auto a : kValues)
        for (const auto b : kValues)
        {
            as.push_back (a);
            bs.push_back (b);
        }

    // clang-format off
    expectLanewise ("max", as, bs, [] (L::V a, L::V b) { return L::max (a, b); }, [] (float a, float b) { return Scalar::max (a, b); });
    expectLanewise ("min", as, bs, [] (L::V a, L::V b) { return L::min (a, b); }, [] (float a, float b) { return Scalar::min (a, b); });
    expectLanewise ("abs", as, bs, [] (L::V a, L::V) { return L::abs (a); }, [] (float a, float) { return Scalar::abs (a); });
    expectLanewise ("zeroNaN", as, bs, [] (L::V a, L::V) { return L::zeroNaN (a); }, [] (float a, float) { return Scalar::zeroNaN (a); });
    expectLanewise ("zeroNonFinite", as, bs, [] (L::V a, L::V) { return L::zeroNonFinite (a); }, [] (float a, float) { return Scalar::zeroNonFinite (a); });
    expectLanewise ("withSign", as, bs, [] (L::V a, L::V b) { return L::withSign (L::abs (a), L::signOf (b)); },
                    [] (float a, float b) { return Scalar::withSign (Scalar::abs (a), Scalar::signOf (b)); });
    expectLanewise ("oneWhereAtLeast", as, bs, [] (L::V a, L::V) { return L::oneWhereAtLeast (a, 0.5f); }, [] (float a, float) { return Scalar::oneWhereAtLeast (a, 0.5f); });
    expectLanewise ("arithmetic", as, bs, [] (L::V a, L::V b) { return (a + b) * a - 0.5f * b * 3.0f; }, [] (float a, float b) { return (a + b) * a - 0.5f * b * 3.0f; }, true);
    // clang-format on

    // Float to int and back, where the scalar cast is defined (|x| < 2^31).
    std::vector<float> whole;
    for (const auto a : kValues)
        if (std::isfinite (a) && std::abs ((double) a) < 2147483648.0)
            whole.push_back (a);
    expectLanewise (
        "toFloats (wholeOf)", whole, whole, [] (L::V a, L::V) { return L::toFloats (L::wholeOf (a)); },
        [] (float a, float) { return Scalar::toFloats (Scalar::wholeOf (a)); });
    for (const auto& g : groupsOf (whole))
    {
        const auto got = intLanesOf (L::wholeOf (L::load (g.data())));
        for (size_t k = 0; k < (size_t) W; ++k)
            EXPECT_EQ (got[k], Scalar::wholeOf (g[k])) << g[k]; // truncated toward zero
    }
}

TEST (BaselineLane, IntegerOperationsMatchTheScalarLane)
{
    // Pairs whose sum and difference do not overflow (the scalar lane's
    // int arithmetic would be undefined there).
    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    const struct
    {
        int a, b;
    } pairs[] = {
        { 0, 4 },
        { 1, 126 },
        { -1, 127 },
        { 2, -126 },
        { 3, -7 },
        { 4, 1000 },
        { 126, 0x3f800000 },
        { 127, -0x3f800000 },
        { -126, 0x12345678 },
        { most, 0 },
        { least, 0 },
        { 0x3f800000, -1 },
        { -0x3f800000, 1 },
        { 0x12345678, -1 },
        { most - 15, 15 },
        { least + 16, -16 },
    };
    constexpr size_t count = sizeof pairs / sizeof pairs[0];
    for (size_t i = 0; i < count; i += (size_t) W)
    {
        std::vector<int> a ((size_t) W), b ((size_t) W);
        for (size_t k = 0; k < (size_t) W; ++k)
        {
            a[k] = pairs[(i + k) % count].a;
            b[k] = pairs[(i + k) % count].b;
        }
        const auto va = L::loadInts (a.data()), vb = L::loadInts (b.data());
        const struct
        {
            const char* name;
            L::I got;
            int (*want) (int, int);
        } ops[] = {
            { "plus", L::plusInts (va, vb), [] (int x, int y) { return Scalar::plusInts (x, y); } },
            { "minus", L::minusInts (va, vb), [] (int x, int y) { return Scalar::minusInts (x, y); } },
            { "and", L::andInts (va, vb), [] (int x, int y) { return Scalar::andInts (x, y); } },
            { "or", L::orInts (va, vb), [] (int x, int y) { return Scalar::orInts (x, y); } },
            { "xor", L::xorInts (va, vb), [] (int x, int y) { return Scalar::xorInts (x, y); } },
            { "clamp", L::clampInts (va, 0, 3), [] (int x, int) { return Scalar::clampInts (x, 0, 3); } },
            { "shiftRight", L::shiftRightInts<23> (va), [] (int x, int) { return Scalar::shiftRightInts<23> (x); } }, // zeros shifted in
            { "shiftLeft", L::shiftLeftInts<23> (va), [] (int x, int) { return Scalar::shiftLeftInts<23> (x); } },
            { "bits", L::bitsOf (L::ofBits (va)), [] (int x, int) { return Scalar::bitsOf (Scalar::ofBits (x)); } },
        };
        for (const auto& op : ops)
        {
            const auto got = intLanesOf (op.got);
            for (size_t k = 0; k < (size_t) W; ++k)
                EXPECT_EQ (got[k], op.want (a[k], b[k])) << op.name << " of " << a[k] << " and " << b[k];
        }
        EXPECT_EQ (intLanesOf (L::splatInts (a[0])), std::vector<int> ((size_t) W, a[0]));
        EXPECT_EQ (intLanesOf (L::zeroInts()), std::vector<int> ((size_t) W, 0));
    }
}

TEST (BaselineLane, TestsAcrossTheLanesSeeEveryLane)
{
    // One lane at a time passes the test, the others do not; a NaN lane
    // never passes.
    for (int at = 0; at < W; ++at)
    {
        SCOPED_TRACE ("lane " + std::to_string (at));
        std::vector<float> f ((size_t) W, 0.25f);
        std::vector<int> n ((size_t) W, 5), z ((size_t) W, 0);
        f[(size_t) at] = 0.8f;
        const auto v = L::load (f.data());
        EXPECT_TRUE (L::anyAtLeast (v, 0.8f));
        EXPECT_FALSE (L::anyAtLeast (v, std::nextafter (0.8f, 1.0f)));
        EXPECT_TRUE (L::anyAbove (v, std::nextafter (0.8f, 0.0f)));
        EXPECT_FALSE (L::anyAbove (v, 0.8f));
        f[(size_t) at] = kNaN;
        EXPECT_FALSE (L::anyAtLeast (L::load (f.data()), 0.5f));
        EXPECT_FALSE (L::anyAbove (L::load (f.data()), 0.5f));

        n[(size_t) at] = 1;
        EXPECT_TRUE (L::anyBelow (L::loadInts (n.data()), 2));
        EXPECT_FALSE (L::anyBelow (L::loadInts (n.data()), 1));
        n[(size_t) at] = -3; // signed: below, not above
        EXPECT_TRUE (L::anyBelow (L::loadInts (n.data()), 2));
        EXPECT_FALSE (L::anyAbove (L::loadInts (n.data()), 5));
        n[(size_t) at] = 9;
        EXPECT_TRUE (L::anyAbove (L::loadInts (n.data()), 8));
        EXPECT_FALSE (L::anyAbove (L::loadInts (n.data()), 9));

        EXPECT_FALSE (L::anyNonZero (L::loadInts (z.data())));
        z[(size_t) at] = (int) 0x80000000u;
        EXPECT_TRUE (L::anyNonZero (L::loadInts (z.data())));
    }
}

TEST (BaselineLane, ShufflesPutEachValueWhereTheScalarFormsTakeIt)
{
    std::vector<float> x ((size_t) W);
    for (size_t k = 0; k < (size_t) W; ++k)
        x[k] = 1.0f + (float) k * (float) k + 0.1f * (float) k;

    // The butterflies: the lower lane of each pair the sum, the upper one
    // the lower minus the upper.
    const auto b1 = lanesOf (L::butterfly<1> (L::load (x.data())));
    const auto b2 = lanesOf (L::butterfly<2> (L::load (x.data())));
    for (size_t k = 0; k < (size_t) W; ++k)
    {
        const auto p1 = k ^ 1u, p2 = k ^ 2u;
        EXPECT_EQ (bitsOf (b1[k]), bitsOf ((k & 1u) == 0 ? x[k] + x[p1] : x[p1] - x[k])) << k;
        EXPECT_EQ (bitsOf (b2[k]), bitsOf ((k & 2u) == 0 ? x[k] + x[p2] : x[p2] - x[k])) << k;
    }

    const float two[2] = { 0.3f, -0.7f };
    const auto alternating = lanesOf (L::alternate (two));
    for (size_t k = 0; k < (size_t) W; ++k)
        EXPECT_EQ (alternating[k], two[k & 1u]) << k;

    // A block of width x width: lane j of row i becomes lane i of row j.
    L::V rows[W];
    for (int i = 0; i < W; ++i)
    {
        std::vector<float> r ((size_t) W);
        for (int j = 0; j < W; ++j)
            r[(size_t) j] = (float) (10 * i + j);
        rows[i] = L::load (r.data());
    }
    L::transpose (rows);
    for (int j = 0; j < W; ++j)
    {
        const auto r = lanesOf (rows[j]);
        for (int i = 0; i < W; ++i)
            EXPECT_EQ (r[(size_t) i], (float) (10 * i + j)) << "row " << j << " lane " << i;
    }

    // The largest lane passes NaN over, as the meters need.
    for (int at = 0; at < W; ++at)
    {
        std::vector<float> m ((size_t) W, 0.25f);
        m[(size_t) at] = 0.75f;
        EXPECT_EQ (L::largest (L::load (m.data())), 0.75f) << at;
        m[(size_t) at] = kNaN;
        EXPECT_EQ (L::largest (L::load (m.data())), 0.25f) << at;
    }
    EXPECT_EQ (bitsOf (L::largest (L::zero())), bitsOf (0.0f));
}

TEST (BaselineLane, FourPointsAreEachLanesOwnWrappedOrWhole)
{
    constexpr int size = 16, mask = size - 1;
    std::vector<std::vector<float>> buffers ((size_t) W, std::vector<float> (size));
    const float* b[W];
    for (size_t k = 0; k < (size_t) W; ++k)
    {
        for (int i = 0; i < size; ++i)
            buffers[k][(size_t) i] = (float) (100 * (int) k + i);
        b[k] = buffers[k].data();
    }

    // Each lane's oldest point somewhere else: inside the buffer, at its
    // last three samples (the points wrap) and past its end (masked).
    for (const int shift : { 0, 5, 11, 13, 14, 15, 16, 29, -3 })
    {
        SCOPED_TRACE ("from " + std::to_string (shift));
        int from[W];
        for (int k = 0; k < W; ++k)
            from[k] = shift + 3 * k;
        L::V p[4];
        L::fourPoints (b, from, mask, p[0], p[1], p[2], p[3]);
        for (int j = 0; j < 4; ++j)
        {
            const auto got = lanesOf (p[j]);
            for (int k = 0; k < W; ++k)
            {
                Scalar::V want[4];
                const float* own[1] = { b[k] };
                const int at[1] = { from[k] };
                Scalar::fourPoints (own, at, mask, want[0], want[1], want[2], want[3]);
                EXPECT_EQ (got[(size_t) k], want[j]) << "point " << j << " lane " << k;
            }
        }

        bool whole = true;
        for (int k = 0; k < W; ++k)
            whole = whole && from[k] >= 0 && from[k] + 3 <= mask;
        if (! whole)
            continue;
        L::V q[4];
        L::fourPointsWhole (b, from, q[0], q[1], q[2], q[3]);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (lanesOf (q[j]), lanesOf (p[j])) << "point " << j;
    }
}

/** A stretch of input that tells converters apart: the special values,
    then loud noise, with a length that is no whole number of groups. */
std::vector<float> converterInput()
{
    auto values = kValues;
    const float more[] = { 0.24999999f, 0.12499999f, 0.5f + 0.5f / 2048.0f, -(0.25f + 0.5f / 4096.0f), 0.5f / 16384.0f, 0.49f / 16384.0f, 1e-40f };
    values.insert (values.end(), std::begin (more), std::end (more));
    const auto noise = enginetest::noise (1001, 23u, 1.4f);
    values.insert (values.end(), noise.begin(), noise.end());
    return values;
}

void expectSameBits (const std::vector<float>& got, const std::vector<float>& want, const char* what)
{
    ASSERT_EQ (got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ (bitsOf (got[i]), bitsOf (want[i])) << what << " at " << i;
}

TEST (BaselineLane, InputConverterAndMetersGiveTheScalarLanesBits)
{
    const auto input = converterInput();
    const auto n = (int) input.size();

    auto vector = input, scalar = input;
    orva::kernels::convertBlock<L> (vector.data(), n);
    orva::kernels::convertBlock<Scalar> (scalar.data(), n);
    expectSameBits (vector, scalar, "convertBlock");

    vector = scalar = input;
    orva::kernels::silenceNonFinite<L> (vector.data(), n);
    orva::kernels::silenceNonFinite<Scalar> (scalar.data(), n);
    expectSameBits (vector, scalar, "silenceNonFinite");

    auto reversed = std::vector<float> (input.rbegin(), input.rend());
    for (const int len : { n, n - 1, 3, W + 1 })
    {
        SCOPED_TRACE (len);
        EXPECT_EQ (bitsOf (orva::kernels::blockPeak<L> (input.data(), reversed.data(), len)),
                   bitsOf (orva::kernels::blockPeak<Scalar> (input.data(), reversed.data(), len)));

        auto dryV = input, dryS = input;
        std::vector<float> wetV ((size_t) n), wetS ((size_t) n);
        const auto peakV = orva::kernels::convertChannel<L> (dryV.data(), wetV.data(), 0.7f, len);
        const auto peakS = orva::kernels::convertChannel<Scalar> (dryS.data(), wetS.data(), 0.7f, len);
        EXPECT_EQ (bitsOf (peakV), bitsOf (peakS));
        expectSameBits (wetV, wetS, "convertChannel wet");
        expectSameBits (dryV, dryS, "convertChannel dry");
    }
}

} // namespace
#endif
