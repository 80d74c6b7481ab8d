// The two power switch pictures: transparent around the switch, the nut in the
// same place in both, the lever up in one and down in the other.

#include <gtest/gtest.h>

#include "ArtworkImages.h"

namespace
{
// Bounds of the pixels that are at least half opaque.
juce::Rectangle<int> opaqueBounds (const juce::Image& img)
{
    int x0 = img.getWidth(), y0 = img.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt (x, y).getAlpha() >= 128)
            {
                x0 = std::min (x0, x);
                y0 = std::min (y0, y);
                x1 = std::max (x1, x);
                y1 = std::max (y1, y);
            }
    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1 + 1, y1 + 1);
}

struct ToggleCase
{
    const char* resource;
    int top, bottom; // vertical extent of the visible switch
};

class ToggleImage : public ::testing::TestWithParam<ToggleCase>
{
};
} // namespace

TEST_P (ToggleImage, CornersAreFullyTransparent)
{
    const auto img = arttest::decode (GetParam().resource);
    ASSERT_TRUE (img.isValid());
    const auto w = img.getWidth(), h = img.getHeight();
    for (auto [cx, cy] : { std::pair { 0, 0 }, { w - 16, 0 }, { 0, h - 16 }, { w - 16, h - 16 } })
        for (int y = cy; y < cy + 16; ++y)
            for (int x = cx; x < cx + 16; ++x)
                ASSERT_EQ (img.getPixelAt (x, y).getAlpha(), 0) << "at (" << x << ", " << y << ")";
}

TEST_P (ToggleImage, SwitchCoversTheNutAndItsLever)
{
    const auto img = arttest::decode (GetParam().resource);
    const auto b = opaqueBounds (img);
    EXPECT_NEAR (b.getX(), 88, 5);
    EXPECT_NEAR (b.getRight(), 315, 5);
    EXPECT_NEAR (b.getY(), GetParam().top, 5);
    EXPECT_NEAR (b.getBottom(), GetParam().bottom, 5);
}

INSTANTIATE_TEST_SUITE_P (Artwork, ToggleImage,
                          ::testing::Values (ToggleCase { "toggle_on_png", 110, 352 }, ToggleCase { "toggle_off_png", 146, 407 }),
                          [] (const auto& p) { const std::string s (p.param.resource); return s.substr (0, s.size() - 4); });

TEST (ToggleImages, NutIsInTheSamePlaceInBothPictures)
{
    const auto on = arttest::decode ("toggle_on_png"), off = arttest::decode ("toggle_off_png");
    // Left and right parts of the nut, away from the lever and its shadow.
    for (auto [x, y] : { std::pair { 100, 249 }, { 130, 200 }, { 130, 300 }, { 300, 249 }, { 272, 200 } })
    {
        EXPECT_EQ (on.getPixelAt (x, y), off.getPixelAt (x, y)) << "at (" << x << ", " << y << ")";
        EXPECT_EQ (on.getPixelAt (x, y).getAlpha(), 255);
    }
}
