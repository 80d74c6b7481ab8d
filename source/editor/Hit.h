#pragma once

#include <juce_core/juce_core.h>

/** What a panel point lands on. */
enum HitKind : int
{
    none = 0,
    button = 1, // one of the ten buttons under the display: 0 link, 1..7 functions, 8 down, 9 up
    key = 2,    // a keypad key
    knob = 3,   // input, output or the data pot
    power = 4   // the power switch
};

/** One panel control: a button or knob by number, a key by its label. */
struct Hit
{
    int kind = HitKind::none;
    int index = -1;
    juce::String key;

    bool operator== (const Hit& other) const noexcept
    {
        return kind == other.kind && index == other.index && key == other.key;
    }
    bool operator!= (const Hit& other) const noexcept { return ! operator== (other); }

    bool is (int k, int i) const noexcept { return kind == k && index == i; }
};
