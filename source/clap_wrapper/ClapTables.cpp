// The C side of the CLAP format: the entry point, the factory with its one
// plug-in, and the tables of functions a host calls, each passing straight
// on to the instance (ClapInstance.h). Nothing here holds state but the
// entry's count of init() calls.

#include "clap_wrapper/ClapInstance.h"

#include <atomic>
#include <cstring>

#ifndef ORVA9_VERSION
 #error "ORVA9_VERSION (project(VERSION) in CMakeLists.txt) must be defined"
#endif

namespace orvaclap
{
namespace
{
// The descriptor and createPlugin share this constant, so the id a host reads from the factory is
// the one it can create with.
constexpr const char* kPluginId = "com.brackwold.orva9";

// CLAP passes no length with this list. A host reads up to the nullptr, so that entry has to stay
// last.
const char* const kFeatures[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_REVERB, CLAP_PLUGIN_FEATURE_STEREO,
                                  nullptr };

// The fields are filled by position, in the order of the CLAP struct. This one object is what the
// factory lists, what each instance carries as desc and what descriptor() returns, so hosts may
// keep pointers to it while the library is loaded.
const clap_plugin_descriptor_t kDescriptor {
    CLAP_VERSION_INIT,
    kPluginId,
    "ORVA9",
    "Brackwold",
    "https://brackwold.example/orva9",
    "",
    "",
    ORVA9_VERSION,
    "A rack-mounted digital reverberation unit of the 1980s: 18 programs, nine stores and its front panel",
    kFeatures,
};

// Finds the instance behind a host's pointer and runs fn on it, or gives back otherwise when
// Instance::of finds none. Result is deduced from otherwise alone, which is why the counts pass 0u
// and the yes-or-no calls pass false. The code returns a value on both paths, so functions with no
// answer pass 0, return 0 from their lambda and drop the result.
template <typename Result, typename Fn>
Result call (const clap_plugin_t* plugin, Result otherwise, Fn&& fn)
{
    if (auto* instance = Instance::of (plugin))
        return fn (*instance);
    return otherwise;
}

//==============================================================================
const clap_plugin_params_t kParams {
    [] (const clap_plugin_t* p) { return call (p, 0u, [] (Instance& i) { return i.paramCount(); }); },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) {
        // The null test stands first because the lambda turns the pointer into a reference, and &&
        // stops before that happens. The tables below guard the pointers they dereference in the
        // same way.
        return info != nullptr && call (p, false, [&] (Instance& i) { return i.paramInfo (index, *info); });
    },
    [] (const clap_plugin_t* p, clap_id id, double* value) {
        return value != nullptr && call (p, false, [&] (Instance& i) { return i.paramValue (id, *value); });
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t capacity) {
        return call (p, false, [&] (Instance& i) { return i.valueToText (id, value, text, capacity); });
    },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value) {
        return value != nullptr && call (p, false, [&] (Instance& i) { return i.textToValue (id, text, *value); });
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
        call (p, 0, [&] (Instance& i) {
            i.flush (in, out);
            return 0;
        });
    },
};

const clap_plugin_state_t kState {
    [] (const clap_plugin_t* p, const clap_ostream_t* s) {
        return s != nullptr && call (p, false, [&] (Instance& i) { return i.saveState (*s); });
    },
    [] (const clap_plugin_t* p, const clap_istream_t* s) {
        return s != nullptr && call (p, false, [&] (Instance& i) { return i.loadState (*s); });
    },
};

const clap_plugin_audio_ports_t kAudioPorts {
    [] (const clap_plugin_t* p, bool isInput) { return call (p, 0u, [&] (Instance& i) { return i.portCount (isInput); }); },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        return info != nullptr && call (p, false, [&] (Instance& i) { return i.portInfo (index, isInput, *info); });
    },
};

const clap_plugin_audio_ports_config_t kAudioPortsConfig {
    [] (const clap_plugin_t* p) { return call (p, 0u, [] (Instance& i) { return i.portConfigCount(); }); },
    [] (const clap_plugin_t* p, uint32_t index, clap_audio_ports_config_t* config) {
        return config != nullptr && call (p, false, [&] (Instance& i) { return i.portConfig (index, *config); });
    },
    [] (const clap_plugin_t* p, clap_id id) { return call (p, false, [&] (Instance& i) { return i.selectPortConfig (id); }); },
};

const clap_plugin_latency_t kLatency {
    [] (const clap_plugin_t* p) { return call (p, 0u, [] (Instance& i) { return i.latency(); }); },
};

const clap_plugin_tail_t kTail {
    [] (const clap_plugin_t* p) { return call (p, 0u, [] (Instance& i) { return i.tail(); }); },
};

