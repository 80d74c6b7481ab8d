#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

// Each of these needs everything above it, so they stay in this order.
#include <juce_audio_plugin_client/detail/juce_CreatePluginFilter.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The Standalone app's window: JUCE's window with the front panel, its
    Options menu and audio settings, and a notice in the title bar while no
    audio device is open, so that a silent unit says why. */
class OrvaStandaloneWindow final : public juce::StandaloneFilterWindow,
                                   private juce::ChangeListener
{
public:
    OrvaStandaloneWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> holder);
    ~OrvaStandaloneWindow() override;

    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateDeviceNotice();

    juce::Label deviceNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaStandaloneWindow)
};
