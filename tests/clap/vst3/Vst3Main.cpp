// Main of the CLAP-against-VST3 tests: one process hosts the built
// ORVA9.vst3 through JUCE's VST3 hosting (as orva9-render does) and the built
// ORVA9.clap through our CLAP host, with a private HOME for both.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "HeadlessJuce.h"
#include "support/PrivateHome.h"

int main (int argc, char** argv)
{
    orvatools::keepJuceHeadless();
    orvatest::PrivateHome home;
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
