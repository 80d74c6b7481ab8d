#pragma once

// Helpers shared by the engine tests: a prepared engine, signals, and an
// independent copy of the unit's random generator.

#include "engine/FlushDenormals.h"
#include "engine/OrvaEngine.h"
#include "engine/Programs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace enginetest
{

/** The generator written out again from its definition: x <- x*1664525 +
    1013904223 mod 2^32, value (x >> 8) * 2^-23 - 1. */
struct RefRandom
{
    uint64_t x;
    double next()
    {
        x = (x * 1664525ull + 1013904223ull) % 4294967296ull;
        return (double) (x >> 8) / 8388608.0 - 1.0;
    }
};

/** The settings a load of the program leaves: its row's load values, and
    echo B at 125 ms, feedback 3.0, filters 0 and -2. */
inline orva::Params paramsFor (int program)
{
    const auto& row = orva::kPrograms[program];
    orva::Params p;
    p.program = program;
    p.predelay = (float) row.predelayDefault;
    p.decay = row.decayDefault;
    p.low = row.lowDefault;
    p.high = row.highDefault;
    p.predelayB = 125.0f;
    p.decayB = 3.0f;
    p.lowB = 0;
    p.highB = -2;
    return p;
}

/** An engine prepared the way the processor prepares it. */
inline void prepare (orva::OrvaEngine& e, float fs, const orva::Params& p)
{
    e.prepare (fs, p);
}

/** Makes the input low-pass transparent, so that an algorithm's own delays
    can be read off an impulse response exactly. */
inline void bypassInputFilter (orva::OrvaEngine& e)
{
    e.input.design (mx::Biquad {});
}

inline std::vector<float> impulse (int n, int at = 0, float height = 1.0f)
{
    std::vector<float> v ((size_t) n, 0.0f);
    v[(size_t) at] = height;
    return v;
}

inline std::vector<float> noise (int n, uint32_t seed, float level = 0.5f)
{
    std::vector<float> v ((size_t) n);
    for (auto& s : v)
    {
        seed = seed * 1103515245u + 12345u;
        s = level * ((float) (seed >> 9) / 4194304.0f - 1.0f);
    }
    return v;
}

inline double rms (const std::vector<float>& v, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) v[i] * v[i];
    return std::sqrt (sum / (double) (to - from));
}

/** Two renders that must agree to the bit: how many samples differ, and
    the first that does. */
struct BitDifference
{
    size_t count = 0;
    size_t first = 0;
};

inline BitDifference bitDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    BitDifference d { 0, a.size() };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::bit_cast<uint32_t> (a[i]) != std::bit_cast<uint32_t> (b[i]))
        {
            if (d.count++ == 0)
                d.first = i;
        }
    return d;
}

/** A program at its load values, prepared and ready, on the 256-bit path
    or the 128-bit one: what the bit-for-bit comparisons render. FREEZE is
    set to hold and add (0.5), since at its load value it rings out silent. */
inline void prepareSounding (orva::OrvaEngine& e, int program, float fs, bool wide, float predelayMs = -1.0f)
{
    auto p = paramsFor (program);
    if (program == 10)
        p.decay = 0.5f;
    if (predelayMs >= 0.0f)
        p.predelay = predelayMs;
    prepare (e, fs, p);
    e.ready = true;
    e.wideVectors = wide;
}

/** n samples of stereo noise (seeds seed and seed + 1) through e in uneven
    blocks of 1 + (b * step) % span samples, so that the filters' steps
    start at every phase; the left output, then the right one. */
inline std::vector<float> renderUneven (orva::OrvaEngine& e, int n, uint32_t seed, float level, int step, int span)
{
    auto l = noise (n, seed, level);
    auto r = noise (n, seed + 1, level);
    for (int i = 0, b = 0; i < n; ++b)
    {
        const auto len = std::min (n - i, 1 + (b * step) % span);
        e.process (l.data() + i, r.data() + i, len);
        i += len;
    }
    l.insert (l.end(), r.begin(), r.end());
    return l;
}

inline double peak (const std::vector<float>& v)
{
    double level = 0.0;
    for (auto x : v)
        level = std::max (level, (double) std::abs (x));
    return level;
}

} // namespace enginetest
