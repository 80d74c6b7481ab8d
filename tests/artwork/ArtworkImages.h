/*
 * Offers two independent views of an embedded PNG: header fields read straight from its bytes, and
 * pixels as JUCE decodes them. Bad input shows up in the result, as a false signature or an
 * invalid image, so callers check that first. The background is decoded once, on first use, and
 * then shared.
 */
#pragma once

// Decoded copies of the embedded pictures and the PNG header fields, shared
// by the artwork tests.

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdint>

namespace arttest
{
struct PngHeader
{
    bool signature = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = -1, colourType = -1, interlace = -1;
};

inline PngHeader readPngHeader (const void* data, int size)
{
    PngHeader h;
    const auto* b = static_cast<const std::uint8_t*> (data);
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC).
    if (b == nullptr || size < 33)
        return h;
    static constexpr std::uint8_t sig[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    h.signature = std::equal (sig, sig + 8, b) && std::equal (b + 12, b + 16, "IHDR");
    // PNG integers are big-endian: bytes 00 00 0a 0a give 10 * 256 + 10 = 2570.
    auto be32 = [b] (int at) { return (std::uint32_t (b[at]) << 24) | (std::uint32_t (b[at + 1]) << 16) | (std::uint32_t (b[at + 2]) << 8) | b[at + 3]; };
    h.width = be32 (16);
    h.height = be32 (20);
    h.bitDepth = b[24];
    h.colourType = b[25];
    h.interlace = b[28];
    return h;
}

inline juce::Image decode (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
}

inline const juce::Image& background()
{
    static const juce::Image image = decode ("panel_bg_png");
    return image;
}
} // namespace arttest
