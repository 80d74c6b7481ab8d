#pragma once

#include "processor/ParameterIds.h"

namespace orva
{

/** One user store: a factory program and its eight editable values. The
    field names are also the attribute names of the stores file. */
struct Store
{
    bool used = false;
    int prog = 0;
    float pd = 0.0f;
    float decay = 1.0f;
    float pdB = 125.0f;
    float decayB = 3.0f;
    int low = 0;
    int high = 0;
    int lowB = 0;
    int highB = -2;

    bool operator== (const Store&) const = default;
};

inline constexpr int kNumStores = 9;

/** Attributes of a store's element besides its eight values. */
inline constexpr const char* kStoreNumberKey = "i";
inline constexpr const char* kStoreUsedKey = "used";
inline constexpr const char* kStoreProgramKey = "prog";

/** One of the eight values a store keeps: its attribute in the stores file,
    the parameter it holds, and its field (a float, or a filter setting held
    as an integer). */
struct StoreValue
{
    const char* key;
    Param param;
    float Store::*real;
    int Store::*whole;
};

/** The eight values in the order of the stores file's attributes, which is
    also the order in which a store reads the parameters and a recall sets
    them: the four main settings, then echo B's. */
inline constexpr StoreValue kStoreValues[] = {
    { "pd", Param::predelay, &Store::pd, nullptr },
    { "decay", Param::decay, &Store::decay, nullptr },
    { "low", Param::low, nullptr, &Store::low },
    { "high", Param::high, nullptr, &Store::high },
    { "pdB", Param::predelayB, &Store::pdB, nullptr },
    { "decayB", Param::decayB, &Store::decayB, nullptr },
    { "lowB", Param::lowB, nullptr, &Store::lowB },
    { "highB", Param::highB, nullptr, &Store::highB },
};

} // namespace orva
