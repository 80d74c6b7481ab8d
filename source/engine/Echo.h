#pragma once

// ECHO: two sides, each repeating its own input after its own delay, every
// further repeat through the high cut and with part of its low band taken
// out. processPlain() (PlainForms.cpp) is the form to read first.

#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/InputFilter.h"
#include "engine/Params.h"
#include "engine/simd/Lanes.h"

#include <array>
#include <span>

namespace orva
{

class Echo
{
public:
    void prepare (float rate);
    void clear() noexcept;

    /** The repeats' filters for both sides' settings. */
    void update (const Params& p) noexcept;

    template <typename Out>
    void process (const Params& p, InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR, float* outL, float* outR,
                  int n) noexcept;
    void processPlain (const Params& p, InputFilter& input, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    const mx::DelayLine& line (size_t s) const noexcept { return lines[s]; }
    const mx::OnePole& highCut (size_t s) const noexcept { return high[s]; }
    const mx::OnePole& lowBand (size_t s) const noexcept { return low[s]; }
    float lowGain (size_t s) const noexcept { return lowGains[s]; }

    template <typename Fn>
    void forEachMemory (Fn&& fn)
    {
        for (auto& d : lines)
            fn (std::span<mx::DelayLine> (&d, 1));
    }

    template <typename Fn>
    void forEachFilterState (Fn&& fn) const
    {
        for (size_t s = 0; s < 2; ++s)
        {
            fn (high[s].state);
            fn (low[s].state);
        }
    }

private:
    /** What a block takes from the settings, shared by both forms. */
    struct Block
    {
        float delay[2], feedback[2], lowCut[2];
    };
    Block blockFor (const Params& p) const noexcept;

    float sampleRate = 48000.0f;
    std::array<mx::DelayLine, 2> lines;
    std::array<mx::OnePole, 2> high, low;
    std::array<float, 2> lowGains {};

    struct Key
    {
        float fs = 0.0f;
        int high = 0, highB = 0, low = 0, lowB = 0;
        bool operator== (const Key&) const = default;
    };
    Key key;
};

} // namespace orva
