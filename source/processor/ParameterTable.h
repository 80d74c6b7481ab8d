#pragma once

// The unit's 14 parameters, one row each: everything the host sees of a
// parameter (ID, name, range, default, label), how the front panel writes its
// value, whether the engine takes it with every block, and the keys under
// which the sound text and the stores file keep it. The layout, the raw value
// pointers, the block's control snapshot, the stores, the sound text and the
// editor's texts are all read off these rows.
//
// Hosts save the IDs with every project (the "id" of each PARAM in the state
// block) and address automation by them; the stores file and the sound text
// have keys of their own, so that no rename of an ID could change a file.
// Plain constant data, readable from any thread, without JUCE.

#include "engine/Programs.h"
#include "processor/Store.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

namespace orva
{

/** A parameter's place in the host's parameter list, the layout and the raw value pointers. */
enum class Param : size_t
{
    program,
    predelay,
    decay,
    low,
    high,
    predelayB,
    decayB,
    lowB,
    highB,
    echoside,
    in,
    out,
    mix,
    power
};

/** The framework's parameter type: a list of items, a number, a whole number, a switch. */
enum class ParamKind
{
    choice,
    real,
    whole,
    toggle
};

/** How the front panel writes a value (without its unit). */
enum class PanelText
{
    none,          // not shown as a value
    programNumber, // the index + 1 in two digits: 01 .. 18
    wholeMs,       // truncated to whole milliseconds: 0, 125, 1200
    tenths,        // rounded to tenths, always one decimal: 4.0, 0.1, 9.9
    filterSteps,   // a signed step: +3, " 0", -4
    knobScale,     // a knob position on its printed scale, one decimal: 7.0
    onOff          // "on" or "off"
};

/** Where a user store keeps a parameter: its attribute in the stores file and
    its field of the record, a value in the parameter's units or a filter
    setting held as a whole number. No key: stores do not keep it. */
struct StoreField
{
    const char* key = nullptr;
    float Store::*real = nullptr;
    int Store::*whole = nullptr;
};

struct ParameterDef
{
    Param param;
    const char* id;
    const char* name;
    ParamKind kind;
    float start, end, interval; // plain units; a choice runs over its item indices
    float defaultValue;
    const char* label;                    // "" for none
    std::span<const char* const> choices; // the items of a choice
    PanelText text;
    bool engine;          // the engine's per-block record carries it
    bool echoOnly;        // only the echo program uses it: echo B, the edited side
    const char* soundKey; // its field in the sound text; nullptr: a sound does not carry it
    StoreField store;
};

/** The program's items are the bare program names, in table order. */
inline constexpr auto kProgramNames = [] {
    std::array<const char*, kNumPrograms> names {};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = kPrograms[i].name;
    return names;
}();

/** Which echo the front panel edits while ECHO is loaded. */
inline constexpr std::array<const char*, 2> kEchoSides { "A", "B" };

// The program travels to the engine through the audio thread's own program
// index, not with the other controls. The defaults of the program, pre-delay,
// decay and the filters are the load values of AMBIENCE; echo B's are the
// values that loading ECHO writes.
inline constexpr ParameterDef kParameters[] = {
    // clang-format off
    // enumerator       ID           name                  kind               start  end                  step  default label items          panel text                engine echo   sound key    store
    { Param::program,   "program",   "Program",            ParamKind::choice, 0.0f,  kNumPrograms - 1.0f, 1.0f, 0.0f,   "",   kProgramNames, PanelText::programNumber, false, false, "program",   {} },
    { Param::predelay,  "predelay",  "Pre-Delay",          ParamKind::real,   0.0f,  1200.0f,             1.0f, 0.0f,   "ms", {},            PanelText::wholeMs,       true,  false, "predelay",  { "pd", &Store::pd } },
    { Param::decay,     "decay",     "Decay Time",         ParamKind::real,   0.0f,  9.9f,                0.1f, 4.0f,   "s",  {},            PanelText::tenths,        true,  false, "decay",     { "decay", &Store::decay } },
    { Param::low,       "low",       "Decay Filter Low",   ParamKind::whole,  -9.0f, 9.0f,                1.0f, 0.0f,   "",   {},            PanelText::filterSteps,   true,  false, "low",       { "low", nullptr, &Store::low } },
    { Param::high,      "high",      "Decay Filter High",  ParamKind::whole,  -9.0f, 0.0f,                1.0f, -4.0f,  "",   {},            PanelText::filterSteps,   true,  false, "high",      { "high", nullptr, &Store::high } },
    { Param::predelayB, "predelayB", "Echo B Delay",       ParamKind::real,   0.0f,  400.0f,              1.0f, 125.0f, "ms", {},            PanelText::wholeMs,       true,  true,  "predelayB", { "pdB", &Store::pdB } },
    { Param::decayB,    "decayB",    "Echo B Feedback",    ParamKind::real,   0.0f,  9.9f,                0.1f, 3.0f,   "",   {},            PanelText::tenths,        true,  true,  "decayB",    { "decayB", &Store::decayB } },
    { Param::lowB,      "lowB",      "Echo B Filter Low",  ParamKind::whole,  -9.0f, 9.0f,                1.0f, 0.0f,   "",   {},            PanelText::filterSteps,   true,  true,  "lowB",      { "lowB", nullptr, &Store::lowB } },
    { Param::highB,     "highB",     "Echo B Filter High", ParamKind::whole,  -9.0f, 0.0f,                1.0f, -2.0f,  "",   {},            PanelText::filterSteps,   true,  true,  "highB",     { "highB", nullptr, &Store::highB } },
    { Param::echoside,  "echoside",  "Echo Output Edited", ParamKind::choice, 0.0f,  1.0f,                1.0f, 0.0f,   "",   kEchoSides,    PanelText::none,          true,  true,  nullptr,     {} },
    { Param::in,        "in",        "Input Level",        ParamKind::real,   1.0f,  10.0f,               0.0f, 7.0f,   "",   {},            PanelText::knobScale,     false, false, nullptr,     {} },
    { Param::out,       "out",       "Output Level",       ParamKind::real,   1.0f,  10.0f,               0.0f, 7.0f,   "",   {},            PanelText::knobScale,     false, false, nullptr,     {} },
    { Param::mix,       "mix",       "Dry/Wet",            ParamKind::real,   0.0f,  100.0f,              0.1f, 100.0f, "%",  {},            PanelText::none,          false, false, nullptr,     {} },
    { Param::power,     "power",     "Power",              ParamKind::toggle, 0.0f,  1.0f,                1.0f, 1.0f,   "",   {},            PanelText::onOff,         false, false, nullptr,     {} },
    // clang-format on
};

inline constexpr size_t kNumParams = std::size (kParameters);

constexpr const ParameterDef& paramDef (Param p) noexcept
{
    return kParameters[(size_t) p];
}

constexpr const char* paramId (Param p) noexcept
{
    return paramDef (p).id;
}

/** The row of a parameter ID, or nullptr for an ID that is not in the layout. */
constexpr const ParameterDef* findParam (std::string_view id) noexcept
{
    for (const auto& row : kParameters)
        if (id == row.id)
            return &row;
    return nullptr;
}

/** The parameters the engine takes with every block, in layout order. */
inline constexpr auto kEngineControls = [] {
    constexpr auto count = [] {
        size_t n = 0;
        for (const auto& row : kParameters)
            n += row.engine ? 1 : 0;
        return n;
    }();
    std::array<Param, count> controls {};
    size_t n = 0;
    for (const auto& row : kParameters)
        if (row.engine)
            controls[n++] = row.param;
    return controls;
}();

constexpr bool rowsAreInEnumeratorOrder() noexcept
{
    for (size_t i = 0; i < kNumParams; ++i)
        if ((size_t) kParameters[i].param != i)
            return false;
    return true;
}

constexpr bool choicesSpanTheirItems() noexcept
{
    for (const auto& row : kParameters)
        if (row.kind == ParamKind::choice && ((int) row.start != 0 || (int) row.end + 1 != (int) row.choices.size()))
            return false;
    return true;
}

/** No two rows share an ID, a sound key or a stores-file attribute (a
    store's own "i", "used" and "prog" included): a shared key would make one
    value overwrite another in a file. */
constexpr bool keysAreUnique() noexcept
{
    const auto same = [] (const char* a, const char* b) { return a != nullptr && b != nullptr && std::string_view (a) == b; };
    for (size_t i = 0; i < kNumParams; ++i)
    {
        const auto& a = kParameters[i];
        for (const auto* own : { kStoreNumberKey, kStoreUsedKey, kStoreProgramKey })
            if (same (a.store.key, own))
                return false;
        for (size_t j = i + 1; j < kNumParams; ++j)
        {
            const auto& b = kParameters[j];
            if (same (a.id, b.id) || same (a.soundKey, b.soundKey) || same (a.store.key, b.store.key))
                return false;
        }
    }
    return true;
}

/** A store keeps a value in exactly one field, and only under a key. */
constexpr bool storeFieldsAreWhole() noexcept
{
    for (const auto& row : kParameters)
        if ((row.store.key != nullptr) != ((row.store.real != nullptr) != (row.store.whole != nullptr)))
            return false;
    return true;
}

static_assert (kNumParams == 14 && (size_t) Param::power == kNumParams - 1, "one row for each parameter");
static_assert (rowsAreInEnumeratorOrder(), "row i is the parameter whose enumerator is i");
static_assert (choicesSpanTheirItems(), "a choice's range is the indices of its items");
static_assert (keysAreUnique(), "IDs, sound keys and stores-file attributes are each unique");
static_assert (storeFieldsAreWhole(), "a stored parameter has a key and one field");

} // namespace orva
