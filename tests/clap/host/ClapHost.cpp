/*
 * Plays the DAW's side of CLAP for the tests. The first use of the shared entry loads and
 * initialises the module; a Host then creates one instance and passes it a clap_host_t whose
 * host_data points back at the Host, so the static callback tables can record in it what the
 * plug-in asks for. Processing calls run inside an AudioScope, which sets the per-thread flag the
 * thread check reads. The expected order is create, activate, startProcessing, blocks,
 * stopProcessing, deactivate, destroy; pump() stands in for the host's event loop.
 */
#include "ClapHost.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace orvaclaptest
{
// On either failure entry stays null, which is what loaded() tests, and message says what went
// wrong. RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test;
// RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded later.
Module::Module (const std::string& p) : path (p)
{
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        message = dlerror();
        return;
    }
    entry = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (entry == nullptr)
        message = "no clap_entry in " + path;
}

Module::~Module()
{
    if (handle != nullptr)
        dlclose (handle);
}

std::string builtOrNamedModule()
{
    // The build's module, or the one ORVA9_CLAP_FILE names (the package
    // checks run these tests on the packaged module).
    const char* named = std::getenv ("ORVA9_CLAP_FILE");
    return named != nullptr && *named != 0 ? named : ORVA9_CLAP_FILE;
}

namespace
{
// Ties init and deinit to one load of the module. The destructor body runs before the module
// member closes the library, so deinit is called while its code is still mapped. If the
// constructor throws, that body does not run and a failed init gets no deinit.
struct LoadedEntry
{
    LoadedEntry() : module (builtOrNamedModule())
    {
        if (! module.loaded())
            throw std::runtime_error ("cannot load " + module.path + ": " + module.error());
        if (! module.entry->init (module.path.c_str()))
            throw std::runtime_error ("clap_entry.init failed");
    }

    ~LoadedEntry() { module.entry->deinit(); }

    Module module;
};

std::atomic<bool> entryLoaded { false };

// The static is built on the first call and destroyed at process exit. If building it throws,
// entryLoaded stays false and the next call tries again.
LoadedEntry& loadedEntry()
{
    static LoadedEntry e;
    entryLoaded.store (true);
    return e;
}

// Kept per thread, so a block running on one thread does not make the others look like the audio
// thread. Both answers of the thread check rest on it: a thread outside an AudioScope passes as
// the main thread unless denyMainThread is set.
thread_local bool inAudio = false;

Host& hostOf (const clap_host_t* h)
{
    return *static_cast<Host*> (h->host_data);
}

//==============================================================================
const clap_host_thread_check_t kThreadCheck {
    [] (const clap_host_t* h) { return ! inAudio && ! hostOf (h).denyMainThread.load(); },
    [] (const clap_host_t*) { return inAudio; },
};

const clap_host_params_t kParams {
    [] (const clap_host_t* h, clap_param_rescan_flags) { ++hostOf (h).rescans; },
    [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
    [] (const clap_host_t* h) { ++hostOf (h).flushRequests; },
};

const clap_host_state_t kState { [] (const clap_host_t* h) { ++hostOf (h).dirtyMarks; } };

const clap_host_tail_t kTail { [] (const clap_host_t* h) { ++hostOf (h).tailChanges; } };

const clap_host_latency_t kLatency { [] (const clap_host_t*) {} };

// Bookkeeping alone: pump() makes the timer calls. A new id is one above the highest in use,
// starting at 1, so with 1 and 3 registered the next is 4. A period of 0 is raised to 1 ms.
const clap_host_timer_support_t kTimers {
    [] (const clap_host_t* h, uint32_t period, clap_id* id) {
        auto& host = hostOf (h);
        if (id == nullptr)
            return false;
        *id = host.timers.empty() ? 1 : host.timers.rbegin()->first + 1;
        host.timers[*id] = std::max (period, 1u);
        return true;
    },
    [] (const clap_host_t* h, clap_id id) { return hostOf (h).timers.erase (id) == 1; },
};

const clap_host_posix_fd_support_t kFds {
    [] (const clap_host_t* h, int fd, clap_posix_fd_flags_t) {
        auto& fds = hostOf (h).fds;
        if (std::find (fds.begin(), fds.end(), fd) != fds.end())
            return false;
        fds.push_back (fd);
        return true;
    },
    [] (const clap_host_t*, int, clap_posix_fd_flags_t) { return true; },
    [] (const clap_host_t* h, int fd) {
        auto& fds = hostOf (h).fds;
        const auto it = std::find (fds.begin(), fds.end(), fd);
        if (it == fds.end())
            return false;
        fds.erase (it);
        return true;
    },
};

const clap_host_gui_t kGui {
    [] (const clap_host_t*) {},
    [] (const clap_host_t* h, uint32_t w, uint32_t hh) {
        auto& host = hostOf (h);
        ++host.resizeRequests;
        host.lastResizeWidth = w;
        host.lastResizeHeight = hh;
        return host.acceptResize;
    },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*) { return false; },
    [] (const clap_host_t*, bool) {},
};

const void* hostExtension (const clap_host_t*, const char* id)
{
    const std::pair<const char*, const void*> table[] = {
        { CLAP_EXT_THREAD_CHECK, &kThreadCheck },
        { CLAP_EXT_PARAMS, &kParams },
        { CLAP_EXT_STATE, &kState },
        { CLAP_EXT_TAIL, &kTail },
        { CLAP_EXT_LATENCY, &kLatency },
        { CLAP_EXT_TIMER_SUPPORT, &kTimers },
        { CLAP_EXT_POSIX_FD_SUPPORT, &kFds },
        { CLAP_EXT_GUI, &kGui },
    };
    for (const auto& [name, ext] : table)
        if (std::strcmp (name, id) == 0)
            return ext;
    return nullptr;
}

//==============================================================================
clap_output_events_t outEventsOf (Host& host)
{
    clap_output_events_t out {};
    out.ctx = &host;
    out.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* e) {
        auto& h = *static_cast<Host*> (l->ctx);
        OutEvent o;
        o.type = e->type;
        o.time = e->time;
        if (e->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* v = reinterpret_cast<const clap_event_param_value_t*> (e);
            o.param = v->param_id;
            o.value = v->value;
        }
        else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
        {
            o.param = reinterpret_cast<const clap_event_param_gesture_t*> (e)->param_id;
        }
        h.outEvents.push_back (o);
        return true;
    };
    return out;
}
} // namespace

