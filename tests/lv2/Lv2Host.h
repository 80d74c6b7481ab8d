#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orva::lv2test
{

/** The URID map and unmap that a host hands to a plug-in. */
class UridTable
{
public:
    UridTable();

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};

private:
    std::vector<std::string> uris;
};

/** A small LV2 host on lilv: it loads one bundle as a DAW's scan does and
    runs instances of the plug-in in it, block by block, with the features
    and the options that full hosts (Ardour, jalv) provide. */
class Lv2World
{
public:
    explicit Lv2World (const std::string& bundlePath);
    ~Lv2World();

    Lv2World (const Lv2World&) = delete;
    Lv2World& operator= (const Lv2World&) = delete;

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    UridTable urids;
};

/** In which order a host restores a saved session: Ardour sets the control
    ports it saved and then hands the plug-in its state, lilv's own restore
    (jalv's) hands over the state first and then sets the ports. */
enum class RestoreOrder
{
    portsThenState,
    stateThenPorts
};

/** One running instance. The host keeps the value of every input control
    port itself, as Ardour and jalv do: it starts each at the port's
    lv2:default, applies the plug-in's default state as Ardour does when it
    inserts a plug-in, and sets them from presets and saved sessions. */
class Lv2Instance
{
public:
    static constexpr uint32_t kBlock = 256;
    static constexpr double kSampleRate = 48000.0;

    explicit Lv2Instance (Lv2World& world);
    ~Lv2Instance();

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    bool isValid() const noexcept { return instance != nullptr; }

    /** Whether the plug-in has an input control port of this symbol. */
    bool hasPort (const std::string& symbol) const;

    /** The value the host holds for an input control port: what its generic
        controls show and its session keeps. */
    float port (const std::string& symbol) const;

    /** The host moves a control, as its generic controls and automation do. */
    void setPort (const std::string& symbol, float value);

    /** A value written to the input control port of this index (as the plug-in's UI
        writes one); false where the port is not an input control port. */
    bool setControlAt (uint32_t index, float value);

    /** Runs one block. */
    void run();

    /** Puts an atom (a patch message, say) on the plug-in's control input for the next
        block, at its first frame, as a host passes on what its controls or its UI send. */
    void sendToPlugin (const LV2_Atom& atom);

    /** The room the host gives the plug-in's control output in each block: the size, in
        bytes, of the sequence body it may write. The whole buffer unless set. */
    void setOutputCapacity (uint32_t bytes);

    /** What the plug-in wrote to its control output in the last block: the size of the
        sequence body and each event's atom (header and body). */
    uint32_t outputSize() const;
    std::vector<std::vector<uint8_t>> outputEvents() const;

    /** The plug-in's state as a host writes it into a session file: port values and state. */
    std::string saveState();

    /** Restores a state that saveState() wrote, in the given order. */
    bool restoreState (const std::string& text, RestoreOrder order);

    /** Loads a preset from the bundle's manifest, as a host's preset menu does. */
    bool loadPreset (const std::string& presetUri);

    /** The text that the plug-in stores as its state (the key ending in ":StateString"),
        straight from its state interface. */
    std::string pluginStateText();

    /** Hands the plug-in a state text of its own, with no port values: a session
        saved before the parameters were control ports holds no more than that. */
    bool restorePluginStateText (const std::string& text);

    LilvInstance* lilvInstance() const noexcept { return instance; }
    const std::vector<const LV2_Feature*>& featureList() const noexcept { return features; }

private:
    void buildFeatures();
    void connectPorts();
    const LilvPort* inputControl (const std::string& symbol) const;
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    Lv2World& host;
    LilvInstance* instance = nullptr;

    int32_t maxBlock = (int32_t) kBlock;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStore;
    std::vector<const LV2_Feature*> features;

    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    std::vector<uint64_t> atomIn, atomOut; // 8-byte aligned, as atoms must be
    std::vector<uint64_t> pendingInput;    // events for the next block, as they go into the sequence
    uint32_t outputCapacity = 0;
};

} // namespace orva::lv2test
