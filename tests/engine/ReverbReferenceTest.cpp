// The optimised reverb network (run-wise stages, several lines per vector,
// the fast Hadamard transform) against the network written out plainly, one
// sample and one primitive at a time, on a copy of the same engine.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

#include <cmath>

using enginetest::paramsFor;
using enginetest::prepare;

namespace
{
constexpr float fs = 48000.0f;

/** +1 where row k and column j share an even number of 1-bits. */
float hadamardEntry (int k, int j)
{
    int bits = 0;
    for (int x = k & j; x != 0; x >>= 1)
        bits += x & 1;
    return (bits & 1) == 0 ? 1.0f : -1.0f;
}

/** The whole network per sample, from the engine's own voicing, coefficients
    and primitives. Block-level work (the pre-delay, and the freeze modes
    through the engine's holdForBlock()) is done for each block of the same
    length as the engine under test. */
struct PlainReverb
{
    orva::OrvaEngine e;

    void block (const float* inL, const float* inR, float* outL, float* outR, int n)
    {
        const auto p = std::max (1.0f, e.params.predelay * 0.001f * e.sampleRate);
        const auto pi = (int) p;

        // The freeze modes are the engine's own block-level decision
        // (pinned by the freeze tests); the network below is written out.
        const auto hold = e.holdForBlock();
        const auto g = hold.input;
        const auto gate = hold.gate;

        for (int i = 0; i < n; ++i)
        {
            const float x[2] = { inL[i], inR[i] };
            float u[2];
            for (size_t c = 0; c < 2; ++c)
                e.pre[c].write (e.inFilter[c].process (x[c]) * g);

            float erL = 0.0f, erR = 0.0f;
            if (e.erLevel > 0.0f)
                for (size_t j = 0; j < 14; ++j)
                {
                    const auto v = e.pre[j % 2].tap (e.erDelay[j] + pi) * e.erGain[j];
                    erL += (1.0f - e.erPan[j]) * v;
                    erR += e.erPan[j] * v;
                }

            for (size_t c = 0; c < 2; ++c)
            {
                u[c] = e.pre[c].tapFrac (p);
                for (auto& ap : e.diffusers[c])
                    u[c] = ap.process (u[c]);
            }

            float o[8];
            for (size_t k = 0; k < 8; ++k)
            {
                const auto w = e.lineMod[k].process();
                const auto v = e.lines[k].tapFrac ((float) e.lineLen[k] - e.modDepth - w * e.modDepth);
                const auto& f = e.lineFilters[k];
                auto& damp = e.lineState.dampState[k];
                auto& cross = e.lineState.crossState[k];
                const auto lp = v + f.dampCoef * (damp - v);
                damp = lp;
                const auto lo = lp + f.crossCoef * (cross - lp);
                cross = lo;
                o[k] = (lp - lo) * f.gainHigh + lo * f.gainLow;
            }
            for (size_t k = 0; k < 8; ++k)
            {
                float mix = 0.0f;
                for (size_t j = 0; j < 8; ++j)
                    mix += hadamardEntry ((int) k, (int) j) * o[j];
                const auto s = u[k % 2] * e.lineInput * gate + 0.35355338f * mix;
                e.lines[k].write (mx::softClip (s, 0.8f, 0.2f));
            }

            outL[i] = ((o[1] + o[5]) * 0.6f + (o[0] - o[2] + o[4] - o[6])) * 0.5f * 1.3f + erL;
            outR[i] = ((o[1] - o[3] + o[5] - o[7]) + (o[2] + o[6]) * 0.6f) * 0.5f * 1.3f + erR;
        }
    }
};

struct Case
{
    const char* name;
    int program;
    float decay; // < 0: the program's load value
    int block;
    float laterDecay = -1.0f; // >= 0: the decay for the second half
};

class ReverbReference : public ::testing::TestWithParam<Case>
{
};

TEST_P (ReverbReference, OptimisedNetworkMatchesThePlainOneWithinRounding)
{
    const auto c = GetParam();
    auto p0 = paramsFor (c.program);
    if (c.decay >= 0.0f)
        p0.decay = c.decay;
    if (c.program == 0 && c.decay >= 9.85f)
        p0.low = p0.high = 0; // the held AMBIENCE

    // Both the 128-bit path and, where the processor has it, the 256-bit one,
    // which must agree with it to the bit.
    std::vector<float> narrowL;
    for (const bool wide : { false, orva::OrvaEngine::hasWideVectors() })
    {
        SCOPED_TRACE (wide ? "256-bit lines" : "128-bit lines");
        orva::OrvaEngine fast;
        prepare (fast, fs, p0);
        fast.wideVectors = wide;
        PlainReverb plain { fast };
        auto p = p0;
        // Long enough for the longest line to come round several times; loud
        // enough that some writes reach the limiter's knee.
        constexpr int n = 12000;
        const auto inL = enginetest::noise (n, 11u, 0.9f);
        const auto inR = enginetest::noise (n, 12u, 0.9f);
        std::vector<float> fastL (n), fastR (n), plainL (n), plainR (n);

        // Varying block lengths cross every chunk and run boundary.
        for (int i = 0, b = 0; i < n; ++b)
        {
            const auto len = std::min (n - i, c.block + (b % 3) * (c.block / 2 + 1));
            if (c.laterDecay >= 0.0f && i >= n / 2)
                p.decay = c.laterDecay;
            fast.update (p);
            plain.e.update (p);
            fast.processReverb (inL.data() + i, inR.data() + i, fastL.data() + i, fastR.data() + i, len);
            plain.block (inL.data() + i, inR.data() + i, plainL.data() + i, plainR.data() + i, len);
            i += len;
        }

        double worst = 0.0, level = 0.0;
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            worst = std::max ({ worst, (double) std::abs (fastL[i] - plainL[i]), (double) std::abs (fastR[i] - plainR[i]) });
            level = std::max ({ level, (double) std::abs (plainL[i]), (double) std::abs (plainR[i]) });
        }
        EXPECT_GT (level, 0.05) << "the network must actually sound for the comparison to mean anything";
        EXPECT_LT (worst, 1e-5) << "largest difference " << worst;
        if (! wide)
            narrowL = fastL;
        else
            EXPECT_EQ (fastL, narrowL);
    }
}

INSTANTIATE_TEST_SUITE_P (
    EveryRoom, ReverbReference,
    ::testing::Values (Case { "Ambience", 0, -1.0f, 256 }, Case { "AmbienceHeld", 0, 9.9f, 64, 9.0f },
                       Case { "RoomA1", 1, -1.0f, 256 }, Case { "HallC1", 2, -1.0f, 32 },
                       Case { "PlateA1", 3, -1.0f, 256 }, Case { "HallB3", 4, -1.0f, 1000 },
                       Case { "FreezeClear", 10, 0.0f, 256 }, Case { "FreezeHold", 10, 0.5f, 128, 0.1f },
                       Case { "FreezeAdd", 10, 0.5f, 256 }, Case { "RoomA0", 11, -1.0f, 1 },
                       Case { "RoomB1", 12, -1.0f, 256 }, Case { "HallA1", 13, -1.0f, 2048 },
                       Case { "PlateB1", 14, -1.0f, 17 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
