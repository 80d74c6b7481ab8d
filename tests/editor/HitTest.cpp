// Which control a panel point lands on.

#include "EditorDriver.h"

namespace
{
struct HitCase
{
    float x, y;
    int kind, index;
    const char* key;
};

const HitCase kHits[] = {
    // The button row is [324, 407) high; bands are fnX +- 51, half open.
    { 656.5f, 324.0f, HitKind::button, 0, "" },
    { 656.5f, 406.9f, HitKind::button, 0, "" },
    { 656.5f, 407.0f, HitKind::none, -1, "" },
    { 656.5f, 323.9f, HitKind::none, -1, "" },
    { 605.5f, 350.0f, HitKind::button, 0, "" },
    { 707.5f, 350.0f, HitKind::none, -1, "" },   // between bands 0 and 1
    { 798.0f, 350.0f, HitKind::button, 1, "" },
    { 899.9f, 350.0f, HitKind::button, 1, "" },
    { 1923.4f, 350.0f, HitKind::button, 9, "" },
    { 1923.5f, 350.0f, HitKind::none, -1, "" },
    { 1630.5f, 400.0f, HitKind::button, 7, "" },
    // Keys: the face, left/top inclusive, right/bottom exclusive.
    { 2005.0f, 168.0f, HitKind::key, -1, "1" },
    { 1976.5f, 141.5f, HitKind::key, -1, "1" },
    { 2033.5f, 168.0f, HitKind::none, -1, "" },
    { 2145.5f, 367.0f, HitKind::key, -1, "#" },
    { 2004.5f, 393.4f, HitKind::key, -1, "*" },
    { 2004.5f, 393.5f, HitKind::none, -1, "" },
    { 2216.0f, 340.5f, HitKind::key, -1, "D" },
    // Knobs: strictly inside r + 6.
    { 277.5f, 375.0f, HitKind::knob, 0, "" },
    { 277.5f + 54.4f, 375.0f, HitKind::knob, 0, "" },
    { 277.5f + 54.5f, 375.0f, HitKind::none, -1, "" },   // exactly r + 6
    { 480.0f, 375.0f - 54.4f, HitKind::knob, 1, "" },
    { 655.0f, 185.0f + 55.9f, HitKind::knob, 2, "" },
    { 655.0f, 185.0f - 56.0f, HitKind::none, -1, "" },
    // Power switch: its area grown by 6, left/top inclusive.
    { 2297.0f, 166.0f, HitKind::power, -1, "" },
    { 2296.9f, 200.0f, HitKind::none, -1, "" },
    { 2379.9f, 259.9f, HitKind::power, -1, "" },
    { 2380.0f, 200.0f, HitKind::none, -1, "" },
    { 2340.0f, 260.0f, HitKind::none, -1, "" },
    { 1200.0f, 150.0f, HitKind::none, -1, "" },
};
} // namespace

TEST (EditorHitTest, BandsAndEdges)
{
    for (const auto& c : kHits)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        const auto h = OrvaEditor::panelHit ({ c.x, c.y });
        EXPECT_EQ (h.kind, c.kind);
        EXPECT_EQ (h.index, c.index);
        EXPECT_EQ (h.key, juce::String (c.key));
    }
}

TEST (EditorHitTest, EveryControlCentreHitsItself)
{
    for (int n = 0; n < 10; ++n)
        EXPECT_TRUE (OrvaEditor::panelHit ({ L::fnX[n], L::lampY }).is (HitKind::button, n)) << n;
    for (const auto& k : L::keys)
        EXPECT_EQ (OrvaEditor::panelHit ({ k.x, k.y }).key, juce::String (k.label));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (OrvaEditor::panelHit ({ L::knobs[i].x, L::knobs[i].y }).is (HitKind::knob, i)) << i;
}
