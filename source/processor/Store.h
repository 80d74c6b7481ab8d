#pragma once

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
};

inline constexpr int kNumStores = 9;

} // namespace orva
