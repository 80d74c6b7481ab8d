#pragma once

#include <cmath>

namespace mx
{

/** Limiter: linear below the knee, then a tanh bend that saturates toward
    knee + width. Used on every feedback write and on the wet output. */
inline float softClip (float x, float knee, float width) noexcept
{
    const auto a = std::abs (x);
    if (a >= knee)
    {
        const auto y = knee + width * std::tanh ((a - knee) / width);
        return x < 0.0f ? -y : y;
    }
    return x;
}

} // namespace mx
