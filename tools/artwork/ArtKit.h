#pragma once

// Small drawing kit shared by the panel and switch renderers: a fixed-seed
// random generator, the DejaVu faces read straight from their files, text as
// paths, soft shadows and per-pixel shading of image regions.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace art
{

// 32-bit linear congruential generator. Every texture starts from a fixed
// seed, so the same build always renders the same pictures.
class Lcg
{
public:
    explicit Lcg (std::uint32_t seed) noexcept : state (seed) {}

    // Uniform in [-1, 1).
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }

    // Uniform in [0, 1).
    float unit() noexcept { return 0.5f * (next() + 1.0f); }

private:
    std::uint32_t state;
};

// Noise value in [-1, 1) that depends only on the pixel and the seed, so a
// texture does not change when the drawing order changes.
float pixelNoise (int x, int y, std::uint32_t seed) noexcept;

// Smooth value noise in about [-1, 1]: a lattice of pixelNoise values every
// `cell` pixels, interpolated.
float smoothNoise (float x, float y, float cell, std::uint32_t seed) noexcept;

struct Fonts
{
    juce::Typeface::Ptr sans, sansBold, serifBold;

    // Reads DejaVuSans.ttf, DejaVuSans-Bold.ttf and DejaVuSerif-Bold.ttf from
    // `folder`; false (with a message) if one of them is missing or unreadable.
    bool load (const juce::File& folder, juce::String& error);
};

juce::Font makeFont (const juce::Typeface::Ptr& face, float height, float horizontalScale = 1.0f);

// The outline of one line of text, its baseline at `baselineY`, centred on `centreX`.
juce::Path textPath (const juce::Font& font, const juce::String& text, float centreX, float baselineY);

// The same, centred on `centre` by the ink's own bounds (for key legends).
juce::Path textPathCentred (const juce::Font& font, const juce::String& text, juce::Point<float> centre);

// Darkens `image` under a blurred copy of `shape` moved by `offset`.
void softShadow (juce::Image& image, const juce::Path& shape, juce::Point<float> offset,
                 float blurRadius, float opacity, juce::Colour colour = juce::Colours::black);

// Blurs a float plane of size w x h in place (three box passes, about a
// Gaussian of the given radius); the edge pixels repeat outwards.
void blurPlane (std::vector<float>& plane, int w, int h, float radius);

// Calls fn(x, y, colour) for every pixel of `area` and stores the colour it
// returns.
template <typename Fn>
void shadePixels (juce::Image& image, juce::Rectangle<int> area, Fn&& fn)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            data.setPixelColour (x, y, fn (x + area.getX(), y + area.getY(), data.getPixelColour (x, y)));
}

inline float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A grey-scale level 0..1 times a tint, as an opaque colour.
juce::Colour tinted (float level, float r, float g, float b) noexcept;

} // namespace art
