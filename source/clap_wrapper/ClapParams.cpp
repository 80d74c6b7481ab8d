#include "clap_wrapper/ClapInstance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The 14 parameters as a CLAP host sees them. A parameter's CLAP ID is its
// place in the host's list (orva::Param), which never changes; its values are
// the plain values the panel shows (ms, s, filter steps, the program index,
// the level knobs' 1 to 10), the same ranges, defaults and texts as the
// processor's parameter layout gives the other formats.

namespace orvaclap
{
int Instance::indexOf (clap_id id) const noexcept
{
    return id < orva::kNumParams ? (int) id : -1;
}

bool Instance::isStepped (size_t index) const noexcept
{
    // Whole values only: the choices, the switch, the filter steps and the
    // two delay times in whole milliseconds. Decay (tenths), the levels and
    // the mix are not CLAP-stepped, though the layout snaps decay and mix.
    const auto& range = params[index]->getNormalisableRange();
    if (params[index]->isDiscrete())
        return true;
    return range.interval >= 1.0f && juce::exactlyEqual (std::floor (range.interval), range.interval)
           && juce::exactlyEqual (std::floor (range.start), range.start);
}

uint32_t Instance::paramCount() const
{
    return initialised && onMainThreadNow() ? (uint32_t) orva::kNumParams : 0u;
}

bool Instance::paramInfo (uint32_t index, clap_param_info_t& info) const
{
    if (! initialised || index >= orva::kNumParams || ! onMainThreadNow())
        return false;

    const auto& p = *params[index];
    const auto& range = p.getNormalisableRange();
    info = {};
    info.id = index;
    info.flags = (clap_param_info_flags) CLAP_PARAM_IS_AUTOMATABLE | (isStepped (index) ? (clap_param_info_flags) CLAP_PARAM_IS_STEPPED : 0u);
    info.cookie = nullptr;
    p.getName (CLAP_NAME_SIZE - 1).copyToUTF8 (info.name, CLAP_NAME_SIZE);
    info.min_value = range.start;
    info.max_value = range.end;
    info.default_value = p.convertFrom0to1 (p.getDefaultValue());
    return true;
}

bool Instance::paramValue (clap_id id, double& value) const
{
    const auto index = indexOf (id);
    if (! initialised || index < 0 || ! onMainThreadNow())
        return false;
    value = raw[(size_t) index]->load();
    return true;
}

bool Instance::valueToText (clap_id id, double value, char* text, uint32_t capacity) const
{
    const auto index = indexOf (id);
    if (! initialised || index < 0 || text == nullptr || capacity == 0 || ! std::isfinite (value) || ! onMainThreadNow())
        return false;

    const auto& p = *params[(size_t) index];
    const auto& range = p.getNormalisableRange();
    const auto plain = (float) juce::jlimit ((double) range.start, (double) range.end, isStepped ((size_t) index) ? std::trunc (value) : value);
    auto shown = p.getText (p.convertTo0to1 (plain), (int) capacity - 1);
    if (p.getLabel().isNotEmpty())
        shown << " " << p.getLabel();
    shown.copyToUTF8 (text, capacity);
    return true;
}

bool Instance::textToValue (clap_id id, const char* text, double& value) const
{
    const auto index = indexOf (id);
    if (! initialised || index < 0 || text == nullptr || ! onMainThreadNow())
        return false;

    const auto& p = *params[(size_t) index];
    auto typed = juce::String::fromUTF8 (text).trim();
    if (p.getLabel().isNotEmpty() && typed.endsWithIgnoreCase (p.getLabel()))
        typed = typed.dropLastCharacters (p.getLabel().length()).trim();
    if (typed.isEmpty())
        return false;

    if (p.isDiscrete() && ! dynamic_cast<const juce::AudioParameterInt*> (&p))
    {
        // A choice or the switch: one of the texts it shows.
        const auto steps = p.getNumSteps();
        for (int i = 0; i < steps; ++i)
        {
            const auto norm = steps > 1 ? (float) i / (float) (steps - 1) : 0.0f;
            if (p.getText (norm, 128).equalsIgnoreCase (typed))
            {
                value = p.convertFrom0to1 (norm);
                return true;
            }
        }
        return false;
    }

    // A number, all of the text.
    const auto utf8 = typed.toStdString();
    char* end = nullptr;
    const auto number = std::strtod (utf8.c_str(), &end);
    if (end == utf8.c_str() || *end != '\0' || ! std::isfinite (number))
        return false;

    const auto& range = p.getNormalisableRange();
    value = p.convertFrom0to1 (p.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, number)));
    return true;
}

