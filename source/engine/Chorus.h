#pragma once

// CHORUS: five voices read the mono input at modulated multiples of a base
// delay, panned across the field, through the tone low-pass.
// processPlain() (PlainForms.cpp) is the form to read first.

#include "engine/DelayLine.h"
#include "engine/InputFilter.h"
#include "engine/Params.h"
#include "engine/RandomLfo.h"
#include "engine/Sizes.h"
#include "engine/Tone.h"
#include "engine/simd/Lanes.h"

#include <array>
#include <span>

namespace orva
{

class Chorus
{
public:
    void prepare (float rate);
    void clear() noexcept;

    template <typename Out>
    void process (const Params& p, InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR, float* outL, float* outR,
                  int n) noexcept;
    void processPlain (const Params& p, InputFilter& input, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    const mx::DelayLine& voice (size_t k) const noexcept { return voices[k]; }
    const mx::RandomLfo<numVoices>& modulators() const noexcept { return mods; }

    template <typename Fn>
    void forEachMemory (Fn&& fn)
    {
        for (auto& d : voices)
            fn (std::span<mx::DelayLine> (&d, 1));
    }

    template <typename Fn>
    void forEachFilterState (Fn&& fn) const
    {
        for (const auto& f : tone.channel)
            fn (f.state);
    }

private:
    /** What a block takes from the settings, shared by both forms. */
    struct Block
    {
        float offset[numVoices];
        float depth;
    };
    Block blockFor (const Params& p) noexcept;

    float sampleRate = 48000.0f;
    std::array<mx::DelayLine, numVoices> voices;
    mx::RandomLfo<numVoices> mods;
    ToneFilter tone;
};

} // namespace orva
