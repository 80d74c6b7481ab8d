#pragma once

// How a reverb program can hold its tail for ever, and which settings hold
// it: read by the network at the start of each block and by the processor
// when a host asks whether the tail ends.

#include "engine/Params.h"

#include <cmath>

namespace orva
{

enum class TailHold
{
    never,       // every line gain stays below unity: the tail dies away
    freezeModes, // the decay value picks a mode: 0 clears the lines and rings out, 0.1 holds with the input shut out, 0.2 and above hold and add
    topOfRange,  // the top step of the decay range decays over heldSeconds, and with both filters flat holds for ever
};

/** The top step of the decay range, 9.9, and anything that shows as it. */
inline constexpr float topOfRange = 9.85f;

/** The decay time of the lines at the top of the range of a program that
    holds there. */
inline constexpr float heldSeconds = 600.0f;

/** The freeze mode of a decay value: 0 clears, 1 holds with the input shut
    out, 2 and above hold and keep adding the input. */
inline int freezeMode (float decay) noexcept
{
    return (int) std::lround (decay * 10.0f);
}

/** Whether a program that holds at the top of its range holds for ever with
    these settings: the top step with both decay filters flat. */
inline bool heldAtTop (const Params& p) noexcept
{
    return p.decay >= topOfRange && p.low == 0 && p.high == 0;
}

/** Whether a program that holds as hold keeps its tail for ever with the
    settings p. */
inline bool holdsForever (TailHold hold, const Params& p) noexcept
{
    switch (hold)
    {
        case TailHold::freezeModes: return freezeMode (p.decay) > 0;
        case TailHold::topOfRange: return heldAtTop (p);
        case TailHold::never: break;
    }
    return false;
}

} // namespace orva
