#pragma once

// Compares two saved state blocks by what they mean: every parameter value
// (within float rounding, since a restore passes each value through the
// parameter's normalised range), every panel attribute and every store.

#include <gtest/gtest.h>

#include "reliability/Harness.h"

#include <map>

namespace orvatest
{
struct SavedState
{
    std::map<juce::String, double> params;
    std::map<juce::String, juce::String> panel;
    juce::String stores;
    int storesElements = 0;
};

inline std::optional<SavedState> readSavedState (const juce::MemoryBlock& block)
{
    auto xml = parseStateBlock (block);
    if (xml == nullptr || ! xml->hasTagName ("ORVA9"))
        return std::nullopt;

    SavedState s;
    for (auto* name : { "uiScale3", "potPos", "selected", "potLinked", "potFn", "modified", "curStore", "lastRecall" })
        s.panel[name] = xml->getStringAttribute (name, "<missing>");

    for (auto* child : xml->getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
            s.params[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
        else if (child->hasTagName ("STORES"))
        {
            ++s.storesElements;
            s.stores = child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        }
    }
    return s;
}

/** Non-fatal expectations that b carries the same sound and panel as a. */
inline void expectSameState (const SavedState& a, const SavedState& b)
{
    EXPECT_EQ (a.params.size(), b.params.size());
    for (const auto& [id, value] : a.params)
    {
        const auto it = b.params.find (id);
        ASSERT_NE (it, b.params.end()) << id;
        EXPECT_NEAR (it->second, value, 1e-4 * std::max (1.0, std::abs (value))) << id;
    }
    for (const auto& [name, text] : a.panel)
    {
        if (name == "uiScale3" || name == "potPos")
            EXPECT_NEAR (b.panel.at (name).getDoubleValue(), text.getDoubleValue(), 1e-6) << name;
        else
            EXPECT_EQ (b.panel.at (name), text) << name;
    }
    EXPECT_EQ (b.stores, a.stores);
}

/** Checks that a block is complete: one STORES element of nine stores, every
    parameter present and inside its range. */
inline void expectCompleteState (const SavedState& s, OrvaProcessor& proc)
{
    EXPECT_EQ (s.storesElements, 1);
    auto stores = juce::parseXML (s.stores);
    ASSERT_NE (stores, nullptr);
    EXPECT_EQ (stores->getNumChildElements(), 9);

    for (auto* p : proc.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto it = s.params.find (ranged->getParameterID());
        ASSERT_NE (it, s.params.end()) << ranged->getParameterID();
        const auto& range = ranged->getNormalisableRange();
        EXPECT_GE (it->second, range.start - 1e-4) << ranged->getParameterID();
        EXPECT_LE (it->second, range.end + 1e-4) << ranged->getParameterID();
    }
}
} // namespace orvatest
