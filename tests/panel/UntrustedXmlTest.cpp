// The readers of outside text: they must agree with the framework's value
// conversions wherever those are well defined, and stay finite and defined
// where they are not.

#include <gtest/gtest.h>

#include "processor/UntrustedXml.h"

#include <cmath>
#include <limits>
#include <string>

using namespace orva::untrusted;

TEST (UntrustedText, NumbersReadLikeTheFrameworkReadsThem)
{
    for (const auto* text : { "0", "4.0", "-4", "  2.5", "+2.5", ".5", "-.5", "5.", "1e3", "1E-2", "2.5e+1", "12abc",
                              "abc", "", "-", ".", "e5", "1e", "1e+", "0x10", "007", "3.4028234e38", "1e-40",
                              "123456789012345678901234567890", "0.1234567890123456789", "\t\n 9.9" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (textToDouble (text), juce::String (text).getDoubleValue());
    }

    for (const auto* text : { "0", "42", "-17", " 8", "2.7", "-2.7", "12abc", "abc", "", "-", "2147483647",
                              "-2147483648", "+5", "0042" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (textToInt (text), juce::String (text).getIntValue());
    }
}

TEST (UntrustedText, SpelledOutOrOverflowingNumbersAreNotFinite)
{
    for (const auto* text : { "nan", "NaN", "-nan", "inf", "-INF", "Infinity", "1e999", "-1e400", "1e99999999999999999999" })
        EXPECT_FALSE (std::isfinite (textToDouble (text))) << text;

    EXPECT_EQ (textToDouble ("1e-99999999999999"), 0.0);
    EXPECT_EQ (textToDouble ("0e99999999999999"), 0.0);
    EXPECT_EQ (textToInt ("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (textToInt ("4294967295"), std::numeric_limits<int>::max());
    EXPECT_EQ (textToInt ("-99999999999999999999999"), std::numeric_limits<int>::min());
}

TEST (UntrustedText, NumberReadingEdgesArePinned)
{
    // Where the reading leaves the framework's conversion (which overflows,
    // or differs by sign) or where one character decides: what 1.0.0 reads.
    const auto inf = std::numeric_limits<double>::infinity();
    const std::string zeros (400, '0');
    struct Case
    {
        std::string text;
        double expected;
        bool negativeSign;
    };
    const Case cases[] = {
        { "--5", 0.0, false },
        { "+-5", 0.0, false },
        { "-+5", 0.0, false },
        { "- 5", 0.0, false },
        { "+ 5", 0.0, false },
        { "-abc", 0.0, false },
        { "-", 0.0, false },
        { "-.", 0.0, false },
        { "+.", 0.0, false },
        { "-.e5", 0.0, false },
        { "-0", 0.0, true },
        { "-0.0e-999", 0.0, true },
        { "-in", 0.0, false },
        { "-na", 0.0, false },
        { "i", 0.0, false },
        { "in", 0.0, false },
        { "+inf", inf, false },
        { "info", inf, false },
        { "-Infinity", -inf, true },
        { "iNf", inf, false },
        { "1.2.3", 1.2, false },
        { "1..2", 1.0, false },
        { "1e5x", 1e5, false },
        { "1e+-5", 1.0, false },
        { "1e-", 1.0, false },
        { "1e-x", 1.0, false },
        { "1E+2", 100.0, false },
        { ".e5", 0.0, false },
        { "1.e2", 100.0, false },
        { ".5e-3", 0.0005, false },
        { "0x1p3", 0.0, false },
        { "0X10", 0.0, false },
        { "1,5", 1.0, false },
        { "1_0", 1.0, false },
        { "1 5", 1.0, false },
        { "\xD9\xA3", 0.0, false },
        { "\xEF\xBC\x95", 0.0, false },
        { "7\xEF\xBC\x95", 7.0, false },
        { "\r\n\t 7", 7.0, false },
        { "1e-400", 0.0, false },
        { "-1e-400", 0.0, true },
        { "1e309", inf, false },
        { "-1e309", -inf, true },
        { "4.9e-324", 4.9e-324, false },
        { "2.5e-310", 2.5e-310, false },
        { "1.7976931348623157e308", 1.7976931348623157e308, false },
        { "1e0000000000000000000005", 1e5, false },
        { "0e-99999999999999", 0.0, false },
        { "1" + zeros, inf, false },
        { "-1" + zeros, -inf, true },
        { "1" + zeros + "e-500", 1e-100, false },
        // A long run of zeros after the point underflows without an exponent
        // and reads as infinity (hence, for a value, as not finite).
        { "0." + zeros + "1", inf, false },
        { "0." + zeros + "1e-5", 0.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto v = textToDouble (juce::String::fromUTF8 (c.text.c_str()));
        EXPECT_EQ (v, c.expected);
        EXPECT_EQ (std::signbit (v), c.negativeSign);
    }

    for (const auto* text : { "nan", "nanx", "NAN", "-nan", "+NaN(1)" })
    {
        SCOPED_TRACE (text);
        const auto v = textToDouble (text);
        EXPECT_TRUE (std::isnan (v));
        EXPECT_FALSE (std::signbit (v));
    }
}

TEST (UntrustedText, TreeReadersFallBackAndStayFinite)
{
    juce::ValueTree t ("T");
    t.setProperty ("a", "nan", nullptr);
    t.setProperty ("b", "1e39", nullptr); // finite as a double, not as a float
    t.setProperty ("c", "0.25", nullptr);
    t.setProperty ("d", 1.0e300, nullptr);
    t.setProperty ("e", "yes", nullptr);
    t.setProperty ("f", " TRUE ", nullptr);
    t.setProperty ("g", "0", nullptr);

    EXPECT_EQ (readFiniteFloat (t, "a", 7.0f), 0.0f);
    EXPECT_EQ (readFiniteFloat (t, "b", 7.0f), 0.0f);
    EXPECT_EQ (readFiniteFloat (t, "c", 7.0f), 0.25f);
    EXPECT_EQ (readFiniteFloat (t, "missing", 7.0f), 7.0f);
    EXPECT_EQ (readInt (t, "d", 3), std::numeric_limits<int>::max());
    EXPECT_EQ (readInt (t, "a", 3), 0);
    EXPECT_EQ (readInt (t, "missing", 3), 3);
    EXPECT_TRUE (readBool (t, "e", false));
    EXPECT_TRUE (readBool (t, "f", false));
    EXPECT_FALSE (readBool (t, "g", true));
    EXPECT_TRUE (readBool (t, "missing", true));
}

TEST (UntrustedXml, ParsesOrdinaryDocumentsAndRefusesDangerousOnes)
{
    auto parse = [] (const std::string& s) { return parseXml (s.data(), s.size()); };

    const auto ok = parse ("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- c --><R a=\"x &amp; &lt; &#65;&#x42;\"><![CDATA[t]]><S/></R>");
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getStringAttribute ("a"), "x & < AB");

    // Markup beyond the cap, whatever its nesting, and references to anything but plain characters.
    EXPECT_EQ (parse ("<R>" + std::string ((size_t) kMaxTags, '<') + "</R>"), nullptr);
    EXPECT_NE (parse ("<R>" + std::string ((size_t) kMaxTags - 3, ' ') + "</R>"), nullptr);
    EXPECT_EQ (parse ("<!DOCTYPE R [<!ENTITY e \"x\">]><R a=\"&e;\"/>"), nullptr);
    EXPECT_EQ (parse ("<R>&<a><a>;</R>"), nullptr);
    EXPECT_EQ (parse ("<R a=\"&amp\"/>"), nullptr);
    EXPECT_EQ (parse ("<R><?pi?>text</R>"), nullptr); // would never return from the framework's parser
    EXPECT_NE (parse ("<?xml version=\"1.0\"?><!-- <?pi?> --><?pi?><R/>"), nullptr);
    EXPECT_EQ (parse (""), nullptr);
    EXPECT_NE (parse ("<R a=\"" + std::string (kMaxDocumentBytes - 16, 'x') + "\"/>"), nullptr);
    EXPECT_EQ (parse ("<R a=\"" + std::string (kMaxDocumentBytes, 'x') + "\"/>"), nullptr);
    EXPECT_EQ (parseXml (nullptr, 10), nullptr);

    // An attribute the tree reader would decode as binary data: its size comes
    // from the text, so "-60" asks for nearly 2^64 bytes and throws.
    EXPECT_EQ (parse ("<R><S i=\"1\" base64:=\"-60.0\"/></R>"), nullptr);
    EXPECT_EQ (parse ("<R base64:pd=\"2000000000.AAAA\"/>"), nullptr);
    EXPECT_NE (parse ("<R pd=\"base64:-60.0\" b=\"x\"/>"), nullptr); // only the name makes it binary

    // Broken UTF-8 becomes replacement characters; the text ends at a 0 byte.
    const std::string broken = "<R a=\"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82\"/>\0<junk";
    const auto b = parseXml (broken.data(), broken.size() + 6);
    ASSERT_NE (b, nullptr);
    EXPECT_TRUE (b->getStringAttribute ("a").containsOnly (juce::String::charToString (0xFFFD)));
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (b->getStringAttribute ("a").toRawUTF8(), 1000));
}
