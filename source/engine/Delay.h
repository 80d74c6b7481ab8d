#pragma once

// DELAY: the mono input straight out on the left, its repeats on the right.
// processPlain() (PlainForms.cpp) is the form to read first.

#include "engine/DelayLine.h"
#include "engine/InputFilter.h"
#include "engine/Params.h"
#include "engine/simd/Lanes.h"

#include <span>

namespace orva
{

class Delay
{
public:
    void prepare (float rate);
    void clear() noexcept { memory.clear(); }

    template <typename Out>
    void process (const Params& p, InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR, float* outL, float* outR,
                  int n) noexcept;
    void processPlain (const Params& p, InputFilter& input, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    const mx::DelayLine& line() const noexcept { return memory; }

    template <typename Fn>
    void forEachMemory (Fn&& fn)
    {
        fn (std::span<mx::DelayLine> (&memory, 1));
    }

    template <typename Fn>
    void forEachFilterState (Fn&&) const
    {
    }

private:
    struct Block
    {
        float delay, feedback;
    };
    Block blockFor (const Params& p) const noexcept;

    float sampleRate = 48000.0f;
    mx::DelayLine memory;
};

} // namespace orva
