// The programs that are not reverberation networks: chorus, the two-sided
// echo, the delay, and the multi-tap algorithm behind NONLIN, REVERSE and
// IMAGE. Each reads the converted input, passes it through the input
// low-pass and writes wet output only.

#include "engine/OrvaEngine.h"

#include "engine/InputStage.h" // ORVA_HAS_SSE2, ORVA_HAS_AVX2
#include "engine/Runs.h"
#include "engine/SoftClip.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace orva
{

namespace
{
/** Bitwise equality, so that a NaN never matches and forces a recompute. */
inline bool sameBits (float a, float b) noexcept
{
    return std::bit_cast<uint32_t> (a) == std::bit_cast<uint32_t> (b);
}

constexpr float pans[5] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }; // 0 is fully left

/** One tap's contribution to a run of samples: l[i] += gl * src[i],
    r[i] += gr * src[i]. */
inline void addTap (const float* src, float gl, float gr, float* l, float* r, int len) noexcept
{
    int i = 0;
#if ORVA_HAS_SSE2
    const auto vl = _mm_set1_ps (gl), vr = _mm_set1_ps (gr);
    for (; i + 4 <= len; i += 4)
    {
        const auto x = _mm_loadu_ps (src + i);
        _mm_storeu_ps (l + i, _mm_add_ps (_mm_loadu_ps (l + i), _mm_mul_ps (vl, x)));
        _mm_storeu_ps (r + i, _mm_add_ps (_mm_loadu_ps (r + i), _mm_mul_ps (vr, x)));
    }
#endif
    for (; i < len; ++i)
    {
        l[i] += gl * src[i];
        r[i] += gr * src[i];
    }
}

/** addTap() for four taps in a row without a wrap: each sample still adds
    them one after the other, but loads and stores its sums once. */
inline void addTaps (const float* b, const int* start, const float* gl, const float* gr, float* l, float* r, int len) noexcept
{
    const float* s0 = b + start[0];
    const float* s1 = b + start[1];
    const float* s2 = b + start[2];
    const float* s3 = b + start[3];
    int i = 0;
#if ORVA_HAS_SSE2
    const auto l0 = _mm_set1_ps (gl[0]), l1 = _mm_set1_ps (gl[1]), l2 = _mm_set1_ps (gl[2]), l3 = _mm_set1_ps (gl[3]);
    const auto r0 = _mm_set1_ps (gr[0]), r1 = _mm_set1_ps (gr[1]), r2 = _mm_set1_ps (gr[2]), r3 = _mm_set1_ps (gr[3]);
    for (; i + 4 <= len; i += 4)
    {
        auto x = _mm_loadu_ps (l + i);
        auto y = _mm_loadu_ps (r + i);
        const auto a = _mm_loadu_ps (s0 + i), bb = _mm_loadu_ps (s1 + i), c = _mm_loadu_ps (s2 + i), d = _mm_loadu_ps (s3 + i);
        x = _mm_add_ps (x, _mm_mul_ps (l0, a));
        y = _mm_add_ps (y, _mm_mul_ps (r0, a));
        x = _mm_add_ps (x, _mm_mul_ps (l1, bb));
        y = _mm_add_ps (y, _mm_mul_ps (r1, bb));
        x = _mm_add_ps (x, _mm_mul_ps (l2, c));
        y = _mm_add_ps (y, _mm_mul_ps (r2, c));
        x = _mm_add_ps (x, _mm_mul_ps (l3, d));
        y = _mm_add_ps (y, _mm_mul_ps (r3, d));
        _mm_storeu_ps (l + i, x);
        _mm_storeu_ps (r + i, y);
    }
#endif
    for (; i < len; ++i)
    {
        auto x = l[i], y = r[i];
        x += gl[0] * s0[i];
        y += gr[0] * s0[i];
        x += gl[1] * s1[i];
        y += gr[1] * s1[i];
        x += gl[2] * s2[i];
        y += gr[2] * s2[i];
        x += gl[3] * s3[i];
        y += gr[3] * s3[i];
        l[i] = x;
        r[i] = y;
    }
}
/** The taps of a run where some tap's stretch wraps, four at a time: the
    same sums as sumTaps(), each tap split where it wraps. */
inline void sumTapsWrapping (const float* b, int mask, int wp0, const int* delay, const float* gl, const float* gr, float scale, float* l,
                             float* r, int c) noexcept
{
    const auto size = mask + 1;
    std::fill (l, l + c, 0.0f);
    std::fill (r, r + c, 0.0f);
    for (size_t j = 0; j < (size_t) OrvaEngine::numTaps; j += 4)
    {
        // Sample i reads tap (d) just after its own write.
        int start[4];
        bool inside = true;
        for (size_t q = 0; q < 4; ++q)
        {
            start[q] = (wp0 + 1 - delay[j + q]) & mask;
            inside = inside && start[q] + c <= size;
        }
        if (inside)
        {
            addTaps (b, start, gl + j, gr + j, l, r, c);
            continue;
        }
        for (size_t q = 0; q < 4; ++q)
        {
            const auto first = std::min (c, size - start[q]);
            addTap (b + start[q], gl[j + q], gr[j + q], l, r, first);
            if (first < c)
                addTap (b, gl[j + q], gr[j + q], l + first, r + first, c - first);
        }
    }
    for (int i = 0; i < c; ++i)
    {
        l[i] *= scale;
        r[i] *= scale;
    }
}

/** All taps of a run that no tap's stretch wraps in, in one pass: sample
    i of l is scale * (0 + gl[0] src0[i] + gl[1] src1[i] + ...), the taps
    added in order (and r likewise), where tap j reads from + ahead[j]. The
    sums of a group of samples stay in registers across all the taps. */
inline void sumTaps (const float* from, const int* ahead, const float* gl, const float* gr, float scale, float* l, float* r, int len) noexcept
{
    constexpr auto taps = (size_t) OrvaEngine::numTaps;
    int i = 0;
#if ORVA_HAS_SSE2
    for (; i + 8 <= len; i += 8)
    {
        auto x0 = _mm_setzero_ps(), x1 = _mm_setzero_ps(), y0 = _mm_setzero_ps(), y1 = _mm_setzero_ps();
        for (size_t j = 0; j < taps; ++j)
        {
            const auto* s = from + ahead[j] + i;
            const auto vl = _mm_set1_ps (gl[j]), vr = _mm_set1_ps (gr[j]);
            const auto a = _mm_loadu_ps (s), b = _mm_loadu_ps (s + 4);
            x0 = _mm_add_ps (x0, _mm_mul_ps (vl, a));
            x1 = _mm_add_ps (x1, _mm_mul_ps (vl, b));
            y0 = _mm_add_ps (y0, _mm_mul_ps (vr, a));
            y1 = _mm_add_ps (y1, _mm_mul_ps (vr, b));
        }
        const auto k = _mm_set1_ps (scale);
        _mm_storeu_ps (l + i, _mm_mul_ps (x0, k));
        _mm_storeu_ps (l + i + 4, _mm_mul_ps (x1, k));
        _mm_storeu_ps (r + i, _mm_mul_ps (y0, k));
        _mm_storeu_ps (r + i + 4, _mm_mul_ps (y1, k));
    }
#endif
    for (; i < len; ++i)
    {
        float x = 0.0f, y = 0.0f;
        for (size_t j = 0; j < taps; ++j)
        {
            const auto v = from[ahead[j] + i];
            x += gl[j] * v;
            y += gr[j] * v;
        }
        l[i] = x * scale;
        r[i] = y * scale;
    }
}

#if ORVA_HAS_AVX2
/** sumTaps() eight lanes wide, 32 samples at a time; the same arithmetic. */
ORVA_AVX2 void sumTapsAvx2 (const float* from, const int* ahead, const float* gl, const float* gr, float scale,
                                                     float* l, float* r, int len) noexcept
{
    constexpr auto taps = (size_t) OrvaEngine::numTaps;
    const auto k = _mm256_set1_ps (scale);
    int i = 0;
    for (; i + 32 <= len; i += 32)
    {
        __m256 x[4], y[4];
        for (size_t q = 0; q < 4; ++q)
            x[q] = y[q] = _mm256_setzero_ps();
        for (size_t j = 0; j < taps; ++j)
        {
            const auto* s = from + ahead[j] + i;
            const auto vl = _mm256_broadcast_ss (gl + j), vr = _mm256_broadcast_ss (gr + j);
            for (size_t q = 0; q < 4; ++q)
            {
                const auto v = _mm256_loadu_ps (s + 8 * q);
                x[q] = _mm256_add_ps (x[q], _mm256_mul_ps (vl, v));
                y[q] = _mm256_add_ps (y[q], _mm256_mul_ps (vr, v));
            }
        }
        for (size_t q = 0; q < 4; ++q)
        {
            _mm256_storeu_ps (l + i + 8 * q, _mm256_mul_ps (x[q], k));
            _mm256_storeu_ps (r + i + 8 * q, _mm256_mul_ps (y[q], k));
        }
    }
    // The rest of the run (hosts' blocks are mostly whole multiples of 32).
    if (i < len)
        sumTaps (from + i, ahead, gl, gr, scale, l + i, r + i, len - i);
}
#endif

} // namespace

