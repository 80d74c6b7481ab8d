// The reverberation programs: input low-pass, pre-delay, four allpass
// diffusers per channel, eight modulated lines fed back through an 8x8
// Hadamard matrix with damping and a two-band decay, a fixed output matrix,
// plus 14 early reflections tapped from the pre-delay lines.

#include "engine/OrvaEngine.h"

#include "engine/SoftClip.h"

#include <cmath>

namespace orva
{

namespace
{
// Sylvester-ordered Hadamard matrix of order 8: +1 where row and column share
// an even number of 1-bits.
constexpr int hadamardSign (int k, int j) noexcept
{
    auto bits = k & j;
    int count = 0;
    while (bits != 0)
    {
        count += bits & 1;
        bits >>= 1;
    }
    return (count & 1) == 0 ? 1 : -1;
}

struct HadamardTable
{
    float h[8][8];
    constexpr HadamardTable() : h {}
    {
        for (int k = 0; k < 8; ++k)
            for (int j = 0; j < 8; ++j)
                h[k][j] = (float) hadamardSign (k, j);
    }
};

constexpr HadamardTable hadamard;
constexpr float orthoScale = 0.35355338f; // 1/sqrt(8)
} // namespace

void OrvaEngine::processReverb (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto fs = sampleRate;
    const auto p = std::max (1.0f, params.predelay * 0.001f * fs);
    const auto pi = (int) p;

    // Input feed and the freeze modes.
    float g = 1.0f;
    bool inputShut = false;
    if (type == 10)
    {
        const auto k = (int) std::lround (params.decay * 10.0f);
        if (k <= 0)
        {
            // Mode 0: the held sound is wiped once and the network rings out
            // with the shortest decay.
            if (! freezeCleared)
            {
                for (auto& line : lines)
                    line.clear();
                freezeCleared = true;
            }
            frozen = false;
        }
        else
        {
            // Mode 0.1 holds the sound and shuts the input out; 0.2 and
            // above hold it and keep adding to it.
            freezeCleared = false;
            frozen = true;
            inputShut = k == 1;
            g = inputShut ? 0.0f : 1.0f;
        }
        update (params);
    }
    else if (type == 0 && params.decay >= 9.85f && params.low == 0 && params.high == 0)
    {
        // AMBIENCE at the top of its range with flat filters holds for ever.
        if (! frozen)
        {
            frozen = true;
            update (params);
        }
    }
    else if (frozen)
    {
        frozen = false;
        update (params);
    }

    const auto gate = (inputShut && frozen) ? 0.0f : 1.0f;
    const auto feed = lineInput * gate;

    float erR[14], erL[14];
    int erTap[14];
    const bool hasEr = erLevel > 0.0f;
    for (size_t j = 0; j < 14; ++j)
    {
        erTap[j] = erDelay[j] + pi;
        erL[j] = 1.0f - erPan[j];
        erR[j] = erPan[j];
    }

    float lineDelay[8];
    for (size_t k = 0; k < 8; ++k)
        lineDelay[k] = (float) lineLen[k] - modDepth;

    float dampState[8], crossState[8], dampCoef[8], crossCoef[8], gainLow[8], gainHigh[8];
    for (size_t k = 0; k < 8; ++k)
    {
        const auto& f = lineFilters[k];
        dampState[k] = f.dampState;
        crossState[k] = f.crossState;
        dampCoef[k] = f.dampCoef;
        crossCoef[k] = f.crossCoef;
        gainLow[k] = f.gainLow;
        gainHigh[k] = f.gainHigh;
    }

    const bool modulated = modDepth > 0.0f;
    const auto depth = modDepth;

    for (int i = 0; i < n; ++i)
    {
        const auto a0 = inFilter[0].process (inL[i]);
        const auto a1 = inFilter[1].process (inR[i]);
        pre[0].write (a0 * g);
        pre[1].write (a1 * g);

        float el = 0.0f, er = 0.0f;
        if (hasEr)
        {
            for (size_t j = 0; j < 14; ++j)
            {
                const auto v = pre[j & 1].tap (erTap[j]) * erGain[j];
                el += erL[j] * v;
                er += erR[j] * v;
            }
        }

        auto u0 = pre[0].tapFrac (p);
        auto u1 = pre[1].tapFrac (p);
        for (auto& ap : diffusers[0])
            u0 = ap.process (u0);
        for (auto& ap : diffusers[1])
            u1 = ap.process (u1);

        float o[8];
        for (size_t k = 0; k < 8; ++k)
        {
            float v;
            if (modulated)
            {
                const auto w = lineMod[k].process();
                v = lines[k].tapFrac (lineDelay[k] - w * depth);
            }
            else
            {
                v = lines[k].tap (lineLen[k]);
            }

            const auto lp = v + dampCoef[k] * (dampState[k] - v);
            dampState[k] = lp;
            const auto lo = lp + crossCoef[k] * (crossState[k] - lp);
            crossState[k] = lo;
            o[k] = (lp - lo) * gainHigh[k] + lo * gainLow[k];
        }

        float mix[8];
        for (size_t k = 0; k < 8; ++k)
            mix[k] = 0.0f;
        for (size_t j = 0; j < 8; ++j)
            for (size_t k = 0; k < 8; ++k)
                mix[k] += hadamard.h[k][j] * o[j];

        const float in[2] = { u0 * feed, u1 * feed };
        for (size_t k = 0; k < 8; ++k)
            lines[k].write (mx::softClip (in[k & 1] + orthoScale * mix[k], 0.8f, 0.2f));

        outL[i] = ((o[1] + o[5]) * 0.6f + (o[0] - o[2] + o[4] - o[6])) * 0.5f * 1.3f + el;
        outR[i] = ((o[1] - o[3] + o[5] - o[7]) + (o[2] + o[6]) * 0.6f) * 0.5f * 1.3f + er;
    }

    for (size_t k = 0; k < 8; ++k)
    {
        lineFilters[k].dampState = dampState[k];
        lineFilters[k].crossState = crossState[k];
    }
}

} // namespace orva
