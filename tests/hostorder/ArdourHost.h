#pragma once

// A VST3 host of our own on the raw VST3 API and the SDK's hosting classes,
// written after Ardour 7's VST3 host (libs/ardour/vst3_plugin.cc, VST3PI):
// the module loaded as a host loads a bundle, the component and the
// controller created from the factory and connected through host-side
// proxies that forward every notify(), and Ardour's bookkeeping around them:
// a shadow copy of every value, the values queued for the processor's next
// process(), the "update controller" marks its GUI thread flushes, and its
// set_program, set_state, get_parameter and restartComponent handling.
//
// Three threads call the plug-in as in Ardour: the host's UI thread (a test
// thread that is not JUCE's message thread inside the plug-in, since the host
// offers no run loop), the audio thread, and the plug-in's own message thread
// (the wrapper's, which calls back performEdit and restartComponent). Every
// piece of the host's own data that more than one of them touches is guarded
// by one mutex, and the host never holds it while it calls the plug-in.

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/vst/hosting/module.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hostorder
{
using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParamValue;

/** The bundle under test: ORVA9_HOSTORDER_BUNDLE from the environment when
    set (to run these tests against another build of the module), otherwise
    the one this build made. */
std::string bundlePath();

/** The loaded module, created once per process as a DAW loads a bundle once. */
VST3::Hosting::Module::Ptr loadedModule (std::string& error);

/** A growable byte stream, read and written through IBStream only (as
    Ardour's RAMStream and ROMStream are read by the plug-in). */
class ByteStream final : public Steinberg::IBStream
{
public:
    ByteStream() = default;
    explicit ByteStream (std::vector<uint8_t> content) : bytes (std::move (content)) {}
    virtual ~ByteStream() = default;

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override;

    const std::vector<uint8_t>& data() const { return bytes; }

private:
    std::atomic<Steinberg::uint32> refCount { 1 };
    std::vector<uint8_t> bytes;
    int64_t position = 0;
};

/** The processor's parameter values in its own units ("decay" -> 5.0) in a
    component state: the plug-in's block, a header and then one line of XML in
    which every parameter is a <PARAM id="..." value="..."/>. */
std::map<std::string, double> stateValues (const std::vector<uint8_t>& componentState);

/** What Ardour keeps of an instance in a session: a Port (id, value) for
    every input parameter as the host last showed it, the chunk (the
    component state and, when the controller gave one, its state) and the
    last preset the user loaded. */
struct SavedState
{
    std::vector<std::pair<ParamID, float>> ports;
    std::vector<uint8_t> component;
    std::optional<std::vector<uint8_t>> controller;
    int lastPreset = -1; // a factory program index, -1 for none
};

/** One callback of the plug-in into the host, as the host recorded it. */
struct HostCall
{
    enum class Kind
    {
        beginEdit,
        performEdit,
        endEdit,
        restartComponent
    };
    Kind kind;
    ParamID id = 0;
    double value = 0.0;
    Steinberg::int32 flags = 0;
    std::thread::id thread; // the calling thread
};

/** One instance of the plug-in as Ardour's VST3PI holds it. The methods say
    which of the host's threads calls them. */
class Plugin
{
public:
    /** Ardour's VST3PI constructor and VST3Plugin::init (UI thread): creates,
        initialises and connects the component and the controller, reads the
        parameter list, synchronises the controller with the component state,
        and sets up processing (48 kHz, blocks of 256) and the stereo buses.
        Null (and a failure) if any step fails. */
    static std::unique_ptr<Plugin> create (const VST3::Hosting::Module& module);

    /** VST3PI::activate, as Ardour activates the insert (UI thread). */
    bool activate();

    /** Deactivates and terminates the instance as VST3PI::terminate does (UI
        thread, with the audio thread stopped). */
    ~Plugin();

    //==============================================================================
    // The parameter list as the host built it: every automatable parameter is
    // a port, in the controller's order; the program-change parameter is not.
    int numPorts() const { return (int) ports.size(); }
    ParamID portId (int port) const { return ports[(size_t) port].id; }
    std::string portTitle (int port) const { return ports[(size_t) port].title; }
    int portForTitle (const std::string& title) const; // -1 if none
    int portForId (ParamID id) const;                  // -1 if none
    ParamID programChangeId() const { return programChange; }
    int numFactoryPresets() const { return factoryPresets; }
    std::string factoryPresetName (int index) const;

    //==============================================================================
    // UI thread (Ardour's GUI thread)

    /** VST3PI::set_parameter: the plain value (in the controller's units) to
        the processor's next input changes, the shadow, and an update mark. */
    void setParameter (int port, float plain);

    /** VST3PI::get_parameter: flushes the port's update mark into the
        controller, then answers the shadow in plain units. */
    float getParameter (int port);

    /** VST3PI::update_contoller_param: every marked shadow value to the controller. */
    void updateControllerParams();

    /** VST3Plugin::load_preset of factory program n: VST3PI::set_program (the
        program-change parameter to the input changes and to the controller)
        and the host's note of the last preset. False if the host refuses it. */
    bool setProgram (int program);

    /** VST3Plugin::add_state and Plugin::get_state: Ports, chunk, last preset. */
    SavedState saveState();

    /** The steps a host can take to restore a SavedState, in the order given. */
    enum class Step
    {
        programParameter,         // controller->setParamNormalized (program change, last preset)
        ports,                    // set_parameter for every saved Port
        componentState,           // component->setState (chunk)
        controllerComponentState, // controller->setComponentState (chunk)
        controllerState,          // controller->setState (controller chunk), if one was saved
        shadowFromController      // update_shadow_data
    };

    /** Ardour's VST3Plugin::set_state and VST3PI::load_state. */
    static std::vector<Step> ardourOrder();
    void restoreState (const SavedState& state, const std::vector<Step>& steps);

    /** The processor's parameter values in its own units ("decay" -> 5.0), read
        from the component state the host would save now. */
    std::map<std::string, double> processorValues();

    /** controller->getParamNormalized for a port. */
    ParamValue controllerValue (int port);

    /** controller->normalizedParamToPlain / plainParamToNormalized. */
    float toPlain (int port, ParamValue normalized);
    ParamValue toNormalized (int port, float plain);

    //==============================================================================
    // Audio thread

    /** VST3Plugin::connect_and_run and VST3PI::process: one block of 256 with
        the queued input changes; output changes go to the shadow and mark
        the controller for an update. */
    void processBlock();

    //==============================================================================
    // Any thread

    /** The host's shadow copy, normalised, port by port. */
    std::vector<float> shadow() const;

    /** The plug-in's calls into the host so far. */
    std::vector<HostCall> calls() const;

private:
    Plugin() = default;
    class Handler;
    class Proxy;
    friend class Handler;

    struct Port
    {
        ParamID id;
        std::string title;
    };

    // IComponentHandler (the plug-in's message thread, or the UI thread)
    void beginEdit (ParamID id);
    void performEdit (ParamID id, ParamValue value);
    void endEdit (ParamID id);
    void restartComponent (Steinberg::int32 flags);

    void queueInput (ParamID id, ParamValue value); // with `lock` held
    void updateShadowData();
    bool synchroniseStates();
    bool setUp (const VST3::Hosting::Module& module);

    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Handler> handler;
    Steinberg::IPtr<Proxy> componentProxy, controllerProxy;
    bool active = false, handlerSet = false;

    // Written on the UI thread while the instance is set up, before portsReady.
    std::vector<Port> ports;
    std::map<ParamID, int> portIndex;
    ParamID programChange = Steinberg::Vst::kNoParamId;
    int factoryPresets = 0;
    std::vector<std::string> presetNames;
    std::atomic<bool> portsReady { false };

    // Shared between the threads, guarded by `lock`.
    mutable std::mutex lock;
    std::vector<float> shadowData;
    std::vector<bool> updateController;
    Steinberg::Vst::ParameterChanges pendingInput;
    std::vector<HostCall> recorded;
    int lastPreset = -1;

    // Audio thread only.
    Steinberg::Vst::ParameterChanges processInput, processOutput;
    std::vector<float> silenceL, silenceR, outL, outR;
    int64_t engineSamples = 0;
};
} // namespace hostorder
