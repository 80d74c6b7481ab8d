#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

// Readers for the two documents that reach the unit from outside: the host's
// saved state block and the per-user stores file. Either may be damaged,
// hand-edited or written by something else entirely, so nothing here trusts
// the bytes: text is decoded strictly, documents that could drive the XML
// parser into deep recursion or entity expansion are refused, and numbers are
// read without ever letting NaN or infinity through.

namespace orva::untrusted
{

/** Most markup a document of ours may hold. The state block needs about 30
    tags and the stores file about a dozen; the cap bounds the parser's
    recursion, whatever the nesting. */
inline constexpr int kMaxTags = 256;

/** Longest document text read at all; a real state block or stores file is
    under 2 kB. The cap also bounds the parser's rescanning of unterminated
    markup, which otherwise grows with the tag count times the text length. */
inline constexpr size_t kMaxDocumentBytes = 1 << 20;

/** Decodes `size` bytes as UTF-8 (invalid sequences become U+FFFD; the text
    ends at the first 0 byte; a leading byte-order mark is skipped) and parses
    the result as a whole XML document. Returns null for anything that is not
    a document, is longer than kMaxDocumentBytes, holds more than kMaxTags
    tags, has a processing instruction inside its root element, uses an
    entity other than the five predefined ones and character references, or
    has an attribute named "base64:…" (which the framework's tree reader
    would decode as binary data of a size the text gives). */
std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t size);

/** Where an element named one attribute twice, keeps only the first, in this
    tree and below. The framework reads the first of such a pair but writes the
    last, so without this a restored value would change at the next save. */
void removeDuplicateProperties (juce::ValueTree& tree);

/** Reads decimal text the way the framework's value conversions do (leading
    blanks, sign, digits, point, exponent; anything else reads as 0), but
    without their arithmetic overflow on absurd exponents. May return NaN or
    infinity when the text spells one. */
double textToDouble (const juce::String& text) noexcept;

/** The framework's integer reading of text (leading blanks, sign, digits),
    with numbers beyond the int range held at its ends. */
int textToInt (const juce::String& text) noexcept;

/** Property `name` of `tree` as a number, `fallback` when it is missing. */
double readNumber (const juce::ValueTree& tree, const juce::Identifier& name, double fallback);

/** As readNumber, narrowed to float; anything that is not finite then reads as 0. */
float readFiniteFloat (const juce::ValueTree& tree, const juce::Identifier& name, float fallback);

/** Property `name` as an integer, `fallback` when it is missing. */
int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback);

/** Property `name` as a boolean (a non-zero number, "true" or "yes"), `fallback` when missing. */
bool readBool (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback);

} // namespace orva::untrusted