void OrvaEngine::processChorus (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto fs = sampleRate;
    const auto base = params.predelay > 0.5f ? params.predelay * 0.001f * fs : 0.0005f * fs;
    const auto depth = (params.decay / 9.9f) * 0.006f * fs;
    updateTone();

    float offset[5];
    for (size_t k = 0; k < 5; ++k)
        offset[k] = (float) (k + 1) * base;

    // The voices have no feedback: a run of the mono input is written to all
    // five lines first, then each voice reads its whole run. The run stays
    // short enough that its writes never reach a point still to be read.
    const auto size = voices[0].mask + 1;
    const auto longest = (int) (offset[4] + 2.0f * depth + 2.0f) + 3;
    constexpr int chunk = 256;
    const auto run = std::max (1, std::min (chunk, size - longest - 1));

    OutputStage stage (*this);
    alignas (16) float mono[chunk], l[chunk], r[chunk], v[chunk];
    for (int i0 = 0; i0 < n; i0 += run)
    {
        const auto c = std::min (run, n - i0);
        filterInput (inL + i0, inR + i0, l, r, c);
        for (int i = 0; i < c; ++i)
            mono[i] = 0.5f * (l[i] + r[i]);

        std::fill (l, l + c, 0.0f);
        std::fill (r, r + c, 0.0f);
        // The five modulators side by side, so that their chains overlap.
        alignas (16) float voiceDelays[5][chunk];
        {
            auto mods = voiceMod;
            for (int i = 0; i < c; ++i)
                for (size_t k = 0; k < 5; ++k)
                    voiceDelays[k][i] = offset[k] + (mods[k].process() + 1.0f) * depth + 2.0f;
            voiceMod = mods;
        }

        for (size_t k = 0; k < 5; ++k)
        {
            auto& line = voices[k];
            const auto wp0 = line.writePos;
            auto* buffer = line.buffer.data();
            pieces (wp0, c, line.mask, [&] (int off, int at, int len) { std::copy (mono + off, mono + off + len, buffer + at); });
            line.writePos = (wp0 + c) & line.mask;

            // Sample i reads right after its own write, at writePos wp0 + i + 1.
            const auto* b = buffer;
            const auto mask = line.mask;
            const float* delays = voiceDelays[k];

            int i = 0;
#if ORVA_HAS_SSE2
            // Four samples at a time: each reads four neighbouring points.
            for (; i + 4 <= c; i += 4)
            {
                const auto d = _mm_load_ps (delays + i);
                const auto w = _mm_cvttps_epi32 (d);
                if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmplt_epi32 (w, _mm_set1_epi32 (2)))) != 0)
                    break; // the clamped read near the newest sample: done below
                alignas (16) int whole[4];
                _mm_store_si128 ((__m128i*) whole, w);
                auto q0 = fourBack (b, wp0 + i + 1, whole[0], mask), q1 = fourBack (b, wp0 + i + 2, whole[1], mask);
                auto q2 = fourBack (b, wp0 + i + 3, whole[2], mask), q3 = fourBack (b, wp0 + i + 4, whole[3], mask);
                _MM_TRANSPOSE4_PS (q0, q1, q2, q3); // q0 = p3 ... q3 = p0
                _mm_store_ps (v + i, cubicSse (q3, q2, q1, q0, _mm_sub_ps (d, _mm_cvtepi32_ps (w))));
            }
