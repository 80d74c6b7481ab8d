#pragma once

// Small pieces shared by the reliability and soak tests: a message-loop pump
// for the test's message thread, hostile input generators, the level law the
// output bounds are derived from, and a reader for the saved state block.

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/OrvaProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace juce::detail
{
// The framework's own single-step dispatcher (used by its modal loops, which
// this project compiles out): lets a test on the message thread deliver the
// timers and async updates that a host's event loop would deliver.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace orvatest
{
/** Runs the message loop of the calling (message) thread for about ms milliseconds. */
inline void pumpMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    do
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {}
        if (ms > 0)
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

/** Gain of the input and output level knobs at position v (1 to 10). */
inline double levelGain (double v)
{
    if (v <= 1.02)
        return 0.0;
    const auto db = v <= 7.0 ? ((v - 1.0) * 48.0 / 6.0 - 48.0) * (1.0 - (7.0 - v) * 0.35 / 6.0)
                             : (v - 7.0) * 3.0;
    return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0;
}

/** The loudest output possible with the output knob at 10: the wet path
    ends in a limiter (|wet| <= 1) and the equal-power mix adds at most
    |dry| cos + |wet| sin <= sqrt 2 * max (|dry|, 1). */
inline double outputBound (double inputMagnitude, double outLevel = 10.0)
{
    return levelGain (outLevel) * std::sqrt (2.0) * std::max (1.0, inputMagnitude) * (1.0 + 1e-5);
}

inline bool isDenormal (float x) noexcept
{
    return std::fpclassify (x) == FP_SUBNORMAL;
}

/** What a hostile host may feed into the input. */
enum class Input
{
    silence,
    noise, // full-scale white noise
    dcPositive,
    dcNegative,
    huge, // +-1e30
    nan,
    infinity, // +inf and -inf
    denormal, // tiny values below FLT_MIN
    sine,
    count
};

inline const char* inputName (Input kind)
{
    switch (kind)
    {
        case Input::silence: return "silence";
        case Input::noise: return "noise";
        case Input::dcPositive: return "dc+1";
        case Input::dcNegative: return "dc-1";
        case Input::huge: return "1e30";
        case Input::nan: return "nan";
        case Input::infinity: return "inf";
        case Input::denormal: return "denormal";
        case Input::sine: return "sine";
        case Input::count: break;
    }
    return "?";
}

/** Fills channels [0, channels) of buf with n samples of the given kind.
    phase carries the sine between blocks. */
inline void fillInput (juce::AudioBuffer<float>& buf, int channels, int n, Input kind,
                       juce::Random& rng, double& phase)
{
    for (int c = 0; c < channels; ++c)
    {
        auto* d = buf.getWritePointer (c);
        constexpr auto inf = std::numeric_limits<float>::infinity();
        for (int i = 0; i < n; ++i)
        {
            float x = 0.0f;
            switch (kind)
            {
                case Input::silence: x = 0.0f; break;
                case Input::noise: x = rng.nextFloat() * 2.0f - 1.0f; break;
                case Input::dcPositive: x = 1.0f; break;
                case Input::dcNegative: x = -1.0f; break;
                case Input::huge: x = (i & 1) ? -1e30f : 1e30f; break;
                case Input::nan: x = std::numeric_limits<float>::quiet_NaN(); break;
                case Input::infinity: x = ((i + c) & 1) ? -inf : inf; break;
                case Input::denormal: x = (rng.nextFloat() - 0.5f) * 1e-38f; break;
                case Input::sine: x = 0.9f * (float) std::sin (phase + 0.01 * i); break;
                case Input::count: break;
            }
            d[i] = x;
        }
    }
    phase += 0.01 * n;
}

/** The input magnitude a bound must allow for: non-finite input counts as
    silence (it must never reach the output), everything else as it is. */
inline double finiteMagnitude (Input kind)
{
    switch (kind)
    {
        case Input::huge: return 1e30;
        case Input::nan:
        case Input::infinity:
        case Input::silence:
        case Input::denormal: return 0.0;
        case Input::noise:
        case Input::dcPositive:
        case Input::dcNegative:
        case Input::sine:
        case Input::count: break;
    }
    return 1.0;
}

/** Parses a state block as the processor writes it: magic, length, XML, 0. */
inline std::unique_ptr<juce::XmlElement> parseStateBlock (const juce::MemoryBlock& block)
{
    if (block.getSize() <= 9)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    uint32_t magic = 0, length = 0;
    std::memcpy (&magic, bytes, 4);
    std::memcpy (&length, bytes + 4, 4);
    if (juce::ByteOrder::swapIfBigEndian (magic) != 0x21324356u
        || juce::ByteOrder::swapIfBigEndian (length) != block.getSize() - 9
        || bytes[block.getSize() - 1] != 0)
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length));
}

/** Runs one block through the processor; returns the output buffer. */
inline void process (OrvaProcessor& proc, juce::AudioBuffer<float>& buf)
{
    juce::MidiBuffer midi;
    proc.processBlock (buf, midi);
}
} // namespace orvatest
