#include "processor/UntrustedXml.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orva::untrusted
{
namespace
{
constexpr const char* kReplacementChar = "\xEF\xBF\xBD";

/** Strict UTF-8: overlong forms, surrogates, code points beyond U+10FFFF and
    sequences cut short all become U+FFFD, so the parser never meets a lead
    byte whose continuation bytes are missing (it would step past the end). */
std::string decodeUtf8 (const unsigned char* p, size_t n)
{
    std::string out;
    out.reserve (n);

    size_t i = 0;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        i = 3;

    while (i < n)
    {
        const auto c = p[i];

        if (c == 0 || out.size() > kMaxDocumentBytes)
            break;

        if (c < 0x80)
        {
            out += (char) c;
            ++i;
            continue;
        }

        size_t len = 0;
        uint32_t cp = 0, minimum = 0;

        if ((c & 0xE0) == 0xC0)
        {
            len = 2;
            cp = c & 0x1Fu;
            minimum = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            len = 3;
            cp = c & 0x0Fu;
            minimum = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            len = 4;
            cp = c & 0x07u;
            minimum = 0x10000;
        }

        bool ok = len != 0 && len <= n - i;

        for (size_t k = 1; ok && k < len; ++k)
        {
            const auto cc = p[i + k];
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }

        ok = ok && cp >= minimum && cp <= 0x10FFFF && ! (cp >= 0xD800 && cp <= 0xDFFF);

        if (ok)
        {
            out.append (reinterpret_cast<const char*> (p + i), len);
            i += len;
        }
        else
        {
            out += kReplacementChar;
            ++i;
        }
    }

    return out;
}

bool startsWithIgnoreCase (const std::string& s, size_t pos, const char* word)
{
    for (size_t k = 0; word[k] != 0; ++k)
    {
        if (pos + k >= s.size())
            return false;

        const auto a = (char) std::tolower ((unsigned char) s[pos + k]);
        if (a != word[k])
            return false;
    }
    return true;
}

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isHexDigit (char c) noexcept { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

/** The reference after '&' at `pos` is one the parser resolves to at most one
    character: a predefined entity or a character reference. Any other name
    would send the framework's parser to its DTD expansion, which can recurse
    without bound or turn the name itself into markup. */
bool isPlainReference (const std::string& s, size_t pos)
{
    for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        if (startsWithIgnoreCase (s, pos, name))
            return true;

    if (pos >= s.size() || s[pos] != '#')
        return false;

    ++pos;
    const bool hex = pos < s.size() && (s[pos] == 'x' || s[pos] == 'X');
    if (hex)
        ++pos;

    const auto first = pos;
    while (pos < s.size() && (hex ? isHexDigit (s[pos]) : isDigit (s[pos])))
        ++pos;

    return pos > first && pos < s.size() && s[pos] == ';';
}

/** Every element the parser enters, at any depth, starts at a '<' of the
    text, so counting them bounds its recursion. Processing instructions are
    allowed only before the root element: inside an element, one followed by
    text sends the framework's parser into an endless loop (it skips the
    instruction, meets text, rewinds to the instruction and starts again). */
bool isSafeToParse (const std::string& s)
{
    int tags = 0;
    bool inRoot = false;

    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '<')
        {
            if (++tags > kMaxTags)
                return false;

            const auto next = i + 1 < s.size() ? s[i + 1] : '\0';
            if (next == '?' && inRoot)
                return false;
            if (next != '?' && next != '!')
                inRoot = true;
        }

        if (s[i] == '&' && ! isPlainReference (s, i + 1))
            return false;
    }

    return true;
}

/** Whether an element, here or below, has an attribute named "base64:…".
    The framework's tree reader takes such an attribute for binary data and
    sizes its buffer from the number the value starts with, unchecked: a
    negative or huge number throws out of the reader or takes gigabytes. Our
    documents hold no binary values. The depth is bounded by kMaxTags. */
bool hasBinaryAttribute (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).startsWith ("base64:"))
            return true;

    for (const auto* child : element.getChildIterator())
        if (hasBinaryAttribute (*child))
            return true;

    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    const auto text = decodeUtf8 (static_cast<const unsigned char*> (data), size);

    if (text.empty() || text.size() > kMaxDocumentBytes || ! isSafeToParse (text))
        return {};

    auto xml = juce::parseXML (juce::String (juce::CharPointer_UTF8 (text.c_str())));
    if (xml != nullptr && hasBinaryAttribute (*xml))
        return {};

    return xml;
}