#endif
            for (; i < c; ++i)
            {
                const auto d = delays[i];
                const auto whole = (int) d;
                const auto t = d - (float) whole;
                const auto wp = wp0 + i + 1;
                const auto p0 = b[(wp - (std::max (whole, 2) - 1)) & mask];
                const auto p1 = b[(wp - std::max (whole, 1)) & mask];
                const auto p2 = b[(wp - (whole + 1)) & mask];
                const auto p3 = b[(wp - (whole + 2)) & mask];
                v[i] = mx::catmullRom (p0, p1, p2, p3, t);
            }
            const auto left = 1.0f - pans[k], right = pans[k];
            for (int s = 0; s < c; ++s)
            {
                l[s] += left * v[s];
                r[s] += right * v[s];
            }
        }

        for (int i = 0; i < c; ++i)
        {
            l[i] = tone[0].process (0.55f * l[i]);
            r[i] = tone[1].process (0.55f * r[i]);
        }
        stage.run (outL + i0, outR + i0, l, r, c);
    }
    stage.finish();
}

void OrvaEngine::processEcho (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto fs = sampleRate;
    const float delay[2] = { std::min (std::max (params.predelay, 1.0f), 1200.0f) * 0.001f * fs,
                             std::min (std::max (params.predelayB, 1.0f), 400.0f) * 0.001f * fs };
    const float feedback[2] = { std::min ((params.decay / 9.9f) * 0.98f, 0.98f),
                                std::min ((params.decayB / 9.9f) * 0.98f, 0.98f) };
    const float lowCut[2] = { 1.0f - lowGain[0], 1.0f - lowGain[1] };
    OutputStage stage (*this);

    // Each side is read one delay back, so the reads of a run shorter than
    // the delay only see samples written before the run: they are done
    // first, in vector form, then filtered and fed back sample by sample.
    static constexpr int chunk = 256;
    auto aheadOf = [] (float d) { return std::max (1, std::min (chunk, (int) d - 1)); };
    const auto run = std::min (aheadOf (delay[0]), aheadOf (delay[1]));
    alignas (16) float reads[2][chunk], in[2][chunk];

    for (int i0 = 0; i0 < n; i0 += run)
    {
        const auto c = std::min (run, n - i0);
        for (size_t s = 0; s < 2; ++s)
            tapFracRun (echo[s], echo[s].writePos - 1, delay[s], reads[s], c); // reads before each write
        filterInput (inL + i0, inR + i0, in[0], in[1], c);

        for (int i = 0; i < c; ++i)
        {
            const float a[2] = { in[0][i], in[1][i] };
            for (size_t s = 0; s < 2; ++s)
            {
                // The first repeat is unfiltered; each further one has passed
                // the high cut and lost part of its low band once more.
                const auto e = reads[s][i];
                const auto h = echoHigh[s].process (e);
                const auto l = echoLow[s].process (h);
                echo[s].write (mx::softClip ((h - lowCut[s] * l) * feedback[s] + a[s], 0.8f, 0.2f));
            }
        }
        stage.run (outL + i0, outR + i0, reads[0], reads[1], c);
    }
    stage.finish();
}

