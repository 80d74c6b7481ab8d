#pragma once

#include "engine/Params.h"

namespace orva
{

/** All signal state of the unit. Owned by the processor, touched only by the
    audio thread except during preparation. */
class OrvaEngine
{
public:
    void update (const Params& p) noexcept;
    void clear() noexcept;
    void setupReverb() noexcept;

    float sampleRate = 48000.0f;
    Params params;
    int type = 0;
    bool ready = false;
};

} // namespace orva
