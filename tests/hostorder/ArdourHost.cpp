/*
 * Hosts a VST3 plug-in directly on the SDK interfaces, making its calls in the order Ardour makes
 * them. Plugin::create builds component, controller, proxies and ports; activate must follow
 * before processBlock runs audio. Each port has a shadow value and a flag for "the controller has
 * not been told yet", while pendingInput collects changes for the processor's next block. One
 * non-recursive mutex guards these, and it is released before any call into the plug-in, which may
 * call back through the Handler. Those callbacks are recorded for the tests to inspect.
 */
#include "ArdourHost.h"

#include "pluginterfaces/vst/ivstpluginterfacesupport.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace Steinberg;

namespace hostorder
{
// The environment variable lets the same test binary run against another bundle. An empty value
// counts as unset.
std::string bundlePath()
{
    if (const char* other = std::getenv ("ORVA9_HOSTORDER_BUNDLE"); other != nullptr && *other != '\0')
        return other;
    return ORVA9_VST3_BUNDLE;
}

// Loads the module once per process and shares it. A failure is kept as well: later calls return
// null with the same error instead of trying again.
VST3::Hosting::Module::Ptr loadedModule (std::string& error)
{
    static std::mutex m;
    static VST3::Hosting::Module::Ptr module;
    static std::string loadError;
    const std::lock_guard<std::mutex> guard { m };
    if (module == nullptr && loadError.empty())
    {
        module = VST3::Hosting::Module::create (bundlePath(), loadError);
        // An empty error text would make the next call load again, so a failure without a message
        // is given one.
        if (module == nullptr && loadError.empty())
            loadError = "the module did not load";
    }
    error = loadError;
    return module;
}

namespace
{
// Reduces UTF-16 to ASCII: each code unit from 0x80 up becomes one '?'. The limit of 128 holds
// even if the plug-in wrote no terminating 0.
std::string utf8 (const Vst::String128 text)
{
    std::string s;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        s += text[i] < 0x80 ? (char) text[i] : '?';
    return s;
}

// A plug-in may leave an optional call such as setProcessing unimplemented, so kNotImplemented
// does not count as a failure.
bool succeeded (tresult r) { return r == kResultOk || r == kNotImplemented; }

/** The host's context, one for the process as Ardour's HostApplication::getHostContext()
    (the SDK's HostApplication counts no references: it is never deleted through them). */
FUnknown* hostContext()
{
    static Vst::HostApplication host;
    return &host;
}
} // namespace

//==============================================================================
tresult PLUGIN_API ByteStream::queryInterface (const TUID iid, void** obj)
{
    // On a match the macro adds a reference, stores the pointer and returns, so the lines after it
    // run only for an unknown interface.
    QUERY_INTERFACE (iid, obj, FUnknown::iid, IBStream)
    QUERY_INTERFACE (iid, obj, IBStream::iid, IBStream)
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ByteStream::release()
{
    // The new count is kept in a local because no member may be read once the object has deleted
    // itself.
    const auto left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

// Reads at most what is left. With 10 bytes and the position at 8, a request for 4 copies 2 and
// moves to 10. Reading at the end copies nothing and still returns kResultTrue, so the caller has
// to look at numBytesRead.
tresult PLUGIN_API ByteStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto available = std::max<int64_t> (0, (int64_t) bytes.size() - position);
    const auto n = (int32) std::clamp<int64_t> (numBytes, 0, available);
    if (n > 0)
        std::memcpy (buffer, bytes.data() + position, (size_t) n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = n;
    return kResultTrue;
}

// Overwrites from the current position and grows the data only past its end: 4 bytes written at
// position 8 of 10 leave 12. A null buffer is acceptable only with a count of 0.
tresult PLUGIN_API ByteStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;
    if ((size_t) position + (size_t) numBytes > bytes.size())
        bytes.resize ((size_t) position + (size_t) numBytes);
    if (numBytes > 0)
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
    position += numBytes;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultTrue;
}

tresult PLUGIN_API ByteStream::seek (int64 pos, int32 mode, int64* result)
{
    switch (mode)
    {
        case kIBSeekSet: position = pos; break;
        case kIBSeekCur: position += pos; break;
        case kIBSeekEnd: position = (int64_t) bytes.size() + pos; break;
        default: return kInvalidArgument;
    }
    // Targets outside the data land on the nearest end. This keeps the position between 0 and the
    // size, which the unsigned arithmetic in write relies on.
    position = std::clamp<int64_t> (position, 0, (int64_t) bytes.size());
    if (result != nullptr)
        *result = position;
    return kResultTrue;
}

tresult PLUGIN_API ByteStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = position;
    return kResultTrue;
}

//==============================================================================
/** Ardour's ConnectionProxy: the host stands between the component and the
    controller and forwards every message, from whichever thread sends it
    (the SDK's ConnectionProxy drops messages sent off the thread that made it). */
class Plugin::Proxy final : public Vst::IConnectionPoint
{
public:
    // The source is the side this proxy listens to. Both pointers hold references, so the two
    // sides stay alive as long as the proxy points to them.
    explicit Proxy (Vst::IConnectionPoint* source) : src (source) {}
    virtual ~Proxy() = default;

