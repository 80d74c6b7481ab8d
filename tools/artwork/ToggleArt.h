#pragma once

// The chrome power toggle switch, lever up (on) or down (off), on a fully
// transparent 384 x 480 ARGB image.

#include "ArtKit.h"

namespace art
{
juce::Image renderToggle (bool leverUp);
} // namespace art
