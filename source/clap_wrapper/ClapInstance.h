#pragma once

// One ORVA9 as a CLAP host holds it: the same OrvaProcessor the VST3, LV2 and
// Standalone builds run, behind the CLAP calls. The C tables that point here
// are in ClapTables.cpp; this class does the work.
//
// Threads, as CLAP names them: the host's main thread is JUCE's message
// thread (the panel, the state, the parameter texts); its audio thread runs
// process(), and flush() while the instance is active. A parameter the host
// sets on the audio thread reaches the sound at once through the processor's
// atomic values; what only the message thread may touch (the parameter tree
// the saved state is written from, the panel's program number) follows on the
// main thread. Nothing on the audio thread allocates, locks or logs.

#include <clap/clap.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_events/native/juce_EventLoopInternal_linux.h>

#include "clap_wrapper/ChangeQueue.h"
#include "processor/OrvaProcessor.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace orvaclap
{
/** The plug-in's description, shared by the factory and every instance. */
const clap_plugin_descriptor_t& descriptor() noexcept;

class Editor;

class Instance final : private juce::AudioProcessorParameter::Listener,
                       private juce::LinuxEventLoopInternal::Listener
{
public:
    /** A new instance for the host (not yet initialised), or nullptr. */
    static const clap_plugin_t* create (const clap_host_t* host);

    static Instance* of (const clap_plugin_t* plugin) noexcept;

    // clap_plugin
    bool init();
    void destroy();
    bool activate (double rate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t& process);
    void onMainThread();

    // clap.params
    uint32_t paramCount() const;
    bool paramInfo (uint32_t index, clap_param_info_t& info) const;
    bool paramValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& value) const;
    void flush (const clap_input_events_t* in, const clap_output_events_t* out);

    // clap.state
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    // clap.audio-ports, clap.audio-ports-config
    uint32_t portCount (bool isInput) const;
    bool portInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const;
    uint32_t portConfigCount() const;
    bool portConfig (uint32_t index, clap_audio_ports_config_t& config) const;
    bool selectPortConfig (clap_id id);

    // clap.latency, clap.tail, clap.render
    uint32_t latency() const;
    uint32_t tail() const;
    bool setRenderMode (clap_plugin_render_mode mode);

    // clap.timer-support, clap.posix-fd-support
    void onTimer (clap_id timer);
    void onFd (int fd, clap_posix_fd_flags_t flags);

    // clap.gui (ClapGui.cpp)
    bool guiApiSupported (const char* api, bool floating) const;
    bool guiCreate (const char* api, bool floating);
    void guiDestroy();
    bool guiSetScale (double scale);
    bool guiGetSize (uint32_t& width, uint32_t& height) const;
    bool guiCanResize() const;
    bool guiResizeHints (clap_gui_resize_hints_t& hints) const;
    bool guiAdjustSize (uint32_t& width, uint32_t& height) const;
    bool guiSetSize (uint32_t width, uint32_t height);
    bool guiSetParent (const clap_window_t& window);
    bool guiShow();
    bool guiHide();

    /** Asks the host for a new size of the embedded panel (the panel's own
        resize corner); true when the host took it. */
    bool requestResize (uint32_t width, uint32_t height);

    OrvaProcessor* processor() noexcept { return proc.get(); }

private:
    explicit Instance (const clap_host_t* host);
    ~Instance() override;

    bool onMainThreadNow() const;
    bool onAudioThreadNow() const;

    template <typename Extension>
    const Extension* hostExtension (const char* id) const
    {
        return static_cast<const Extension*> (host->get_extension != nullptr ? host->get_extension (host, id) : nullptr);
    }

    // Parameters
    int indexOf (clap_id id) const noexcept;
    bool isStepped (size_t index) const noexcept;
    void applyEvent (const clap_event_header_t& event, bool audioThread) noexcept;
    void setFromHost (size_t index, double plain, bool audioThread) noexcept;
    void sendPanelChanges (const clap_output_events_t* out) noexcept;
    void followHostValues();
    void tellHostValuesChanged();
    void noteHoldChange() noexcept;

    // The processor's parameters telling of a change (the panel, a restore)
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int index, bool starting) override;
    void queuePanelChange (const PanelChange& change);

    // The front panel's own state (what the saved state holds besides the
    // parameters): a change of it is no parameter event, so the host hears
    // of it as a state to save again.
    struct PanelState
    {
        float uiScale = 0.0f, potPos = 0.0f;
        int selected = 0, potFn = 0, curStore = 0, lastRecall = 0;
        bool potLinked = false, modified = false;
        std::array<orva::Store, 10> stores {};
        bool operator== (const PanelState&) const = default;
    };
    PanelState panelState() const;
    void notePanelChange();

    // JUCE's message loop, driven from the host's main thread
    void fdCallbacksChanged() override;
    void pumpMessages();
    void registerFds();
    void unregisterFds();

    clap_plugin_t plugin {};
    const clap_host_t* host = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_tail_t* hostTail = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_posix_fd_support_t* hostFds = nullptr;
    const clap_host_gui_t* hostGui = nullptr;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    std::unique_ptr<OrvaProcessor> proc;
    std::array<juce::RangedAudioParameter*, orva::kNumParams> params {};
    std::array<std::atomic<float>*, orva::kNumParams> raw {};

    bool initialised = false;
    std::atomic<bool> active { false };
    bool processing = false;
    double sampleRate = 48000.0;
    uint32_t maxFrames = 0;
    juce::MidiBuffer noMidi; // the unit takes no MIDI; processBlock wants a buffer

    // Host values set on the audio thread that the main thread has yet to
    // carry into the parameter tree: one bit per parameter.
    std::atomic<uint32_t> valuesToFollow { 0 };
    std::atomic<bool> callbackRequested { false };

    ChangeQueue<PanelChange, 1024> panelChanges;
    std::atomic<bool> panelChangesLost { false };
    bool restoringState = false;

    bool heldForever = false; // the tail as the host last heard it (audio thread)
    std::atomic<bool> holdMayHaveChanged { false };
    PanelState panelSaved; // main thread

    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> fdsWithHost;

    std::unique_ptr<Editor> editor;

    JUCE_DECLARE_NON_COPYABLE (Instance)
};
} // namespace orvaclap