    tresult PLUGIN_API connect (Vst::IConnectionPoint* other) override
    {
        if (other == nullptr)
            return kInvalidArgument;
        if (dst != nullptr)
            return kResultFalse;
        // The destination is set before the source is told, so a message sent from inside connect
        // already gets through. It is taken back if the source refuses.
        dst = other;
        const auto result = src->connect (this);
        if (result != kResultTrue)
            dst = nullptr;
        return result;
    }

    tresult PLUGIN_API disconnect (Vst::IConnectionPoint* other) override
    {
        // Only the peer given to connect can be disconnected. The destination is cleared after the
        // source has let go, and from then on notify returns kResultFalse.
        if (other == nullptr || other != dst.get())
            return kInvalidArgument;
        src->disconnect (this);
        dst = nullptr;
        return kResultTrue;
    }

    tresult PLUGIN_API notify (Vst::IMessage* message) override
    {
        // The source sees this proxy as its peer and sends here; the message goes on at once, on
        // the sender's thread.
        return dst != nullptr ? dst->notify (message) : kResultFalse;
    }

    // The host's own way to part the two sides. Without a connection it returns false and does
    // nothing, so a second call is harmless.
    bool disconnect() { return dst != nullptr && disconnect (dst.get()) == kResultTrue; }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IConnectionPoint)
        QUERY_INTERFACE (iid, obj, Vst::IConnectionPoint::iid, Vst::IConnectionPoint)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override
    {
        const auto left = --refCount;
        if (left == 0)
            delete this;
        return left;
    }

private:
    // Starts at 1 for the creator. The owned() call takes that reference over without adding
    // another.
    std::atomic<uint32> refCount { 1 };
    IPtr<Vst::IConnectionPoint> src, dst;
};

//==============================================================================
/** The host's IComponentHandler (with IComponentHandler2 and IUnitHandler, as
    VST3PI offers them): hands every call to the Plugin until the Plugin
    detaches it as it goes away. A call from the plug-in's own thread that is
    under way then is waited for, and keeps the handler alive until it returns. */
