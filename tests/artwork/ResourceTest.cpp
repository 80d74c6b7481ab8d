// The resource table that the binary-resource tool generates, and the format
// of each embedded picture as the editor decodes it.

#include <gtest/gtest.h>

#include "ArtworkImages.h"

#include <string>

namespace
{
// One expected picture: the generated symbols beside names, dimensions and colour type written by
// hand, so that the two can disagree.
struct Resource
{
    const char* name;
    const char* file;
    const char* data;
    int size;
    int width, height;
    int colourType; // PNG colour type: 2 = RGB, 6 = RGBA
};

// The order matters: the table test below compares these rows with the generated lists index by
// index.
const Resource kResources[] = {
    { "panel_bg_png", "panel_bg.png", BinaryData::panel_bg_png, BinaryData::panel_bg_pngSize, 2570, 612, 2 },
    { "toggle_on_png", "toggle_on.png", BinaryData::toggle_on_png, BinaryData::toggle_on_pngSize, 384, 480, 6 },
    { "toggle_off_png", "toggle_off.png", BinaryData::toggle_off_png, BinaryData::toggle_off_pngSize, 384, 480, 6 },
};

class EmbeddedResource : public ::testing::TestWithParam<Resource>
{
};
} // namespace

TEST_P (EmbeddedResource, LookupByNameGivesTheBytesAndTheFileName)
{
    const auto& r = GetParam();
    // Starts at -1 so that a lookup which leaves the size unset fails. The data is compared by
    // address: the lookup must return the embedded array itself.
    int size = -1;
    const auto* data = BinaryData::getNamedResource (r.name, size);
    EXPECT_EQ (data, r.data);
    EXPECT_EQ (size, r.size);
    ASSERT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.name), r.file);
}

// Checks the raw header first, then the decoded image, so the file and the decoder must agree on
// the size. Only colour type 6 may decode with an alpha channel: the switch pictures have one, the
// panel does not.
TEST_P (EmbeddedResource, IsAnEightBitNonInterlacedPngOfTheRightShape)
{
    const auto& r = GetParam();
    const auto header = arttest::readPngHeader (r.data, r.size);
    EXPECT_TRUE (header.signature);
    EXPECT_EQ (header.width, static_cast<std::uint32_t> (r.width));
    EXPECT_EQ (header.height, static_cast<std::uint32_t> (r.height));
    EXPECT_EQ (header.bitDepth, 8);
    EXPECT_EQ (header.colourType, r.colourType);
    EXPECT_EQ (header.interlace, 0);

    const auto image = arttest::decode (r.name);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), r.width);
    EXPECT_EQ (image.getHeight(), r.height);
    EXPECT_EQ (image.hasAlphaChannel(), r.colourType == 6);
}

// Names each case after its file without the last four characters, so "toggle_on.png" runs as
// "toggle_on"; googletest does not accept a dot in a parameter name.
INSTANTIATE_TEST_SUITE_P (Artwork, EmbeddedResource, ::testing::ValuesIn (kResources),
                          [] (const auto& p) { const std::string s (p.param.file); return s.substr (0, s.size() - 4); });

TEST (EmbeddedResources, TablesListTheThreePicturesInOrder)
{
    // Fatal on a mismatch, because the loop below indexes both generated tables up to 2.
    ASSERT_EQ (BinaryData::namedResourceListSize, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ (BinaryData::namedResourceList[i], kResources[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], kResources[i].file);
    }
}

TEST (EmbeddedResources, UnknownNamesGiveNothing)
{
    // Near misses of real names: the file name, a missing suffix, other case, a trailing blank.
    // Only an exact match may find a picture.
    const char* const unknown[] = { "panel_bg.png", "", nullptr, "toggle_on", "PANEL_BG_PNG", "panel_bg_png " };
    for (const auto* name : unknown)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // A non-zero start shows that a failed lookup writes 0 itself.
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        // The generated file-name lookup compares with strcmp, so it is only
        // asked about real strings.
        if (name != nullptr)
        {
            EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
        }
    }
}

TEST (EmbeddedResources, BackgroundStaysSmall)
{
    EXPECT_LT (BinaryData::panel_bg_pngSize, 4 * 1024 * 1024);
}
