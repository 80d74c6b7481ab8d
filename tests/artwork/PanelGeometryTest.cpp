// Where the controls sit in the background picture. The editor paints pressed
// buttons and keys by copying the picture's own pixels and draws the knob caps
// and lamps at the layout's positions, so a control that moved in the artwork
// must fail here: every sample is taken at the layout's coordinates.

#include <gtest/gtest.h>

#include "ArtworkImages.h"
#include "editor/PanelLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
struct Rgb
{
    float r = 0, g = 0, b = 0;
    float luma() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// Mean colour of the 3 x 3 pixels around a panel point.
Rgb sample (float px, float py)
{
    const auto& img = arttest::background();
    const auto x0 = static_cast<int> (std::floor (px)), y0 = static_cast<int> (std::floor (py));
    Rgb sum;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = img.getPixelAt (x0 + dx, y0 + dy);
            sum.r += c.getRed() / 9.0f;
            sum.g += c.getGreen() / 9.0f;
            sum.b += c.getBlue() / 9.0f;
        }
    return sum;
}

std::string where (float x, float y)
{
    return "at (" + std::to_string (x) + ", " + std::to_string (y) + ")";
}

// The matt black face around the controls.
void expectFace (float x, float y, float maxLuma = 45.0f)
{
    const auto c = sample (x, y);
    EXPECT_LT (c.luma(), maxLuma) << "expected the dark face " << where (x, y);
}

class PanelGeometry : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE (arttest::background().isValid()); }
};
} // namespace

TEST_F (PanelGeometry, KeycapsAreCreamInsideTheirFacesWithDarkGapsBetween)
{
    for (const auto& k : L::keys)
    {
        SCOPED_TRACE (std::string ("key ") + k.label);
        // Just inside the edges of the cap, so that a cap a few pixels off fails.
        for (auto [dx, dy] : { std::pair { -14.0f, -24.0f }, { 14.0f, -24.0f }, { -14.0f, 23.0f }, { 14.0f, 23.0f }, { -25.0f, -5.0f }, { 25.0f, -5.0f }, { -25.0f, 8.0f }, { 25.0f, 8.0f }, { -14.0f, 0.0f } })
        {
            const auto c = sample (k.x + dx, k.y + dy);
            EXPECT_GT (c.luma(), 90.0f) << "expected cream keycap " << where (k.x + dx, k.y + dy);
            EXPECT_GT (c.r, c.b + 8.0f) << "keycaps are warm cream " << where (k.x + dx, k.y + dy);
        }
        // Half way to the neighbouring keys (or as far beyond the outer ones).
        expectFace (k.x - 35.0f, k.y);
        expectFace (k.x + 35.0f, k.y);
        expectFace (k.x, k.y - 33.0f);
        expectFace (k.x, k.y + 33.0f, 55.0f); // the caps cast their shadow downwards
    }
}

TEST_F (PanelGeometry, ButtonsFillTheirFacesAndCarryALampWindow)
{
    for (int n = 0; n < 10; ++n)
    {
        SCOPED_TRACE ("button " + std::to_string (n));
        const auto x = L::fnX[n];
        // Close to the edges of the face, so that a cap a few pixels off fails.
        for (auto [dx, y] : { std::pair { -45.0f, 340.0f }, { 45.0f, 340.0f }, { -45.0f, 365.0f }, { 45.0f, 365.0f }, { -38.0f, 390.0f }, { 38.0f, 390.0f }, { -30.0f, 329.5f }, { 30.0f, 329.5f }, { 0.0f, 375.0f } })
        {
            const auto c = sample (x + dx, y);
            EXPECT_GT (c.luma(), 35.0f) << "expected the button's cap " << where (x + dx, y);
        }
        // Just outside the face on all four sides.
        expectFace (x - L::buttonHalfW - 4.0f, 365.0f, 25.0f);
        expectFace (x + L::buttonHalfW + 4.0f, 365.0f, 25.0f);
        expectFace (x, L::buttonTop - 8.0f, 25.0f);
        expectFace (x, L::buttonBottom + 7.0f, 30.0f);

        const auto lamp = sample (x, L::lampY);
        EXPECT_GT (lamp.r, lamp.g + 8.0f) << "expected the red lamp " << where (x, L::lampY);
    }
}

