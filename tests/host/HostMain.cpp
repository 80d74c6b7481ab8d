// Main of the host-level tests. The binary is a small VST3 host of its own
// (JUCE compiled with VST3 hosting): it gets a private HOME, so the plug-in
// it loads reads and writes its stores file there and never in the real
// user's configuration, and one JUCE GUI initialiser, whose thread is the
// message thread on which a DAW creates plug-ins and calls their state.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "HeadlessJuce.h"
#include "support/PrivateHome.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    orvatools::keepJuceHeadless(); // nothing here opens a window
    orvatest::PrivateHome home;
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