class Plugin::Handler final : public Vst::IComponentHandler,
                              public Vst::IComponentHandler2,
                              public Vst::IUnitHandler
{
public:
    explicit Handler (Plugin& p) : owner (&p) {}
    virtual ~Handler() = default;

    // Takes the same lock as forward, so it returns only when a call under way on another thread
    // has finished. Later calls find no owner and have no effect.
    void detach()
    {
        const std::lock_guard<std::recursive_mutex> guard { lock };
        owner = nullptr;
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override
    {
        return forward ([&] (Plugin& p) { p.beginEdit (id); });
    }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        return forward ([&] (Plugin& p) { p.performEdit (id, value); });
    }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override
    {
        return forward ([&] (Plugin& p) { p.endEdit (id); });
    }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        return forward ([&] (Plugin& p) { p.restartComponent (flags); });
    }

    // These calls are answered on the spot and, unlike the four above, are not recorded.
    tresult PLUGIN_API setDirty (TBool) override { return kResultOk; }
    tresult PLUGIN_API requestOpenEditor (FIDString) override { return kNotImplemented; }
    tresult PLUGIN_API startGroupEdit() override { return kNotImplemented; }
    tresult PLUGIN_API finishGroupEdit() override { return kNotImplemented; }

    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultFalse; }
    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID, int32) override { return kResultOk; }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        // The class inherits FUnknown three times, so the macro has to name one base for the cast.
        // Using the same one each time gives the object a single identity.
        QUERY_INTERFACE (iid, obj, FUnknown::iid, Vst::IComponentHandler)
        QUERY_INTERFACE (iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
        QUERY_INTERFACE (iid, obj, Vst::IComponentHandler2::iid, Vst::IComponentHandler2)
        QUERY_INTERFACE (iid, obj, Vst::IUnitHandler::iid, Vst::IUnitHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refCount; }
    uint32 PLUGIN_API release() override
    {
        const auto left = --refCount;
        if (left == 0)
            delete this;
        return left;
    }

private:
    template <typename F>
    tresult forward (F&& call)
    {
        // The order of these two locals matters. They are destroyed in reverse, so the mutex is
        // unlocked before the reference is dropped, and that reference may be the last one to the
        // object holding the mutex.
        const IPtr<Handler> keepAlive (this);
        const std::lock_guard<std::recursive_mutex> guard { lock };
        // After detach the call is dropped, yet the plug-in still gets kResultOk.
        if (owner != nullptr)
            call (*owner);
        return kResultOk;
    }

    std::atomic<uint32> refCount { 1 };
    std::recursive_mutex lock; // recursive: the plug-in may call back from inside a call
    // Not owning: the Plugin outlives its use here by calling detach in its destructor. Read and
    // written under the lock.
    Plugin* owner;
};

//==============================================================================
std::unique_ptr<Plugin> Plugin::create (const VST3::Hosting::Module& module)
{
    // If setUp fails, the destructor takes down whatever was built so far; it skips the parts that
    // are still null.
    std::unique_ptr<Plugin> p (new Plugin());
    if (! p->setUp (module))
        return nullptr;
    return p;
}

