// The editor's size: first scale, limits, aspect ratio, and the scale it remembers.

#include "EditorDriver.h"

#include <cmath>
#include <limits>

namespace
{
struct ScaleCase
{
    const char* what;
    // Zero, a negative number and NaN all mean that no scale was saved; infinity counts as a saved
    // scale and is clamped.
    float saved;
    std::optional<juce::Rectangle<int>> workArea;
    float scale;
    int width, height;
};

const ScaleCase kScaleCases[] = {
    { "fits a 1920 x 1040 work area by width", 0.0f, juce::Rectangle<int> (0, 0, 1920, 1040), 0.5891424f, 1498, 273 },
    { "fits a wide, low work area by height", 0.0f, juce::Rectangle<int> (0, 0, 3840, 600), 600.0f * 0.9f / 464.0f, 2958, 540 },
    { "a huge work area stops at 1.5", 0.0f, juce::Rectangle<int> (0, 0, 8000, 4000), 1.5f, 3813, 696 },
    { "a tiny work area is raised to the minimum", 0.0f, juce::Rectangle<int> (0, 0, 800, 600), 900.0f / 2542.0f, 900, 164 },
    { "no display opens at scale 1", 0.0f, std::nullopt, 1.0f, 2542, 464 },
    { "the saved scale wins over the display", 0.5f, juce::Rectangle<int> (0, 0, 1920, 1040), 0.5f, 1271, 232 },
    { "a saved 2.0 is clamped to the maximum size", 2.0f, std::nullopt, 1.5f, 3813, 696 },
    { "a saved 0.1 is clamped to the minimum size", 0.1f, std::nullopt, 900.0f / 2542.0f, 900, 164 },
    { "a negative saved scale counts as none", -1.0f, juce::Rectangle<int> (0, 0, 1920, 1040), 0.5891424f, 1498, 273 },
    { "a NaN saved scale counts as none", std::numeric_limits<float>::quiet_NaN(), std::nullopt, 1.0f, 2542, 464 },
    { "an infinite saved scale is clamped", std::numeric_limits<float>::infinity(), std::nullopt, 1.5f, 3813, 696 },
};
} // namespace

TEST (EditorScale, FirstSizeFollowsSavedScaleOrWorkArea)
{
    for (const auto& c : kScaleCases)
    {
        SCOPED_TRACE (c.what);
        // A static function that is handed the work area, so the cases do not depend on the
        // display of the machine running them.
        const auto size = OrvaEditor::chooseSize (c.saved, c.workArea);
        EXPECT_NEAR (size.scale, c.scale, 1e-6f);
        EXPECT_EQ (size.width, c.width);
        EXPECT_EQ (size.height, c.height);
    }
}

TEST (EditorScale, ConstructionSetsLimitsAspectAndTimer)
{
    OrvaProcessor proc;
    proc.uiScale = 0.5f;
    OrvaEditor editor (proc);

    auto* c = editor.getConstrainer();
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getMinimumWidth(), 900);
    EXPECT_EQ (c->getMinimumHeight(), 164);
    EXPECT_EQ (c->getMaximumWidth(), 3813);
    EXPECT_EQ (c->getMaximumHeight(), 696);
    // This is 2542 / 464 computed in single precision and then widened. Computed in double it
    // would be 5.47844827..., which this comparison rejects.
    EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), 5.478448390960693);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_FALSE (editor.isOpaque());
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 22);
    EXPECT_EQ (editor.getWidth(), 1271);
    EXPECT_EQ (editor.getHeight(), 232);
}

TEST (EditorScale, ResizeIsRememberedButOpeningChangesNothing)
{
    OrvaProcessor proc;
    {
        OrvaEditor editor (proc);
        // Opening picks a scale but does not record it in the saved state.
        EXPECT_EQ (proc.uiScale, 0.0f);
        EXPECT_FLOAT_EQ (editor.currentScale(), (float) editor.getWidth() / 2542.0f);

        // A resize after opening is what records the scale: 1271 / 2542 = 0.5.
        editor.setSize (1271, 232);
        EXPECT_FLOAT_EQ (editor.currentScale(), 0.5f);
        EXPECT_FLOAT_EQ (proc.uiScale, 0.5f);
    }

    // The first editor is already gone, so the size can only come from the scale kept in the
    // processor.
    OrvaEditor reopened (proc);
    EXPECT_EQ (reopened.getWidth(), 1271);
    EXPECT_EQ (reopened.getHeight(), 232);
    EXPECT_FLOAT_EQ (proc.uiScale, 0.5f);
}

TEST (EditorScale, ScaleIsTheRoundedWidthNotTheChosenValue)
{
    OrvaProcessor proc;
    proc.uiScale = 0.5891424f;
    OrvaEditor editor (proc);
    EXPECT_EQ (editor.getWidth(), 1498);
    EXPECT_EQ (editor.getHeight(), 273);
    // 0.5891424 gives a width of 1497.6, which becomes 1498 whole pixels, and 1498 / 2542 is about
    // 0.5893. Drawing and mouse positions go by that scale.
    EXPECT_FLOAT_EQ (editor.currentScale(), 1498.0f / 2542.0f);
}

namespace
{
struct GripCase
{
    const char* what;
    int width, height;
    std::optional<juce::Rectangle<int>> workArea;
    // When the work area limits the size, the other side is cut down to whole pixels: a height of
    // 500 allows a width of 2739, and 2739 / 5.4784 = 499.96 gives 499. A size that already fits
    // is returned unchanged.
    int expectedWidth, expectedHeight;
};

// What the corner grip gives for the size it was dragged to (the limits and the
// proportions already applied): no larger than the work area of the display.
const GripCase kGripCases[] = {
    { "a size inside the work area stays", 1648, 301, juce::Rectangle<int> (0, 0, 1920, 1040), 1648, 301 },
    { "exactly the work area's width stays", 1920, 350, juce::Rectangle<int> (0, 0, 1920, 1040), 1920, 350 },
    { "dragged past a 1920 pixel screen, the width of the screen", 1934, 353, juce::Rectangle<int> (0, 0, 1920, 1040), 1920, 350 },
    { "the maximum on a 1920 pixel screen", 3813, 696, juce::Rectangle<int> (0, 0, 1920, 1040), 1920, 350 },
    { "a wide, low work area limits by its height", 3000, 547, juce::Rectangle<int> (0, 0, 3840, 500), 2739, 499 },
    { "a work area beside a panel counts its own width", 1800, 328, juce::Rectangle<int> (64, 0, 1600, 1040), 1600, 292 },
    { "a work area below the minimum leaves the minimum", 1000, 182, juce::Rectangle<int> (0, 0, 800, 600), 900, 164 },
    { "no display limits nothing", 3813, 696, std::nullopt, 3813, 696 },
};
} // namespace

TEST (EditorScale, TheGripStaysWithinTheWorkArea)
{
    for (const auto& c : kGripCases)
    {
        SCOPED_TRACE (c.what);
        const auto size = OrvaEditor::sizeWithinWorkArea (c.width, c.height, c.workArea);
        EXPECT_EQ (size.x, c.expectedWidth);
        EXPECT_EQ (size.y, c.expectedHeight);
        // The minimum size is the one result allowed to exceed the work area, as 900 pixels do on
        // a display 800 wide.
        EXPECT_TRUE (OrvaEditor::fitsWorkArea (size.x, size.y, c.workArea) || size == juce::Point<int> (900, 164));
    }
}
