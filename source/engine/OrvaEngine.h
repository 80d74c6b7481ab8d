#pragma once

// The unit's signal path: the input low-pass, the five algorithms and the
// output stage, each a part with its own memories, and the dispatch to the
// running program's algorithm family.

#include "engine/Chorus.h"
#include "engine/Delay.h"
#include "engine/Echo.h"
#include "engine/InputFilter.h"
#include "engine/MultiTap.h"
#include "engine/OutputStage.h"
#include "engine/Params.h"
#include "engine/Programs.h"
#include "engine/ReverbNetwork.h"
#include "engine/simd/Lanes.h"

namespace orva
{

/** All signal state of the unit. Owned by the processor, touched only by the
    audio thread except during preparation. */
class OrvaEngine
{
public:
    /** Preparation for a rate: every memory sized and cleared, the fixed
        filters designed, the modulators seeded, then p's program voiced and
        its coefficients computed. The only operation that allocates. */
    void prepare (float rate, const Params& p);

    /** The program switch: p's program becomes the running one, voiced,
        with its coefficients, and every memory is cleared. */
    void switchProgram (const Params& p) noexcept;

    /** The settings of a block; the running program stays. */
    void update (const Params& p) noexcept;

    /** Every memory and filter state to silence. */
    void clear() noexcept;

    /** Voices the running program: the reverb network's room, and the
        multi-tap's diffusers from it. */
    void setupReverb() noexcept;

    /** The running program's algorithm in place over one block of the
        converted input, then the output stage (trim, low-pass, limiter). */
    void process (float* left, float* right, int n) noexcept;

    /** The same in the plain per-sample forms (PlainForms.cpp): what
        process() must give, for the tests that hold it to them. */
    void processPlain (float* left, float* right, int n) noexcept;

    /** The running program's algorithm alone, without the output stage. */
    void processWet (float* left, float* right, int n) noexcept;

    static bool hasWideVectors() noexcept { return simd::hasAvx2(); }

    /** The running program's row of the program table. */
    const ProgramDef& running() const noexcept { return *runningRow; }

    /** Calls fn with every group of delay memories that advance together
        (a span of mx::DelayLine or of mx::Allpass). */
    template <typename Fn>
    void forEachMemory (Fn&& fn)
    {
        reverb.forEachMemory (fn);
        chorus.forEachMemory (fn);
        echo.forEachMemory (fn);
        delay.forEachMemory (fn);
        multiTap.forEachMemory (fn);
    }

    /** Calls fn with every filter state of the engine. */
    template <typename Fn>
    void forEachFilterState (Fn&& fn) const
    {
        input.forEachFilterState (fn);
        reverb.forEachFilterState (fn);
        chorus.forEachFilterState (fn);
        echo.forEachFilterState (fn);
        delay.forEachFilterState (fn);
        multiTap.forEachFilterState (fn);
        output.forEachFilterState (fn);
    }

    // Settings
    float sampleRate = 48000.0f;
    Params params;

    /** The lane type the kernels run with: eight lanes where the processor
        has AVX2, four otherwise; every path gives the same output to the
        bit. scalarLanes (for the plain-form tests) runs them one float at a
        time. */
    bool wideVectors = simd::fastestPath() == simd::Path::wide;
    bool scalarLanes = false;
    simd::Path path() const noexcept
    {
        return scalarLanes ? simd::Path::scalar : wideVectors ? simd::Path::wide
                                                              : simd::Path::baseline;
    }
    bool ready = false;
    bool clipped = false; // a sample of the output stage passed 0.98

    // The parts
    InputFilter input;
    ReverbNetwork reverb;
    Chorus chorus;
    Echo echo;
    Delay delay;
    MultiTap multiTap;
    OutputStage output;

private:
    /** Makes p's program the running one (a step of prepare() and
        switchProgram()). */
    void setProgram (const Params& p) noexcept;

    const ProgramDef* runningRow = &kPrograms[0];

    template <typename Out>
    void run (Out& out, float* left, float* right, int n) noexcept;
};

} // namespace orva