// Builds the instance step by step and leaves it inactive. Each failure that returns false also
// reports itself to the running test.
bool Plugin::setUp (const VST3::Hosting::Module& module)
{
    const auto& factory = module.getFactory();
    std::optional<VST3::UID> classId;
    // The loop runs to the end, so with several audio effect classes the last one listed is used.
    for (const auto& info : factory.classInfos())
        if (info.category() == kVstAudioEffectClass)
            classId = info.ID();
    if (! classId)
    {
        ADD_FAILURE() << "the factory has no audio effect class";
        return false;
    }

    handler = owned (new Handler (*this));

    // VST3PI::VST3PI: the component, then the controller it names.
    component = factory.createInstance<Vst::IComponent> (*classId);
    if (component == nullptr || component->initialize (hostContext()) != kResultOk)
    {
        ADD_FAILURE() << "the component could not be created and initialised";
        // Dropped here so that the destructor does not call terminate on a component whose
        // initialize failed.
        component = nullptr;
        return false;
    }

    TUID controllerClass;
    // The controller is expected to be a class of its own; the component itself is not asked for
    // the controller interface. If no class is named, the pointer stays null and the check below
    // ends the set-up.
    if (component->getControllerClassId (controllerClass) == kResultTrue)
        controller = factory.createInstance<Vst::IEditController> (VST3::UID::fromTUID (controllerClass));
    if (controller == nullptr)
    {
        ADD_FAILURE() << "the controller could not be created";
        return false;
    }
    controller->initialize (hostContext());

    if (controller->setComponentHandler (handler.get()) != kResultOk)
    {
        ADD_FAILURE() << "the controller refused the component handler";
        return false;
    }
    // Tells the destructor that there is a handler to take off again.
    handlerSet = true;

    processor = FUnknownPtr<Vst::IAudioProcessor> (component);
    if (processor == nullptr)
    {
        ADD_FAILURE() << "the component is no audio processor";
        return false;
    }

    // VST3PI::connect_components: a proxy on either side, each connected to the other side.
    FUnknownPtr<Vst::IConnectionPoint> componentPoint (component);
    FUnknownPtr<Vst::IConnectionPoint> controllerPoint (controller);
    // Messages from the component go to componentProxy and on to the controller, and the other way
    // round through controllerProxy. If either side has no connection point, the two run
    // unconnected.
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentProxy = owned (new Proxy (componentPoint));
        controllerProxy = owned (new Proxy (controllerPoint));
        componentProxy->connect (controllerPoint);
        controllerProxy->connect (componentPoint);
    }

    // The parameter list: the program-change parameter apart, then every
    // automatable (or read-only) parameter as a port.
    const auto count = controller->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) != kResultTrue)
            continue;
        // Its ID is kept for setProgram and restoreState. As it gets no port, edits and output
        // changes for it find nothing in portIndex.
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            programChange = info.id;
            continue;
        }
        if ((info.flags & (Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsReadOnly)) == 0)
            continue;
        const auto title = utf8 (info.title);
        if (title.find ("MIDI CC ") != std::string::npos)
            continue;
        // The ports, the shadow and the flags are parallel arrays that must grow together: the
        // third port has index 2 in all of them, and portIndex leads from its ID to that 2.
        portIndex[info.id] = (int) ports.size();
        ports.push_back ({ info.id, title });
        shadowData.push_back ((float) info.defaultNormalizedValue);
        updateController.push_back (false);
    }
    // Sized for the controller's full count, not for the ports, because the program-change
    // parameter is queued too.
    pendingInput.setMaxParameters (count);
    processInput.setMaxParameters (count);
    processOutput.setMaxParameters (count);
    // From here on the plug-in's calls find the ports (before, as in Ardour,
    // they find none).
    portsReady.store (true);

    // VST3Plugin::find_presets: the factory programs of the program-change
    // parameter's unit.
    FUnknownPtr<Vst::IUnitInfo> units (component);
    // The component is asked for the unit interface first and the controller only if it has none.
    if (units == nullptr)
        units = FUnknownPtr<Vst::IUnitInfo> (controller);
    if (units != nullptr && programChange != Vst::kNoParamId)
    {
        // Ends at the first unit that yields names; units without a program list are passed over.
        for (int32 u = 0; u < units->getUnitCount() && presetNames.empty(); ++u)
        {
            Vst::UnitInfo unit {};
            if (units->getUnitInfo (u, unit) != kResultTrue || unit.programListId == Vst::kNoProgramListId)
                continue;
            for (int32 l = 0; l < units->getProgramListCount(); ++l)
            {
                Vst::ProgramListInfo list {};
                // A unit names its list by ID, so the lists are searched for that ID and not
                // indexed with it.
                if (units->getProgramListInfo (l, list) != kResultTrue || list.id != unit.programListId)
                    continue;
                for (int32 n = 0; n < list.programCount; ++n)
                {
                    Vst::String128 name {};
                    units->getProgramName (list.id, n, name);
                    presetNames.push_back (utf8 (name));
                }
                break;
            }
        }
    }
    factoryPresets = (int) presetNames.size();

    // Gives the controller the component's initial state. The ports are ready by now, so a change
    // the controller reports in response reaches the shadow.
    synchroniseStates();

    // VST3Plugin::init: set_block_size (setupProcessing), enable_io (the
    // stereo buses), then the activation when the insert is activated.
    Vst::ProcessSetup setup {};
    // VST3 wants setupProcessing while the component is inactive, so activate has to come after
    // setUp.
    setup.processMode = Vst::kRealtime;
    setup.symbolicSampleSize = Vst::kSample32;
    // The block size and rate are fixed: processBlock and the buffers below use the same 256
    // samples and 48000 Hz.
    setup.maxSamplesPerBlock = 256;
    setup.sampleRate = 48000.0;
    if (processor->setupProcessing (setup) != kResultOk)
    {
        ADD_FAILURE() << "setupProcessing failed";
        return false;
    }
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    Vst::SpeakerArrangement in = Vst::SpeakerArr::kStereo, out = Vst::SpeakerArr::kStereo;
    processor->setBusArrangements (&in, 1, &out, 1);

    silenceL.assign (256, 0.0f);
    silenceR.assign (256, 0.0f);
    outL.assign (256, 0.0f);
    outR.assign (256, 0.0f);
    return true;
}

// The component becomes active before processing is switched on; the destructor goes the opposite
// way. Calling it again on an active instance just returns true.
bool Plugin::activate()
{
    if (active)
        return true;
    if (! succeeded (component->setActive (true)) || ! succeeded (processor->setProcessing (true)))
    {
        ADD_FAILURE() << "the instance could not be activated";
        return false;
    }
    active = true;
    return true;
}