//==============================================================================
void Instance::flush (const clap_input_events_t* in, const clap_output_events_t* out)
{
    // While active the host flushes from its audio thread, else from its
    // main thread; a call from anywhere else changes nothing.
    const auto audioThread = active.load();
    if (! initialised || (audioThread ? ! onAudioThreadNow() : ! onMainThreadNow()))
        return;

    sendPanelChanges (out);

    if (in != nullptr && in->size != nullptr && in->get != nullptr)
    {
        const auto count = in->size (in);
        for (uint32_t e = 0; e < count; ++e)
            if (const auto* header = in->get (in, e))
                applyEvent (*header, audioThread);
    }

    // Inactive, the tree takes the values now; the host hears of a tail
    // that changed with the next block.
    if (audioThread)
        noteHoldChange();
    else
        followHostValues();
}

void Instance::applyEvent (const clap_event_header_t& header, bool audioThread) noexcept
{
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != CLAP_EVENT_PARAM_VALUE
        || header.size < sizeof (clap_event_param_value_t))
        return;

    const auto& event = reinterpret_cast<const clap_event_param_value_t&> (header);
    const auto index = indexOf (event.param_id);
    if (index < 0 || ! std::isfinite (event.value))
        return;

    setFromHost ((size_t) index, event.value, audioThread);
}

void Instance::setFromHost (size_t index, double plain, bool audioThread) noexcept
{
    auto& p = *params[index];
    const auto& range = p.getNormalisableRange();
    const auto v = isStepped (index) ? std::trunc (plain) : plain;
    const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, v);

    // The parameter's own value and the value the audio callback reads, as
    // the parameter tree would set it, but without its listeners, which lock:
    // the tree itself follows on the main thread (followHostValues).
    p.setValue (p.convertTo0to1 (clamped));
    const auto applied = p.convertFrom0to1 (p.getValue());
    raw[index]->store (applied);

    if (index == (size_t) orva::Param::program)
    {
        // What the processor does with a change of "program" off the message thread.
        proc->audioProgram.store (orva::clampProgram ((int) std::lround (applied)));
        proc->programNoticePending.store (true);
    }

    valuesToFollow.fetch_or (1u << index);
    holdMayHaveChanged.store (true);

    if (audioThread && host->request_callback != nullptr && ! callbackRequested.exchange (true))
        host->request_callback (host);
}

void Instance::followHostValues()
{
    const auto bits = valuesToFollow.exchange (0);
    if (bits == 0 || proc == nullptr)
        return;

    // The parameter tree (what the saved state is written from) takes the
    // values the host set. The tree's own reaction to the change is left
    // out: it would set the parameter again, from this value, which the
    // audio thread may have moved on from meanwhile. The C-style cast names
    // the tree's listener base, which the parameter tree keeps private.
    auto* treeListener = (juce::ValueTree::Listener*) &proc->apvts;
    for (size_t i = 0; i < orva::kNumParams; ++i)
    {
        if ((bits & (1u << i)) == 0)
            continue;

        const auto value = raw[i]->load();
        auto child = proc->apvts.state.getChildWithProperty ("id", juce::String (orva::kParameters[i].id));
        if (child.isValid())
            child.setPropertyExcludingListener (treeListener, "value", (double) value, nullptr);

        // The panel's program number and the host's program list follow at once.
        if (i == (size_t) orva::Param::program)
            proc->parameterChanged (orva::paramId (orva::Param::program), value);
    }
}

void Instance::tellHostValuesChanged()
{
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);
}

//==============================================================================
void Instance::parameterValueChanged (int index, float newValue)
{
    // Only the panel (and a restore, which the host rescans instead) changes
    // parameters through the listeners, always on the main thread.
    if (restoringState || index < 0 || index >= (int) orva::kNumParams || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    queuePanelChange ({ PanelChange::Kind::value, (uint32_t) index, (double) params[(size_t) index]->convertFrom0to1 (newValue) });
}

void Instance::parameterGestureChanged (int index, bool starting)
{
    if (restoringState || index < 0 || index >= (int) orva::kNumParams || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    queuePanelChange ({ starting ? PanelChange::Kind::gestureBegin : PanelChange::Kind::gestureEnd, (uint32_t) index, 0.0 });
}

void Instance::queuePanelChange (const PanelChange& change)
{
    if (! panelChanges.push (change))
        panelChangesLost.store (true);

    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

void Instance::sendPanelChanges (const clap_output_events_t* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    while (const auto* change = panelChanges.front())
    {
        bool pushed = false;
        if (change->kind == PanelChange::Kind::value)
        {
            clap_event_param_value_t event {};
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = change->param;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = change->value;
            pushed = out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event {};
            const auto type = change->kind == PanelChange::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, (uint16_t) type, 0 };
            event.param_id = change->param;
            pushed = out->try_push (out, &event.header);
        }

        // A host whose list is full takes the rest with its next call.
        if (! pushed)
            break;
        panelChanges.pop();
    }
}
} // namespace orvaclap
