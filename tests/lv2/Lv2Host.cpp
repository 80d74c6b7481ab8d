#include "Lv2Host.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace orva::lv2test
{

namespace
{
constexpr size_t kAtomBytes = 65536;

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
    mapFeature.handle = this;
    mapFeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridTable*> (h)->map (uri); };
    unmapFeature.handle = this;
    unmapFeature.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID u) { return static_cast<const UridTable*> (h)->unmap (u); };
}

LV2_URID UridTable::map (const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) (i + 1);

    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

const char* UridTable::unmap (LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

//==============================================================================
Lv2World::Lv2World (const std::string& bundlePath)
    : world (lilv_world_new())
{
    auto path = bundlePath;
    if (path.empty() || path.back() != '/')
        path += '/';

    auto* bundle = lilv_new_file_uri (world, nullptr, path.c_str());
    lilv_world_load_specifications (world);
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);

    const Node uri (world, "urn:brackwold:orva9");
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
    if (host.plugin == nullptr)
        return;

    buildFeatures();
    instance = lilv_plugin_instantiate (host.plugin, kSampleRate, features.data());
    if (instance == nullptr)
        return;

    connectPorts();
    lilv_instance_activate (instance);
}

Lv2Instance::~Lv2Instance()
{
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
    options = {
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    featureStore = {
        { LV2_URID__map, &u.mapFeature },
        { LV2_URID__unmap, &u.unmapFeature },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };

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
    audio.assign (numPorts, {});
    controls.assign (numPorts, 0.0f);
    atomIn.assign (kAtomBytes / sizeof (uint64_t), 0);
    atomOut.assign (kAtomBytes / sizeof (uint64_t), 0);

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
            (isInput ? atomInPort : atomOutPort) = i;
            lilv_instance_connect_port (instance, i, isInput ? atomIn.data() : atomOut.data());
        }
        else if (lilv_port_is_a (host.plugin, port, controlPort.node))
        {
            LilvNode* def = nullptr;
            lilv_port_get_range (host.plugin, port, &def, nullptr, nullptr);
            controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
            lilv_node_free (def);
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
    }
}

void Lv2Instance::setProperty (const std::string& propertyUri, float value)
{
    pending.emplace_back (propertyUri, value);
}

std::map<std::string, float> Lv2Instance::run()
{
    auto& u = host.urids;
    const auto patchSet = u.map (LV2_PATCH__Set);
    const auto patchProperty = u.map (LV2_PATCH__property);
    const auto patchValue = u.map (LV2_PATCH__value);
    const auto floatType = u.map (LV2_ATOM__Float);
    const auto urid = u.map (LV2_ATOM__URID);
    const auto objectType = u.map (LV2_ATOM__Object);

    // The control input: the queued property changes.
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &u.mapFeature);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), kAtomBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    for (const auto& [property, value] : pending)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, u.map (property.c_str()));
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }
    lv2_atom_forge_pop (&forge, &sequence);
    pending.clear();

    // The control output: its whole capacity, as the LV2 rules for output sequences ask.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    out->atom.size = (uint32_t) (kAtomBytes - sizeof (LV2_Atom));
    out->atom.type = u.map (LV2_ATOM__Chunk);

    lilv_instance_run (instance, kBlock);

    std::map<std::string, float> reported;
    if (out->atom.type != u.map (LV2_ATOM__Sequence))
        return reported;

    LV2_ATOM_SEQUENCE_FOREACH (out, event)
    {
        if (event->body.type != objectType)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != patchSet)
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);

        if (property != nullptr && property->type == urid && value != nullptr && value->type == floatType)
            if (const auto* name = u.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body))
                reported[name] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
    }

    return reported;
}

const void* Lv2Instance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& me = *static_cast<Lv2Instance*> (self);
    const Node controlPort (me.host.world, LV2_CORE__ControlPort), inputPort (me.host.world, LV2_CORE__InputPort);
    auto* sym = lilv_new_string (me.host.world, symbol);
    const auto* port = lilv_plugin_get_port_by_symbol (me.host.plugin, sym);
    lilv_node_free (sym);

    if (port == nullptr || ! lilv_port_is_a (me.host.plugin, port, controlPort.node)
        || ! lilv_port_is_a (me.host.plugin, port, inputPort.node))
        return nullptr;

    *size = sizeof (float);
    *type = me.host.urids.map (LV2_ATOM__Float);
    return &me.controls[lilv_port_get_index (me.host.plugin, port)];
}

void Lv2Instance::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& me = *static_cast<Lv2Instance*> (self);
    auto* sym = lilv_new_string (me.host.world, symbol);
    const auto* port = lilv_plugin_get_port_by_symbol (me.host.plugin, sym);
    lilv_node_free (sym);

    if (port != nullptr && size == sizeof (float) && type == me.host.urids.map (LV2_ATOM__Float))
        std::memcpy (&me.controls[lilv_port_get_index (me.host.plugin, port)], value, sizeof (float));
}

std::string Lv2Instance::saveState()
{
    auto* state = lilv_state_new_from_instance (host.plugin, instance, &host.urids.mapFeature,
                                                nullptr, nullptr, nullptr, nullptr,
                                                portValue, this,
                                                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    if (state == nullptr)
        return {};

    auto* text = lilv_state_to_string (host.world, &host.urids.mapFeature, &host.urids.unmapFeature,
                                       state, "urn:brackwold:orva9:test-session", nullptr);
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

bool Lv2Instance::restoreState (const std::string& text)
{
    auto* state = lilv_state_new_from_string (host.world, &host.urids.mapFeature, text.c_str());
    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, setPortValue, this, 0, features.data());
    lilv_state_free (state);
    return true;
}

bool Lv2Instance::loadPreset (const std::string& presetUri)
{
    const Node preset (host.world, presetUri.c_str());
    auto* state = lilv_state_new_from_world (host.world, &host.urids.mapFeature, preset.node);
    if (state == nullptr)
        return false;

    lilv_state_restore (state, instance, setPortValue, this, 0, features.data());
    lilv_state_free (state);
    return true;
}

} // namespace orva::lv2test