// Takes the instance down in the reverse order of its set-up: processing, connection, handler,
// then the two halves. Each step tests its pointer or flag, as setUp may have stopped half way.
Plugin::~Plugin()
{
    // VST3PI::terminate.
    if (active)
    {
        processor->setProcessing (false);
        component->setActive (false);
    }
    processor = nullptr;
    // Both proxies are parted before either side is terminated, so that neither keeps a peer that
    // is going away.
    if (componentProxy != nullptr)
        componentProxy->disconnect();
    if (controllerProxy != nullptr)
        controllerProxy->disconnect();
    componentProxy = nullptr;
    controllerProxy = nullptr;
    if (controller != nullptr)
    {
        // The controller lets go of the handler while it is still initialised.
        if (handlerSet)
            controller->setComponentHandler (nullptr);
        controller->terminate();
    }
    // The plug-in may still hold a reference to the handler. Detaching waits for a call in
    // progress and cuts the way back to this object before its members are destroyed.
    if (handler != nullptr)
        handler->detach();
    if (component != nullptr)
        component->terminate();
    // The last references are given up only after both halves were terminated.
    controller = nullptr;
    component = nullptr;
}

//==============================================================================
int Plugin::portForTitle (const std::string& title) const
{
    // Titles need not be unique; the first port with this one wins, and -1 means that there is
    // none.
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i].title == title)
            return (int) i;
    return -1;
}

int Plugin::portForId (ParamID id) const
{
    // Returns -1 for parameters that were not made into ports, the program-change parameter among
    // them.
    const auto it = portIndex.find (id);
    return it != portIndex.end() ? it->second : -1;
}

std::string Plugin::factoryPresetName (int index) const
{
    return index >= 0 && index < (int) presetNames.size() ? presetNames[(size_t) index] : std::string();
}

// The caller must hold the lock. Every point is put at sample offset 0, where the SDK's queue
// replaces an earlier point, so of several changes before one block the last value wins.
void Plugin::queueInput (ParamID id, ParamValue value)
{
    int32 index = 0;
    if (auto* queue = pendingInput.addParameterData (id, index))
        queue->addPoint (0, value, index);
}

//==============================================================================
void Plugin::setParameter (int port, float plain)
{
    const auto id = ports[(size_t) port].id;
    // Converted before the lock is taken, as this calls the plug-in. On a linear range from 0 to
    // 1200, for example, 300 becomes 0.25.
    const auto value = (float) controller->plainParamToNormalized (id, plain);
    const std::lock_guard<std::mutex> guard { lock };
    queueInput (id, value);
    shadowData[(size_t) port] = value;
    // The controller is not told here. The flag leaves that to getParameter or
    // updateControllerParams.
    updateController[(size_t) port] = true;
}

// Returns the shadow in plain units. Flag and value are taken together under the lock; a flagged
// value is then handed to the controller before the conversion, so reading a port also brings the
// controller up to date for it.
float Plugin::getParameter (int port)
{
    const auto id = ports[(size_t) port].id;
    bool flush = false;
    float value = 0.0f;
    {
        const std::lock_guard<std::mutex> guard { lock };
        flush = updateController[(size_t) port];
        updateController[(size_t) port] = false;
        value = shadowData[(size_t) port];
    }
    if (flush)
        controller->setParamNormalized (id, value);
    return (float) controller->normalizedParamToPlain (id, value);
}

// Hands the controller every value still flagged by setParameter, performEdit or processBlock. The
// values are gathered under the lock and delivered after it is released, since the controller may
// answer with an edit that needs the same lock.
void Plugin::updateControllerParams()
{
    std::vector<std::pair<ParamID, float>> flush;
    {
        const std::lock_guard<std::mutex> guard { lock };
        for (size_t i = 0; i < ports.size(); ++i)
        {
            if (! updateController[i])
                continue;
            updateController[i] = false;
            flush.emplace_back (ports[i].id, shadowData[i]);
        }
    }
    for (const auto& [id, value] : flush)
        controller->setParamNormalized (id, value);
}

