#include "processor/OrvaProcessor.h"

#include <cmath>

// The same conditions under which the engine holds its reverb network
// (OrvaEngine::holdForBlock): FREEZE in any mode but 0.0, and AMBIENCE at the
// top of its decay range with both filters flat. Read from the controls as
// the next block will apply them, clamped to the program as the engine gets
// them, so a host that asks between blocks hears what that block will do.
bool OrvaProcessor::holdsForever() const noexcept
{
    const auto p = gather (readControls());
    const auto type = orva::kPrograms[p.program].type;

    if (type == orva::kFreezeType)
        return std::lround (p.decay * 10.0f) > 0;

    return type == orva::kAmbienceType && p.decay >= 9.85f && p.low == 0 && p.high == 0;
}
