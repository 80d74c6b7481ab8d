#pragma once

#include <lilv/lilv.h>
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

/** One running instance. Each run() delivers the patch:Set messages queued
    with setProperty() to the control input and collects the ones that the
    plug-in writes to its control output. */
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

    /** Queues a patch:Set of the property for the next block. */
    void setProperty (const std::string& propertyUri, float value);

    /** Runs one block and returns what the plug-in reported in it: property URI to value. */
    std::map<std::string, float> run();

    /** The plug-in's state as a host writes it into a session file. */
    std::string saveState();

    /** Restores a state that saveState() wrote. */
    bool restoreState (const std::string& text);

    /** Loads a preset from the bundle's manifest, as a host's preset menu does. */
    bool loadPreset (const std::string& presetUri);

private:
    void buildFeatures();
    void connectPorts();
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
    uint32_t atomInPort = UINT32_MAX, atomOutPort = UINT32_MAX;
    std::vector<std::pair<std::string, float>> pending;
};

} // namespace orva::lv2test
