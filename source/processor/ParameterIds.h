#pragma once

// The identifiers of the unit's 14 parameters, written once. Hosts save them
// with every project (the "id" of each PARAM in the state block) and address
// automation by them, so none is ever renamed. Plain constant data, readable
// from any thread, without JUCE.

#include <array>
#include <cstddef>

namespace orva
{
namespace id
{
inline constexpr const char* program = "program";
inline constexpr const char* predelay = "predelay";
inline constexpr const char* decay = "decay";
inline constexpr const char* low = "low";
inline constexpr const char* high = "high";
inline constexpr const char* predelayB = "predelayB";
inline constexpr const char* decayB = "decayB";
inline constexpr const char* lowB = "lowB";
inline constexpr const char* highB = "highB";
inline constexpr const char* echoside = "echoside";
inline constexpr const char* in = "in";
inline constexpr const char* out = "out";
inline constexpr const char* mix = "mix";
inline constexpr const char* power = "power";
} // namespace id

/** A parameter's place in the host's parameter list, the layout and the raw value pointers. */
enum class Param : size_t
{
    program,
    predelay,
    decay,
    low,
    high,
    predelayB,
    decayB,
    lowB,
    highB,
    echoside,
    in,
    out,
    mix,
    power
};

inline constexpr size_t kNumParams = 14;

/** The IDs in the host's order: kParamIds[(size_t) Param::decay] is id::decay. */
inline constexpr std::array<const char*, kNumParams> kParamIds { id::program, id::predelay, id::decay, id::low, id::high,
                                                                 id::predelayB, id::decayB, id::lowB, id::highB,
                                                                 id::echoside, id::in, id::out, id::mix, id::power };

constexpr const char* paramId (Param p) noexcept
{
    return kParamIds[(size_t) p];
}

} // namespace orva
