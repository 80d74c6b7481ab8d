#include "processor/OrvaProcessor.h"

#include <cmath>

// The same conditions under which the engine's reverb network holds its
// tail (ReverbNetwork::holdForBlock): the program's tail hold and the
// settings that hold it, such as FREEZE in any mode but 0.0 or AMBIENCE at
// the top of its decay range with both filters flat. Read from the controls
// as the next block will apply them, clamped to the program as the engine
// gets them, so a host that asks between blocks hears what that block will do.
bool OrvaProcessor::holdsForever() const noexcept
{
    const auto p = gather (readControls());
    return orva::holdsForever (orva::kPrograms[p.program].hold, p);
}
