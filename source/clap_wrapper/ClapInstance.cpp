/*
 * Runs one plug-in instance behind the host's CLAP calls: its lifecycle, its audio blocks, its
 * port layouts and JUCE's message loop, which the host's timer and fd callbacks drive. init() must
 * succeed before activate(), and startProcessing() must follow before process() accepts a block.
 * process() sends out queued panel changes, then splits the block at the incoming events.
 * Parameter values set there wait for followHostValues(), which onMainThread(), activate() and
 * deactivate() call on the main thread.
 */
#include "clap_wrapper/ClapInstance.h"

#include "clap_wrapper/ClapEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace juce::detail
{
// JUCE's own (juce_events): runs the pending messages and fd callbacks of
// the message loop once, without waiting when returnIfNoPendingMessages.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace orvaclap
{
namespace
{
// The host's main thread calls into JUCE's message loop this often; the
// panel refreshes at 30 Hz and the program notice waits 40 ms.
constexpr uint32_t kMessageTimerMs = 15;
} // namespace

Instance* Instance::of (const clap_plugin_t* p) noexcept
{
    return p != nullptr ? static_cast<Instance*> (p->plugin_data) : nullptr;
}

Instance::Instance (const clap_host_t* h) : host (h)
{
}

// Defined here because destroying the unique_ptr to Editor needs the complete type, which the
// header only declares.
Instance::~Instance() = default;

bool Instance::onMainThreadNow() const
{
    // Without the host's thread check the answer is yes here and in onAudioThreadNow(), so guarded
    // calls still work in such a host.
    return threadCheck == nullptr || threadCheck->is_main_thread (host);
}

bool Instance::onAudioThreadNow() const
{
    return threadCheck == nullptr || threadCheck->is_audio_thread (host);
}

//==============================================================================
bool Instance::init()
{
    if (initialised)
        return true;

    // Fetched before the other extensions because onMainThreadNow() below relies on it. An
    // extension lacking either function is dropped whole, since the two checks call them without
    // testing.
    threadCheck = hostExtension<clap_host_thread_check_t> (CLAP_EXT_THREAD_CHECK);
    if (threadCheck != nullptr && (threadCheck->is_main_thread == nullptr || threadCheck->is_audio_thread == nullptr))
        threadCheck = nullptr;
    if (! onMainThreadNow())
        return false;

    hostParams = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state_t> (CLAP_EXT_STATE);
    hostTail = hostExtension<clap_host_tail_t> (CLAP_EXT_TAIL);
    hostTimers = hostExtension<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    hostFds = hostExtension<clap_host_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
    hostGui = hostExtension<clap_host_gui_t> (CLAP_EXT_GUI);
    // Dropping the extension here lets notePanelChange() test the pointer alone.
    if (hostState != nullptr && hostState->mark_dirty == nullptr)
        hostState = nullptr;

    // This thread becomes JUCE's message thread: the panel, the timers and
    // the processor's message-thread work all run here, when the host lets
    // the loop run (timer-support, posix-fd-support).
    juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    proc.reset (dynamic_cast<OrvaProcessor*> (createPluginFilter()));
    if (proc == nullptr)
        return false;

    // One index serves params, raw and kParameters, and it is also the parameter's CLAP ID.
    for (size_t i = 0; i < orva::kNumParams; ++i)
    {
        params[i] = proc->apvts.getParameter (orva::kParameters[i].id);
        raw[i] = proc->rawPointers[i];
        jassert (params[i] != nullptr && raw[i] != nullptr);
        params[i]->addListener (this);
    }
    // Starting points for noteHoldChange() and notePanelChange(), so the host hears only of what
    // differs from the state after loading.
    heldForever = proc->holdsForever();
    panelSaved = panelState();

    if (hostTimers != nullptr && hostTimers->register_timer != nullptr)
        if (! hostTimers->register_timer (host, kMessageTimerMs, &timerId))
            timerId = CLAP_INVALID_ID;
    // The listener reports later changes; the fds already present are handed over directly,
    // because fdCallbacksChanged() does nothing until initialised is set.
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    registerFds();

    initialised = true;
    return true;
}

void Instance::destroy()
{
    // A host that destroys an instance it left active gets it deactivated first.
    if (active.load())
        deactivate();

    // The panel works on the processor, so it must go while the processor still exists.
    editor.reset();

    if (initialised)
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        unregisterFds();
        if (timerId != CLAP_INVALID_ID && hostTimers != nullptr && hostTimers->unregister_timer != nullptr)
            hostTimers->unregister_timer (host, timerId);

        // The parameters belong to the processor, so the listeners come off before it is deleted.
        // JUCE's runtime goes last, as the processor may still use the message loop while it is
        // destroyed.
        for (auto* p : params)
            p->removeListener (this);
        proc.reset();
        juceRuntime.reset();
    }

    // No member may be touched after this; the host's plug-in pointer is dead too.
    delete this;
}

bool Instance::activate (double rate, uint32_t minFrames, uint32_t maxFramesCount)
{
    if (! initialised || active.load() || ! onMainThreadNow())
        return false;
    // The upper limit of 16777216 frames also keeps the casts to int below in range.
    if (! std::isfinite (rate) || rate < 1000.0 || rate > 1.0e6 || maxFramesCount < 1 || maxFramesCount > (uint32_t) (1 << 24)
        || minFrames > maxFramesCount)
        return false;

    // Values the host set earlier reach the parameter tree before the processor is prepared.
    followHostValues();
    sampleRate = rate;
    maxFrames = maxFramesCount;
    proc->setRateAndBufferSizeDetails (rate, (int) maxFramesCount);
    proc->prepareToPlay (rate, (int) maxFramesCount);
    processing = false;
    // Stored last: process() tests active first, so once it reads true it also sees the rate,
    // maxFrames and the prepared processor.
    active.store (true);
    return true;
}

void Instance::deactivate()
{
    if (! active.load() || ! onMainThreadNow())
        return;

    // Cleared before the resources are released, so a later process() call returns an error
    // instead of running on them.
    active.store (false);
    processing = false;
    proc->releaseResources();
    followHostValues();
}

bool Instance::startProcessing()
{
    if (! active.load() || ! onAudioThreadNow())
        return false;
    // Not atomic: while active, it is written on the audio thread, where process() reads it.
    processing = true;
    return true;
}

void Instance::stopProcessing()
{
    if (onAudioThreadNow())
        processing = false;
}

void Instance::reset()
{
    // The engine clears its memories at the start of the next block.
    if (active.load() && onAudioThreadNow())
        proc->clearRequest.store (true);
}

//==============================================================================
clap_process_status Instance::process (const clap_process_t& pr)
{
    if (! active.load() || ! processing || ! onAudioThreadNow())
        return CLAP_PROCESS_ERROR;

    const auto n = pr.frames_count;
    // The processor was prepared for at most maxFrames, so a longer block is refused, not split.
    if (n > maxFrames)
        return CLAP_PROCESS_ERROR;

    const auto inputs = (uint32_t) proc->getTotalNumInputChannels();
    if (pr.audio_outputs_count != 1 || pr.audio_outputs == nullptr || pr.audio_inputs_count != 1 || pr.audio_inputs == nullptr)
        return CLAP_PROCESS_ERROR;

    auto& out = pr.audio_outputs[0];
    const auto& in = pr.audio_inputs[0];
    if (out.channel_count != 2 || out.data32 == nullptr || out.data32[0] == nullptr || out.data32[1] == nullptr
        || in.channel_count != inputs || in.data32 == nullptr)
        return CLAP_PROCESS_ERROR;
    for (uint32_t c = 0; c < inputs; ++c)
        if (in.data32[c] == nullptr)
            return CLAP_PROCESS_ERROR;

    // Comes after all the checks, so a refused block leaves the queued changes for the next one.
    sendPanelChanges (pr.out_events);

    // The unit works in place on the output; the input is copied there first
    // (a mono input goes to the left output, which the processor copies on).
    for (uint32_t c = 0; c < inputs; ++c)
        if (in.data32[c] != out.data32[c] && n > 0)
            std::memmove (out.data32[c], in.data32[c], sizeof (float) * n);
    // No output channel is declared constant, whatever the host left in the mask.
    out.constant_mask = 0;

    auto run = [this, &out] (uint32_t from, uint32_t count) {
        if (count == 0)
            return;
        // Refers to the host's output memory from the given sample on and copies nothing, so each
        // part is processed in place.
        juce::AudioBuffer<float> buffer (out.data32, 2, (int) from, (int) count);
        proc->processBlock (buffer, noMidi);
    };

    // Each parameter event takes effect at its own sample: the block is split
    // there. One out of order counts from where the block stands, one past
    // the block from its end.
    uint32_t done = 0;
    const auto* events = pr.in_events;
    const auto numEvents = events != nullptr && events->size != nullptr && events->get != nullptr ? events->size (events) : 0u;
    for (uint32_t e = 0; e < numEvents; ++e)
    {
        const auto* header = events->get (events, e);
        if (header == nullptr)
            continue;

        // With 512 frames and events at 100, 50 and 600, the first runs samples 0 to 99, the
        // second counts as 100 and runs nothing, and the third counts as 512 and runs the other
        // 412. done never passes n, which std::clamp needs.
        const auto at = std::clamp (header->time, done, n);
        run (done, at - done);
        done = at;
        // Applied after the samples before it have run, so they still sound with the old value.
        applyEvent (*header, true);
    }
    // The rest after the last event, or the whole block when there was none.
    run (done, n - done);

    noteHoldChange();
    return CLAP_PROCESS_CONTINUE;
}

void Instance::onMainThread()
{
    if (! initialised || ! onMainThreadNow())
        return;

    // Cleared before the values are followed. In the other order, a value arriving in between
    // would find the flag still set, request no callback and be left waiting.
    callbackRequested.store (false);
    followHostValues();
    // The queue overflowed and some changes never reached it, so the host is told to read all
    // values again.
    if (panelChangesLost.exchange (false))
        tellHostValuesChanged();
}

//==============================================================================
uint32_t Instance::portCount (bool) const
{
    return initialised ? 1u : 0u;
}

bool Instance::portInfo (uint32_t index, bool isInput, clap_audio_port_info_t& info) const
{
    if (! initialised || index != 0 || ! onMainThreadNow())
        return false;

    const auto stereoIn = proc->getTotalNumInputChannels() == 2;
    info = {};
    info.id = 0;
    // info was zeroed and one byte is held back, so the name always ends in a null.
    std::strncpy (info.name, isInput ? "Input" : "Output", sizeof (info.name) - 1);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = isInput ? (stereoIn ? 2u : 1u) : 2u;
    info.port_type = info.channel_count == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
    // Both ports have ID 0, so 0 names the partner. In-place use needs equal channel counts, so
    // mono input offers none.
    info.in_place_pair = stereoIn ? 0 : CLAP_INVALID_ID;
    return true;
}

namespace
{
// The layouts the other formats accept: stereo in, or mono in; stereo out.
struct PortLayout
{
    clap_id id;
    const char* name;
    uint32_t inputChannels;
};
// selectPortConfig() matches the id, not the position in this table.
constexpr PortLayout kLayouts[] = { { 0, "Stereo", 2 }, { 1, "Mono to stereo", 1 } };
} // namespace

uint32_t Instance::portConfigCount() const
{
    return initialised ? (uint32_t) std::size (kLayouts) : 0u;
}

bool Instance::portConfig (uint32_t index, clap_audio_ports_config_t& config) const
{
    if (! initialised || index >= std::size (kLayouts) || ! onMainThreadNow())
        return false;

    const auto& layout = kLayouts[index];
    config = {};
    config.id = layout.id;
    std::strncpy (config.name, layout.name, sizeof (config.name) - 1);
    config.input_port_count = 1;
    config.output_port_count = 1;
    config.has_main_input = true;
    config.main_input_channel_count = layout.inputChannels;
    config.main_input_port_type = layout.inputChannels == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
    config.has_main_output = true;
    config.main_output_channel_count = 2;
    config.main_output_port_type = CLAP_PORT_STEREO;
    return true;
}

bool Instance::selectPortConfig (clap_id id)
{
    if (! initialised || active.load() || ! onMainThreadNow())
        return false;

    for (const auto& layout : kLayouts)
    {
        if (layout.id != id)
            continue;

        // Starts from the current layout and replaces only the input bus. process() asks the
        // processor for its input count, so it expects the new one from the next activation.
        auto buses = proc->getBusesLayout();
        buses.inputBuses.getReference (0) = layout.inputChannels == 2 ? juce::AudioChannelSet::stereo()
                                                                      : juce::AudioChannelSet::mono();
        return proc->setBusesLayout (buses);
    }
    return false;
}

uint32_t Instance::latency() const
{
    return 0;
}

uint32_t Instance::tail() const
{
    if (! initialised)
        return 0;
    // CLAP reads a tail of INT32_MAX or more as endless.
    if (proc->holdsForever())
        return (uint32_t) INT32_MAX;
    // In samples: 2.5 s at 48000 Hz gives 120000. Before the first activate() the default rate is
    // used.
    return (uint32_t) std::lround (proc->getTailLengthSeconds() * sampleRate);
}

void Instance::noteHoldChange() noexcept
{
    // The flag is only a hint, raised by each parameter value the host sets; the comparison below
    // decides whether the tail really changed.
    if (! holdMayHaveChanged.exchange (false))
        return;

    const auto held = proc->holdsForever();
    if (held == heldForever)
        return;
    heldForever = held;
    if (hostTail != nullptr && hostTail->changed != nullptr)
        hostTail->changed (host);
}

bool Instance::setRenderMode (clap_plugin_render_mode mode)
{
    if (! initialised || ! onMainThreadNow())
        return false;
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
        return false;
    proc->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

//==============================================================================
void Instance::onTimer (clap_id timer)
{
    if (initialised && timer == timerId && onMainThreadNow())
    {
        // Messages run first, so a panel change they cause is noticed in the same tick.
        pumpMessages();
        notePanelChange();
    }
}

Instance::PanelState Instance::panelState() const
{
    const auto& p = *proc;
    // Filled by position, so the order must match the members of PanelState; many share a type,
    // and a swap would still compile.
    return { p.uiScale, p.panel.potPos(), p.panel.selected(), p.panel.potFn(), p.panel.curStore(), p.panel.lastRecall(), p.panel.potLinked(), p.panel.modified(), p.panel.stores() };
}

void Instance::notePanelChange()
{
    auto now = panelState();
    if (now == panelSaved)
        return;
    // Updated before the host is told, so several changes between two ticks count as one and are
    // reported once.
    panelSaved = now;
    if (hostState != nullptr)
        hostState->mark_dirty (host);
}

void Instance::onFd (int fd, clap_posix_fd_flags_t)
{
    if (initialised && onMainThreadNow())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

// With more than 64 messages waiting, the rest stay queued for the next timer tick.
void Instance::pumpMessages()
{
    // Whatever is waiting, but never for long: the host's loop comes first.
    for (int i = 0; i < 64; ++i)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            break;
}

void Instance::fdCallbacksChanged()
{
    if (initialised)
        registerFds();
}

void Instance::registerFds()
{
    // Without both calls nothing is registered, so no fd is handed over that could not be taken
    // back.
    if (hostFds == nullptr || hostFds->register_fd == nullptr || hostFds->unregister_fd == nullptr)
        return;

    // Only differences reach the host: if it holds 5 and 7 and JUCE wants 7 and 9, then 5 is
    // unregistered, 7 is left alone and 9 is registered.
    const auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    for (auto it = fdsWithHost.begin(); it != fdsWithHost.end();)
    {
        if (std::find (wanted.begin(), wanted.end(), *it) == wanted.end())
        {
            hostFds->unregister_fd (host, *it);
            it = fdsWithHost.erase (it);
        }
        else
        {
            ++it;
        }
    }
    // An fd the host refuses is not remembered, so the next change tries it again and
    // unregisterFds() leaves it out.
    for (auto fd : wanted)
        if (std::find (fdsWithHost.begin(), fdsWithHost.end(), fd) == fdsWithHost.end())
            if (hostFds->register_fd (host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
                fdsWithHost.push_back (fd);
}

void Instance::unregisterFds()
{
    if (hostFds != nullptr && hostFds->unregister_fd != nullptr)
        for (auto fd : fdsWithHost)
            hostFds->unregister_fd (host, fd);
    fdsWithHost.clear();
}
} // namespace orvaclap