// The first entry answers whether the plug-in has a hard real-time requirement. It is the same for
// every instance, so none is looked up, and false leaves the host free to render offline.
const clap_plugin_render_t kRender {
    [] (const clap_plugin_t*) { return false; },
    [] (const clap_plugin_t* p, clap_plugin_render_mode mode) {
        return call (p, false, [&] (Instance& i) { return i.setRenderMode (mode); });
    },
};

const clap_plugin_timer_support_t kTimerSupport {
    [] (const clap_plugin_t* p, clap_id timer) {
        call (p, 0, [&] (Instance& i) {
            i.onTimer (timer);
            return 0;
        });
    },
};

const clap_plugin_posix_fd_support_t kPosixFdSupport {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags) {
        call (p, 0, [&] (Instance& i) {
            i.onFd (fd, flags);
            return 0;
        });
    },
};

// Fixes the fallback at false for the GUI functions that answer yes or no. The one that destroys
// the GUI has no answer, so it uses call directly.
template <typename Fn>
bool guiCall (const clap_plugin_t* p, Fn&& fn)
{
    return call (p, false, std::forward<Fn> (fn));
}

// Position alone ties each lambda to its CLAP function. The entries for resizing, showing and
// hiding have the same signature, so swapping two of them would still compile and the host would
// get the wrong action.
const clap_plugin_gui_t kGui {
    [] (const clap_plugin_t* p, const char* api, bool floating) {
        return guiCall (p, [&] (Instance& i) { return i.guiApiSupported (api, floating); });
    },
    [] (const clap_plugin_t* p, const char** api, bool* floating) {
        // The preferred API is a constant, so the instance is looked up only to refuse an unknown
        // plug-in. Both outputs are written after every test has passed; a refusal leaves the
        // host's variables untouched.
        if (api == nullptr || floating == nullptr || Instance::of (p) == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *floating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool floating) {
        return guiCall (p, [&] (Instance& i) { return i.guiCreate (api, floating); });
    },
    [] (const clap_plugin_t* p) {
        call (p, 0, [] (Instance& i) {
            i.guiDestroy();
            return 0;
        });
    },
    [] (const clap_plugin_t* p, double scale) { return guiCall (p, [&] (Instance& i) { return i.guiSetScale (scale); }); },
    [] (const clap_plugin_t* p, uint32_t* w, uint32_t* h) {
        return w != nullptr && h != nullptr && guiCall (p, [&] (Instance& i) { return i.guiGetSize (*w, *h); });
    },
    [] (const clap_plugin_t* p) { return guiCall (p, [] (Instance& i) { return i.guiCanResize(); }); },
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) {
        return hints != nullptr && guiCall (p, [&] (Instance& i) { return i.guiResizeHints (*hints); });
    },
    [] (const clap_plugin_t* p, uint32_t* w, uint32_t* h) {
        return w != nullptr && h != nullptr && guiCall (p, [&] (Instance& i) { return i.guiAdjustSize (*w, *h); });
    },
    [] (const clap_plugin_t* p, uint32_t w, uint32_t h) { return guiCall (p, [&] (Instance& i) { return i.guiSetSize (w, h); }); },
    [] (const clap_plugin_t* p, const clap_window_t* window) {
        return window != nullptr && guiCall (p, [&] (Instance& i) { return i.guiSetParent (*window); });
    },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; }, // embedded only: no floating window
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return guiCall (p, [] (Instance& i) { return i.guiShow(); }); },
    [] (const clap_plugin_t* p) { return guiCall (p, [] (Instance& i) { return i.guiHide(); }); },
};

// Pairs an extension's id with its table. The tables are of different types, so the pointer is
// untyped and the host casts it back according to the id it asked for.
struct Extension
{
    const char* id;
    const void* table;
};

// An extension exists for the host only if it has a row here. The compiler can't check that an id
// stands beside the right table, since any table converts to const void*.
const Extension kExtensions[] = {
    { CLAP_EXT_PARAMS, &kParams },
    { CLAP_EXT_STATE, &kState },
    { CLAP_EXT_AUDIO_PORTS, &kAudioPorts },
    { CLAP_EXT_AUDIO_PORTS_CONFIG, &kAudioPortsConfig },
    { CLAP_EXT_LATENCY, &kLatency },
    { CLAP_EXT_TAIL, &kTail },
    { CLAP_EXT_RENDER, &kRender },
    { CLAP_EXT_TIMER_SUPPORT, &kTimerSupport },
    { CLAP_EXT_POSIX_FD_SUPPORT, &kPosixFdSupport },
    { CLAP_EXT_GUI, &kGui },
};

// Serves as get_extension for every instance: the tables are shared and constant, so the plug-in
// argument is not needed. A null result is CLAP's way of saying that the extension is not
// supported.
const void* extension (const clap_plugin_t*, const char* id)
{
    if (id == nullptr)
        return nullptr;
    // Ids are compared by their characters, because the host's string is a different pointer from
    // ours even when the text is equal.
    for (const auto& e : kExtensions)
        if (std::strcmp (e.id, id) == 0)
            return e.table;
    return nullptr;
}