// The events keep the order given, and CLAP wants them sorted by time, so the caller must pass
// them that way. in.ctx points at this object, so it must stay in place until the plug-in's call
// returns; a copy would still refer to the original.
EventList::EventList (const std::vector<ParamEvent>& from)
{
    for (const auto& e : from)
    {
        clap_event_param_value_t v {};
        v.header = { sizeof (v), e.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        v.param_id = e.param;
        v.note_id = -1;
        v.port_index = -1;
        v.channel = -1;
        v.key = -1;
        v.value = e.value;
        events.push_back (v);
    }
    in.ctx = this;
    in.size = [] (const clap_input_events_t* l) { return (uint32_t) static_cast<const EventList*> (l->ctx)->events.size(); };
    in.get = [] (const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
        const auto& ev = static_cast<const EventList*> (l->ctx)->events;
        return i < ev.size() ? &ev[i].header : nullptr;
    };
}

const clap_plugin_entry_t& entry()
{
    return *loadedEntry().module.entry;
}

bool sharedEntryInUse() noexcept
{
    return entryLoaded.load();
}

const clap_plugin_factory_t& factory()
{
    return *static_cast<const clap_plugin_factory_t*> (entry().get_factory (CLAP_PLUGIN_FACTORY_ID));
}

//==============================================================================
Host::AudioScope::AudioScope()
{
    inAudio = true;
}

// The mark is a flag and not a count, so scopes must not be nested on one thread: the end of the
// inner one would clear it for the outer one too.
Host::AudioScope::~AudioScope()
{
    inAudio = false;
}

Host::Host() : mainThread (std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "ORVA9 test host";
    host.vendor = "Brackwold";
    host.url = "";
    host.version = "1";
    host.get_extension = hostExtension;
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t* h) { hostOf (h).callbackRequested.store (true); };
}

Host::~Host()
{
    destroy();
}

bool Host::create (const char* pluginId)
{
    return create (factory(), pluginId);
}

// With no id given, the factory's first plug-in is taken. An instance whose init fails is
// destroyed and the pointer cleared, so that ext() and destroy() see no plug-in. An instance
// already held is not released here; call destroy() before creating another.
bool Host::create (const clap_plugin_factory_t& f, const char* pluginId)
{
    plugin = f.create_plugin (&f, &host, pluginId != nullptr ? pluginId : f.get_plugin_descriptor (&f, 0)->id);
    if (plugin == nullptr)
        return false;
    if (! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
        return false;
    }
    return true;
}

// Does not deactivate: an activated plug-in must be stopped and deactivated before this or the
// destructor runs. A second call does nothing.
void Host::destroy()
{
    if (plugin == nullptr)
        return;
    plugin->destroy (plugin);
    plugin = nullptr;
}

bool Host::activate (double rate, uint32_t maxFrames, uint32_t minFrames)
{
    // CLAP takes the smaller frame count first, the reverse of this method: activate (48000, 512)
    // passes 1 and then 512.
    active = plugin->activate (plugin, rate, minFrames, maxFrames);
    return active;
}

void Host::deactivate()
{
    plugin->deactivate (plugin);
    active = false;
}

bool Host::startProcessing()
{
    const AudioScope audio;
    return plugin->start_processing (plugin);
}

void Host::stopProcessing()
{
    const AudioScope audio;
    plugin->stop_processing (plugin);
}

