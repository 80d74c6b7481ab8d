// Every algorithm of the unit and its output stage written out plainly, one
// sample at a time: read these first. Each loop takes one sample in, passes
// it through every stage in order and gives one sample out, as the block
// diagram draws it. Each part's process() (ReverbNetwork.cpp, Chorus.cpp,
// Echo.cpp, Delay.cpp, MultiTap.cpp, OutputStage.cpp and the kernels in
// kernels/) does the same arithmetic scheduled for speed, a run of samples
// and a stage at a time, several lines or samples per vector; the engine's
// plain-form tests hold every path to these loops.
//
// What a block takes from the settings (pre-delay, the freeze modes, the
// chorus offsets, the tap pattern) is worked out once per block by the same
// functions both forms call.

#include "engine/Chorus.h"
#include "engine/Delay.h"
#include "engine/Echo.h"
#include "engine/MultiTap.h"
#include "engine/OutputStage.h"
#include "engine/ReverbLines.h"
#include "engine/ReverbNetwork.h"
#include "engine/SoftClip.h"
#include "engine/kernels/Modulators.h"

#include <algorithm>
#include <cmath>

namespace orva
{

namespace
{
constexpr float pans[numVoices] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }; // the chorus voices, 0 fully left

/** The 8 x 8 Sylvester Hadamard product of the eight line outputs, as three
    butterfly stages: lines whose index differs in bit m pair up, the lower
    one gets their sum, the upper one the lower minus the upper. */
void hadamard (float (&h)[numLines]) noexcept
{
    for (const int m : { 4, 1, 2 })
        for (int k = 0; k < (int) numLines; ++k)
            if ((k & m) == 0)
            {
                const auto a = h[k], b = h[k + m];
                h[k] = a + b;
                h[k + m] = a - b;
            }
}
} // namespace

void ReverbNetwork::processPlain (InputFilter& input, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto p = preDelay();
    const auto pi = (int) p;
    const auto hold = holdForBlock();
    const auto feed = lineInput * hold.gate;
    const bool modulated = modDepth > 0.0f;

    for (int i = 0; i < n; ++i)
    {
        // The input low-pass into the pre-delay lines.
        pre[0].write (input.process (0, inL[i]) * hold.input);
        pre[1].write (input.process (1, inR[i]) * hold.input);

        // The early reflections, alternately from the two pre-delay lines.
        float erL = 0.0f, erR = 0.0f;
        if (erLevel > 0.0f)
            for (size_t j = 0; j < numReflections; ++j)
            {
                const auto v = pre[j & 1].tap (er.delay[j] + pi) * er.gain[j];
                erL = erL + (1.0f - er.pan[j]) * v;
                erR = erR + er.pan[j] * v;
            }

        // The pre-delay read, then the four diffusers of each channel.
        float u[2];
        for (size_t c = 0; c < 2; ++c)
        {
            u[c] = pre[c].tapFrac (p);
            for (auto& ap : diffusers[c])
                u[c] = ap.process (u[c]);
        }

        // Each line read at its modulated delay, then damped and given its
        // two-band decay.
        if (modulated)
            lineMod.advance();
        float o[numLines];
        for (size_t k = 0; k < numLines; ++k)
        {
            float v;
            if (modulated)
                v = lines[k].tapFrac ((float) lineLen[k] - modDepth - lineMod.value[k] * modDepth);
            else
                v = lines[k].tap (lineLen[k]);
            const auto& f = lineFilters[k];
            o[k] = kernels::lineFilter (v, lineState.dampState[k], lineState.crossState[k], f.dampCoef, f.crossCoef, f.gainHigh, f.gainLow);
        }

        // The Hadamard mix fed back with the diffused input (the even lines
        // take the left channel, the odd ones the right), through the
        // feedback limiter.
        float h[numLines];
        std::copy (o, o + numLines, h);
        hadamard (h);
        for (size_t k = 0; k < numLines; ++k)
            lines[k].write (mx::softClip (u[k & 1] * feed + kernels::orthoScale * h[k], 0.8f, 0.2f));

        // The fixed output matrix over the line outputs, plus the reflections.
        outL[i] = kernels::leftOutput (o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]) + erL;
        outR[i] = kernels::rightOutput (o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]) + erR;
    }
}

