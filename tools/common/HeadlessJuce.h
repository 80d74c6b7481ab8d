#pragma once

// For programs that never open a window (tools, benchmarks, host tests).
// Without a display name of its own JUCE connects to whatever X server
// answers at DISPLAY (or at :0 when none is set) and ends the process when
// that server goes away; a name that no server answers keeps it headless.

#include <cstdlib>

namespace orvatools
{
/** Call before the JUCE GUI initialiser is created. */
inline void keepJuceHeadless() noexcept
{
#if defined(__linux__) || defined(__FreeBSD__)
    setenv ("DISPLAY", ":65000", 1);
#endif
}
} // namespace orvatools