void OrvaEngine::processDelay (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto d = std::min (std::max (params.predelay, 1.0f), 810.0f) * 0.001f * sampleRate;
    const auto f = std::min ((params.decay / 9.9f) * 0.97f, 0.97f);
    auto& line = echo[0];
    OutputStage stage (*this);

    constexpr int chunk = 256;
    alignas (16) float l[chunk], r[chunk];
    for (int i0 = 0; i0 < n; i0 += chunk)
    {
        const auto c = std::min (chunk, n - i0);
        filterInput (inL + i0, inR + i0, l, r, c);
        for (int i = 0; i < c; ++i)
        {
            const auto m = 0.5f * (l[i] + r[i]);
            const auto t = line.tapFrac (d);
            line.write (mx::softClip (f * t + m, 0.8f, 0.2f));
            l[i] = m;
            r[i] = t;
        }
        stage.run (outL + i0, outR + i0, l, r, c);
    }
    stage.finish();
}

void OrvaEngine::processMultiTap (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto fs = sampleRate;
    const auto p = params.predelay * 0.001f * fs;
    const auto w = ((params.decay - 0.1f) / 9.8f * 1.16f + 0.04f) * fs;
    updateTone();

    // The same seed gives the same taps in every block; only their positions
    // follow the panel.
    if (tapsType != type)
    {
        taps = makeTaps (type);
        tapsType = type;
    }

    // The tap delays follow only the offset and the window: recomputed when
    // either moves (or the pattern changes), not in every block.
    if (tapsType != tapDelaysType || ! sameBits (p, tapDelaysP) || ! sameBits (w, tapDelaysW))
    {
        tapDelaysType = tapsType;
        tapDelaysP = p;
        tapDelaysW = w;
        tapLongest = 0;
        auto shortest = std::numeric_limits<int>::max();
        for (size_t j = 0; j < (size_t) numTaps; ++j)
        {
            tapDelays[j] = (int) (taps.pos[j] * w + p) + 1;
            tapLongest = std::max (tapLongest, tapDelays[j]);
            shortest = std::min (shortest, tapDelays[j]);
        }
        tapSpread = tapLongest - shortest;
        for (size_t j = 0; j < (size_t) numTaps; ++j)
            tapAhead[j] = tapLongest - tapDelays[j];
    }
    const auto& delay = tapDelays;

    const bool diffuseRight = type == 7 || type == 16;

    // The taps only read the past, so a run of samples is written to the
    // line first and each tap then adds its contribution to the whole run;
    // every sample still sums its taps in order. The run stays short enough
    // that its writes never reach a position a tap of the run still reads.
    const auto longest = tapLongest;
    constexpr int chunk = 256;
    const auto size = tapLine.mask + 1;
    const auto run = std::max (1, std::min (chunk, size - longest - 1));

    OutputStage stage (*this);
    alignas (16) float sumL[chunk], sumR[chunk];
    for (int i0 = 0; i0 < n; i0 += run)
    {
        const auto c = std::min (run, n - i0);
        const auto wp0 = tapLine.writePos;
        filterInput (inL + i0, inR + i0, sumL, sumR, c);
        for (int i = 0; i < c; ++i)
            tapLine.write (0.5f * (sumL[i] + sumR[i]));

        const auto* b = tapLine.buffer.data();
        // All the taps read one stretch of the line, from the longest tap's
        // position on; when it does not wrap, no tap does.
        const auto farthest = (wp0 + 1 - longest) & tapLine.mask;
        if (farthest + tapSpread + c <= size)
        {
#if ORVA_HAS_AVX2
            if (wideVectors)
                sumTapsAvx2 (b + farthest, tapAhead.data(), taps.gainL.data(), taps.gainR.data(), 0.34641019f, sumL, sumR, c);
            else
#endif
                sumTaps (b + farthest, tapAhead.data(), taps.gainL.data(), taps.gainR.data(), 0.34641019f, sumL, sumR, c);
        }
        else
        {
            sumTapsWrapping (b, tapLine.mask, wp0, delay.data(), taps.gainL.data(), taps.gainR.data(), 0.34641019f, sumL, sumR, c);
        }

        allpassRun (diffusers[0][0], sumL, c);
        allpassRun (diffusers[0][2], sumL, c);
        if (diffuseRight)
        {
            allpassRun (diffusers[1][0], sumR, c);
            allpassRun (diffusers[1][2], sumR, c);
        }
        for (int i = 0; i < c; ++i)
        {
            sumL[i] = tone[0].process (sumL[i]);
            sumR[i] = tone[1].process (sumR[i]);
        }
        stage.run (outL + i0, outR + i0, sumL, sumR, c);
    }
    stage.finish();
}

} // namespace orva
