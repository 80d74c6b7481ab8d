#include "standalone/OrvaStandaloneWindow.h"

#include <iostream>

// The Standalone app. JUCE's own app would run on without a window when
// there is no display, and would start with the audio input muted. An effect
// exists to process its input, so here the input is live from the first
// start; the mute that guards against a microphone hearing the speakers stays
// in Options > Audio/MIDI Settings ("Feedback Loop: Mute audio input"), is
// remembered once set, and while it is on the window says so in a bar above
// the panel.
class OrvaStandaloneApp final : public juce::JUCEApplication
{
public:
    OrvaStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::cerr << "ORVA9: no display to open the window on (is DISPLAY set?); the app needs a desktop session" << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        auto* settings = appProperties.getUserSettings();
        if (! settings->containsKey (kMuteInputKey))
            settings->setValue (kMuteInputKey, false);

        auto holder = std::make_unique<juce::StandalonePluginHolder> (settings, false);
        window = std::make_unique<OrvaStandaloneWindow> (getApplicationName(), std::move (holder));
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    // The key under which JUCE's settings keep the input mute.
    static constexpr const char* kMuteInputKey = "shouldMuteInput";

    juce::ApplicationProperties appProperties;
    std::unique_ptr<OrvaStandaloneWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaStandaloneApp)
};

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new OrvaStandaloneApp();
}
