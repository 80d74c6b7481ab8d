#pragma once

// The panel background: the whole unit seen from the front, with the dark
// margin above and beside it and its reflection on the desk below.

#include "ArtKit.h"

namespace art
{
// A 2570 x 612 RGB image (no alpha).
juce::Image renderPanel (const Fonts& fonts);
} // namespace art
