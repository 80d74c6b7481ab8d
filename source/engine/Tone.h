#pragma once

// The one-pole tone low-pass on both channels of the chorus and the
// multi-tap output, its corner 1.4 times the panel's high filter.

#include "engine/Filters.h"
#include "engine/Voicing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace orva
{

struct ToneFilter
{
    std::array<mx::OnePole, 2> channel;

    /** The corner for the high filter step at rate fs, worked out again only
        when either changes. */
    void follow (int high, float fs) noexcept
    {
        const Key k { fs, high };
        if (k == key)
            return;
        key = k;
        const auto ct = 1.4f * highCutoff (high);
        channel[0].coef = channel[1].coef = std::exp (-mx::twoPi * std::min (0.45f * fs, ct) / fs);
    }

    /** Forgets the corner it was set to (the rate is about to change). */
    void forget() noexcept { key = {}; }

    void clear() noexcept { channel[0].state = channel[1].state = 0.0f; }

    float process (size_t c, float x) noexcept { return channel[c].process (x); }

private:
    struct Key
    {
        float fs = 0.0f;
        int high = 1000;
        bool operator== (const Key&) const = default;
    };
    Key key;
};

} // namespace orva
