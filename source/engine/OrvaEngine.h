#pragma once

#include "engine/BiquadSteps.h"
#include "engine/DelayLine.h"
#include "engine/Filters.h"
#include "engine/Params.h"
#include "engine/RandomLfo.h"
#include "engine/ReverbLines.h"
#include "engine/Sizes.h"
#include "engine/simd/Lanes.h"

#include <array>
#include <cmath>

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

    void update (const Params& p) noexcept;
    void clear() noexcept;
    void setupReverb() noexcept;

    /** Runs the running program's algorithm in place over one block of the
        converted input, then the output stage (trim, low-pass, limiter). */
    void process (float* left, float* right, int n) noexcept;

    void processReverb (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** What a reverb block takes from the freeze modes: the gain of the
        input into the pre-delay lines, whether the input is shut out, and
        the gate on the diffused signal into the lines. */
    struct Hold
    {
        float input;
        bool inputShut;
        float gate;
    };

    /** The freeze modes at the start of a reverb block: FREEZE's clear, hold
        and hold-and-add modes, AMBIENCE held at the top of its range, and
        the release of a hold; sets frozen and freezeCleared and updates the
        coefficients where the mode needs it. */
    Hold holdForBlock() noexcept;
    /** The reverb's pre-delay in samples, at least one. */
    float reverbPreDelay() const noexcept;
    void processChorus (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void processEcho (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void processDelay (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void processMultiTap (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;

    /** The same algorithms and output stage written out plainly (PlainForms.cpp),
        as a newcomer reads them: one sample in, every stage in order, one
        sample out. The process...() functions above schedule that
        arithmetic for speed, a run of samples and a stage at a time; tests
        hold them to these. */
    void processPlain (float* left, float* right, int n) noexcept;
    void plainReverb (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void plainChorus (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void plainEcho (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void plainDelay (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void plainMultiTap (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    void plainOutput (float* left, float* right, int n) noexcept;

    static bool hasWideVectors() noexcept { return simd::hasAvx2(); }
    static bool isReverbType (int t) noexcept { return (t >= 0 && t <= 4) || (t >= 10 && t <= 14); }
    static bool isMultiTapType (int t) noexcept { return t == 7 || t == 8 || t == 9 || t == 16 || t == 17; }
    /** Whether a multi-tap program diffuses its right side as well as its left. */
    static bool diffusesRight (int t) noexcept { return t == 7 || t == 16; }

    /** One multi-tap program's taps: fixed by its seed, only the positions
        follow the panel. */
    struct TapPattern
    {
        std::array<float, numTaps> pos {};
        std::array<float, numTaps> gainL {};
        std::array<float, numTaps> gainR {};
    };

    static TapPattern makeTaps (int tapType) noexcept;

    // Settings
    float sampleRate = 48000.0f;
    Params params;
    int type = 0;

    // Voicing
    float erLevel = 0.0f;
    float lineInput = 0.0f;
    float modDepth = 0.0f;
    std::array<int, numLines> lineLen {};
    std::array<int, numReflections> erDelay {};
    std::array<float, numReflections> erGain {};
    std::array<float, numReflections> erPan {};

    // Flags
    /** The lane type the kernels run with: eight lanes where the processor
        has AVX2, four otherwise; every path gives the same output to the
        bit. */
    simd::Path path = simd::fastestPath();
    bool ready = false;
    bool frozen = false;
    bool freezeCleared = false;
    bool clipped = false;

    // Delay memories
    std::array<mx::DelayLine, 2> pre;
    std::array<mx::DelayLine, numLines> lines;
    std::array<mx::DelayLine, 2> echo;
    mx::DelayLine tapLine;
    std::array<mx::DelayLine, numVoices> voices;

    // Diffusers, in series on each channel
    std::array<std::array<mx::Allpass, numDiffusers>, 2> diffusers;

    // Filters
    std::array<mx::Biquad, 2> inFilter;
    std::array<mx::Biquad, 2> outFilter;
    std::array<BiquadSteps, 2> inSteps; // the two low-passes four samples a step
    std::array<BiquadSteps, 2> outSteps;
    PairTables inPair, outPair; // and both channels' at once
    std::array<mx::OnePole, 2> echoHigh;
    std::array<mx::OnePole, 2> echoLow;
    std::array<mx::OnePole, 2> tone;
    std::array<float, 2> lowGain {};
    std::array<LineFilter, numLines> lineFilters;
    LineState lineState;

    // Modulators
    LineModulators lineMod;
    mx::RandomLfo<numVoices> voiceMod;

    /** The wet output stage (trim, output low-pass, limiter), applied by an
        algorithm to each run of samples it writes when process() runs it;
        called directly, an algorithm writes its raw output. finish() reports
        a sample past 0.98 as clipping. */
    struct OutputStage
    {
        OrvaEngine& engine;
        bool on;
        float trim;
        bool over = false;

        explicit OutputStage (OrvaEngine& e) noexcept : engine (e), on (e.fuseOutput), trim (e.trimGain) {}

        /** The stage over a run of n samples from l and r (used as scratch)
            into outL and outR. */
        void run (float* outL, float* outR, float* l, float* r, int n) noexcept;
        void finish() const noexcept;
    };

    /** The input low-pass of both channels over a run of samples. */
    void filterInput (const float* inL, const float* inR, float* a0, float* a1, int n) noexcept
    {
        BiquadSteps::runPair (inPair, inSteps[0], inFilter[0], inSteps[1], inFilter[1], inL, inR, a0, a1, n, path);
    }

private:
    /** A step of prepare(): sizes and clears every memory for the rate,
        designs the fixed filters and seeds the modulators. */
    void prepareMemory (float rate);

    /** Makes p's program the running one (a step of prepare() and
        switchProgram()). */
    void setProgram (const Params& p) noexcept;

    void updateTone() noexcept;

    /** What a block of each algorithm takes from the settings, shared by
        its optimised and its plain form. */
    struct ChorusBlock
    {
        float offset[numVoices];
        float depth;
    };
    ChorusBlock chorusBlock() noexcept;
    struct EchoBlock
    {
        float delay[2], feedback[2], lowCut[2];
    };
    EchoBlock echoBlock() const noexcept;
    struct DelayBlock
    {
        float delay, feedback;
    };
    DelayBlock delayBlock() const noexcept;
    /** The multi-tap pattern and its delays for the settings. */
    void updateTaps() noexcept;
    /** Trim gain of the running algorithm. */
    void updateTrim() noexcept;
    void gatherLineCoefficients() noexcept;
    bool fuseOutput = false;

    // Results of pure functions kept between blocks: recomputed only when
    // their inputs change, so short blocks do not pay for pow/exp each time.
    struct CoefKey
    {
        float fs = 0.0f, decay = -1.0f;
        int type = -1, program = -1, low = 0, high = 0, lowB = 0, highB = 0;
        bool frozen = false;
        std::array<int, numLines> lineLen {};
        bool operator== (const CoefKey&) const = default;
    };
    CoefKey coefKey;

private:
    LineCoefficients lineCoefs;
    bool lineCoefsStale = true;
    struct ToneKey
    {
        float fs = 0.0f;
        int high = 1000;
        bool operator== (const ToneKey&) const = default;
    };
    ToneKey toneKey;
    int trimType = -1;
    float trimGain = 1.0f;
    int tapsType = -1;
    TapPattern taps;
    int tapDelaysType = -1;
    float tapDelaysP = 0.0f, tapDelaysW = 0.0f;
    std::array<int, numTaps> tapDelays {};
    int tapLongest = 0;
    int tapSpread = 0;                    // longest tap delay minus the shortest
    std::array<int, numTaps> tapAhead {}; // how far each tap reads ahead of the longest
};

} // namespace orva