// Sends the program to the processor's next block and to the controller directly. It has no port,
// so neither shadow nor flag is involved. Without a program-change parameter, or with an index
// outside the list, nothing changes and false is returned.
bool Plugin::setProgram (int program)
{
    if (programChange == Vst::kNoParamId || factoryPresets < 1 || program < 0 || program >= factoryPresets)
        return false;

    // Ardour's own arithmetic (in float), not the controller's plainParamToNormalized.
    auto value = (float) program;
    // With 18 programs, index 5 gives 5 / 17, about 0.294, and index 17 gives 1. A single program
    // stays at 0, which also avoids a division by zero.
    if (factoryPresets > 1)
        value /= (float) factoryPresets - 1.0f;
    {
        const std::lock_guard<std::mutex> guard { lock };
        queueInput (programChange, value);
    }
    controller->setParamNormalized (programChange, value);

    // Locked a second time because the controller call in between must run without the lock.
    const std::lock_guard<std::mutex> guard { lock };
    lastPreset = program;
    return true;
}

SavedState Plugin::saveState()
{
    SavedState s;
    // Ports are saved as plain values. Reading them through getParameter also passes flagged
    // values to the controller, so its own state, saved further down, includes them.
    for (int i = 0; i < numPorts(); ++i)
        s.ports.emplace_back (ports[(size_t) i].id, getParameter (i));

    auto componentStream = owned (new ByteStream());
    if (component->getState (componentStream) == kResultTrue)
        s.component = componentStream->data();
    // A controller state is optional: if the call fails the field is left alone, and restoreState
    // skips that step when it is unset.
    auto controllerStream = owned (new ByteStream());
    if (controller->getState (controllerStream) == kResultTrue)
        s.controller = controllerStream->data();

    const std::lock_guard<std::mutex> guard { lock };
    s.lastPreset = lastPreset;
    return s;
}

std::vector<Plugin::Step> Plugin::ardourOrder()
{
    // restoreState follows any list it is given, so a test can reorder or omit steps and compare
    // the outcome with this one.
    return { Step::programParameter, Step::ports, Step::componentState, Step::controllerComponentState,
             Step::controllerState, Step::shadowFromController };
}

void Plugin::restoreState (const SavedState& state, const std::vector<Step>& steps)
{
    for (const auto step : steps)
    {
        switch (step)
        {
            case Step::programParameter:
                // A negative preset means that none was chosen. Unlike setProgram, this tells only
                // the controller and queues nothing for the processor.
                if (state.lastPreset >= 0 && programChange != Vst::kNoParamId)
                {
                    auto value = (float) state.lastPreset;
                    if (factoryPresets > 1)
                        value /= (float) factoryPresets - 1.0f;
                    controller->setParamNormalized (programChange, value);
                }
                break;
            case Step::ports:
                // IDs without a port are skipped. The others are queued by setParameter and stay
                // queued through the later steps, so the processor receives them with the next
                // processBlock, after its state was set.
                for (const auto& [id, value] : state.ports)
                    if (const auto port = portForId (id); port >= 0)
                        setParameter (port, value);
                break;
            case Step::componentState:
            {
                auto stream = owned (new ByteStream (state.component));
                component->setState (stream);
                break;
            }
            case Step::controllerComponentState:
            {
                // A second stream over the same bytes, as the component's reading has moved the
                // position of the first.
                auto stream = owned (new ByteStream (state.component));
                controller->setComponentState (stream);
                break;
            }
            case Step::controllerState:
                if (state.controller)
                {
                    auto stream = owned (new ByteStream (*state.controller));
                    controller->setState (stream);
                }
                break;
            // Where the controller now differs from the shadow, its value goes to the shadow and
            // to the processor's next block.
            case Step::shadowFromController: updateShadowData(); break;
        }
    }

    // Plugin::set_state: the last preset travels with the session.
    const std::lock_guard<std::mutex> guard { lock };
    // Taken over whichever steps were run, so a later saveState writes the same preset again.
    lastPreset = state.lastPreset;
}

