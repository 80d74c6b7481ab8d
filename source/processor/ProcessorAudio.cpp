#include "processor/OrvaProcessor.h"

#include "engine/InputStage.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
/** to = from * g. The host's buffer and the wet buffer never overlap; said
    so, the loop needs no overlap checks before it runs in vectors. */
void scaleInto (const float* __restrict from, float* __restrict to, float g, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        to[i] = from[i] * g;
}

/** One channel of the equal-power mix at rest: dry = (dry cd + wet sw) go. */
void mixInto (float* __restrict dry, const float* __restrict wet, float cd, float sw, float go, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dry[i] = (dry[i] * cd + wet[i] * sw) * go;
}
} // namespace

OrvaProcessor::ControlBits OrvaProcessor::readControls() const noexcept
{
    ControlBits c;
    for (const auto p : orva::kEngineControls)
        c.values[(size_t) p] = std::bit_cast<uint32_t> (param (p));
    c.program = audioProgram.load();
    return c;
}

orva::Params OrvaProcessor::gather() const
{
    return gather (readControls());
}

orva::Params OrvaProcessor::gather (const ControlBits& c) const noexcept
{
    using orva::Param;
    const auto value = [&c] (Param k) { return std::bit_cast<float> (c.values[(size_t) k]); };
    orva::Params p;
    p.program = orva::clampProgram (c.program);
    p.predelay = value (Param::predelay);
    p.decay = value (Param::decay);
    p.low = (int) value (Param::low);
    p.high = (int) value (Param::high);
    p.echoside = value (Param::echoside) > 0.5f ? 1 : 0;
    p.predelayB = value (Param::predelayB);
    p.decayB = value (Param::decayB);
    p.lowB = (int) value (Param::lowB);
    p.highB = (int) value (Param::highB);

    const auto& row = orva::kPrograms[p.program];

    // The echo clamps its own delay times; every other program is held to
    // its pre-delay limit.
    if (row.algorithm != orva::Algorithm::echo)
        p.predelay = p.predelay < 0.0f ? 0.0f : std::min ((float) row.maxPredelay, p.predelay);

    p.decay = row.decayMin > p.decay ? row.decayMin : std::min (row.decayMax, p.decay);
    return p;
}

void OrvaProcessor::prepareToPlay (double rate, int maxBlock)
{
    sampleRate = rate;
    dsp.prepare ((float) rate, gather());
    controlsApplied = false;

    wet.setSize (2, std::max (0, maxBlock));

    // The smoothers keep their values: the first preparation ramps up from
    // silence, a later one continues from where the unit was.
    const auto ramp = (int) std::floor (0.03 * rate);
    inGain.reset (ramp);
    outGain.reset (ramp);
    mixAmount.reset (ramp);

    fadeGain = 1.0f;
    switchPending = false;

    // The LV2 wrapper prepares once, as it creates the instance: once the
    // editor opens, it writes the values the unit starts with to the host's ports.
    reportValuesToLv2Host();
}

void OrvaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    if (numChannels < 1)
        return;

    // The only allocation of the callback: a host exceeding the block size
    // it announced.
    if (n > wet.getNumSamples())
        wet.setSize (2, n, false, false, true);

    if (getTotalNumInputChannels() == 1 && n >= 1 && numChannels > 1 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    // Power off is not a bypass: the output is silent, dry included.
    if (param (orva::Param::power) <= 0.5f)
    {
        if (! poweredDown)
        {
            dsp.clear();
            poweredDown = true;
        }
        buffer.clear();
        peakLevel.store (0.0f);
        return;
    }

    if (poweredDown)
    {
        poweredDown = false;
        fadeGain = 0.0f;
    }

    // A plain load first: the locked exchange only when there is a request.
    if (clearRequest.load (std::memory_order_relaxed) && clearRequest.exchange (false))
        dsp.clear();

    // The same controls as at the last block start give the same settings,
    // which the engine already has.
    if (const auto controls = readControls(); ! controlsApplied || ! (controls == appliedControls))
    {
        appliedControls = controls;
        controlsApplied = true;
        const auto p = gather (controls);
        if (p.program != dsp.params.program && ! switchPending)
            switchPending = true;
        dsp.update (p); // the old program runs on with the new values until the switch
    }

    auto level = [] (LevelMemo& memo, float position) {
        if (! juce::exactlyEqual (position, memo.position))
            memo = { position, orva::levelGain (position) };
        return memo.gain;
    };
    inGain.setTarget (level (inMemo, param (orva::Param::in)));
    outGain.setTarget (level (outMemo, param (orva::Param::out)));
    mixAmount.setTarget (param (orva::Param::mix) / 100.0f);

    auto* dryL = buffer.getWritePointer (0);
    auto* dryR = numChannels > 1 ? buffer.getWritePointer (1) : dryL;
    auto* wetL = wet.getWritePointer (0);
    auto* wetR = wet.getWritePointer (1);

    // Input level and the converter model. The wet path gets its copy; the
    // converter takes care of non-finite samples there.
    float peak = 0.0f;
    if (inGain.isSmoothing() || numChannels < 2)
    {
        if (inGain.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
            {
                const auto g = inGain.next();
                wetL[i] = dryL[i] * g;
                wetR[i] = dryR[i] * g;
            }
        }
        else
        {
            const auto g = inGain.next();
            scaleInto (dryL, wetL, g, n);
            scaleInto (dryR, wetR, g, n);
        }
        // A NaN or an infinity from the host would pass the dry path into
        // the output, even at mix 100 % (it times a cosine that is not
        // quite 0): on the dry path such a sample counts as silence.
        orva::silenceNonFinite (dryL, n);
        if (numChannels > 1)
            orva::silenceNonFinite (dryR, n);

        peak = orva::blockPeak (wetL, wetR, n);
        orva::convertBlock (wetL, n);
        orva::convertBlock (wetR, n);
    }
    else
    {
        // At a steady level, each channel in one pass.
        const auto g = inGain.next();
        peak = std::max (orva::convertChannel (dryL, wetL, g, n), orva::convertChannel (dryR, wetR, g, n));
    }

    // The held peak only ever rises here; when it would not, nothing is
    // written (the editor's reset is then never overwritten either).
    if (const auto held = peakLevel.load(); peak > held)
        peakLevel.exchange (peak);
    if (peak >= 1.0f)
        overload.exchange (true);

    if (dsp.ready)
    {
        dsp.process (wetL, wetR, n);
    }
    else
    {
        std::fill (wetL, wetL + n, 0.0f);
        std::fill (wetR, wetR + n, 0.0f);
    }

    if (dsp.clipped)
    {
        dsp.clipped = false;
        overload.exchange (true);
    }

    // 6 ms to fade out before a program switch, 20 ms to fade in.
    const auto stepOut = 1.0f / (float) (sampleRate * 0.006);
    const auto stepIn = 1.0f / (float) (sampleRate * 0.02);

    if (switchPending || fadeGain < 1.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            if (switchPending)
            {
                fadeGain -= stepOut;
                if (fadeGain > 0.0f)
                {
                    wetL[i] *= fadeGain;
                    wetR[i] *= fadeGain;
                    continue;
                }

                fadeGain = 0.0f;
                switchPending = false;
                dsp.switchProgram (gather());
                controlsApplied = false; // read again in the next block
                std::fill (wetL + i, wetL + n, 0.0f);
                std::fill (wetR + i, wetR + n, 0.0f);
                break;
            }

            if (fadeGain < 1.0f)
            {
                fadeGain = std::min (fadeGain + stepIn, 1.0f);
                wetL[i] *= fadeGain;
                wetR[i] *= fadeGain;
            }
        }
    }

    // Equal-power dry/wet mix, then the output level on both.
    constexpr auto halfPi = juce::MathConstants<float>::halfPi;
    auto* outR = numChannels > 1 ? dryR : nullptr;
    if (! mixAmount.isSmoothing() && ! outGain.isSmoothing())
    {
        // At rest every sample would compute the same sine and cosine.
        const auto m = mixAmount.next();
        const auto go = outGain.next();
        if (! juce::exactlyEqual (m, mixMemo))
        {
            mixMemo = m;
            mixDry = std::cos (m * halfPi);
            mixWet = std::sin (m * halfPi);
        }
        mixInto (dryL, wetL, mixDry, mixWet, go, n);
        if (outR != nullptr)
            mixInto (outR, wetR, mixDry, mixWet, go, n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const auto m = mixAmount.next();
            const auto go = outGain.next();
            const auto cd = std::cos (m * halfPi);
            const auto sw = std::sin (m * halfPi);
            const auto r = (dryR[i] * cd + wetR[i] * sw) * go;
            dryL[i] = (dryL[i] * cd + wetL[i] * sw) * go;
            if (outR != nullptr)
                outR[i] = r;
        }
    }
}

// The host's bypass switch (the VST3 wrapper's bypass parameter). Bypassed,
// the unit passes its input through untouched, on both sides for a mono
// input as when it runs. The engine is cleared once and the wet path fades
// in from silence when processing resumes, as after power-on, so a tail that
// rang when the bypass came in does not return when it goes out.
void OrvaProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto n = buffer.getNumSamples();
    if (getTotalNumInputChannels() == 1 && n >= 1 && buffer.getNumChannels() > 1 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    if (! poweredDown)
    {
        dsp.clear();
        poweredDown = true;
    }
    peakLevel.store (0.0f);
}
