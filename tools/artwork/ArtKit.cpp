/*
 * Supplies the building blocks for drawn artwork: repeatable noise, typefaces read from a folder,
 * text as outline paths, soft shadows and limited colours. The noise keeps no state, so the same
 * position and seed give the same value in each run, and smoothNoise blends values of pixelNoise.
 * Faces filled in by Fonts::load go through makeFont to the two text functions, whose paths can be
 * filled or passed to softShadow. That function draws the shape into a mask, blurs it with
 * blurPlane and lays the result over the image.
 */
#include "ArtKit.h"

#include <cmath>

namespace art
{

// Returns a value from -1 to just below 1. Negative coordinates are fine, since the casts wrap
// them to unsigned words.
float pixelNoise (int x, int y, std::uint32_t seed) noexcept
{
    // Mix the coordinates into one word, then run it through a few LCG steps
    // with xor-shifts so neighbouring pixels come out unrelated.
    auto h = seed ^ (static_cast<std::uint32_t> (x) * 0x9e3779b1u) ^ (static_cast<std::uint32_t> (y) * 0x85ebca77u);
    for (int i = 0; i < 3; ++i)
    {
        h = h * 1664525u + 1013904223u;
        // The low bits of an LCG are its weakest, so each step folds the high bits down into them.
        h ^= h >> 15;
    }
    // The top 24 bits fit a float exactly. A word of 0 gives -1, and 0x80000000 gives 8388608 /
    // 8388608 - 1 = 0.
    return static_cast<float> (h >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

// Blends the noise at the four corners of the grid cell around the point. cell is the grid spacing
// in pixels and must not be 0.
float smoothNoise (float x, float y, float cell, std::uint32_t seed) noexcept
{
    const auto gx = x / cell, gy = y / cell;
    // floor, not a plain cast, keeps the fractions within 0 to 1 left of the origin: -0.5 belongs
    // to cell -1 with fraction 0.5, where a cast would give cell 0 and -0.5.
    const auto ix = static_cast<int> (std::floor (gx)), iy = static_cast<int> (std::floor (gy));
    auto fx = gx - static_cast<float> (ix), fy = gy - static_cast<float> (iy);
    // Flattens the blend at both ends so that cell borders show no crease; 0.25 becomes 0.15625,
    // while 0 and 1 stay.
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const auto a = pixelNoise (ix, iy, seed), b = pixelNoise (ix + 1, iy, seed);
    const auto c = pixelNoise (ix, iy + 1, seed), d = pixelNoise (ix + 1, iy + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Returns true only if all three faces loaded.
bool Fonts::load (const juce::File& folder, juce::String& error)
{
    auto read = [&] (const char* name) -> juce::Typeface::Ptr {
        juce::MemoryBlock data;
        const auto file = folder.getChildFile (name);
        if (! file.loadFileAsData (data) || data.getSize() == 0)
        {
            error = "cannot read " + file.getFullPathName() + " (Debian package fonts-dejavu-core)";
            return {};
        }
        auto face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (face == nullptr)
            error = "cannot load the font " + file.getFullPathName();
        return face;
    };

    // The three reads run whatever the earlier ones gave, so after several failures error names
    // the last.
    sans = read ("DejaVuSans.ttf");
    sansBold = read ("DejaVuSans-Bold.ttf");
    serifBold = read ("DejaVuSerif-Bold.ttf");
    return sans != nullptr && sansBold != nullptr && serifBold != nullptr;
}

juce::Font makeFont (const juce::Typeface::Ptr& face, float height, float horizontalScale)
{
    return juce::Font (juce::FontOptions().withTypeface (face).withHeight (height).withHorizontalScale (horizontalScale));
}

// Centres by the laid-out width, spaces included, and puts the baseline at baselineY, so different
// words share one line.
juce::Path textPath (const juce::Font& font, const juce::String& text, float centreX, float baselineY)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto width = glyphs.getBoundingBox (0, glyphs.getNumGlyphs(), true).getWidth();
    juce::Path path;
    glyphs.createPath (path);
    path.applyTransform (juce::AffineTransform::translation (centreX - 0.5f * width, baselineY));
    return path;
}

// Centres the drawn outline itself in both directions, so a descender or accent shifts the
// baseline.
juce::Path textPathCentred (const juce::Font& font, const juce::String& text, juce::Point<float> centre)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    const auto ink = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (centre.x - ink.getCentreX(), centre.y - ink.getCentreY()));
    return path;
}

// Blurs in place. plane holds w * h values row by row. A radius of 10 gives r = 6 and a window of
// 13 values; r is at least 1, so even radius 0 blurs a little.
void blurPlane (std::vector<float>& plane, int w, int h, float radius)
{
    // Three box passes of width ~ radius give a near-Gaussian falloff.
    const auto r = juce::jmax (1, static_cast<int> (std::lround (radius * 0.6f)));
    std::vector<float> line (static_cast<size_t> (juce::jmax (w, h)));

    auto pass = [&] (int count, int length, auto at) {
        for (int c = 0; c < count; ++c)
        {
            for (int rep = 0; rep < 3; ++rep)
            {
                // The results overwrite the plane, so the window must read from a copy.
                for (int i = 0; i < length; ++i)
                    line[static_cast<size_t> (i)] = at (c, i);
                // The sum for the first element; positions beyond an end repeat the end value.
                auto sum = 0.0f;
                for (int k = -r; k <= r; ++k)
                    sum += line[static_cast<size_t> (juce::jlimit (0, length - 1, k))];
                const auto scale = 1.0f / static_cast<float> (2 * r + 1);
                for (int i = 0; i < length; ++i)
                {
                    at (c, i) = sum * scale;
                    // Slides the window by one, so the cost does not grow with the radius. With r
                    // = 1, going from 0 to 1 adds element 2 and drops element 0.
                    sum += line[static_cast<size_t> (juce::jmin (length - 1, i + r + 1))]
                           - line[static_cast<size_t> (juce::jmax (0, i - r))];
                }
            }
        }
    };

    // Rows first, then columns of that result, which together blur in two dimensions.
    pass (h, w, [&] (int row, int i) -> float& { return plane[static_cast<size_t> (row * w + i)]; });
    pass (w, h, [&] (int col, int i) -> float& { return plane[static_cast<size_t> (i * w + col)]; });
}

void softShadow (juce::Image& image, const juce::Path& shape, juce::Point<float> offset,
                 float blurRadius, float opacity, juce::Colour colour)
{
    // The margin leaves room for the blur to spread: at radius 10 three passes reach 18 pixels and
    // the margin is 22.
    const auto area = shape.getBounds().translated (offset.x, offset.y).expanded (blurRadius * 2.0f + 2.0f).getSmallestIntegerContainer().getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing context before the mask's pixels are read.
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (shape, juce::AffineTransform::translation (offset.x - static_cast<float> (area.getX()),
                                                               offset.y - static_cast<float> (area.getY())));
    }

    const auto w = area.getWidth(), h = area.getHeight();
    std::vector<float> plane (static_cast<size_t> (w * h));
    {
        const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                plane[static_cast<size_t> (y * w + x)] = data.getPixelColour (x, y).getFloatAlpha();
    }
    blurPlane (plane, w, h, blurRadius);

    shadePixels (image, area, [&] (int x, int y, juce::Colour c) {
        const auto a = opacity * plane[static_cast<size_t> ((y - area.getY()) * w + (x - area.getX()))];
        // Also keeps outA above 0 for the division below.
        if (a <= 0.0f)
            return c;
        // "Over" compositing, so the shadow also works on transparent pixels.
        const auto ca = c.getFloatAlpha();
        const auto outA = a + ca * (1.0f - a);
        // Colours are not premultiplied, hence the division. Over a fully transparent pixel outA
        // equals a, and the result is the shadow colour itself.
        auto mix = [&] (float s, float d) { return (s * a + d * ca * (1.0f - a)) / outA; };
        return juce::Colour::fromFloatRGBA (mix (colour.getFloatRed(), c.getFloatRed()),
                                            mix (colour.getFloatGreen(), c.getFloatGreen()),
                                            mix (colour.getFloatBlue(), c.getFloatBlue()), outA);
    });
}

juce::Colour tinted (float level, float r, float g, float b) noexcept
{
    // Limits before narrowing to 8 bits: 1.2 gives 306 and then 255, where a bare cast would wrap
    // to 50.
    auto channel = [] (float v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (std::lround (v * 255.0f)))); };
    return juce::Colour (channel (level * r), channel (level * g), channel (level * b));
}

} // namespace art
