#pragma once

// Write access to a unit's panel state, for tests and the manual's pictures
// that start from a state no short user sequence reaches (an error shown at a
// given time, a step button held since just before the counter wraps, a store
// whose program is out of range). Everything else goes through the panel's
// own operations.

#include "processor/OrvaProcessor.h"

struct FrontPanelProbe
{
    static auto& state (FrontPanel& panel) noexcept { return panel.state; }
};

namespace orvatest
{
inline auto& panelState (OrvaProcessor& proc) noexcept
{
    return FrontPanelProbe::state (proc.panel);
}
} // namespace orvatest