TEST_F (PanelGeometry, KnobsAreMetalCapsInADarkSkirtOnTheFace)
{
    for (const auto& k : L::knobs)
    {
        SCOPED_TRACE (where (k.x, k.y));
        for (auto [dx, dy] : { std::pair { 0.0f, 0.0f }, { -0.6f, 0.0f }, { 0.6f, 0.0f }, { 0.0f, -0.6f }, { 0.0f, 0.6f } })
        {
            const auto c = sample (k.x + dx * k.r, k.y + dy * k.r);
            EXPECT_GT (c.luma(), 90.0f) << "expected the aluminium cap " << where (k.x + dx * k.r, k.y + dy * k.r);
            EXPECT_LT (std::abs (c.r - c.b), 25.0f) << "aluminium is neutral grey";
        }
        // The skirt ring between the cap (0.8 r) and the rim, all round, just
        // outside the cap: a knob a few pixels off puts metal here.
        for (int i = 0; i < 16; ++i)
        {
            const auto a = static_cast<float> (i) * 0.3926991f;
            const auto x = k.x + 0.87f * k.r * std::sin (a), y = k.y - 0.87f * k.r * std::cos (a);
            EXPECT_LT (sample (x, y).luma(), 75.0f) << "expected the dark skirt " << where (x, y);
        }
        expectFace (k.x - k.r - 4.0f, k.y);
        expectFace (k.x + k.r + 4.0f, k.y);
        expectFace (k.x, k.y - k.r - 4.0f);
        expectFace (k.x, k.y + k.r + 4.0f);
    }
}

TEST_F (PanelGeometry, DisplayGlassIsDarkRedAndEmpty)
{
    const auto& d = L::displayGlass;
    for (auto u : { 0.03f, 0.25f, 0.5f, 0.75f, 0.97f })
        for (auto v : { 0.15f, 0.5f, 0.85f })
        {
            const auto x = d.x + u * d.w, y = d.y + v * d.h;
            const auto c = sample (x, y);
            EXPECT_GT (c.r, 2.0f * c.g + 5.0f) << "expected red glass " << where (x, y);
            EXPECT_LT (c.luma(), 40.0f) << "the glass is dark, with no characters " << where (x, y);
        }
    // The face above and below the window is neutral black.
    for (auto y : { d.y - 20.0f, d.y + d.h + 20.0f })
    {
        const auto c = sample (d.x + 0.5f * d.w, y);
        EXPECT_LT (std::abs (c.r - c.g), 6.0f) << where (d.x + 0.5f * d.w, y);
    }
}

TEST_F (PanelGeometry, PowerSectionHasTheHoleUnderTheSwitchAndTheLampSocket)
{
    const auto& t = L::toggleArea;
    expectFace (t.x + 0.5f * t.w, t.y + 0.5f * t.h, 12.0f); // the black mounting hole
    const auto lamp = sample (L::powerLampX, L::powerLampY);
    EXPECT_GT (lamp.r, lamp.g + 8.0f) << "expected the unlit red power lamp";
    EXPECT_LT (lamp.luma(), 90.0f);
}

TEST_F (PanelGeometry, LevelLampsSitBetweenTheTwoLevelKnobs)
{
    for (auto y : { L::overloadLampY, L::meterLampY[0], L::meterLampY[1], L::meterLampY[2] })
    {
        const auto lamp = sample (L::levelLampX, y);
        EXPECT_GT (std::max ({ lamp.r, lamp.g }), lamp.b + 6.0f) << "expected a coloured lamp " << where (L::levelLampX, y);
        expectFace (L::levelLampX - L::levelLampR - 7.0f, y);
        expectFace (L::levelLampX + L::levelLampR + 7.0f, y);
    }
}

TEST_F (PanelGeometry, FaceIsMattBlackWithFineNoise)
{
    // An empty strip of the face between the left rack ear and the first column.
    const auto& img = arttest::background();
    double sum = 0, sumSq = 0;
    int count = 0;
    for (int y = 150; y < 400; ++y)
        for (int x = 140; x < 180; ++x)
        {
            const auto c = img.getPixelAt (x, y);
            const double l = 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue();
            sum += l;
            sumSq += l * l;
            ++count;
        }
    const auto mean = sum / count, sd = std::sqrt (sumSq / count - mean * mean);
    EXPECT_LT (mean, 35.0);
    EXPECT_GT (sd, 0.3) << "a flat fill reads as a diagram, not a photograph";
    EXPECT_LT (sd, 6.0);
}
