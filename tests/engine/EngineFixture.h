#pragma once

// Helpers shared by the engine tests: a prepared engine, signals, and an
// independent copy of the unit's random generator.

#include "engine/OrvaEngine.h"
#include "processor/Programs.h"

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

inline orva::Params paramsFor (int program)
{
    const auto& row = orva::kPrograms[program];
    orva::Params p;
    p.program = program;
    p.predelay = (float) row.predelayDefault;
    p.decay = row.decayDefault;
    p.low = row.lowDefault;
    p.high = row.highDefault;
    return p;
}

/** An engine prepared the way the processor prepares it. */
inline void prepare (orva::OrvaEngine& e, float fs, const orva::Params& p)
{
    e.prepareMemory (fs);
    e.ready = false;
    e.clear();
    e.setProgram (p);
    e.setupReverb();
    e.update (p);
}

/** Makes the input low-pass transparent, so that an algorithm's own delays
    can be read off an impulse response exactly. */
inline void bypassInputFilter (orva::OrvaEngine& e)
{
    for (auto& f : e.inFilter)
        f = mx::Biquad {};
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

inline double peak (const std::vector<float>& v)
{
    double level = 0.0;
    for (auto x : v)
        level = std::max (level, (double) std::abs (x));
    return level;
}

} // namespace enginetest

#include <pmmintrin.h>
#include <xmmintrin.h>

namespace enginetest
{
/** Long decays reach the denormal range; the product flushes them per block,
    the engine tests for the whole thread. */
inline const bool denormalsFlushed = [] {
    _mm_setcsr (_mm_getcsr() | 0x8040u); // flush to zero, denormals are zero
    return true;
}();
} // namespace enginetest
