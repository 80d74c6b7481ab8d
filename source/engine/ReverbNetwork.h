#pragma once

// The reverberation programs' network: input low-pass, pre-delay, four
// allpass diffusers per channel, eight modulated lines fed back through an
// 8 x 8 Hadamard matrix with damping and a two-band decay, a fixed output
// matrix, plus the early reflections tapped from the pre-delay lines, and
// the freeze modes. processPlain() (PlainForms.cpp) is the form to read
// first; process() schedules the same arithmetic a chunk at a time.

#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/InputFilter.h"
#include "engine/Params.h"
#include "engine/Programs.h"
#include "engine/ReverbLines.h"
#include "engine/Sizes.h"
#include "engine/Voicing.h"
#include "engine/simd/Lanes.h"

#include <array>
#include <span>

namespace orva
{

class ReverbNetwork
{
public:
    /** Sizes and clears every memory for the rate and seeds the modulators;
        the only operation that allocates. */
    void prepare (float rate);

    /** Every memory and filter state to silence; the modulators run on. */
    void clear() noexcept;

    /** Voices the network for a program's room: line lengths, diffusers,
        reflections, line input and modulation depth; the freeze released. */
    void setup (const ProgramDef& row) noexcept;

    /** The lines' coefficients for the settings p of the program it runs;
        recomputed only when what they follow moves. */
    void update (const Params& p, const ProgramDef& row) noexcept;

    /** A block of the running program into out (the output stage, or
        RawOutput). */
    template <typename Out>
    void process (InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** The same block written out plainly, one sample at a time, without the
        output stage (PlainForms.cpp). */
    void processPlain (InputFilter& input, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    // What the network was voiced with and where it stands, for tests.
    const std::array<int, numLines>& lineLengths() const noexcept { return lineLen; }
    const LineFilter& lineFilter (size_t k) const noexcept { return lineFilters[k]; }
    const Reflections& reflections() const noexcept { return er; }
    float reflectionLevel() const noexcept { return erLevel; }
    float modulationDepth() const noexcept { return modDepth; }
    const mx::Allpass& diffuser (size_t c, size_t j) const noexcept { return diffusers[c][j]; }
    const mx::DelayLine& preDelayLine (size_t c) const noexcept { return pre[c]; }
    const mx::DelayLine& line (size_t k) const noexcept { return lines[k]; }
    const LineModulators& modulators() const noexcept { return lineMod; }
    bool frozen() const noexcept { return isFrozen; }
    bool freezeCleared() const noexcept { return wasCleared; }

    /** Calls fn with each group of memories that advance together: each
        pre-delay line, the eight lines at once, each diffuser. */
    template <typename Fn>
    void forEachMemory (Fn&& fn)
    {
        for (auto& d : pre)
            fn (std::span<mx::DelayLine> (&d, 1));
        fn (std::span<mx::DelayLine> (lines));
        for (auto& chain : diffusers)
            for (auto& ap : chain)
                fn (std::span<mx::Allpass> (&ap, 1));
    }

    template <typename Fn>
    void forEachFilterState (Fn&& fn) const
    {
        for (size_t k = 0; k < numLines; ++k)
        {
            fn (lineState.dampState[k]);
            fn (lineState.crossState[k]);
        }
    }

private:
    /** What a block takes from the freeze modes: the gain of the input into
        the pre-delay lines, whether the input is shut out, and the gate on
        the diffused signal into the lines. */
    struct Hold
    {
        float input;
        bool inputShut;
        float gate;
    };

    /** The program's tail hold at the start of a block: the freeze modes
        (clear, hold, hold and add), the hold at the top of the decay range,
        and the release of a hold; updates the coefficients where the mode
        needs it. */
    Hold holdForBlock() noexcept;

    /** The pre-delay in samples, at least one. */
    float preDelay() const noexcept;

    void gatherLineCoefficients() noexcept;

    /** The input low-pass into the pre-delay lines for a run of samples,
        times g: 1 (the input feeds the lines) or 0 (a held FREEZE shuts it
        out); inputRunWrapping() where a run wraps its line or g is 0. */
    void inputRun (InputFilter& input, simd::Path path, const float* inL, const float* inR, float g, bool unity, int count) noexcept;
    void inputRunWrapping (InputFilter& input, simd::Path path, const float* inL, const float* inR, float g, int count) noexcept;

    /** The reflections of a run where some tap's stretch wraps its line:
        tap by tap, piece by piece, each sample still adding the taps in
        order. */
    void reflectionsWrapping (const int* wp0, int pi, float* el, float* er, int c) const noexcept;

    float sampleRate = 48000.0f;
    Params params;
    const ProgramDef* program = &kPrograms[0]; // the program it was voiced for

    // Voicing
    float erLevel = 0.0f;
    float lineInput = 0.0f;
    float modDepth = 0.0f;
    std::array<int, numLines> lineLen {};
    Reflections er;

    // Memories
    std::array<mx::DelayLine, 2> pre;
    std::array<mx::DelayLine, numLines> lines;
    std::array<std::array<mx::Allpass, numDiffusers>, 2> diffusers;
    LineModulators lineMod;
    LineState lineState;
    std::array<LineFilter, numLines> lineFilters;

    bool isFrozen = false;
    bool wasCleared = false;

    // Results of pure functions kept between blocks: recomputed only when
    // their inputs change, so short blocks do not pay for pow/exp each time.
    struct CoefKey
    {
        float fs = 0.0f, decay = -1.0f;
        int type = -1, program = -1, low = 0, high = 0;
        bool frozen = false;
        std::array<int, numLines> lineLen {};
        bool operator== (const CoefKey&) const = default;
    };
    CoefKey coefKey;
    LineCoefficients lineCoefs;
    bool lineCoefsStale = true;
};

} // namespace orva
