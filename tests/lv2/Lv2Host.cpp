/*
 * Drives an LV2 plug-in through lilv, one block at a time. A world loads one bundle and holds the
 * URID table; an instance keeps a reference to that world, so the world has to outlive it. An
 * instance is built in a fixed order: features, instantiation, port buffers, default state,
 * activation. After that, host and plug-in share memory: run() puts the queued atoms in the input
 * buffer, and what the plug-in writes stays in the output buffer for outputEvents() until the next
 * run(). Control values sit in one array that the setters, presets and restored sessions write and
 * the connected ports expose.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
// The LV2 SDK's inline helpers put their declarators in parentheses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/util.h>
#pragma GCC diagnostic pop
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace orva::lv2test
{

namespace
{
// Size in bytes of each of the two atom buffers. It is a multiple of 8, so it divides exactly into
// 8192 words of uint64_t.
constexpr size_t kAtomBytes = 65536;

// Owns one lilv URI node for a scope, so early returns free it too. Copying is deleted because two
// owners would free the same node twice.
struct Node
{
    Node (LilvWorld* w, const char* uri) : node (lilv_new_uri (w, uri)) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    LilvNode* node;
};
} // namespace

//==============================================================================
UridTable::UridTable()
{
    // Both features carry the address of this table, so it must not move while a plug-in can still
    // call them. The lambdas capture nothing, which lets them convert to the plain C function
    // pointers LV2 expects.
    mapFeature.handle = this;
    mapFeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridTable*> (h)->map (uri); };
    unmapFeature.handle = this;
    unmapFeature.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID u) { return static_cast<const UridTable*> (h)->unmap (u); };
}

LV2_URID UridTable::map (const char* uri)
{
    // An id is the position in the table plus one, because 0 is not a valid URID: the first URI
    // gets 1, the second 2. Entries are never removed or reordered, so an id keeps its meaning.
    // Looking up a known URI compares in place and builds no string, so a repeated call from run()
    // allocates nothing.
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) (i + 1);

    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

const char* UridTable::unmap (LV2_URID urid) const
{
    // The inverse of map(): id 1 reads entry 0. Zero and ids not handed out yet give null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

//==============================================================================
Lv2World::Lv2World (const std::string& bundlePath)
    : world (lilv_world_new())
{
    auto path = bundlePath;
    // lilv takes a bundle as a directory URI, which has to end in a slash.
    if (path.empty() || path.back() != '/')
        path += '/';

    auto* bundle = lilv_new_file_uri (world, nullptr, path.c_str());
    lilv_world_load_specifications (world);
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);

    const Node uri (world, "urn:brackwold:orva9");
    // Stays null when the bundle does not provide this URI; the instance's constructor checks for
    // that. The world owns the plug-in description, so the pointer is good only until
    // lilv_world_free().
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri.node);
}

Lv2World::~Lv2World()
{
    lilv_world_free (world);
}

//==============================================================================
Lv2Instance::Lv2Instance (Lv2World& worldIn)
    : host (worldIn)
{
    // Returning early here or after a failed instantiation leaves the instance null, which is what
    // isValid() reports.
    if (host.plugin == nullptr)
        return;

    buildFeatures();
    instance = lilv_plugin_instantiate (host.plugin, kSampleRate, features.data());
    if (instance == nullptr)
        return;

    // Has to come before the default state is applied: setPortValue() writes into the controls
    // array, which is sized here.
    connectPorts();

    // Ardour's insertion: after the ports' lv2:default values, the plug-in's
    // default state (its own description read as a state) is applied.
    auto* defaults = lilv_state_new_from_world (host.world, &host.urids.mapFeature, lilv_plugin_get_uri (host.plugin));
    if (defaults != nullptr)
    {
        lilv_state_restore (defaults, instance, setPortValue, this, 0, features.data());
        lilv_state_free (defaults);
    }

    lilv_instance_activate (instance);
}

Lv2Instance::~Lv2Instance()
{
    // Null when construction stopped early, and then there is nothing to deactivate or free.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Lv2Instance::buildFeatures()
{
    auto& u = host.urids;
    const auto intType = u.map (LV2_ATOM__Int);
    // Minimum and maximum both point at the same member, so the plug-in is told that blocks have
    // one fixed length, 256 frames. The options hold the address of that member, not its value.
    // The zeroed entry ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    // Takes the address of the options array, so the options must be complete before this and must
    // not be resized afterwards.
    featureStore = {
        { LV2_URID__map, &u.mapFeature },
        { LV2_URID__unmap, &u.unmapFeature },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };

    // The list holds pointers into featureStore, which therefore must not grow once this loop has
    // run. LV2 finds the end of the list by its null entry.
    for (auto& f : featureStore)
        features.push_back (&f);
    features.push_back (nullptr);
}

void Lv2Instance::connectPorts()
{
    auto* w = host.world;
    const Node audioPort (w, LV2_CORE__AudioPort), controlPort (w, LV2_CORE__ControlPort),
        atomPort (w, LV2_ATOM__AtomPort), inputPort (w, LV2_CORE__InputPort);

    const auto numPorts = lilv_plugin_get_num_ports (host.plugin);
    // The arrays get their final size before the loop because the plug-in keeps the addresses it
    // is given; a later resize could leave the ports pointing at freed memory. Audio and controls
    // are indexed by port number, so slots for ports of another kind stay unused.
    audio.assign (numPorts, {});
    controls.assign (numPorts, 0.0f);
    atomIn.assign (kAtomBytes / sizeof (uint64_t), 0);
    atomOut.assign (kAtomBytes / sizeof (uint64_t), 0);
    // The capacity counts the sequence body only, without the 8-byte atom header: 65536 - 8 =
    // 65528 bytes.
    outputCapacity = (uint32_t) (kAtomBytes - sizeof (LV2_Atom));

    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (host.plugin, i);
        const auto isInput = lilv_port_is_a (host.plugin, port, inputPort.node);

        if (lilv_port_is_a (host.plugin, port, audioPort.node))
        {
            audio[i].assign (kBlock, 0.0f);
            lilv_instance_connect_port (instance, i, audio[i].data());
        }
        else if (lilv_port_is_a (host.plugin, port, atomPort.node))
        {
            // There is one buffer per direction, so atom ports of the same direction would share
            // it.
            lilv_instance_connect_port (instance, i, isInput ? atomIn.data() : atomOut.data());
        }
        else if (lilv_port_is_a (host.plugin, port, controlPort.node))
        {
            LilvNode* def = nullptr;
            // Only the default is asked for; the null arguments skip minimum and maximum. The node
            // belongs to the caller and is freed below. A port without a default starts at 0.
            lilv_port_get_range (host.plugin, port, &def, nullptr, nullptr);
            controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
            lilv_node_free (def);
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
    }
}

const LilvPort* Lv2Instance::inputControl (const std::string& symbol) const
{
    // The gate for access to control values by symbol: an unknown symbol, an output or a port that
    // is not a control gives null. The returned port belongs to the plug-in description and is not
    // freed by callers.
    const Node controlPort (host.world, LV2_CORE__ControlPort), inputPort (host.world, LV2_CORE__InputPort);
    auto* sym = lilv_new_string (host.world, symbol.c_str());
    const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, sym);
    lilv_node_free (sym);

    if (port == nullptr || ! lilv_port_is_a (host.plugin, port, controlPort.node)
        || ! lilv_port_is_a (host.plugin, port, inputPort.node))
        return nullptr;

    return port;
}

bool Lv2Instance::hasPort (const std::string& symbol) const
{
    return inputControl (symbol) != nullptr;
}

float Lv2Instance::port (const std::string& symbol) const
{
    const auto* p = inputControl (symbol);
    // NaN marks a missing port, since it cannot be mistaken for a value: it compares unequal even
    // to itself.
    return p != nullptr ? controls[lilv_port_get_index (host.plugin, p)] : std::nanf ("");
}

void Lv2Instance::setPort (const std::string& symbol, float value)
{
    // The port is connected to this slot, so the plug-in sees the value at the next run(). Symbols
    // that are not input controls are ignored.
    if (const auto* p = inputControl (symbol))
        controls[lilv_port_get_index (host.plugin, p)] = value;
}

bool Lv2Instance::setControlAt (uint32_t index, float value)
{
    const auto* p = lilv_plugin_get_port_by_index (host.plugin, index);
    // Goes from index to port to symbol and back, so that inputControl() applies the same test as
    // for symbols. An index past the last port gives null and is refused before the symbol is
    // read.
    if (p == nullptr || inputControl (lilv_node_as_string (lilv_port_get_symbol (host.plugin, p))) != p)
        return false;

    controls[index] = value;
    return true;
}

void Lv2Instance::run()
{
    auto& u = host.urids;

    // The control input: a sequence of what was sent since the last block, often empty.
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
    const auto pendingBytes = pendingInput.size() * sizeof (uint64_t);
    // The size covers the 8-byte sequence body header plus the events, but not the atom's own
    // header. With nothing queued it is 8, a valid empty sequence.
    in->atom.size = (uint32_t) (sizeof (LV2_Atom_Sequence_Body) + pendingBytes);
    in->atom.type = u.map (LV2_ATOM__Sequence);
    in->body = {};
    if (pendingBytes > 0)
        std::memcpy (in + 1, pendingInput.data(), pendingBytes);
    // Delivers each event once. The vector keeps its capacity, so clearing it frees nothing during
    // the block.
    pendingInput.clear();

    // The control output: its capacity, as the LV2 rules for output sequences ask.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    out->atom.size = outputCapacity;
    // The plug-in changes this type to a sequence when it writes output. outputSize() relies on
    // that to tell an untouched buffer, for which it returns 0.
    out->atom.type = u.map (LV2_ATOM__Chunk);

    lilv_instance_run (instance, kBlock);
}

void Lv2Instance::sendToPlugin (const LV2_Atom& atom)
{
    // Rounds the body up to whole 8-byte words, since events in a sequence start on 8-byte
    // boundaries. A 4-byte body takes (4 + 7) / 8 = 1 word; with the 16-byte event header, which
    // is 2 words, the event fills 3. The padding is zeroed by the resize.
    const auto bodyWords = (atom.size + sizeof (uint64_t) - 1) / sizeof (uint64_t);
    const auto at = pendingInput.size();
    pendingInput.resize (at + (sizeof (LV2_Atom_Event) / sizeof (uint64_t)) + bodyWords, 0);

    auto* event = reinterpret_cast<LV2_Atom_Event*> (pendingInput.data() + at);
    event->time.frames = 0;
    std::memcpy (&event->body, &atom, sizeof (LV2_Atom) + atom.size);

    // The 16-byte sequence header shares the buffer, which leaves 65520 bytes for the events of
    // one block.
    if (sizeof (LV2_Atom_Sequence) + (pendingInput.size() * sizeof (uint64_t)) > kAtomBytes)
        throw std::length_error ("more events than the control input holds");
}

void Lv2Instance::setOutputCapacity (uint32_t bytes)
{
    if (bytes > kAtomBytes - sizeof (LV2_Atom))
        throw std::length_error ("more room than the control output has");

    outputCapacity = bytes;
}

uint32_t Lv2Instance::outputSize() const
{
    const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());
    return out->atom.type == host.urids.map (LV2_ATOM__Sequence) ? out->atom.size : 0;
}

std::vector<std::vector<uint8_t>> Lv2Instance::outputEvents() const
{
    std::vector<std::vector<uint8_t>> result;
    const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());
    // Covers both an untouched buffer, whose size reads as 0, and a body too short for its own
    // header.
    if (outputSize() < sizeof (LV2_Atom_Sequence_Body))
        return result;

    const auto* end = reinterpret_cast<const uint8_t*> (&out->body) + outputSize();
    for (const auto* event = lv2_atom_sequence_begin (&out->body); ! lv2_atom_sequence_is_end (&out->body, outputSize(), event);
         event = lv2_atom_sequence_next (event))
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (&event->body);
        // The event's header is checked before its size is read, and the size before the copy, so
        // nothing beyond the sequence is copied. Each result holds the atom header and body,
        // without the time stamp or padding: a 32-byte body gives 40 bytes.
        if (bytes + sizeof (LV2_Atom) > end || bytes + sizeof (LV2_Atom) + event->body.size > end)
            throw std::runtime_error ("an event of the control output runs past the end of its sequence");
        result.emplace_back (bytes, bytes + sizeof (LV2_Atom) + event->body.size);
    }
    return result;
}

const void* Lv2Instance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& me = *static_cast<Lv2Instance*> (self);
    const auto* port = me.inputControl (symbol);
    if (port == nullptr)
        return nullptr;

    *size = sizeof (float);
    *type = me.host.urids.map (LV2_ATOM__Float);
    // Points straight into the live controls array, so lilv reads the value the host holds at the
    // time of saving.
    return &me.controls[lilv_port_get_index (me.host.plugin, port)];
}

// Like Ardour's, a port value that is not a float is ignored.
void Lv2Instance::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& me = *static_cast<Lv2Instance*> (self);
    const auto* port = me.inputControl (symbol);

    // Symbols without a matching input control are skipped as well, so a state may name ports this
    // plug-in lacks.
    if (port != nullptr && size == sizeof (float) && type == me.host.urids.map (LV2_ATOM__Float))
        std::memcpy (&me.controls[lilv_port_get_index (me.host.plugin, port)], value, sizeof (float));
}

std::string Lv2Instance::saveState()
{
    // The four nulls are directories for files belonging to the state; none are used here.
    // portValue() supplies the port values, and the plug-in's own save supplies the rest.
    auto* state = lilv_state_new_from_instance (host.plugin, instance, &host.urids.mapFeature,
                                                nullptr, nullptr, nullptr, nullptr,
                                                portValue, this,
                                                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    if (state == nullptr)
        return {};

    auto* text = lilv_state_to_string (host.world, &host.urids.mapFeature, &host.urids.unmapFeature,
                                       state, "urn:brackwold:orva9:test-session", nullptr);
    // Copies the text before lilv's buffer is released. A failed conversion gives an empty string,
    // as a failed save does above.
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

bool Lv2Instance::restoreState (const std::string& text, RestoreOrder order)
{
    auto* state = lilv_state_new_from_string (host.world, &host.urids.mapFeature, text.c_str());
    if (state == nullptr)
        return false;

    if (order == RestoreOrder::portsThenState)
    {
        // Ports are set first, then the state is restored without a port callback, so the saved
        // port values are not applied a second time.
        lilv_state_emit_port_values (state, setPortValue, this);
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
    }
    else
    {
        // Given the callback, lilv calls the plug-in's restore first and sets the ports after it.
        lilv_state_restore (state, instance, setPortValue, this, 0, features.data());
    }

    lilv_state_free (state);
    return true;
}

bool Lv2Instance::loadPreset (const std::string& presetUri)
{
    const Node preset (host.world, presetUri.c_str());
    // The manifest may only point to the file that holds the preset, so its data is loaded into
    // the world before a state is read from it.
    lilv_world_load_resource (host.world, preset.node);
    auto* state = lilv_state_new_from_world (host.world, &host.urids.mapFeature, preset.node);
    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, setPortValue, this, 0, features.data());
    lilv_state_free (state);
    return true;
}

namespace
{
// Passed as the handle to the state callbacks below: saving fills in the text, restoring serves
// it. Key and type are mapped beforehand, so the callbacks need no access to the table.
struct StateText
{
    LV2_URID key, stringType;
    std::string text;
};

const LV2_State_Interface* stateInterface (LilvInstance* instance)
{
    return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
}
} // namespace

std::string Lv2Instance::pluginStateText()
{
    const auto* iface = stateInterface (instance);
    if (iface == nullptr)
        return {};

    StateText saved { host.urids.map ("urn:brackwold:orva9:StateString"), host.urids.map (LV2_ATOM__String), {} };
    const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) -> LV2_State_Status {
        auto& s = *static_cast<StateText*> (h);
        // The stored size may include a terminating null. strnlen() drops it and never reads past
        // the size: "abc" stored as 4 bytes gives 3 characters. Other keys are passed over but
        // still reported as success, so the plug-in carries on saving.
        if (key == s.key && type == s.stringType && size > 0)
            s.text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
        return LV2_STATE_SUCCESS;
    };

    iface->save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    return saved.text;
}

bool Lv2Instance::restorePluginStateText (const std::string& text)
{
    const auto* iface = stateInterface (instance);
    if (iface == nullptr)
        return false;

    StateText given { host.urids.map ("urn:brackwold:orva9:StateString"), host.urids.map (LV2_ATOM__String), text };
    // Answers only for the one key; null tells the plug-in that a property is absent. The size
    // includes the terminating null, so "abc" is offered as 4 bytes.
    const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        auto& s = *static_cast<StateText*> (h);
        if (key != s.key)
            return nullptr;
        *size = s.text.size() + 1;
        *type = s.stringType;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        // Points into the local StateText, which lives until restore() has returned.
        return s.text.c_str();
    };

    return iface->restore (lilv_instance_get_handle (instance), retrieve, &given, 0, features.data()) == LV2_STATE_SUCCESS;
}

} // namespace orva::lv2test