//==============================================================================
std::atomic<int> entryUsers { 0 };

uint32_t pluginCount (const clap_plugin_factory_t*)
{
    return 1;
}

// Index 0 is the only valid one, to agree with the count of 1 from pluginCount.
const clap_plugin_descriptor_t* pluginDescriptor (const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}

// Creates nothing unless at least one init is outstanding and the id is ours. The host pointer
// goes on unchecked here because Instance::create tests it.
const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* id)
{
    if (entryUsers.load() <= 0 || id == nullptr || std::strcmp (id, kPluginId) != 0)
        return nullptr;
    return Instance::create (host);
}

const clap_plugin_factory_t kFactory { pluginCount, pluginDescriptor, createPlugin };

bool entryInit (const char* path)
{
    // A host may call init more than once; each init has its deinit.
    if (path == nullptr)
        return false;
    // Only a successful init is counted, so one refused for a null path needs no deinit.
    ++entryUsers;
    return true;
}

void entryDeinit()
{
    // A deinit without an init is ignored.
    auto users = entryUsers.load();
    // A failed exchange puts the current count into users, and the loop then tests it again. If
    // two threads both read 1, one stores 0 and the other fails, sees 0 and stops. A plain
    // decrement would leave -1, and the next init would bring the count only to 0, so the factory
    // would stay refused.
    while (users > 0 && ! entryUsers.compare_exchange_weak (users, users - 1))
    {
    }
}

// The factory is given out only between an init and its matching deinit, and only for the plug-in
// factory id; a host asking for any other kind gets null.
const void* entryFactory (const char* id)
{
    if (entryUsers.load() <= 0 || id == nullptr || std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) != 0)
        return nullptr;
    return &kFactory;
}
} // namespace

// Gives code outside this file access to the descriptor, which is local to the unnamed namespace.
const clap_plugin_descriptor_t& descriptor() noexcept
{
    return kDescriptor;
}

const clap_plugin_t* Instance::create (const clap_host_t* h)
{
    // Both tests come before the allocation, so a refusal leaves nothing to free.
    if (h == nullptr || ! clap_version_is_compatible (h->clap_version))
        return nullptr;

    auto* instance = new Instance (h); // the host owns it until destroy()
    auto& p = instance->plugin;
    p.desc = &kDescriptor;
    p.plugin_data = instance;
    // The lambdas capture nothing, which lets them convert to the plain function pointers the C
    // struct holds. Each one therefore has to find its instance again from the pointer the host
    // passes.
    p.init = [] (const clap_plugin_t* q) { return call (q, false, [] (Instance& i) { return i.init(); }); };
    p.destroy = [] (const clap_plugin_t* q) {
        // Once i.destroy() has run, nothing here touches the instance again; only the constant 0
        // is returned.
        call (q, 0, [] (Instance& i) {
            i.destroy();
            return 0;
        });
    };
    p.activate = [] (const clap_plugin_t* q, double rate, uint32_t minFrames, uint32_t maxFrames) {
        return call (q, false, [&] (Instance& i) { return i.activate (rate, minFrames, maxFrames); });
    };
    p.deactivate = [] (const clap_plugin_t* q) {
        call (q, 0, [] (Instance& i) {
            i.deactivate();
            return 0;
        });
    };
    p.start_processing = [] (const clap_plugin_t* q) { return call (q, false, [] (Instance& i) { return i.startProcessing(); }); };
    p.stop_processing = [] (const clap_plugin_t* q) {
        call (q, 0, [] (Instance& i) {
            i.stopProcessing();
            return 0;
        });
    };
    p.reset = [] (const clap_plugin_t* q) {
        call (q, 0, [] (Instance& i) {
            i.reset();
            return 0;
        });
    };
    p.process = [] (const clap_plugin_t* q, const clap_process_t* pr) {
        // The cast makes Result the integer type clap_process_status. With the bare enum constant,
        // Result would be the enum, and the status from i.process would not convert to it.
        return pr != nullptr ? call (q, (clap_process_status) CLAP_PROCESS_ERROR, [&] (Instance& i) { return i.process (*pr); })
                             : (clap_process_status) CLAP_PROCESS_ERROR;
    };
    p.get_extension = extension;
    p.on_main_thread = [] (const clap_plugin_t* q) {
        call (q, 0, [] (Instance& i) {
            i.onMainThread();
            return 0;
        });
    };
    // The host receives the address of the instance's own plugin struct, filled in completely
    // before it is handed over.
    return &p;
}
} // namespace orvaclap

// The symbol a CLAP host looks up by name in the library; extern also gives the const object
// external linkage. From here a host goes through init to the factory, then to createPlugin and
// Instance::create, and reaches all the rest through the returned struct.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    orvaclap::entryInit,
    orvaclap::entryDeinit,
    orvaclap::entryFactory,
};
