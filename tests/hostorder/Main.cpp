// Main of the host-order tests: the binary is a VST3 host of its own on the
// raw VST3 API (no JUCE in this process but the plug-in's own). It gets a
// private HOME, so the plug-in it loads reads and writes its stores file
// there and never in the real user's configuration.

#include "support/PrivateHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    orvatest::PrivateHome home;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
