// The programs that are not reverberation networks: chorus, the two-sided
// echo, the delay, and the multi-tap algorithm behind NONLIN, REVERSE and
// IMAGE. Each reads the converted input, passes it through the input
// low-pass and writes wet output only.

#include "engine/OrvaEngine.h"

#include "engine/SoftClip.h"

#include <algorithm>

namespace orva
{

namespace
{
constexpr float pans[5] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }; // 0 is fully left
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

    for (int i = 0; i < n; ++i)
    {
        const auto a0 = inFilter[0].process (inL[i]);
        const auto a1 = inFilter[1].process (inR[i]);
        const auto m = 0.5f * (a0 + a1);

        float l = 0.0f, r = 0.0f;
        for (size_t k = 0; k < 5; ++k)
        {
            voices[k].write (m);
            const auto w = voiceMod[k].process();
            const auto v = voices[k].tapFrac (offset[k] + (w + 1.0f) * depth + 2.0f);
            l += (1.0f - pans[k]) * v;
            r += pans[k] * v;
        }
        outL[i] = tone[0].process (0.55f * l);
        outR[i] = tone[1].process (0.55f * r);
    }
}

void OrvaEngine::processEcho (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto fs = sampleRate;
    const float delay[2] = { std::min (std::max (params.predelay, 1.0f), 1200.0f) * 0.001f * fs,
                             std::min (std::max (params.predelayB, 1.0f), 400.0f) * 0.001f * fs };
    const float feedback[2] = { std::min ((params.decay / 9.9f) * 0.98f, 0.98f),
                                std::min ((params.decayB / 9.9f) * 0.98f, 0.98f) };
    const float lowCut[2] = { 1.0f - lowGain[0], 1.0f - lowGain[1] };

    for (int i = 0; i < n; ++i)
    {
        const float a[2] = { inFilter[0].process (inL[i]), inFilter[1].process (inR[i]) };
        float out[2];
        for (size_t s = 0; s < 2; ++s)
        {
            // Read before write: the repeat comes exactly one delay later, and
            // the first repeat is unfiltered.
            const auto e = echo[s].tapFrac (delay[s]);
            const auto h = echoHigh[s].process (e);
            const auto l = echoLow[s].process (h);
            echo[s].write (mx::softClip ((h - lowCut[s] * l) * feedback[s] + a[s], 0.8f, 0.2f));
            out[s] = e;
        }
        outL[i] = out[0];
        outR[i] = out[1];
    }
}

void OrvaEngine::processDelay (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto d = std::min (std::max (params.predelay, 1.0f), 810.0f) * 0.001f * sampleRate;
    const auto f = std::min ((params.decay / 9.9f) * 0.97f, 0.97f);
    auto& line = echo[0];

    for (int i = 0; i < n; ++i)
    {
        const auto a0 = inFilter[0].process (inL[i]);
        const auto a1 = inFilter[1].process (inR[i]);
        const auto m = 0.5f * (a0 + a1);
        const auto t = line.tapFrac (d);
        line.write (mx::softClip (f * t + m, 0.8f, 0.2f));
        outL[i] = m;
        outR[i] = t;
    }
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

    int delay[numTaps];
    for (size_t j = 0; j < (size_t) numTaps; ++j)
        delay[j] = (int) (taps.pos[j] * w + p) + 1;

    const bool diffuseRight = type == 7 || type == 16;

    for (int i = 0; i < n; ++i)
    {
        const auto a0 = inFilter[0].process (inL[i]);
        const auto a1 = inFilter[1].process (inR[i]);
        tapLine.write (0.5f * (a0 + a1));

        float l = 0.0f, r = 0.0f;
        for (size_t j = 0; j < (size_t) numTaps; ++j)
        {
            const auto v = tapLine.tap (delay[j]);
            l += taps.gainL[j] * v;
            r += taps.gainR[j] * v;
        }
        l *= 0.34641019f;
        r *= 0.34641019f;

        l = diffusers[0][2].process (diffusers[0][0].process (l));
        if (diffuseRight)
            r = diffusers[1][2].process (diffusers[1][0].process (r));

        outL[i] = tone[0].process (l);
        outR[i] = tone[1].process (r);
    }
}

} // namespace orva