// Picks the parameter values out of a component state by searching its text, so the binary header
// and trailer around the XML do no harm. An id of predelay followed by a value of 1100 gives the
// entry predelay = 1100. If an ID occurs twice, the later value stays.
std::map<std::string, double> stateValues (const std::vector<uint8_t>& componentState)
{
    std::map<std::string, double> values;
    const std::string text (componentState.begin(), componentState.end());
    // The match needs the value attribute directly after the id, separated by one space.
    const std::string open = "<PARAM id=\"", between = "\" value=\"";
    for (auto at = text.find (open); at != std::string::npos; at = text.find (open, at + 1))
    {
        const auto idStart = at + open.size();
        const auto idEnd = text.find (between, idStart);
        if (idEnd == std::string::npos)
            break;
        const auto valueStart = idEnd + between.size();
        const auto valueEnd = text.find ('"', valueStart);
        if (valueEnd == std::string::npos)
            break;
        values[text.substr (idStart, idEnd - idStart)] = std::strtod (text.substr (valueStart, valueEnd - valueStart).c_str(), nullptr);
    }
    return values;
}

// Asks the component rather than the controller, so it shows the processor's side of the plug-in.
// The map is empty if the component gives no state.
std::map<std::string, double> Plugin::processorValues()
{
    auto stream = owned (new ByteStream());
    if (component->getState (stream) != kResultTrue)
        return {};
    return stateValues (stream->data());
}

ParamValue Plugin::controllerValue (int port)
{
    // Read straight from the controller. Unlike getParameter it delivers no flagged value first,
    // so a difference from the shadow remains visible.
    return controller->getParamNormalized (ports[(size_t) port].id);
}

float Plugin::toPlain (int port, ParamValue normalized)
{
    return (float) controller->normalizedParamToPlain (ports[(size_t) port].id, normalized);
}

ParamValue Plugin::toNormalized (int port, float plain)
{
    return controller->plainParamToNormalized (ports[(size_t) port].id, plain);
}

//==============================================================================
void Plugin::beginEdit (ParamID id)
{
    const std::lock_guard<std::mutex> guard { lock };
    // The thread is stored with each call, so a test can tell from where the plug-in made it.
    recorded.push_back ({ HostCall::Kind::beginEdit, id, 0.0, 0, std::this_thread::get_id() });
}

void Plugin::performEdit (ParamID id, ParamValue value)
{
    const std::lock_guard<std::mutex> guard { lock };
    recorded.push_back ({ HostCall::Kind::performEdit, id, value, 0, std::this_thread::get_id() });
    // Until the ports are complete an edit is recorded but changes nothing, since setUp is still
    // filling the tables used below.
    if (! portsReady.load())
        return;
    const auto it = portIndex.find (id);
    if (it == portIndex.end())
        return; // the program-change parameter is no port: Ardour ignores its edits
    // The value is narrowed to float for the shadow and for the queue alike. The flag means that
    // the controller, too, gets this narrowed value at the next flush.
    shadowData[(size_t) it->second] = (float) value;
    updateController[(size_t) it->second] = true;
    queueInput (id, (float) value);
}

void Plugin::endEdit (ParamID id)
{
    const std::lock_guard<std::mutex> guard { lock };
    recorded.push_back ({ HostCall::Kind::endEdit, id, 0.0, 0, std::this_thread::get_id() });
}

void Plugin::restartComponent (int32 flags)
{
    {
        // The inner scope releases the lock before updateShadowData, which takes the same
        // non-recursive mutex.
        const std::lock_guard<std::mutex> guard { lock };
        recorded.push_back ({ HostCall::Kind::restartComponent, 0, 0.0, flags, std::this_thread::get_id() });
    }
    // kReloadComponent and kLatencyChanged make Ardour re-activate the
    // instance; the plug-in reports neither, and re-activating here (off the
    // audio thread, while it runs) is left out. kParamValuesChanged:
    if ((flags & Vst::kParamValuesChanged) != 0)
        updateShadowData();
}

void Plugin::updateShadowData()
{
    // VST3PI::update_shadow_data: every controller value that differs from
    // the shadow goes to the shadow and to the processor's next input changes.
    // Ardour compares its float shadow with the double it reads.
    if (! portsReady.load())
        return;
    // All values are read before locking, because each read calls the plug-in.
    std::vector<ParamValue> now (ports.size());
    for (size_t i = 0; i < ports.size(); ++i)
        now[i] = controller->getParamNormalized (ports[i].id);

    const std::lock_guard<std::mutex> guard { lock };
    for (size_t i = 0; i < ports.size(); ++i)
    {
        // Equal only if the value survives the trip through float: 0.5 does and is skipped, while
        // 0.1 does not and is queued on each call.
        if ((double) shadowData[i] == now[i])
            continue;
        queueInput (ports[i].id, now[i]);
        // The controller flag is not set here, as the value has just come from the controller.
        shadowData[i] = (float) now[i];
    }
}

