/*
 * Works out a program's room, filter and tap figures from its settings and the constant tables
 * below. Nothing is kept between calls, so the same arguments give the same figures again. Line
 * lengths, diffuser delays and reflections are sample counts and hold only for the rate they were
 * made at, while tap positions are fractions of a window. Reflections and taps each draw from a
 * local generator seeded by the program type, so the number and order of the draws decide the
 * pattern.
 */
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
constexpr float apMs[2][numDiffusers] = { { 4.7f, 3.6f, 12.7f, 9.3f }, { 5.1f, 3.3f, 13.9f, 8.6f } }; // left, right
constexpr int primes[numLines] = { 0, 3, 7, 11, 13, 17, 19, 23 };
constexpr float ratios[numLines] = { 0.62f, 0.71f, 0.79f, 0.88f, 0.97f, 1.07f, 1.18f, 1.31f };

/** A tap's level at position t (0 to 1) of the window. */
float tapEnvelope (TapShape shape, float t) noexcept
{
    switch (shape)
    {
        // Full level for three quarters of the window, then a straight fall to 0 at its end: t =
        // 0.9 gives 0.4.
        case TapShape::gated: return t < 0.75f ? 1.0f : std::max (0.0f, 1.0f - 4.0f * (t - 0.75f));
        case TapShape::reverse: return 0.92f * t * t + 0.08f;
        case TapShape::image: return 1.0f - 0.7f * t;
        case TapShape::none: break;
    }
    return 0.0f;
}
} // namespace

std::array<int, numLines> lineLengths (const ReverbVoicing& v, float fs) noexcept
{
    // A dense room ignores its own spread. The factor pulls each ratio toward 1: 0.62 at 0.55
    // becomes 1 - 0.38 * 0.55 = 0.791.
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

Reflections reflectionsOf (const ProgramDef& program, float fs) noexcept
{
    const auto& v = program.voicing;
    Reflections er;
    mx::Lcg rng { (uint32_t) program.type + 4660u };
    for (size_t j = 0; j < numReflections; ++j)
    {
        // Each reflection has its own slot, shifted by the draw: a draw of 0 puts the first at 0.5
        // / 14, about 0.036 of the spread.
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

float decayTimeOf (const ProgramDef& program, float decay) noexcept
{
    // Tested on the panel's value before scaling, so decayScale has no effect on the held step.
    if (program.hold == TailHold::topOfRange && decay >= topOfRange)
        return heldSeconds;
    const auto time = program.decayScale * decay;
    return time > 0.1f ? time : 0.1f; // NaN too
}

float highCutoff (int high) noexcept
{
    // Steps above 0 count as 0; -3 gives about 6.9 kHz.
    const auto h = high <= 0 ? (float) -high : 0.0f;
    return 18000.0f * std::pow (1.0f / 18.0f, h / 9.0f);
}

float trimGainOf (const ProgramDef& program) noexcept
{
    return std::pow (10.0f, program.trimDb / 20.0f);
}

TapPattern makeTaps (const ProgramDef& program) noexcept
{
    TapPattern tp;
    mx::Lcg rng { (uint32_t) program.type + 48879u };
    for (size_t j = 0; j < numTaps; ++j)
    {
        const auto u1 = rng.draw();
        const auto u2 = rng.draw();
        const auto u3 = rng.draw();
        const auto t = (0.45f * u1 + (float) j + 0.5f) / (float) numTaps;

        auto e = tapEnvelope (program.taps, t);
        if (u2 <= -0.2f)
            e = -e;

        // An image moves from left to right as its taps get later; the
        // third draw is made all the same.
        const auto p = program.taps == TapShape::image ? t : 0.5f * u3 + 0.5f;
        tp.pos[j] = t;
        // The two gains add up to e, sign included.
        tp.gainL[j] = (1.0f - p) * e;
        tp.gainR[j] = p * e;
    }
    return tp;
}

} // namespace orva
