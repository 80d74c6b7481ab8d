#pragma once

// The step of the modulators (mx::RandomLfo), written once over a lane type:
// a group of them in one vector across a run of samples in the reverb
// lines' kernel, one float at a time in the chorus and the plain forms.

#include "engine/RandomLfo.h"
#include "engine/simd/Lanes.h"

#include <cstddef>

namespace mx
{

/** A bank's modulators held in lane type L's registers across a run of
    samples: the one place their step is written. Taken from the bank, then
    advanced sample by sample, then kept in the bank again. */
template <typename L, size_t n>
struct RandomLfoLanes
{
    static constexpr size_t width = (size_t) L::width, groups = n / width;
    static_assert (n % width == 0);
    typename L::V value[groups], step[groups];
    typename L::I countdown[groups];

    ORVA_INLINE explicit RandomLfoLanes (const RandomLfo<n>& bank) noexcept
    {
        for (size_t g = 0; g < groups; ++g)
        {
            value[g] = L::loadAligned (bank.value + g * width);
            step[g] = L::loadAligned (bank.step + g * width);
            countdown[g] = L::loadInts (bank.countdown + g * width);
        }
    }

    ORVA_INLINE void keep (RandomLfo<n>& bank) const noexcept
    {
        for (size_t g = 0; g < groups; ++g)
        {
            L::storeAligned (bank.value + g * width, value[g]);
            L::storeAligned (bank.step + g * width, step[g]);
            L::storeInts (bank.countdown + g * width, countdown[g]);
        }
    }

    /** One sample on: a modulator whose segment ends draws its next target
        first, then every value moves one step. */
    ORVA_INLINE void advance (RandomLfo<n>& bank) noexcept
    {
        for (size_t g = 0; g < groups; ++g)
        {
            countdown[g] = L::minusInts (countdown[g], L::splatInts (1));
            if (L::anyBelow (countdown[g], 1))
                refresh (bank, g);
            value[g] = value[g] + step[g];
        }
    }

private:
    /** Group g's modulators whose segment has ended draw their next
        targets, in the bank. */
    void refresh (RandomLfo<n>& bank, size_t g) noexcept
    {
        const auto at = g * width;
        L::storeAligned (bank.value + at, value[g]);
        L::storeInts (bank.countdown + at, countdown[g]);
        for (size_t k = at; k < at + width; ++k)
            if (bank.countdown[k] < 1)
                bank.refresh (k);
        countdown[g] = L::loadInts (bank.countdown + at);
        step[g] = L::loadAligned (bank.step + at);
    }
};

template <size_t n>
void RandomLfo<n>::advance() noexcept
{
    RandomLfoLanes<orva::simd::Scalar, n> lanes (*this);
    lanes.advance (*this);
    lanes.keep (*this);
}

} // namespace mx