bool Plugin::synchroniseStates()
{
    auto stream = owned (new ByteStream());
    if (component->getState (stream) != kResultTrue)
        return false;
    // Writing left the position at the end, and the controller has to read from the start.
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    return controller->setComponentState (stream) == kResultOk;
}

//==============================================================================
void Plugin::processBlock()
{
    // The input changes queued since the last block, taken over in one go.
    {
        // Other threads may go on queueing into pendingInput while the block runs. The processor
        // therefore reads processInput, which after setUp is used by this method alone and needs
        // no lock.
        const std::lock_guard<std::mutex> guard { lock };
        for (int32 q = 0; q < pendingInput.getParameterCount(); ++q)
        {
            auto* from = pendingInput.getParameterData (q);
            int32 index = 0;
            auto* to = processInput.addParameterData (from->getParameterId(), index);
            for (int32 p = 0; p < from->getPointCount(); ++p)
            {
                int32 offset = 0;
                ParamValue value = 0.0;
                if (from->getPoint (p, offset, value) == kResultTrue && to != nullptr)
                    to->addPoint (offset, value, index);
            }
        }
        // Cleared under the same lock as the copy, so no change can arrive between the two and be
        // lost.
        pendingInput.clearQueue();
    }

    // VST3Plugin::connect_and_run's context, with the transport stopped (the
    // engine runs the plug-in all the same).
    Vst::ProcessContext context {};
    context.state = Vst::ProcessContext::kContTimeValid | Vst::ProcessContext::kSystemTimeValid
                    | Vst::ProcessContext::kSmpteValid | Vst::ProcessContext::kProjectTimeMusicValid
                    | Vst::ProcessContext::kBarPositionValid | Vst::ProcessContext::kTempoValid
                    | Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kClockValid;
    context.sampleRate = 48000.0;
    // The project position stays at 0 while the continuous time advances with each block: 768
    // samples after three blocks.
    context.projectTimeSamples = 0;
    context.continousTimeSamples = engineSamples;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    float* ins[2] = { silenceL.data(), silenceR.data() };
    float* outs[2] = { outL.data(), outR.data() };
    Vst::AudioBusBuffers inBus {}, outBus {};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = ins;
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outs;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 256;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &processInput;
    data.outputParameterChanges = &processOutput;
    data.processContext = &context;

    // Called without the lock, because the plug-in may report an edit during the call and
    // performEdit takes it.
    processor->process (data);
    engineSamples += 256;

    // Output parameter changes: the most recent point of each, into the
    // shadow, marked for the controller.
    {
        const std::lock_guard<std::mutex> guard { lock };
        for (int32 q = 0; q < processOutput.getParameterCount(); ++q)
        {
            auto* queue = processOutput.getParameterData (q);
            if (queue == nullptr || queue->getPointCount() == 0)
                continue;
            const auto it = portIndex.find (queue->getParameterId());
            if (it == portIndex.end())
                continue;
            int32 offset = 0;
            ParamValue value = 0.0;
            // Points are ordered by sample offset, so the last one is the value at the end of the
            // block.
            if (queue->getPoint (queue->getPointCount() - 1, offset, value) != kResultOk)
                continue;
            if ((double) shadowData[(size_t) it->second] != value)
            {
                // Only marked here; the controller is called later, from whichever thread runs
                // getParameter or updateControllerParams.
                updateController[(size_t) it->second] = true;
                shadowData[(size_t) it->second] = (float) value;
            }
        }
    }
    // Emptied after each block, so a change is delivered once and old output points are not read
    // again.
    processInput.clearQueue();
    processOutput.clearQueue();
}

//==============================================================================
std::vector<float> Plugin::shadow() const
{
    // Returns a copy made under the lock, so a test can examine it while audio keeps running.
    const std::lock_guard<std::mutex> guard { lock };
    return shadowData;
}

std::vector<HostCall> Plugin::calls() const
{
    const std::lock_guard<std::mutex> guard { lock };
    return recorded;
}
} // namespace hostorder
