// The reverberation programs: input low-pass, pre-delay, four allpass
// diffusers per channel, eight modulated lines fed back through an 8x8
// Hadamard matrix with damping and a two-band decay, a fixed output matrix,
// plus 14 early reflections tapped from the pre-delay lines. processReverb()
// is the schedule of plainReverb() (PlainForms.cpp, the form to read first):
// a chunk of input at a time, stage by stage, the lines in runs.

#include "engine/OrvaEngine.h"

#include "engine/Kernels.h"
#include "engine/ReverbLines.h"
#include "engine/Runs.h"

#include <cmath>
#include <limits>

namespace orva
{

namespace
{
/** inputRun() where a run wraps its line or the input is shut out (a held
    FREEZE): through a scratch run, piece by piece. Kept out of the way of
    the code that runs in every block. */
[[gnu::noinline]] void inputRunWrapping (OrvaEngine& e, const float* inL, const float* inR, float g, int count) noexcept
{
    alignas (16) float a[2][chunkSize];
    e.filterInput (inL, inR, a[0], a[1], count);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& line = e.pre[ch];
        auto* b = line.buffer.data();
        const float* from = a[ch];
        pieces (line.writePos, count, line.mask, [&] (int off, int at, int len) {
            for (int i = 0; i < len; ++i)
                b[at + i] = from[off + i] * g;
        });
        line.writePos = (line.writePos + count) & line.mask;
    }
}

/** Input low-pass into the pre-delay lines for a run of samples, times g;
    g is 1 (the input feeds the lines) or 0 (a held FREEZE shuts it out). */
inline void inputRun (OrvaEngine& e, const float* inL, const float* inR, float g, bool unity, int count) noexcept
{
    auto& left = e.pre[0];
    auto& right = e.pre[1];
    if (unity && left.writePos + count <= left.mask + 1 && right.writePos + count <= right.mask + 1)
    {
        // Straight into the lines where the run does not wrap.
        e.filterInput (inL, inR, left.buffer.data() + left.writePos, right.buffer.data() + right.writePos, count);
        left.writePos = (left.writePos + count) & left.mask;
        right.writePos = (right.writePos + count) & right.mask;
        return;
    }

    inputRunWrapping (e, inL, inR, g, count);
}

/** The reflections of a run where some tap's stretch wraps its line: tap
    by tap, piece by piece, each sample still adding the taps in order. */
[[gnu::noinline, gnu::cold]] void reflectionsWrapping (const OrvaEngine& e, const float* erL, const float* erR, const int* wp0, int pi, float* el,
                                                       float* er, int c) noexcept
{
    std::fill (el, el + c, 0.0f);
    std::fill (er, er + c, 0.0f);
    for (size_t j = 0; j < numReflections; ++j)
    {
        const auto& line = e.pre[j & 1];
        const auto* b = line.buffer.data();
        const auto gain = e.erGain[j], left = erL[j], right = erR[j];
        pieces (wp0[j & 1] + 1 - (e.erDelay[j] + pi), c, line.mask, [&] (int off, int at, int len) {
            const float* __restrict from = b + at;
            float* __restrict l = el + off;
            float* __restrict r = er + off;
            for (int i = 0; i < len; ++i)
            {
                const auto v = from[i] * gain;
                l[i] += left * v;
                r[i] += right * v;
            }
        });
    }
}

} // namespace

void OrvaEngine::gatherLineCoefficients() noexcept
{
    auto& c = lineCoefs;
    for (size_t k = 0; k < numLines; ++k)
    {
        const auto& f = lineFilters[k];
        c.dampCoef[k] = f.dampCoef;
        c.crossCoef[k] = f.crossCoef;
        c.gainLow[k] = f.gainLow;
        c.gainHigh[k] = f.gainHigh;
        c.lineDelay[k] = (float) lineLen[k] - modDepth;
    }
    for (size_t j = 0; j < numReflections; ++j)
    {
        c.erLeft[j] = 1.0f - erPan[j];
        c.erRight[j] = erPan[j];
        for (size_t lane = 0; lane < (size_t) simd::maxWidth; ++lane)
        {
            c.erSplat[j][0][lane] = erGain[j];
            c.erSplat[j][1][lane] = c.erLeft[j];
            c.erSplat[j][2][lane] = c.erRight[j];
        }
    }

    for (size_t ch = 0; ch < 2; ++ch)
    {
        int shortest = std::numeric_limits<int>::max();
        for (const auto& ap : diffusers[ch])
            shortest = std::min (shortest, (int) ap.delay);
        c.diffShortest[ch] = shortest;
    }
    for (size_t side = 0; side < 2; ++side)
    {
        int far = 0, near = std::numeric_limits<int>::max();
        for (size_t j = side; j < numReflections; j += 2)
        {
            far = std::max (far, erDelay[j]);
            near = std::min (near, erDelay[j]);
        }
        c.erFar[side] = far;
        c.erSpread[side] = far - near;
        for (size_t j = side; j < numReflections; j += 2)
            c.erAhead[j] = far - erDelay[j];
    }

    // The nearest point a cubic read touches lies floor(len - 2 depth) - 1
    // samples back; a chunk is the most the lines ever run at once.
    int ahead = chunkSize;
    for (auto len : lineLen)
        ahead = std::min (ahead, (int) ((float) len - 2.0f * modDepth) - 2);
    c.ahead = std::max (ahead, 1);

    c.lineLen = lineLen;
    lineCoefsStale = false;
}