void removeDuplicateProperties (juce::ValueTree& tree)
{
    // Identifiers are pooled: one address per name.
    std::unordered_set<const void*> seen;
    const auto count = tree.getNumProperties();
    bool duplicated = false;

    for (int i = 0; i < count && ! duplicated; ++i)
        duplicated = ! seen.insert (tree.getPropertyName (i).getCharPointer().getAddress()).second;

    if (duplicated)
    {
        std::vector<std::pair<juce::Identifier, juce::var>> firsts;
        seen.clear();

        for (int i = 0; i < count; ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (seen.insert (name.getCharPointer().getAddress()).second)
                firsts.emplace_back (name, tree.getProperty (name));
        }

        tree.removeAllProperties (nullptr);
        for (const auto& [name, value] : firsts)
            tree.setProperty (name, value, nullptr);
    }

    for (auto child : tree)
        removeDuplicateProperties (child);
}

double textToDouble (const juce::String& text) noexcept
{
    const auto* t = text.getCharPointer().findEndOfWhitespace().getAddress();
    const auto* end = t + std::strlen (t);

    const bool negative = *t == '-';
    if (*t == '-' || *t == '+')
        ++t;

    // NaN and infinity, spelled out: the first three letters decide.
    const auto is = [] (char c, char lower) { return c == lower || c == lower - ('a' - 'A'); };
    if (is (t[0], 'n'))
        return is (t[1], 'a') && is (t[2], 'n') ? std::numeric_limits<double>::quiet_NaN() : 0.0;

    if (is (t[0], 'i'))
    {
        if (is (t[1], 'n') && is (t[2], 'f'))
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return 0.0;
    }

    // Digits with at most one point, then an exponent if it has digits; a
    // second sign or anything without a digit reads as 0.
    if (! isDigit (*t) && *t != '.')
        return 0.0;

    double value = 0.0;
    const auto [stop, ec] = std::from_chars (t, end, value);

    if (ec == std::errc::invalid_argument)
        return 0.0;

    if (ec == std::errc::result_out_of_range)
    {
        // Too small for a double only with a negative exponent: a long
        // mantissa of zeros alone counts as too large.
        const auto* e = std::find_if (t, stop, [] (char c) { return c == 'e' || c == 'E'; });
        value = e != stop && e[1] == '-' ? 0.0 : std::numeric_limits<double>::infinity();
    }

    return negative ? -value : value;
}

int textToInt (const juce::String& text) noexcept
{
    // What the framework's conversion does (the C library's decimal reading),
    // held to the int range instead of wrapping in a platform's own way.
    const auto v = std::strtoll (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
}

double readNumber (const juce::ValueTree& tree, const juce::Identifier& name, double fallback)
{
    const auto* v = tree.getPropertyPointer (name);
    if (v == nullptr)
        return fallback;

    return v->isString() ? textToDouble (v->toString()) : static_cast<double> (*v);
}

float readFiniteFloat (const juce::ValueTree& tree, const juce::Identifier& name, float fallback)
{
    const auto f = (float) readNumber (tree, name, fallback);
    return std::isfinite (f) ? f : 0.0f;
}

int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback)
{
    const auto* v = tree.getPropertyPointer (name);
    if (v == nullptr)
        return fallback;

    if (v->isString())
        return textToInt (v->toString());

    if (v->isDouble())
    {
        const auto d = static_cast<double> (*v);
        if (! std::isfinite (d))
            return 0;
        return (int) juce::jlimit (-2147483648.0, 2147483647.0, d);
    }

    return static_cast<int> (*v);
}

bool readBool (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback)
{
    const auto* v = tree.getPropertyPointer (name);
    if (v == nullptr)
        return fallback;

    if (v->isString())
    {
        const auto text = v->toString();
        const auto trimmed = text.trim();
        return textToInt (text) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
    }

    return static_cast<bool> (*v);
}

} // namespace orva::untrusted
