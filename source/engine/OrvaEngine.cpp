#include "engine/OrvaEngine.h"

#include "engine/Kernels.h"
#include "engine/ProgramAlgorithms.h"
#include "engine/SoftClip.h"

#include <algorithm>
#include <cmath>

namespace orva
{

namespace
{
constexpr float twoPi = 6.2831855f;

// Corner frequencies as angular frequencies (2 pi f, rad/s): divided by the
// rate they give a one-pole's exp(-w / fs).
constexpr float echoHighStartOmega = twoPi * 12000.0f; // the echo's high cut before the first update
constexpr float echoLowOmega = twoPi * 120.0f;         // the echo's low band
constexpr float crossoverOmega = twoPi * 350.0f;       // the reverb lines' two decay bands

struct ReverbVoicing
{
    float sizeMs, spread, density, apGainA, apGainB, erLevel, erSpreadMs, lineInput, modDepthSec;
};

constexpr ReverbVoicing kDefaultVoicing { 50, 1.0f, 0.2f, 0.7f, 0.595f, 0.3f, 20, 0.5f, 0.0004f };

// Types 0..4 and 10..14 have their own rooms; every other program gets the
// default row (its diffusers still serve the multi-tap algorithm).
constexpr ReverbVoicing kVoicing[15] = {
    { 52, 1.0f, 0.15f, 0.72f, 0.612f, 0.18f, 18, 0.55f, 0.00045f },
    { 24, 0.8181818f, 0.75f, 0.55f, 0.4675f, 0.75f, 22, 0.5f, 0.00015f },
    { 70, 1.0909091f, 0.3f, 0.62f, 0.527f, 0.95f, 55, 0.45f, 0.00055f },
    { 36, 0.9090909f, 0.45f, 0.78f, 0.663f, 0.05f, 6, 0.52f, 0.0003f },
    { 72, 1.0909091f, 0.25f, 0.65f, 0.5525f, 0.55f, 60, 0.47f, 0.00055f },
    kDefaultVoicing,
    kDefaultVoicing,
    kDefaultVoicing,
    kDefaultVoicing,
    kDefaultVoicing,
    { 60, 1.0909091f, 0.1f, 0.7f, 0.595f, 0.0f, 1, 0.5f, 0.0002f },
    { 24, 0.8181818f, 0.8f, 0.55f, 0.4675f, 0.8f, 22, 0.52f, 0.00015f },
    { 14, 1.0909091f, 0.35f, 0.7f, 0.595f, 0.55f, 12, 0.55f, 0.0001f },
    { 66, 1.1272727f, 0.2f, 0.7f, 0.595f, 0.5f, 48, 0.47f, 0.0006f },
    { 42, 1.0f, 0.4f, 0.8f, 0.68f, 0.05f, 6, 0.52f, 0.00035f },
};

const ReverbVoicing& voicingOf (int t) noexcept
{
    return (t >= 0 && t < 15) ? kVoicing[t] : kDefaultVoicing;
}

constexpr float apMs[2][numDiffusers] = { { 4.7f, 3.6f, 12.7f, 9.3f }, { 5.1f, 3.3f, 13.9f, 8.6f } }; // left, right
constexpr int primes[numLines] = { 0, 3, 7, 11, 13, 17, 19, 23 };
constexpr float ratios[numLines] = { 0.62f, 0.71f, 0.79f, 0.88f, 0.97f, 1.07f, 1.18f, 1.31f };

// Wet output trim in dB by algorithm type.
constexpr float trimDb[18] = { 1.5f, 0, -2.3f, 0.5f, 1, 6, 0, 2.8f, 7.5f, 7.5f, -7, -1, 0, 0.9f, 0, 2.5f, 5, 2.8f };

/** Cutoff of a high decay-filter step: -9 gives 1 kHz, 0 and above 18 kHz. */
float highCutoff (int high) noexcept
{
    const auto h = high <= 0 ? (float) -high : 0.0f;
    return 18000.0f * std::pow (1.0f / 18.0f, h / 9.0f);
}
} // namespace

void OrvaEngine::prepareMemory (float rate)
{
    sampleRate = rate;
    const auto fs = rate;
    const auto r = fs / 48000.0f;

    for (int c = 0; c < 2; ++c)
    {
        pre[(size_t) c].setMaxDelay ((int) (1.7f * fs));
        for (auto& ap : diffusers[(size_t) c])
            ap.setMaxDelay ((int) (900.0f * r));

        // Second-order Butterworth low-pass at 18 kHz (or 0.45 fs at low rates).
        const auto fc = std::min (0.45f * fs, 18000.0f);
        const auto w = twoPi * fc / fs;
        const auto alpha = std::sin (w) / 1.414f;
        const auto cw = std::cos (w);
        mx::Biquad bq;
        bq.b0 = bq.b2 = 0.5f * (1.0f - cw) / (1.0f + alpha);
        bq.b1 = (1.0f - cw) / (1.0f + alpha);
        bq.a1 = -2.0f * cw / (1.0f + alpha);
        bq.a2 = (1.0f - alpha) / (1.0f + alpha);
        inFilter[(size_t) c] = bq;
        outFilter[(size_t) c] = bq;
        inSteps[(size_t) c].reset();
        outSteps[(size_t) c].reset();

        echo[(size_t) c].setMaxDelay ((int) (1.3f * fs));
        echoHigh[(size_t) c].coef = std::exp (-echoHighStartOmega / fs);
        echoLow[(size_t) c].coef = std::exp (-echoLowOmega / fs);
    }

    // The latest multi-tap tap lies a whole window (1.2 s) plus the longest
    // pre-delay of those programs (300 ms) back; 1.4 s rounded up to a power
    // of two misses it at 44.1, 88.2 and 176.4 kHz, so size for it.
    tapLine.setMaxDelay (std::max ((int) (1.4f * fs), (int) (1.5f * fs) + 8));

    for (auto& line : lines)
        line.setMaxDelay ((int) (0.25f * fs));

    // The modulators start a segment with the first sample; where they
    // stand carries on.
    for (size_t k = 0; k < numVoices; ++k)
    {
        voices[k].setMaxDelay ((int) (0.32f * fs));
        voiceMod.seed[k] = 81u + 977u * (uint32_t) k;
        voiceMod.countdown[k] = 0;
        voiceMod.period[k] = std::max (16, (int) (fs / (0.6f + 0.17f * (float) k)));
    }

    for (size_t k = 0; k < numLines; ++k)
    {
        lineMod.seed[k] = 61453u + 131u * (uint32_t) k;
        lineMod.countdown[k] = 0;
        lineMod.period[k] = std::max (16, (int) (fs / (0.11f + 0.037f * (float) k)));
    }

    // Coefficients derived from the old rate are stale.
    coefKey = {};
    lineCoefsStale = true;
    toneKey = {};
}

void OrvaEngine::prepare (float rate, const Params& p)
{
    prepareMemory (rate);
    ready = false;
    clear();
    setProgram (p);
    setupReverb();
    update (p);
}

void OrvaEngine::switchProgram (const Params& p) noexcept
{
    setProgram (p);
    setupReverb();
    update (p);
    clear();
}

void OrvaEngine::setProgram (const Params& p) noexcept
{
    params = p;
    type = programAlgorithm (p.program).type;
}

void OrvaEngine::update (const Params& p) noexcept
{
    const auto running = params.program;
    params = p;
    params.program = running;

    const auto fs = sampleRate;
    const CoefKey key { fs, params.decay, type, running, params.low, params.high, params.lowB, params.highB, frozen, lineLen };
    if (key == coefKey)
        return; // same inputs, same coefficients

    coefKey = key;
    lineCoefsStale = true;

    const auto decay = params.decay;
    float t = decay;
    bool floorIt = true;
    switch (type)
    {
        case 0:
            if (decay >= 9.85f)
            {
                t = 600.0f;
                floorIt = false;
            }
            else
            {
                t = 0.92f * decay;
            }
            break;
        case 1:
        case 2:
        case 11: t = 1.33f * decay; break;
        case 3: t = 1.21f * decay; break;
        case 4: t = 1.17f * decay; break;
        case 12: t = 0.9f * decay; break;
        case 13: t = 1.24f * decay; break;
        case 14: t = 1.07f * decay; break;
        default: break;
    }
    if (floorIt && ! (t > 0.1f))
        t = 0.1f;

    const auto& row = programAlgorithm (running);
    const auto m = row.hasLow ? std::pow (2.0f, (float) params.low / 4.5f) : 1.0f;
    const auto h = row.hasHigh ? highCutoff (params.high) : 18000.0f;

    const auto damp = std::exp (-twoPi * std::min (0.45f * fs, 1.6f * h) / fs);
    const auto cross = std::exp (-crossoverOmega / fs);

    for (size_t k = 0; k < numLines; ++k)
    {
        auto& f = lineFilters[k];
        const auto len = (float) lineLen[k];
        f.crossCoef = cross;
        if (frozen)
        {
            f.gainLow = f.gainHigh = 1.0f;
            f.dampCoef = 0.0f;
        }
        else
        {
            f.gainHigh = std::min (std::pow (10.0f, -3.0f * len / (fs * t)), 0.99985f);
            f.gainLow = std::min (std::pow (10.0f, -3.0f * len / (fs * t * m)), 0.99985f);
            f.dampCoef = damp;
        }
    }

    echoHigh[0].coef = std::exp (-twoPi * std::min (0.45f * fs, 1.5f * highCutoff (params.high)) / fs);
    echoHigh[1].coef = std::exp (-twoPi * std::min (0.45f * fs, 1.5f * highCutoff (params.highB)) / fs);
    lowGain[0] = std::min (1.0f, std::pow (2.0f, (float) params.low / 4.5f));
    lowGain[1] = std::min (1.0f, std::pow (2.0f, (float) params.lowB / 4.5f));
}

void OrvaEngine::clear() noexcept
{
    for (auto& d : pre) d.clear();
    for (auto& d : lines) d.clear();
    for (auto& d : echo) d.clear();
    tapLine.clear();
    for (auto& d : voices) d.clear();
    for (auto& side : diffusers)
        for (auto& ap : side)
            ap.clear();

    for (auto* set : { &inFilter, &outFilter })
        for (auto& bq : *set)
            bq.z1 = bq.z2 = 0.0f;
    for (auto* set : { &inSteps, &outSteps })
        for (auto& steps : *set)
            steps.reset();

    for (auto* set : { &echoHigh, &echoLow, &tone })
        for (auto& op : *set)
            op.state = 0.0f;

    std::fill (std::begin (lineState.dampState), std::end (lineState.dampState), 0.0f);
    std::fill (std::begin (lineState.crossState), std::end (lineState.crossState), 0.0f);
}

void OrvaEngine::setupReverb() noexcept
{
    const auto& v = voicingOf (type);
    const auto fs = sampleRate;

    const auto s = v.density > 0.5f ? 0.55f : v.spread;
    const auto base = v.sizeMs * 0.001f * fs;
    for (size_t k = 0; k < numLines; ++k)
        lineLen[k] = std::max (40, (int) ((1.0f + (ratios[k] - 1.0f) * s) * base) + primes[k]);

    for (size_t c = 0; c < 2; ++c)
        for (size_t j = 0; j < numDiffusers; ++j)
        {
            auto& ap = diffusers[c][j];
            ap.delay = std::max (2.0f, std::floor (apMs[c][j] * 0.001f * fs));
            ap.gain = j < 2 ? v.apGainA : v.apGainB;
        }

    mx::Lcg rng { (uint32_t) type + 4660u };
    for (size_t j = 0; j < numReflections; ++j)
    {
        const auto t = (0.4f * rng.draw() + (float) j + 0.5f) / (float) numReflections;
        const auto d = (int) ((t * v.erSpreadMs + 2.0f) * 0.001f * fs);
        erDelay[j] = d > 0 ? d : 1;

        auto g = 0.9f - 0.6f * t;
        if (rng.draw() <= 0.0f)
            g = -g;
        erGain[j] = g * v.erLevel;
        erPan[j] = 0.45f * rng.draw() + 0.5f;
    }

    erLevel = v.erLevel;
    lineInput = v.lineInput;
    modDepth = v.modDepthSec * fs;
    lineCoefsStale = true;
    ready = true;
    frozen = false;
}

void OrvaEngine::updateTone() noexcept
{
    const ToneKey key { sampleRate, params.high };
    if (key == toneKey)
        return;
    toneKey = key;
    const auto ct = 1.4f * highCutoff (params.high);
    tone[0].coef = tone[1].coef = std::exp (-twoPi * std::min (0.45f * sampleRate, ct) / sampleRate);
}

OrvaEngine::TapPattern OrvaEngine::makeTaps (int tapType) noexcept
{
    TapPattern tp;
    mx::Lcg rng { (uint32_t) tapType + 48879u };
    for (size_t j = 0; j < numTaps; ++j)
    {
        const auto u1 = rng.draw();
        const auto u2 = rng.draw();
        const auto u3 = rng.draw();
        const auto t = (0.45f * u1 + (float) j + 0.5f) / (float) numTaps;

        float e = 0.0f;
        if (tapType == 8 || tapType == 9)
            e = 0.92f * t * t + 0.08f; // reverse: rising toward the end
        else if (tapType == 16)
            e = 1.0f - 0.7f * t; // image: falling as it moves right
        else
            e = t < 0.75f ? 1.0f : std::max (0.0f, 1.0f - 4.0f * (t - 0.75f)); // gated

        if (u2 <= -0.2f)
            e = -e;

        const auto p = tapType == 16 ? t : 0.5f * u3 + 0.5f;
        tp.pos[j] = t;
        tp.gainL[j] = (1.0f - p) * e;
        tp.gainR[j] = p * e;
    }
    return tp;
}

void OrvaEngine::updateTrim() noexcept
{
    if (trimType != type)
    {
        trimType = type;
        trimGain = std::pow (10.0f, trimDb[std::clamp (type, 0, 17)] / 20.0f);
    }
}

void OrvaEngine::process (float* left, float* right, int n) noexcept
{
    updateTrim();

    // The output stage runs inside each algorithm's last loop, where its
    // filter chain overlaps with the algorithm's own work.
    fuseOutput = true;
    if (isReverbType (type))
        processReverb (left, right, left, right, n);
    else if (type == 5)
        processChorus (left, right, left, right, n);
    else if (type == 6)
        processEcho (left, right, left, right, n);
    else if (type == 15)
        processDelay (left, right, left, right, n);
    else
        processMultiTap (left, right, left, right, n);
    fuseOutput = false;
}

void OrvaEngine::OutputStage::run (float* outL, float* outR, float* l, float* r, int n) noexcept
{
    if (! on)
    {
        if (outL != l)
            std::copy (l, l + n, outL);
        if (outR != r)
            std::copy (r, r + n, outR);
        return;
    }

    // Trim, low-pass and limiter, each over the whole run.
    const auto separately = [this] (float* toL, float* toR, float* fromL, float* fromR, int count, simd::Path lanes) {
        for (int i = 0; i < count; ++i)
        {
            fromL[i] *= trim;
            fromR[i] *= trim;
        }
        BiquadSteps::runPair (engine.outPair, engine.outSteps[0], engine.outFilter[0], engine.outSteps[1], engine.outFilter[1], fromL, fromR, fromL, fromR,
                              count, lanes);
        simd::dispatch (engine.path, [&] (auto lane) {
            const auto overL = kernels::limit<decltype (lane)> (fromL, toL, count);
            const auto overR = kernels::limit<decltype (lane)> (fromR, toR, count);
            over = over || overL || overR;
        });
    };

    // Usually the run is whole steps from the start of one: all of it in one
    // pass. Otherwise whole steps of both channels in one pass, the rest
    // stage by stage.
    if constexpr (simd::widePairs)
    {
        auto& e = engine;
        const auto pairPass = [&] (int from, int count) {
            over = kernels::pairOutputSteps<simd::Wide> (e.outPair, e.outFilter[0], e.outFilter[1], trim, l + from, r + from, outL + from,
                                                         outR + from, count)
                   || over;
        };
        if (e.path == simd::Path::wide && (e.outSteps[0].phase | e.outSteps[1].phase | (n & 3)) == 0 && n > 0 && e.outPair.madeFor (e.outFilter[0], e.outFilter[1]))
        {
            pairPass (0, n);
            return;
        }
        if (e.path == simd::Path::wide && n >= 4
            && BiquadSteps::splitPair (
                e.outPair, e.outSteps[0], e.outFilter[0], e.outSteps[1], e.outFilter[1], n,
                [&] (int from, int count) { separately (outL + from, outR + from, l + from, r + from, count, simd::Path::baseline); }, pairPass))
            return;
    }
    separately (outL, outR, l, r, n, engine.path);
}

void OrvaEngine::OutputStage::finish() const noexcept
{
    if (on && over)
        engine.clipped = true;
}

} // namespace orva
