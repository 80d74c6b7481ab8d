// Test main shared by the test binaries that create processors or editors:
// gives the process a private HOME (so no test ever reads or writes the real
// user's stores file) and keeps one JUCE GUI initialiser alive for all tests.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/PrivateHome.h"
#include "support/TestHome.h"

namespace
{
orvatest::PrivateHome* gHome = nullptr;

class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { init = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { init.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};
} // namespace

namespace orvatest
{
std::string testHome() { return gHome->path; }

std::filesystem::path storesFilePath()
{
    return std::filesystem::path (gHome->path) / ".config" / "Brackwold" / "ORVA9" / "stores.xml";
}
} // namespace orvatest

int main (int argc, char** argv)
{
    orvatest::PrivateHome home;
    gHome = &home;

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
