#pragma once

namespace orva
{

/** One user store: a factory program and its eight editable values. The
    parameter table names the field that keeps each value and its attribute
    in the stores file; the initial values are those of an empty store, also
    the values a stores file's missing attribute reads as. */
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

} // namespace orva