clap_process_status Host::process (const std::vector<const float*>& in, const std::vector<float*>& out, uint32_t frames,
                                   const std::vector<ParamEvent>& events)
{
    const EventList inEvents (events);
    const auto outEvents = outEventsOf (*this);

    clap_audio_buffer_t inBuffer {};
    inBuffer.data32 = const_cast<float**> (in.data());
    inBuffer.channel_count = (uint32_t) in.size();
    clap_audio_buffer_t outBuffer {};
    outBuffer.data32 = const_cast<float**> (out.data());
    outBuffer.channel_count = (uint32_t) out.size();

    clap_process_t pr {};
    pr.steady_time = -1;
    pr.frames_count = frames;
    pr.audio_inputs = &inBuffer;
    pr.audio_outputs = &outBuffer;
    pr.audio_inputs_count = 1;
    pr.audio_outputs_count = 1;
    pr.in_events = inEvents.list();
    pr.out_events = &outEvents;
    return processRaw (pr);
}

clap_process_status Host::processRaw (const clap_process_t& pr)
{
    const AudioScope audio;
    return plugin->process (plugin, &pr);
}

void Host::flush (const std::vector<ParamEvent>& events)
{
    const auto* params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    const EventList inEvents (events);
    const auto out = outEventsOf (*this);
    if (active)
    {
        const AudioScope audio;
        params->flush (plugin, inEvents.list(), &out);
    }
    else
    {
        params->flush (plugin, inEvents.list(), &out);
    }
}

std::vector<uint8_t> Host::save (bool* ok)
{
    const auto* state = ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    std::vector<uint8_t> bytes;
    clap_ostream_t stream {};
    stream.ctx = &bytes;
    // The return value is the number of bytes taken, so the plug-in must loop: 2500 bytes go in as
    // 1000, 1000 and 500.
    stream.write = [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
        auto& b = *static_cast<std::vector<uint8_t>*> (s->ctx);
        // A few bytes at a time, as a host writing into a chunked file may take them.
        const auto n = std::min<uint64_t> (size, 1000);
        b.insert (b.end(), static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + n);
        return (int64_t) n;
    };
    const auto saved = state->save (plugin, &stream);
    if (ok != nullptr)
        *ok = saved;
    return bytes;
}

bool Host::load (const std::vector<uint8_t>& bytes)
{
    const auto* state = ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    struct Reader
    {
        const std::vector<uint8_t>* bytes;
        size_t at = 0;
    } reader { &bytes };
    clap_istream_t stream {};
    stream.ctx = &reader;
    stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
        auto& r = *static_cast<Reader*> (s->ctx);
        // r.at never passes the end, so the subtraction cannot wrap. A state of 2000 bytes is read
        // as 777, 777 and 446, then 0, which marks the end of the stream.
        const auto n = std::min<uint64_t> ({ size, r.bytes->size() - r.at, 777 });
        if (n > 0)
            std::memcpy (buffer, r.bytes->data() + r.at, n);
        r.at += n;
        return (int64_t) n;
    };
    return state->load (plugin, &stream);
}

double Host::value (clap_id id)
{
    const auto* params = ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    double v = -12345.0;
    if (! params->get_value (plugin, id, &v))
        return -12345.0;
    return v;
}

// Each round serves the descriptors, then the due timers, then the main-thread callback, and one
// round runs even for 0 ms. Due times are set up before the loop, so a timer registered during a
// pump first runs in the next one.
void Host::pump (int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds (ms);
    // A timer keeps its time across pumps, so that short pumps run it too.
    for (const auto& [id, period] : timers)
        if (timersDue.count (id) == 0)
            timersDue[id] = start + std::chrono::milliseconds (period);

    const auto* timerExt = ext<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    const auto* fdExt = ext<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);

    do
    {
        std::vector<pollfd> pfds;
        for (auto fd : fds)
            pfds.push_back ({ fd, POLLIN, 0 });
        // The wait is 1 ms at most, so timers are still looked at while no descriptor is ready.
        // pfds is a copy, so on_fd may register or remove descriptors during the walk.
        if (! pfds.empty() && poll (pfds.data(), pfds.size(), 1) > 0)
        {
            for (const auto& p : pfds)
                if (p.revents != 0 && fdExt != nullptr)
                    fdExt->on_fd (plugin, p.fd, CLAP_POSIX_FD_READ);
        }
        else if (pfds.empty())
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        const auto now = Clock::now();
        for (auto& [id, when] : timersDue)
        {
            if (now >= when && timers.count (id) == 1 && timerExt != nullptr)
            {
                timerExt->on_timer (plugin, id);
                // Counted from now and not from the missed time, so a late timer does not catch
                // up: one of 30 ms, due at 100 and served at 104, is next due at 134.
                when = now + std::chrono::milliseconds (timers[id]);
            }
        }

        // The flag is cleared before the call, so a request made inside on_main_thread is kept for
        // the next round. Several requests made before it give one call.
        if (callbackRequested.exchange (false))
            plugin->on_main_thread (plugin);
    } while (Clock::now() < end);
}
} // namespace orvaclaptest
