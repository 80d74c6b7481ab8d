#include "standalone/OrvaStandaloneWindow.h"

namespace
{
// Red, so that it reads as a fault against the dark title bar.
constexpr juce::uint32 kNoticeColour = 0xffff4040;
constexpr int kNoticeWidth = 420;
// Right of the Options button, left of the centred title.
constexpr int kNoticeLeft = 80;
} // namespace

OrvaStandaloneWindow::OrvaStandaloneWindow (const juce::String& title, std::unique_ptr<juce::StandalonePluginHolder> holder)
    : StandaloneFilterWindow (title,
                              juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                              std::move (holder))
{
    deviceNotice.setText ("No audio device open: Options > Audio/MIDI Settings", juce::dontSendNotification);
    deviceNotice.setJustificationType (juce::Justification::centredLeft);
    deviceNotice.setColour (juce::Label::textColourId, juce::Colour (kNoticeColour));
    deviceNotice.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    deviceNotice.setInterceptsMouseClicks (false, false);

    // On the title bar, beside the Options button, not over the front panel.
    Component::addChildComponent (deviceNotice);

    getDeviceManager().addChangeListener (this);
    updateDeviceNotice();
    resized();
}

OrvaStandaloneWindow::~OrvaStandaloneWindow()
{
    getDeviceManager().removeChangeListener (this);
}

void OrvaStandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();
    const auto width = juce::jlimit (0, kNoticeWidth, getWidth() / 2 - kNoticeLeft - 40);
    deviceNotice.setBounds (kNoticeLeft, 2, width, juce::jmax (0, getTitleBarHeight() - 4));
}

void OrvaStandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateDeviceNotice();
}

void OrvaStandaloneWindow::updateDeviceNotice()
{
    auto* device = getDeviceManager().getCurrentAudioDevice();
    deviceNotice.setVisible (device == nullptr || ! device->isOpen());
}
