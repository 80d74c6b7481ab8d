#pragma once

#include "engine/DelayLine.h"

namespace mx
{

/** Schroeder allpass: a delay whose feedback and feedforward share one gain. */
struct Allpass
{
    std::vector<float> buffer;
    int mask = 0;
    int writePos = 0;
    float delay = 1.0f; // whole samples
    float gain = 0.0f;

    void setMaxDelay (int n)
    {
        const auto size = DelayLine::sizeFor (n);
        buffer.assign ((size_t) size, 0.0f);
        mask = size - 1;
        writePos = 0;
    }

    void clear() noexcept { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    float process (float x) noexcept
    {
        const auto v = buffer[(size_t) ((writePos - (int) delay) & mask)];
        const auto w = x + gain * v;
        buffer[(size_t) writePos] = w;
        writePos = (writePos + 1) & mask;
        return v - gain * w;
    }
};

/** Second-order section, transposed direct form II, a0 normalised to 1. */
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    float process (float x) noexcept
    {
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

/** One-pole low-pass; coef = exp(-2*pi*f/fs) puts the corner at f. */
struct OnePole
{
    float coef = 0.0f;
    float state = 0.0f;

    float process (float x) noexcept
    {
        const auto y = x + coef * (state - x);
        state = y;
        return y;
    }
};

} // namespace mx