void Chorus::processPlain (const Params& p, InputFilter& input, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto block = blockFor (p);
    for (int i = 0; i < n; ++i)
    {
        // The input low-pass, summed to mono, into the five voices' lines.
        const auto mono = 0.5f * (input.process (0, inL[i]) + input.process (1, inR[i]));
        for (auto& voice : voices)
            voice.write (mono);

        // Each voice read at its own modulated delay, panned across.
        mods.advance();
        float l = 0.0f, r = 0.0f;
        for (size_t k = 0; k < numVoices; ++k)
        {
            const auto v = voices[k].tapFrac (block.offset[k] + (mods.value[k] + 1.0f) * block.depth + 2.0f);
            l = l + (1.0f - pans[k]) * v;
            r = r + pans[k] * v;
        }

        outL[i] = tone.process (0, 0.55f * l);
        outR[i] = tone.process (1, 0.55f * r);
    }
}

void Echo::processPlain (const Params& p, InputFilter& input, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto block = blockFor (p);
    for (int i = 0; i < n; ++i)
    {
        const float in[2] = { input.process (0, inL[i]), input.process (1, inR[i]) };
        float out[2];
        for (size_t s = 0; s < 2; ++s)
        {
            // The first repeat is unfiltered; each further one has passed
            // the high cut and lost part of its low band once more.
            const auto e = lines[s].tapFrac (block.delay[s]);
            const auto h = high[s].process (e);
            const auto l = low[s].process (h);
            lines[s].write (mx::softClip ((h - block.lowCut[s] * l) * block.feedback[s] + in[s], 0.8f, 0.2f));
            out[s] = e;
        }
        outL[i] = out[0];
        outR[i] = out[1];
    }
}

void Delay::processPlain (const Params& p, InputFilter& input, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto block = blockFor (p);
    for (int i = 0; i < n; ++i)
    {
        // The mono sum goes out on the left, its repeats on the right.
        const auto m = 0.5f * (input.process (0, inL[i]) + input.process (1, inR[i]));
        const auto t = memory.tapFrac (block.delay);
        memory.write (mx::softClip (block.feedback * t + m, 0.8f, 0.2f));
        outL[i] = m;
        outR[i] = t;
    }
}

void MultiTap::processPlain (const Params& p, const ProgramDef& program, InputFilter& input, const float* inL, const float* inR, float* outL, float* outR,
                             int n) noexcept
{
    updateTaps (p, program);
    const bool diffuseRight = program.undiffused != Undiffused::right;
    for (int i = 0; i < n; ++i)
    {
        memory.write (0.5f * (input.process (0, inL[i]) + input.process (1, inR[i])));

        // The taps, each with its own gain on either side.
        float l = 0.0f, r = 0.0f;
        for (size_t j = 0; j < numTaps; ++j)
        {
            const auto v = memory.tap (tapDelays[j]);
            l = l + taps.gainL[j] * v;
            r = r + taps.gainR[j] * v;
        }
        l = l * 0.34641019f;
        r = r * 0.34641019f;

        // Two diffusers on the left, on the right unless the program leaves
        // it undiffused.
        l = diffusers[0][1].process (diffusers[0][0].process (l));
        if (diffuseRight)
            r = diffusers[1][1].process (diffusers[1][0].process (r));

        outL[i] = tone.process (0, l);
        outR[i] = tone.process (1, r);
    }
}

void OutputStage::processPlain (float* left, float* right, int n) noexcept
{
    float* channels[2] = { left, right };
    for (int i = 0; i < n; ++i)
        for (size_t c = 0; c < 2; ++c)
        {
            // Trim, the output low-pass, then the limiter bends what passes
            // its knee toward full scale; past 0.98 counts as clipping.
            const auto y = filters[c].process (channels[c][i] * trim);
            over = over || std::abs (y) > 0.98f;
            channels[c][i] = mx::softClip (y, 0.9f, 0.1f);
        }
}

} // namespace orva
