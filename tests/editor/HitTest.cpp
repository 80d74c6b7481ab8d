// Which control a panel point lands on.

#include "EditorDriver.h"
#include "editor/PanelControls.h"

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
    { 707.5f, 350.0f, HitKind::none, -1, "" }, // between bands 0 and 1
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
    { 277.5f + 54.5f, 375.0f, HitKind::none, -1, "" }, // exactly r + 6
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

// The control table holds every control once, and a press at the centre of each
// operable row lands on that row.
TEST (EditorHitTest, ControlTableCoversThePanel)
{
    struct Expected
    {
        L::Kind kind;
        int first, last;
    };
    const Expected kinds[] = {
        { L::Kind::knob, 0, 2 },
        { L::Kind::button, 0, 9 },
        { L::Kind::key, 0, 15 },
        { L::Kind::power, 0, 0 },
        { L::Kind::window, 1, 9 },
        { L::Kind::name, 0, 0 },
    };

    int expectedRows = 0;
    for (const auto& e : kinds)
        for (int i = e.first; i <= e.last; ++i, ++expectedRows)
        {
            SCOPED_TRACE (juce::String ((int) e.kind) + "/" + juce::String (i));
            const auto* c = L::findControl (e.kind, i);
            ASSERT_NE (c, nullptr);
            EXPECT_GT (juce::String (c->name).length(), 0);
            EXPECT_GT (juce::String (c->does).length(), 8);

            const auto h = OrvaEditor::panelHit ({ c->area.centreX(), c->area.centreY() });
            if (L::isOperable (c->kind))
                EXPECT_EQ (controlOf (h), c);
            else
                EXPECT_EQ (h.kind, HitKind::none);
        }
    EXPECT_EQ (L::numControls, expectedRows);

    // Reading order runs left to right: no row starts far left of the one before
    // it, except where a column of the keypad begins a new row.
    for (int i = 1; i < L::numControls; ++i)
    {
        if (L::controls[i].kind != L::Kind::key || L::controls[i].index % 4 != 0)
        {
            EXPECT_GE (L::controls[i].area.centreX() + 80.0f, L::controls[i - 1].area.centreX()) << L::controls[i].name;
        }
    }
}
