// The plug-in reports its parameter values to LV2 hosts, which cannot read
// them back otherwise. A VST3 host reads them itself, so there the same
// report would arrive as edits: changes in its automation and an unsaved
// project right after loading one. Preparing the plug-in, here through the
// VST3 wrapper as a DAW does, tells the host of no parameter change.

#include "HostedOrva.h"

#include <gtest/gtest.h>

namespace
{
/** Counts what a host hears from the plug-in's parameters. */
struct EditCounter final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    int values = 0;
    int gestures = 0;
};

class QuietHost : public orvahost::InstanceTest
{
};
} // namespace

TEST_F (QuietHost, PreparingAndRunningTellTheHostOfNoEdit)
{
    EditCounter counter;
    for (auto* p : plugin->getParameters())
        p->addListener (&counter);

    plugin->prepareToPlay (hostRate, hostBlock);
    orvahost::pump();
    orvahost::Runner (*plugin, hostBlock).silence (4 * hostBlock);
    orvahost::pump();

    // A second preparation, as a host does when its sample rate changes.
    plugin->releaseResources();
    plugin->prepareToPlay (44100.0, hostBlock);
    orvahost::pump();

    EXPECT_EQ (counter.values, 0);
    EXPECT_EQ (counter.gestures, 0);

    // The counter does hear the edits that come from the plug-in: a program
    // load writes the program's values.
    plugin->setCurrentProgram (2);
    orvahost::pump();
    EXPECT_GT (counter.values, 0);

    for (auto* p : plugin->getParameters())
        p->removeListener (&counter);
}
