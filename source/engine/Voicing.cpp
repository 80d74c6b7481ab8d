#include "engine/Voicing.h"

#include "engine/Filters.h"
#include "engine/RandomLfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orva
{

namespace
{
constexpr ReverbVoicing kDefaultVoicing { 50, 1.0f, 0.2f, 0.7f, 0.595f, 0.3f, 20, 0.5f, 0.0004f };

constexpr ReverbVoicing kVoicing[15] = {
    { 52, 1.0f, 0.15f, 0.72f, 0.612f, 0.18f, 18, 0.55f, 0.00045f },
    { 24, 0.8181818f, 0.75f, 0.55f, 0.4675f, 0.75f, 22, 0.5f, 0.00015f },
    { 70, 1.0909091f, 0.3f, 0.62f, 0.527f, 0.95f, 55, 0.45f, 0.00055f },
    { 36, 0.9090909f, 0.45f, 0.78f, 0.663f, 0.05f, 6, 0.52f, 0.0003f },
    { 72, 1.0909091f, 0.25f, 0.65f, 0.5525f, 0.55f, 60, 0.47f, 0.00055f },
    kDefaultVoicing,
    kDefaultVoicing,
    kDefaultVoicing,
    kDefaultVoicing,
    kDefaultVoicing,
    { 60, 1.0909091f, 0.1f, 0.7f, 0.595f, 0.0f, 1, 0.5f, 0.0002f },
    { 24, 0.8181818f, 0.8f, 0.55f, 0.4675f, 0.8f, 22, 0.52f, 0.00015f },
    { 14, 1.0909091f, 0.35f, 0.7f, 0.595f, 0.55f, 12, 0.55f, 0.0001f },
    { 66, 1.1272727f, 0.2f, 0.7f, 0.595f, 0.5f, 48, 0.47f, 0.0006f },
    { 42, 1.0f, 0.4f, 0.8f, 0.68f, 0.05f, 6, 0.52f, 0.00035f },
};

constexpr float apMs[2][numDiffusers] = { { 4.7f, 3.6f, 12.7f, 9.3f }, { 5.1f, 3.3f, 13.9f, 8.6f } }; // left, right
constexpr int primes[numLines] = { 0, 3, 7, 11, 13, 17, 19, 23 };
constexpr float ratios[numLines] = { 0.62f, 0.71f, 0.79f, 0.88f, 0.97f, 1.07f, 1.18f, 1.31f };

// Wet output trim in dB by algorithm type.
constexpr float trimDb[18] = { 1.5f, 0, -2.3f, 0.5f, 1, 6, 0, 2.8f, 7.5f, 7.5f, -7, -1, 0, 0.9f, 0, 2.5f, 5, 2.8f };
} // namespace

const ReverbVoicing& voicingOf (int t) noexcept
{
    return (t >= 0 && t < 15) ? kVoicing[t] : kDefaultVoicing;
}

std::array<int, numLines> lineLengths (const ReverbVoicing& v, float fs) noexcept
{
    const auto s = v.density > 0.5f ? 0.55f : v.spread;
    const auto base = v.sizeMs * 0.001f * fs;
    std::array<int, numLines> len {};
    for (size_t k = 0; k < numLines; ++k)
        len[k] = std::max (40, (int) ((1.0f + (ratios[k] - 1.0f) * s) * base) + primes[k]);
    return len;
}

float diffuserDelay (size_t c, size_t j, float fs) noexcept
{
    return std::max (2.0f, std::floor (apMs[c][j] * 0.001f * fs));
}

float diffuserGain (const ReverbVoicing& v, size_t j) noexcept
{
    return j < 2 ? v.apGainA : v.apGainB;
}

Reflections reflectionsOf (int t, const ReverbVoicing& v, float fs) noexcept
{
    Reflections er;
    mx::Lcg rng { (uint32_t) t + 4660u };
    for (size_t j = 0; j < numReflections; ++j)
    {
        const auto at = (0.4f * rng.draw() + (float) j + 0.5f) / (float) numReflections;
        const auto d = (int) ((at * v.erSpreadMs + 2.0f) * 0.001f * fs);
        er.delay[j] = d > 0 ? d : 1;

        auto g = 0.9f - 0.6f * at;
        if (rng.draw() <= 0.0f)
            g = -g;
        er.gain[j] = g * v.erLevel;
        er.pan[j] = 0.45f * rng.draw() + 0.5f;
    }
    return er;
}

float decayTimeOf (int t, float decay) noexcept
{
    float time = decay;
    switch (t)
    {
        case 0:
            if (decay >= 9.85f)
                return 600.0f;
            time = 0.92f * decay;
            break;
        case 1:
        case 2:
        case 11: time = 1.33f * decay; break;
        case 3: time = 1.21f * decay; break;
        case 4: time = 1.17f * decay; break;
        case 12: time = 0.9f * decay; break;
        case 13: time = 1.24f * decay; break;
        case 14: time = 1.07f * decay; break;
        default: break;
    }
    return time > 0.1f ? time : 0.1f; // NaN too
}

float highCutoff (int high) noexcept
{
    const auto h = high <= 0 ? (float) -high : 0.0f;
    return 18000.0f * std::pow (1.0f / 18.0f, h / 9.0f);
}

float trimGainOf (int t) noexcept
{
    return std::pow (10.0f, trimDb[std::clamp (t, 0, 17)] / 20.0f);
}

TapPattern makeTaps (int tapType) noexcept
{
    TapPattern tp;
    mx::Lcg rng { (uint32_t) tapType + 48879u };
    for (size_t j = 0; j < numTaps; ++j)
    {
        const auto u1 = rng.draw();
        const auto u2 = rng.draw();
        const auto u3 = rng.draw();
        const auto t = (0.45f * u1 + (float) j + 0.5f) / (float) numTaps;

        float e = 0.0f;
        if (tapType == 8 || tapType == 9)
            e = 0.92f * t * t + 0.08f; // reverse: rising toward the end
        else if (tapType == 16)
            e = 1.0f - 0.7f * t; // image: falling as it moves right
        else
            e = t < 0.75f ? 1.0f : std::max (0.0f, 1.0f - 4.0f * (t - 0.75f)); // gated

        if (u2 <= -0.2f)
            e = -e;

        const auto p = tapType == 16 ? t : 0.5f * u3 + 0.5f;
        tp.pos[j] = t;
        tp.gainL[j] = (1.0f - p) * e;
        tp.gainR[j] = p * e;
    }
    return tp;
}

} // namespace orva
