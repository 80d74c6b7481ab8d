// The reverberation network a chunk of input at a time: everything ahead of
// the lines depends only on the input, so it runs stage by stage over the
// chunk; the lines then run in shorter runs, each run's reads first
// (kernels/Lines.h). Each stage does per sample exactly what
// processPlain() (PlainForms.cpp) does interleaved.

#include "engine/ReverbNetwork.h"

#include "engine/Kernels.h"
#include "engine/OutputStage.h"
#include "engine/Runs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orva
{

namespace
{
constexpr float crossoverOmega = mx::twoPi * 350.0f; // the lines' two decay bands, as 2 pi f
} // namespace

void ReverbNetwork::prepare (float rate)
{
    sampleRate = rate;
    const auto fs = rate;
    const auto r = fs / 48000.0f;
    for (size_t c = 0; c < 2; ++c)
    {
        pre[c].setMaxDelay ((int) (1.7f * fs));
        for (auto& ap : diffusers[c])
            ap.setMaxDelay ((int) (900.0f * r));
    }
    for (auto& line : lines)
        line.setMaxDelay ((int) (0.25f * fs));

    // The modulators start a segment with the first sample; where they
    // stand carries on.
    for (size_t k = 0; k < numLines; ++k)
    {
        lineMod.seed[k] = 61453u + 131u * (uint32_t) k;
        lineMod.countdown[k] = 0;
        lineMod.period[k] = std::max (16, (int) (fs / (0.11f + 0.037f * (float) k)));
    }

    // Coefficients derived from the old rate are stale.
    coefKey = {};
    lineCoefsStale = true;
}

void ReverbNetwork::clear() noexcept
{
    for (auto& d : pre)
        d.clear();
    for (auto& d : lines)
        d.clear();
    for (auto& side : diffusers)
        for (auto& ap : side)
            ap.clear();
    std::fill (std::begin (lineState.dampState), std::end (lineState.dampState), 0.0f);
    std::fill (std::begin (lineState.crossState), std::end (lineState.crossState), 0.0f);
}

void ReverbNetwork::setup (const ProgramDef& row) noexcept
{
    program = &row;
    const auto& v = row.voicing;
    const auto fs = sampleRate;
    lineLen = orva::lineLengths (v, fs);
    for (size_t c = 0; c < 2; ++c)
        for (size_t j = 0; j < numDiffusers; ++j)
        {
            diffusers[c][j].delay = diffuserDelay (c, j, fs);
            diffusers[c][j].gain = diffuserGain (v, j);
        }
    er = reflectionsOf (row, fs);
    erLevel = v.erLevel;
    lineInput = v.lineInput;
    modDepth = v.modDepthSec * fs;
    lineCoefsStale = true;
    isFrozen = false;
}

void ReverbNetwork::update (const Params& p, const ProgramDef& row) noexcept
{
    params = p;
    program = &row;
    const auto fs = sampleRate;
    const CoefKey key { fs, p.decay, row.type, p.program, p.low, p.high, isFrozen, lineLen };
    if (key == coefKey)
        return; // same inputs, same coefficients
    coefKey = key;
    lineCoefsStale = true;

    const auto seconds = decayTimeOf (row, p.decay);
    const auto m = row.hasLow ? std::pow (2.0f, (float) p.low / 4.5f) : 1.0f;
    const auto h = row.hasHigh ? highCutoff (p.high) : 18000.0f;

    const auto damp = std::exp (-mx::twoPi * std::min (0.45f * fs, 1.6f * h) / fs);
    const auto cross = std::exp (-crossoverOmega / fs);

    for (size_t k = 0; k < numLines; ++k)
    {
        auto& f = lineFilters[k];
        const auto len = (float) lineLen[k];
        f.crossCoef = cross;
        if (isFrozen)
        {
            f.gainLow = f.gainHigh = 1.0f;
            f.dampCoef = 0.0f;
        }
        else
        {
            f.gainHigh = std::min (std::pow (10.0f, -3.0f * len / (fs * seconds)), 0.99985f);
            f.gainLow = std::min (std::pow (10.0f, -3.0f * len / (fs * seconds * m)), 0.99985f);
            f.dampCoef = damp;
        }
    }
}

float ReverbNetwork::preDelay() const noexcept
{
    return std::max (1.0f, params.predelay * 0.001f * sampleRate);
}

ReverbNetwork::Hold ReverbNetwork::holdForBlock() noexcept
{
    float g = 1.0f;
    bool inputShut = false;
    if (program->hold == TailHold::freezeModes)
    {
        const auto mode = freezeMode (params.decay);
        if (mode <= 0)
        {
            // Mode 0: the held sound is wiped once and the network rings out
            // with the shortest decay.
            if (! wasCleared)
            {
                for (auto& line : lines)
                    line.clear();
                wasCleared = true;
            }
            isFrozen = false;
        }
        else
        {
            // Mode 0.1 holds the sound and shuts the input out; 0.2 and
            // above hold it and keep adding to it.
            wasCleared = false;
            isFrozen = true;
            inputShut = mode == 1;
            g = inputShut ? 0.0f : 1.0f;
        }
        update (params, *program);
    }
    else if (program->hold == TailHold::topOfRange && heldAtTop (params))
    {
        // The top of the decay range with flat filters holds for ever.
        if (! isFrozen)
        {
            isFrozen = true;
            update (params, *program);
        }
    }
    else if (isFrozen)
    {
        isFrozen = false;
        update (params, *program);
    }

    return { g, inputShut, (inputShut && isFrozen) ? 0.0f : 1.0f };
}

void ReverbNetwork::gatherLineCoefficients() noexcept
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
        c.erLeft[j] = 1.0f - er.pan[j];
        c.erRight[j] = er.pan[j];
        for (size_t lane = 0; lane < (size_t) simd::maxWidth; ++lane)
        {
            c.erSplat[j][0][lane] = er.gain[j];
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
            far = std::max (far, er.delay[j]);
            near = std::min (near, er.delay[j]);
        }
        c.erFar[side] = far;
        c.erSpread[side] = far - near;
        for (size_t j = side; j < numReflections; j += 2)
            c.erAhead[j] = far - er.delay[j];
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

// Kept out of the way of the code that runs in every block.
[[gnu::noinline]] void ReverbNetwork::inputRunWrapping (InputFilter& input, simd::Path path, const float* inL, const float* inR, float g,
                                                        int count) noexcept
{
    alignas (16) float a[2][chunkSize];
    input.run (inL, inR, a[0], a[1], count, path);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto& line = pre[ch];
        auto* b = line.buffer.data();
        const float* from = a[ch];
        pieces (line.writePos, count, line.mask, [&] (int off, int at, int len) {
            for (int i = 0; i < len; ++i)
                b[at + i] = from[off + i] * g;
        });
        line.writePos = (line.writePos + count) & line.mask;
    }
}