float OrvaEngine::reverbPreDelay() const noexcept
{
    return std::max (1.0f, params.predelay * 0.001f * sampleRate); // never under one sample
}

OrvaEngine::Hold OrvaEngine::holdForBlock() noexcept
{
    float g = 1.0f;
    bool inputShut = false;
    if (type == 10)
    {
        const auto k = (int) std::lround (params.decay * 10.0f);
        if (k <= 0)
        {
            // Mode 0: the held sound is wiped once and the network rings out
            // with the shortest decay.
            if (! freezeCleared)
            {
                for (auto& line : lines)
                    line.clear();
                freezeCleared = true;
            }
            frozen = false;
        }
        else
        {
            // Mode 0.1 holds the sound and shuts the input out; 0.2 and
            // above hold it and keep adding to it.
            freezeCleared = false;
            frozen = true;
            inputShut = k == 1;
            g = inputShut ? 0.0f : 1.0f;
        }
        update (params);
    }
    else if (type == 0 && params.decay >= 9.85f && params.low == 0 && params.high == 0)
    {
        // AMBIENCE at the top of its range with flat filters holds for ever.
        if (! frozen)
        {
            frozen = true;
            update (params);
        }
    }
    else if (frozen)
    {
        frozen = false;
        update (params);
    }

    return { g, inputShut, (inputShut && frozen) ? 0.0f : 1.0f };
}

void OrvaEngine::processReverb (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto p = reverbPreDelay();
    const auto pi = (int) p;

    // Input feed and the freeze modes.
    const auto hold = holdForBlock();
    const auto g = hold.input;
    const bool inputShut = hold.inputShut;
    const auto gate = hold.gate;
    const auto feed = lineInput * gate;

    // What follows only from the settings is gathered when they change.
    if (lineCoefsStale)
        gatherLineCoefficients();
    const auto& erL = lineCoefs.erLeft;
    const auto& erR = lineCoefs.erRight;
    const bool hasEr = erLevel > 0.0f;

    LineNetwork ln;
    static_cast<LineState&> (ln) = lineState;
    ln.c = &lineCoefs;
    for (size_t k = 0; k < numLines; ++k)
        ln.data[k] = lines[k].buffer.data();
    ln.mods = &lineMod;
    ln.depth = modDepth;

    // All eight lines share one size and advance together.
    const auto mask = lines[0].mask;
    auto wp = lines[0].writePos;
    const bool modulated = modDepth > 0.0f;
    const auto lanes = path;

    // Everything ahead of the lines depends only on the input, so it runs a
    // chunk at a time, stage by stage; the lines then run in shorter runs,
    // each run's reads first (kernels/Lines.h). Each stage does per sample
    // exactly what it would do interleaved.
    OutputStage stage (*this);
    constexpr int chunk = chunkSize;
    alignas (16) float u[2][chunk], el[chunk], er[chunk];
    // A line is read at least `ahead` samples back (the nearest point a
    // cubic read touches lies floor(len - 2 depth) - 1 samples back), so
    // the reads of that many samples only see what earlier samples wrote.
    const auto runMax = std::min (lineCoefs.ahead, kernels::lineRun);
    for (int i0 = 0; i0 < n; i0 += chunk)
    {
        const auto c = std::min (chunk, n - i0);
        const int wp0[2] = { pre[0].writePos, pre[1].writePos };

        inputRun (*this, inL + i0, inR + i0, g, ! inputShut, c);

        if (hasEr)
        {
            // Usually no tap's run crosses the end of its line: then all taps
            // are summed in one pass, each sample still adding them in order.
            // Each line's taps read one stretch, from its longest tap's
            // position on; when that stretch does not wrap, none of them does.
            const float* farthest[2];
            bool whole = true;
            for (size_t side = 0; side < 2; ++side)
            {
                const auto& line = pre[side];
                const auto at = (wp0[side] + 1 - pi - lineCoefs.erFar[side]) & line.mask;
                farthest[side] = line.buffer.data() + at;
                whole = whole && at + lineCoefs.erSpread[side] + c <= line.mask + 1;
            }
            if (whole)
            {
                const float* src[numReflections];
                for (size_t j = 0; j < numReflections; ++j)
                    src[j] = farthest[j & 1] + lineCoefs.erAhead[j];
                simd::dispatch (lanes, [&] (auto lane) {
                    kernels::reflections<decltype (lane)> (src, lineCoefs.erSplat, el, er, c);
                });
            }
            else
            {
                reflectionsWrapping (*this, erL.data(), erR.data(), wp0, pi, el, er, c);
            }
        }
        else
        {
            std::fill (el, el + c, 0.0f);
            std::fill (er, er + c, 0.0f);
        }

        simd::dispatch (lanes, [&] (auto lane) { kernels::diffuse<decltype (lane)> (pre, diffusers, wp0, p, lineCoefs.diffShortest.data(), u, c); });

        // The lines a run at a time, its reads first. The output stage
        // runs last, over the whole chunk, so that its filters' chains do
        // not lengthen the lines' critical path.
        for (int s0 = 0; s0 < c; s0 += runMax)
        {
            const auto len = std::min (runMax, c - s0);
            simd::dispatch (lanes, [&] (auto lane) {
                kernels::lines<decltype (lane)> (ln, modulated, wp, mask, u[0] + s0, u[1] + s0, feed, el + s0, er + s0, len);
            });
            wp = (wp + len) & mask;
        }
        stage.run (outL + i0, outR + i0, el, er, c);
    }

    stage.finish();
    lineState = ln;
    for (auto& line : lines)
        line.writePos = wp;
}

} // namespace orva
