#pragma once

// The multi-tap programs (NONLIN, REVERSE, IMAGE): 48 taps of the mono
// input spread over a window, each with its own gains, two diffusers on the
// left (and on the right unless the program leaves it undiffused), through
// the tone low-pass.
// processPlain() (PlainForms.cpp) is the form to read first.

#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/InputFilter.h"
#include "engine/Params.h"
#include "engine/Programs.h"
#include "engine/Sizes.h"
#include "engine/Tone.h"
#include "engine/Voicing.h"
#include "engine/simd/Lanes.h"

#include <array>
#include <span>

namespace orva
{

class MultiTap
{
public:
    void prepare (float rate);
    void clear() noexcept;

    /** Voices the diffusers from a program's room: its first and third of
        each channel. */
    void setup (const ReverbVoicing& room) noexcept;

    template <typename Out>
    void process (const Params& p, const ProgramDef& program, InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR,
                  float* outL, float* outR, int n) noexcept;
    void processPlain (const Params& p, const ProgramDef& program, InputFilter& input, const float* inL, const float* inR, float* outL, float* outR,
                       int n) noexcept;

    const mx::DelayLine& line() const noexcept { return memory; }
    const mx::Allpass& diffuser (size_t c, size_t j) const noexcept { return diffusers[c][j]; }

    template <typename Fn>
    void forEachMemory (Fn&& fn)
    {
        fn (std::span<mx::DelayLine> (&memory, 1));
        for (auto& chain : diffusers)
            for (auto& ap : chain)
                fn (std::span<mx::Allpass> (&ap, 1));
    }

    template <typename Fn>
    void forEachFilterState (Fn&& fn) const
    {
        for (const auto& f : tone.channel)
            fn (f.state);
    }

private:
    /** The program's pattern and its delays for the settings. */
    void updateTaps (const Params& p, const ProgramDef& program) noexcept;

    float sampleRate = 48000.0f;
    mx::DelayLine memory;
    std::array<std::array<mx::Allpass, 2>, 2> diffusers;
    ToneFilter tone;

    const ProgramDef* tapsOf = nullptr; // the program the pattern was drawn for
    TapPattern taps;
    const ProgramDef* tapDelaysOf = nullptr;
    float tapDelaysP = 0.0f, tapDelaysW = 0.0f;
    std::array<int, numTaps> tapDelays {};
    int tapLongest = 0;
    int tapSpread = 0;                    // longest tap delay minus the shortest
    std::array<int, numTaps> tapAhead {}; // how far each tap reads ahead of the longest
};

} // namespace orva
