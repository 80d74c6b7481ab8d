#pragma once

// A small CLAP host of our own: it loads the built ORVA9.clap with dlopen, as
// a DAW does, offers the host extensions the plug-in asks for (thread check,
// params, state, tail, timers, fds, gui), runs blocks with parameter events
// and collects what the plug-in tells the host. Plain C++ and the CLAP
// headers: none of the plug-in's code is linked in.

#include <clap/clap.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvaclaptest
{
/** The built module, opened with dlopen; its entry is not initialised. */
class Module
{
public:
    explicit Module (const std::string& path);
    ~Module();

    bool loaded() const noexcept { return entry != nullptr; }
    const std::string& error() const noexcept { return message; }

    const std::string path;
    const clap_plugin_entry_t* entry = nullptr;

private:
    void* handle = nullptr;
    std::string message;
};

/** The path of the module the tests load: the build's, or the one the
    environment's ORVA9_CLAP_FILE names. */
std::string builtOrNamedModule();

/** That module, loaded and its entry initialised once for the whole test
    process. */
const clap_plugin_entry_t& entry();
const clap_plugin_factory_t& factory();

/** Whether entry() has initialised the module in this process (a test of
    init and deinit of its own must then keep its calls balanced). */
bool sharedEntryInUse() noexcept;

/** One parameter event for a block. */
struct ParamEvent
{
    uint32_t time = 0;
    clap_id param = 0;
    double value = 0.0;
};

/** An input event list holding parameter events, made before the block. */
class EventList
{
public:
    explicit EventList (const std::vector<ParamEvent>& events);
    EventList (const EventList&) = delete;
    const clap_input_events_t* list() const noexcept { return &in; }

private:
    std::vector<clap_event_param_value_t> events;
    clap_input_events_t in {};
};

/** What the plug-in sent back through an output event list. */
struct OutEvent
{
    uint16_t type = 0;
    uint32_t time = 0;
    clap_id param = 0;
    double value = 0.0;
};

/** A host with one plug-in instance in it. The thread that constructs it is
    the main thread; while a block runs, the calling thread is marked as the
    audio thread (audio()). */
class Host
{
public:
    Host();
    ~Host();

    /** Creates and initialises the plug-in from the shared entry's factory,
        or from the given one; false (with the instance gone) if either fails. */
    bool create (const char* pluginId = nullptr);
    bool create (const clap_plugin_factory_t& from, const char* pluginId = nullptr);
    void destroy();

    const clap_plugin_t* plugin = nullptr;

    template <typename Extension>
    const Extension* ext (const char* id) const
    {
        return plugin != nullptr ? static_cast<const Extension*> (plugin->get_extension (plugin, id)) : nullptr;
    }

    // Lifecycle, on the right threads
    bool activate (double rate, uint32_t maxFrames, uint32_t minFrames = 1);
    void deactivate();
    bool startProcessing();
    void stopProcessing();

    /** Runs one block in place on the buffers (input channels copied into
        out first when the host works in place); events must lie in the
        block. Returns the plug-in's status. */
    clap_process_status process (const std::vector<const float*>& in, const std::vector<float*>& out, uint32_t frames,
                                 const std::vector<ParamEvent>& events = {});

    /** The raw call, for hostile tests: everything as given. */
    clap_process_status processRaw (const clap_process_t& process);

    /** params.flush with these events (on the audio thread while active). */
    void flush (const std::vector<ParamEvent>& events = {});

    std::vector<uint8_t> save (bool* ok = nullptr);
    bool load (const std::vector<uint8_t>& bytes);

    double value (clap_id id);

    /** Lets the plug-in's timers, fds and main-thread callbacks run for about ms. */
    void pump (int ms);

    // What the host was told
    std::vector<OutEvent> outEvents;
    int rescans = 0;
    int flushRequests = 0;
    int tailChanges = 0;
    int dirtyMarks = 0;
    int resizeRequests = 0;
    uint32_t lastResizeWidth = 0, lastResizeHeight = 0;
    bool acceptResize = true;

    /** Marks the calling thread as the audio thread while alive. */
    struct AudioScope
    {
        AudioScope();
        ~AudioScope();
    };

    /** While true, the thread check answers that no thread is the main thread. */
    std::atomic<bool> denyMainThread { false };

    const clap_host_t& raw() const noexcept { return host; }

    /** Whether the host activated the plug-in (flush then runs as the audio thread). */
    bool active = false;

    std::map<clap_id, uint32_t> timers;
    std::map<clap_id, std::chrono::steady_clock::time_point> timersDue; // kept from one pump to the next
    std::vector<int> fds;

private:
    clap_host_t host {};
    std::thread::id mainThread;
    std::atomic<bool> callbackRequested { false };
};
} // namespace orvaclaptest
