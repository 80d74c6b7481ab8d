#pragma once

// What the reverb lines' kernel (kernels/Lines.h) works on: the eight lines'
// memories, the state they carry between blocks, their coefficients and
// their modulators.

#include "engine/OrvaEngine.h"
#include "engine/RandomLfo.h"

#include <cstddef>

namespace orva::kernels
{

/** The eight reverb lines side by side, one lane per line; every lane does
    exactly the arithmetic of its own line. */
struct LineNetwork : LineState
{
    const OrvaEngine::LineCoefficients* c; // what changes only with the settings
    float* data[8];
    mx::RandomLfo* mods;
    float depth;

    /** Modulator k's segment has ended: it draws its next target and sets
        out toward it. */
    void refresh (size_t k) noexcept;
};

} // namespace orva::kernels