inline void ReverbNetwork::inputRun (InputFilter& input, simd::Path path, const float* inL, const float* inR, float g, bool unity, int count) noexcept
{
    auto& left = pre[0];
    auto& right = pre[1];
    if (unity && left.writePos + count <= left.mask + 1 && right.writePos + count <= right.mask + 1)
    {
        // Straight into the lines where the run does not wrap.
        input.run (inL, inR, left.buffer.data() + left.writePos, right.buffer.data() + right.writePos, count, path);
        left.writePos = (left.writePos + count) & left.mask;
        right.writePos = (right.writePos + count) & right.mask;
        return;
    }

    inputRunWrapping (input, path, inL, inR, g, count);
}

[[gnu::noinline, gnu::cold]] void ReverbNetwork::reflectionsWrapping (const int* wp0, int pi, float* el, float* er_, int c) const noexcept
{
    std::fill (el, el + c, 0.0f);
    std::fill (er_, er_ + c, 0.0f);
    for (size_t j = 0; j < numReflections; ++j)
    {
        const auto& line = pre[j & 1];
        const auto* b = line.buffer.data();
        const auto gain = er.gain[j], left = lineCoefs.erLeft[j], right = lineCoefs.erRight[j];
        pieces (wp0[j & 1] + 1 - (er.delay[j] + pi), c, line.mask, [&] (int off, int at, int len) {
            const float* __restrict from = b + at;
            float* __restrict l = el + off;
            float* __restrict r = er_ + off;
            for (int i = 0; i < len; ++i)
            {
                const auto v = from[i] * gain;
                l[i] += left * v;
                r[i] += right * v;
            }
        });
    }
}

template <typename Out>
void ReverbNetwork::process (InputFilter& input, Out& out, simd::Path path, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto p = preDelay();
    const auto pi = (int) p;

    // Input feed and the freeze modes.
    const auto hold = holdForBlock();
    const auto g = hold.input;
    const bool inputShut = hold.inputShut;
    const auto feed = lineInput * hold.gate;

    // What follows only from the settings is gathered when they change.
    if (lineCoefsStale)
        gatherLineCoefficients();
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

    constexpr int chunk = chunkSize;
    alignas (16) float u[2][chunk], el[chunk], erOut[chunk];
    // A line is read at least `ahead` samples back (the nearest point a
    // cubic read touches lies floor(len - 2 depth) - 1 samples back), so
    // the reads of that many samples only see what earlier samples wrote.
    const auto runMax = std::min (lineCoefs.ahead, kernels::lineRun);
    for (int i0 = 0; i0 < n; i0 += chunk)
    {
        const auto c = std::min (chunk, n - i0);
        const int wp0[2] = { pre[0].writePos, pre[1].writePos };

        inputRun (input, path, inL + i0, inR + i0, g, ! inputShut, c);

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
                simd::dispatch (path, [&] (auto lane) { kernels::reflections<decltype (lane)> (src, lineCoefs.erSplat, el, erOut, c); });
            }
            else
            {
                reflectionsWrapping (wp0, pi, el, erOut, c);
            }
        }
        else
        {
            std::fill (el, el + c, 0.0f);
            std::fill (erOut, erOut + c, 0.0f);
        }

        simd::dispatch (path, [&] (auto lane) { kernels::diffuse<decltype (lane)> (pre, diffusers, wp0, p, lineCoefs.diffShortest.data(), u, c); });

        // The lines a run at a time, its reads first. The output stage
        // runs last, over the whole chunk, so that its filters' chains do
        // not lengthen the lines' critical path.
        for (int s0 = 0; s0 < c; s0 += runMax)
        {
            const auto len = std::min (runMax, c - s0);
            simd::dispatch (path, [&] (auto lane) {
                kernels::lines<decltype (lane)> (ln, modulated, wp, mask, u[0] + s0, u[1] + s0, feed, el + s0, erOut + s0, len);
            });
            wp = (wp + len) & mask;
        }
        out.run (outL + i0, outR + i0, el, erOut, c);
    }

    lineState = ln;
    for (auto& line : lines)
        line.writePos = wp;
}

template void ReverbNetwork::process<OutputStage> (InputFilter&, OutputStage&, simd::Path, const float*, const float*, float*, float*, int) noexcept;
template void ReverbNetwork::process<RawOutput> (InputFilter&, RawOutput&, simd::Path, const float*, const float*, float*, float*, int) noexcept;

} // namespace orva
