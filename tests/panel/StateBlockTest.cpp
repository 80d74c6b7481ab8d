// The block the host saves with a project: its exact form, the round trip,
// and every way a damaged or foreign block is refused or read key by key.

#include "PanelFixture.h"
#include "support/FrontPanelProbe.h"

#include <functional>

using paneltest::describeState;
using paneltest::PanelTest;

namespace
{
juce::MemoryBlock stateOf (OrvaProcessor& p)
{
    juce::MemoryBlock mb;
    p.getStateInformation (mb);
    return mb;
}

/** A block around `xml`, with the length field set to `length` (default: the text's size). */
juce::MemoryBlock blockFor (const std::string& xml, std::optional<juce::uint32> length = std::nullopt)
{
    // Builds the block by hand: four marker bytes, a four-byte length, the text, then one zero
    // byte. The length counts the text only, so a text of 100 bytes gives a block of 109.
    // `writeInt` writes the low byte first, so the marker constant comes out as the characters
    // "VC2!".
    juce::MemoryBlock mb;
    juce::MemoryOutputStream out (mb, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) length.value_or ((juce::uint32) xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    // The stream may grow the block beyond what has been written. Flushing trims it to the real
    // size before it is returned, and the tests depend on that size being exact.
    out.flush();
    return mb;
}

std::string textOf (const juce::MemoryBlock& mb)
{
    // Skips the 8 header bytes and leaves off the closing zero, 9 bytes in total. The block must
    // hold at least those 9 bytes, since the subtraction is unsigned.
    return std::string (static_cast<const char*> (mb.getData()) + 8, mb.getSize() - 9);
}

void restore (OrvaProcessor& p, const juce::MemoryBlock& mb)
{
    p.setStateInformation (mb.getData(), (int) mb.getSize());
}

/** A unit that differs from a fresh one in every restorable value. */
void makeDistinct (OrvaProcessor& p)
{
    // The load has to come first: program 6 is an echo program that writes both sides, and a load
    // also clears `modified` and `curStore`, which are set by hand below.
    p.panel.loadProgram (6);
    p.setParam (orva::Param::predelay, 777.0f);
    p.setParam (orva::Param::decay, 5.5f);
    p.setParam (orva::Param::low, -3.0f);
    p.setParam (orva::Param::high, -7.0f);
    p.setParam (orva::Param::predelayB, 333.0f);
    p.setParam (orva::Param::decayB, 8.8f);
    p.setParam (orva::Param::lowB, 6.0f);
    p.setParam (orva::Param::highB, -1.0f);
    p.setParam (orva::Param::echoside, 1.0f);
    p.setParam (orva::Param::in, 2.5f);
    p.setParam (orva::Param::out, 9.25f);
    p.setParam (orva::Param::mix, 33.3f);
    p.setParam (orva::Param::power, 0.0f);
    p.uiScale = 1.25f;
    orvatest::panelState (p).potPos = 0.3f;
    orvatest::panelState (p).selected = 4;
    orvatest::panelState (p).potLinked = true;
    orvatest::panelState (p).modified = true;
    orvatest::panelState (p).curStore = 5;
    orvatest::panelState (p).lastRecall = 8;
    paneltest::fillStores (p, 1);
}
} // namespace

TEST_F (PanelTest, StateRoundTripRestoresEverything)
{
    makeDistinct (p());
    const auto mb = stateOf (p());

    OrvaProcessor target;
    // If the two units already matched, the comparison after the restore would prove nothing.
    ASSERT_NE (describeState (target), describeState (p()));
    // From here on the target gets passing state, such as an error time and a nudge direction. A
    // successful restore has to clear it as well as bring in the saved values.
    target.panel.selectFunction (5);
    orvatest::panelState (target).errorUntil = 1234;
    orvatest::panelState (target).nudgeDir = 1;
    orvatest::panelState (target).potFn = 7;
    restore (target, mb);

    EXPECT_EQ (describeState (target), describeState (p()));
    EXPECT_EQ (target.panel.currentProgram(), 6);
    EXPECT_EQ (target.audioProgram.load(), 6);
    // The restore does not keep the 7 set above; `potFn` comes back as 2 whatever it was before.
    EXPECT_EQ (target.panel.potFn(), 2);
    EXPECT_TRUE (target.panel.entry().isEmpty());
    EXPECT_FALSE (target.panel.entryActive());
    EXPECT_EQ (target.panel.errorUntil(), 0u);
    EXPECT_EQ (target.panel.nudgeDir(), 0);

    // A restored unit writes the same block again.
    EXPECT_EQ (textOf (stateOf (target)), textOf (mb));
}

TEST_F (PanelTest, StateBlockHasTheFixedForm)
{
    juce::MemoryBlock mb;
    mb.setSize (100000, true); // whatever the host's block held is discarded
    p().getStateInformation (mb);

    ASSERT_GT (mb.getSize(), 9u);
    const auto* b = static_cast<const unsigned char*> (mb.getData());
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (b), 4), "VC2!");
    // Puts the length together low byte first. The top byte is made unsigned before the shift,
    // because shifting a value of 128 or more by 24 would not fit a signed int.
    const auto length = (juce::uint32) (b[4] | (b[5] << 8) | (b[6] << 16) | ((juce::uint32) b[7] << 24));
    // 8 header bytes and the closing zero are not part of the length, the same rule `blockFor`
    // follows.
    EXPECT_EQ (length, mb.getSize() - 9);
    EXPECT_EQ (b[mb.getSize() - 1], 0);

    const auto text = textOf (mb);
    // The text is a single line and has no zero byte before the one that ends the block.
    EXPECT_EQ (text.find_first_of ("\r\n"), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this is a "begins
    // with" check. It pins the single space between the declaration and the root, and `uiScale3`
    // as the first attribute.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVA9 uiScale3=\"", 0), 0u) << text;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (xml, nullptr);
    juce::StringArray attrs;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attrs.add (xml->getAttributeName (i));
    // The order is part of the form, so the names are joined and compared as one string; a new,
    // missing or moved attribute fails here.
    EXPECT_EQ (attrs.joinIntoString (" "), "uiScale3 potPos selected potLinked potFn modified curStore lastRecall");
    EXPECT_EQ (xml->getStringAttribute ("potLinked"), "0");
    EXPECT_EQ (xml->getStringAttribute ("selected"), "0");
    EXPECT_EQ (xml->getDoubleAttribute ("potPos"), 0.5);

    juce::StringArray children;
    for (auto* c : xml->getChildIterator())
        children.add (c->getTagName() + (c->hasAttribute ("id") ? ":" + c->getStringAttribute ("id") : juce::String()));
    // The parameters come sorted by id, with STORES after them. Adding a parameter changes this
    // list.
    EXPECT_EQ (children.joinIntoString (" "),
               "PARAM:decay PARAM:decayB PARAM:echoside PARAM:high PARAM:highB PARAM:in PARAM:low PARAM:lowB "
               "PARAM:mix PARAM:out PARAM:power PARAM:predelay PARAM:predelayB PARAM:program STORES");
    // All nine stores are written even on a fresh unit where none is in use.
    EXPECT_EQ (xml->getChildByName ("STORES")->getNumChildElements(), 9);
}

TEST_F (PanelTest, StateBlockCarriesExactlyOneStoresElementLast)
{
    // A block whose STORES sits first (and twice) is restored; the next save has one, last.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVA9 selected=\"3\">"
                            "<STORES><S i=\"2\" used=\"1\" prog=\"4\"/></STORES><PARAM id=\"decay\" value=\"2.0\"/>"
                            "<STORES><S i=\"3\" used=\"1\"/></STORES></ORVA9>";
    // The block is unusual in three ways: it has only one root attribute, a STORES element before
    // the parameter, and a second STORES that must be ignored.
    restore (p(), blockFor (xml));
    EXPECT_TRUE (p().panel.stores()[2].used);
    EXPECT_FALSE (p().panel.stores()[3].used) << "only the first STORES element is read";

    const auto out = juce::parseXML (juce::String (textOf (stateOf (p()))));
    ASSERT_NE (out, nullptr);
    int count = 0;
    for (auto* c : out->getChildIterator())
        count += c->hasTagName ("STORES") ? 1 : 0;
    EXPECT_EQ (count, 1);
    EXPECT_EQ (out->getChildElement (out->getNumChildElements() - 1)->getTagName(), "STORES");
    // Child elements count from 0 and stores from 1, so child 1 is store 2, whose `prog` of 4 has
    // survived the restore and the new save.
    EXPECT_EQ (out->getChildElement (out->getNumChildElements() - 1)->getChildElement (1)->getStringAttribute ("prog"), "4");
    // The restored block's attribute order is kept; the missing ones follow.
    EXPECT_EQ (out->getAttributeName (0), "selected");
}

// One way of spoiling a block. `make` gets an intact block from a distinct unit and returns the
// damaged one; cases that build their text from nothing ignore the argument.
struct Damage
{
    const char* what;
    std::function<juce::MemoryBlock (const juce::MemoryBlock&)> make;
};

class DamagedState : public PanelTest, public ::testing::WithParamInterface<Damage>
{};

TEST_P (DamagedState, ChangesNothing)
{
    // The intact block comes from a unit that differs widely from the one under test, so if any
    // part of it were taken over, the state text would change.
    OrvaProcessor source;
    makeDistinct (source);
    const auto damaged = GetParam().make (stateOf (source));

    paneltest::fillStores (p(), 4);
    p().panel.selectFunction (3);
    // Opens an entry, which a successful restore would reset. That makes it a sign of whether the
    // block was refused before anything was touched.
    paneltest::keys (p(), "*");
    const auto before = describeState (p());
    // Attached after the setup, so that it records only what the damaged block causes.
    paneltest::ParamSpy spy (p());

    p().setStateInformation (damaged.getData(), (int) damaged.getSize());

    EXPECT_EQ (describeState (p()), before);
    // A good block sends every parameter even when nothing changes. An empty list therefore shows
    // that the refusal came before the first parameter was set, which comparing values alone could
    // not.
    EXPECT_TRUE (spy.calls.empty());
    EXPECT_TRUE (p().panel.entryActive()) << "a refused block does not even reset the entry";
}

namespace
{
// The block is taken by value, so the change is made to a copy and the caller's block stays
// intact. `at` must lie inside the block.
juce::MemoryBlock withByte (juce::MemoryBlock mb, size_t at, unsigned char v)
{
    static_cast<unsigned char*> (mb.getData())[at] = v;
    return mb;
}

// Overwrites bytes 4 to 7 with the new length, low byte first, and leaves the text alone. A length
// of 0x80000000 becomes 00 00 00 80.
juce::MemoryBlock withLength (juce::MemoryBlock mb, juce::uint32 length)
{
    auto* b = static_cast<unsigned char*> (mb.getData());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = (unsigned char) (length >> (8 * i));
    return mb;
}

juce::MemoryBlock replaced (const juce::MemoryBlock& mb, const std::string& from, const std::string& to)
{
    auto text = textOf (mb);
    // The search goes on behind the inserted text. When "ORVA9" becomes "x:ORVA9" the new text
    // contains the old, and starting again at `at` would find it for ever.
    for (size_t at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    // Rebuilding the block gives it a length that fits the new text, so the changed name is the
    // only thing wrong with it.
    return blockFor (text);
}

// Opens `depth` elements inside the root and closes none. The table uses it with 200000 levels,
// and with 300 levels followed by 1200 spaces, which is the room 300 four-character closing tags
// would take.
std::string nested (int depth)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVA9>";
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    return s;
}
} // namespace

// A table, one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Panel, DamagedState, ::testing::Values (
    Damage { "empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); } },
    Damage { "header only", [] (const juce::MemoryBlock& mb) { return juce::MemoryBlock (mb.getData(), 8); } },
    Damage { "magic byte 0", [] (const juce::MemoryBlock& mb) { return withByte (mb, 0, 'W'); } },
    Damage { "magic byte 1", [] (const juce::MemoryBlock& mb) { return withByte (mb, 1, 0); } },
    Damage { "magic byte 2", [] (const juce::MemoryBlock& mb) { return withByte (mb, 2, '3'); } },
    Damage { "magic byte 3", [] (const juce::MemoryBlock& mb) { return withByte (mb, 3, '?'); } },
    Damage { "length 0", [] (const juce::MemoryBlock& mb) { return withLength (mb, 0); } },
    Damage { "length -1", [] (const juce::MemoryBlock& mb) { return withLength (mb, 0xFFFFFFFFu); } },
    Damage { "length -2^31", [] (const juce::MemoryBlock& mb) { return withLength (mb, 0x80000000u); } },
    Damage { "cut in half, length overstated", [] (const juce::MemoryBlock& mb) { return juce::MemoryBlock (mb.getData(), mb.getSize() / 2); } },
    Damage { "length cuts the text", [] (const juce::MemoryBlock& mb) { return withLength (mb, (juce::uint32) mb.getSize() / 2); } },
    Damage { "another plug-in's root", [] (const juce::MemoryBlock& mb) { return replaced (mb, "ORVA9", "OTHER"); } },
    Damage { "namespaced root", [] (const juce::MemoryBlock& mb) { return replaced (mb, "ORVA9", "x:ORVA9"); } },
    Damage { "enormous", [] (const juce::MemoryBlock&) {
        // Well-formed and with the right root, but one attribute holds 2 << 20 = 2097152
        // characters, so only the size can be the reason for refusing it. Had it been read,
        // `selected` would have gone from 3 to 5.
        return blockFor ("<ORVA9 selected=\"5\" junk=\"" + std::string (2 << 20, 'j') + "\"/>"); } },
    Damage { "not XML", [] (const juce::MemoryBlock&) { return blockFor ("this is not a document"); } },
    Damage { "XML text only", [] (const juce::MemoryBlock&) { return blockFor ("<?xml version=\"1.0\"?>"); } },
    Damage { "deeply nested", [] (const juce::MemoryBlock&) { return blockFor (nested (200000)); } },
    Damage { "nested just too deep", [] (const juce::MemoryBlock&) { return blockFor (nested (300) + std::string (300 * 4, ' ')); } },
    Damage { "entity from a DTD", [] (const juce::MemoryBlock&) {
        // The entity stands for an opening tag without its closing one, so expanding it would put
        // unbalanced markup inside the root.
        return blockFor ("<!DOCTYPE ORVA9 [<!ENTITY e \"<a>\">]><ORVA9 selected=\"5\">&e;</ORVA9>"); } },
    Damage { "instruction before text inside an element", [] (const juce::MemoryBlock&) {
        // Here the instruction and the text after it sit inside STORES, one level below the root.
        return blockFor ("<ORVA9 selected=\"5\"><STORES><?x?>text</STORES></ORVA9>"); } },
    Damage { "entity name as markup", [] (const juce::MemoryBlock&) {
        // The "&" is followed by tags before any ";" arrives, so there is no entity name to read.
        return blockFor ("<ORVA9 selected=\"5\">&<a><a><a>;</ORVA9>"); } }));
// clang-format on

TEST_F (PanelTest, OverstatedLengthAndMissingZeroByteStillRead)
{
    OrvaProcessor source;
    makeDistinct (source);
    auto mb = stateOf (source);

    // 0x7FFFFFFF is the largest length that is still positive as a signed number. It is accepted
    // and the text ends where the data ends, while the table above has 0x80000000 and 0xFFFFFFFF
    // refused.
    auto longer = withLength (mb, 0x7FFFFFFFu);
    restore (p(), longer);
    EXPECT_EQ (describeState (p()), describeState (source));

    OrvaProcessor other;
    // Passing one byte less drops the closing zero. What follows the header is then size - 1 - 8 =
    // size - 9 bytes, exactly the stated length, so the text is still complete.
    other.setStateInformation (mb.getData(), (int) mb.getSize() - 1);
    EXPECT_EQ (describeState (other), describeState (source));
}

TEST_F (PanelTest, MissingKeysTakeTheirDefaults)
{
    makeDistinct (p());
    // Leaves the unit on a program other than 0, so that the fall back to program 0 for the
    // missing key can be seen.
    p().panel.loadProgram (3);
    restore (p(), blockFor ("<ORVA9><PARAM id=\"mix\" value=\"50\"/></ORVA9>"));

    OrvaProcessor fresh;
    // The expected state is a fresh unit with the one value the block names, so every other
    // parameter and panel key is checked against its default in one comparison.
    fresh.setParam (orva::Param::mix, 50.0f);
    orvatest::panelState (fresh).stores = p().panel.stores(); // no STORES element: the stores stay as they were
    EXPECT_EQ (describeState (p()), describeState (fresh));
    EXPECT_EQ (p().uiScale, 0.0f);
    EXPECT_EQ (p().panel.potPos(), 0.5f);
    EXPECT_EQ (p().panel.currentProgram(), 0);
}

// `attrs` is pasted into an otherwise empty root, and `check` looks at the unit afterwards. The
// rows separate unreadable from missing: `potPos` as "abc" or "nan" gives 0, while leaving it out
// gives 0.5. Numbers cut toward zero, so `selected` "3.9" gives 3. The value too large for an int
// is only required to land within 0 to 6.
struct PanelKey
{
    const char* attrs;
    std::function<bool (const OrvaProcessor&)> check;
};

class PanelKeys : public PanelTest, public ::testing::WithParamInterface<PanelKey>
{};

TEST_P (PanelKeys, AreClampedAndNeverNonFinite)
{
    const auto c = GetParam();
    SCOPED_TRACE (c.attrs);
    restore (p(), blockFor (std::string ("<ORVA9 ") + c.attrs + "/>"));
    EXPECT_TRUE (c.check (p()));
    // Checked for every row, since `uiScale` has no clamp for ordinary numbers: -3 is kept as it
    // is, and only values that are not finite as a float, such as 1e39, turn into 0.
    EXPECT_TRUE (std::isfinite (p().uiScale));
    EXPECT_TRUE (std::isfinite (p().panel.potPos()));
    // Holds for every row, including the one that gives `potFn` as 4: the saved value is not taken
    // over.
    EXPECT_EQ (p().panel.potFn(), 2);
}

// A table, one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Panel, PanelKeys, ::testing::Values (
    PanelKey { "selected=\"9\"", [] (const OrvaProcessor& p) { return p.panel.selected() == 6; } },
    PanelKey { "selected=\"-1\"", [] (const OrvaProcessor& p) { return p.panel.selected() == 0; } },
    PanelKey { "selected=\"3.9\"", [] (const OrvaProcessor& p) { return p.panel.selected() == 3; } },
    PanelKey { "selected=\"-2147483648\"", [] (const OrvaProcessor& p) { return p.panel.selected() == 0; } },
    PanelKey { "selected=\"99999999999\"", [] (const OrvaProcessor& p) { return p.panel.selected() >= 0 && p.panel.selected() <= 6; } },
    PanelKey { "curStore=\"-3\"", [] (const OrvaProcessor& p) { return p.panel.curStore() == 0; } },
    PanelKey { "curStore=\"4\"", [] (const OrvaProcessor& p) { return p.panel.curStore() == 4; } },
    PanelKey { "lastRecall=\"12\"", [] (const OrvaProcessor& p) { return p.panel.lastRecall() == 9; } },
    PanelKey { "potPos=\"1.7\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.panel.potPos(), 1.0f); } },
    PanelKey { "potPos=\"-0.5\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.panel.potPos(), 0.0f); } },
    PanelKey { "potPos=\"0.25\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.panel.potPos(), 0.25f); } },
    PanelKey { "potPos=\"abc\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.panel.potPos(), 0.0f); } },
    PanelKey { "potPos=\"nan\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.panel.potPos(), 0.0f); } },
    PanelKey { "potPos=\"inf\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.panel.potPos(), 0.0f); } },
    PanelKey { "potPos=\"1e999\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.panel.potPos(), 0.0f); } },
    PanelKey { "potPos=\"1e99999999999999\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.panel.potPos(), 0.0f); } },
    PanelKey { "uiScale3=\"1.5\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.uiScale, 1.5f); } },
    PanelKey { "uiScale3=\"-3\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.uiScale, -3.0f); } },
    PanelKey { "uiScale3=\"-inf\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.uiScale, 0.0f); } },
    PanelKey { "uiScale3=\"NaN\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.uiScale, 0.0f); } },
    PanelKey { "uiScale3=\"1e39\"", [] (const OrvaProcessor& p) { return juce::exactlyEqual (p.uiScale, 0.0f); } },
    PanelKey { "potLinked=\"1\" modified=\"yes\"", [] (const OrvaProcessor& p) { return p.panel.potLinked() && p.panel.modified(); } },
    PanelKey { "potLinked=\"0\" modified=\"abc\"", [] (const OrvaProcessor& p) { return ! p.panel.potLinked() && ! p.panel.modified(); } },
    PanelKey { "potFn=\"4\"", [] (const OrvaProcessor& p) { return p.panel.potFn() == 2; } }));
// clang-format on

struct ValueCase
{
    // The text as it stands in the block. Overflow and non-finite words give the default 4.0, and
    // 1e39 counts among them because it fits a double but not a float. Text that is no number
    // gives 0, as does 1e-999, which is too small to hold. 5.55 lands on the 0.1 step at 5.6, and
    // 20 stops at 9.9.
    const char* text;
    float expected; // for "decay": default 4.0, range 0 to 9.9
};

class ParamValues : public PanelTest, public ::testing::WithParamInterface<ValueCase>
{};

TEST_P (ParamValues, NonFiniteTakesTheDefault)
{
    const auto c = GetParam();
    // None of the expected results is 1.0, so a value the restore failed to write would be
    // noticed.
    p().setParam (orva::Param::decay, 1.0f);
    orvatest::panelState (p()).stores[2].used = true;
    paneltest::ParamSpy spy (p());
    // The same text goes into two parameters and four numbers of store 2, so each spelling is
    // tried on both reading paths.
    restore (p(), blockFor (std::string ("<ORVA9><PARAM id=\"decay\" value=\"") + c.text + "\"/>"
                            + "<PARAM id=\"predelayB\" value=\"" + c.text + "\"/>"
                            + "<STORES><S i=\"2\" pd=\"" + c.text + "\" decay=\"" + c.text + "\" pdB=\""
                            + c.text + "\" decayB=\"" + c.text + "\"/></STORES></ORVA9>"));

    EXPECT_NEAR (p().param (orva::Param::decay), c.expected, 1e-5f);
    // The expected number is given for decay only. For `predelayB` and the store numbers it is
    // enough that nothing non-finite gets through.
    EXPECT_TRUE (std::isfinite (p().param (orva::Param::predelayB)));
    EXPECT_GE (spy.count (orva::Param::decay), 1);
    // Goes over the values as the host sees them, including parameters the block does not name.
    for (auto* param : p().getParameters())
        EXPECT_TRUE (std::isfinite (param->getValue()));

    const auto& s = p().panel.stores()[2];
    for (auto v : { s.pd, s.decay, s.pdB, s.decayB })
        EXPECT_TRUE (std::isfinite (v));
}

// A table, one case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Panel, ParamValues, ::testing::Values (
    ValueCase { "nan", 4.0f }, ValueCase { "-NaN", 4.0f }, ValueCase { "inf", 4.0f }, ValueCase { "-inf", 4.0f },
    ValueCase { "1e999", 4.0f }, ValueCase { "-1e400", 4.0f }, ValueCase { "1e39", 4.0f },
    ValueCase { "1e99999999999", 4.0f }, ValueCase { "1e-999", 0.0f }, ValueCase { "abc", 0.0f },
    ValueCase { "5.55", 5.6f }, ValueCase { " +2.5", 2.5f }, ValueCase { ".5", 0.5f }, ValueCase { "20", 9.9f },
    ValueCase { "-3", 0.0f }));
// clang-format on

TEST_F (PanelTest, NonFiniteStoreNumbersReadAsZero)
{
    // Stores differ from parameters here: a non-finite number becomes 0, not the default. Store 7
    // shows both rules side by side, as its decay of 1e39 reads as 0 while the `pdB` and `decayB`
    // it leaves out become 125 and 3.
    restore (p(), blockFor ("<ORVA9><STORES><S i=\"6\" used=\"1\" pd=\"nan\" decay=\"inf\" pdB=\"-inf\" decayB=\"1e999\"/>"
                            "<S i=\"7\" used=\"1\" pd=\"12.5\" decay=\"1e39\"/></STORES></ORVA9>"));
    EXPECT_EQ (paneltest::describe (p().panel.stores()[6]), "used=1 prog=0 pd=0 decay=0 pdB=0 decayB=0 low=0 high=0 lowB=0 highB=-2");
    EXPECT_EQ (paneltest::describe (p().panel.stores()[7]), "used=1 prog=0 pd=12.5 decay=0 pdB=125 decayB=3 low=0 high=0 lowB=0 highB=-2");
}

TEST_F (PanelTest, RestoredProgramFollowsTheParameter)
{
    struct
    {
        const char* value;
        // The number is rounded and held within 0 to 17, so "6.4" gives 6 and "25" gives 17, and
        // "nan" falls back to program 0.
        int expected;
    } cases[] = { { "6.4", 6 }, { "25", 17 }, { "-3", 0 }, { "11", 11 }, { "nan", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // 9 is not among the expected results, so each case has to move the program.
        p().panel.loadProgram (9);
        restore (p(), blockFor (std::string ("<ORVA9><PARAM id=\"program\" value=\"") + c.value + "\"/></ORVA9>"));
        EXPECT_EQ (p().panel.currentProgram(), c.expected);
        EXPECT_EQ (p().audioProgram.load(), c.expected);
        EXPECT_EQ (p().getCurrentProgram(), c.expected);
    }
}

TEST_F (PanelTest, RestoreTellsTheHostEveryParameterAndLeavesTheFileAlone)
{
    const auto mb = stateOf (p());
    paneltest::ParamSpy spy (p());
    restore (p(), mb); // nothing changes, yet the host hears of every value
    // Walks the parameter table itself, so a parameter added there is covered without touching
    // this test. At least one call is asked for, not exactly one.
    for (const auto& row : orva::kParameters)
        EXPECT_GE (spy.count (row.param), 1) << row.id;
    // Storing by key and restoring a project are separate: taking over the block's stores must not
    // create the stores file.
    EXPECT_FALSE (std::filesystem::exists (orvatest::storesFilePath()));
}

TEST_F (PanelTest, MissingStoresKeepTheStoresAndPartialStoresOverwriteOnlyTheirs)
{
    paneltest::fillStores (p(), 2);
    const auto before = paneltest::describeStores (p());
    // A root without STORES changes the panel key it names and none of the nine stores.
    restore (p(), blockFor ("<ORVA9 selected=\"2\"/>"));
    EXPECT_EQ (p().panel.selected(), 2);
    EXPECT_EQ (paneltest::describeStores (p()), before);

    restore (p(), blockFor ("<ORVA9><STORES><S i=\"3\" used=\"1\" prog=\"8\"/></STORES></ORVA9>"));
    // A store that is named is replaced as a whole. What its element leaves out takes the store's
    // defaults (decay 1, `pdB` 125, `decayB` 3, `highB` -2) and not what the slot held before.
    EXPECT_EQ (paneltest::describe (p().panel.stores()[3]), "used=1 prog=8 pd=0 decay=1 pdB=125 decayB=3 low=0 high=0 lowB=0 highB=-2");
    // Looks for each store's line in the text taken before the restore. The number in front ties
    // the description to its own slot, so two swapped stores would not pass.
    for (int n : { 1, 2, 4, 5, 6, 7, 8, 9 })
        EXPECT_NE (before.find (std::to_string (n) + ": " + paneltest::describe (p().panel.stores()[(size_t) n])), std::string::npos) << n;
}

TEST_F (PanelTest, ATwiceNamedAttributeReadsAndSavesAsItsFirst)
{
    // The parser accepts a repeated attribute, and the first one counts: 4 and not 1 for
    // `selected`, -6 and not -1 for high.
    restore (p(), blockFor ("<ORVA9 selected=\"4\" selected=\"1\"><PARAM id=\"high\" value=\"-6\" value=\"-1\"/></ORVA9>"));
    EXPECT_EQ (p().panel.selected(), 4);
    EXPECT_EQ (p().param (orva::Param::high), -6.0f);

    // The block this unit then writes reads back to the same values.
    const auto again = stateOf (p());
    // A save keeps the attribute order of the restored block, so a repeated name could matter
    // again there. Reading the new block into a second unit shows that it still gives the same
    // values.
    OrvaProcessor other;
    restore (other, again);
    EXPECT_EQ (describeState (other), describeState (p()));
}

TEST_F (PanelTest, BrokenTextInsideAValueStillReads)
{
    // The note holds three kinds of broken UTF-8: a lead byte followed by "(", a four-byte
    // sequence broken off by FF, and an encoded surrogate. The keys around it must still be read.
    std::string xml = "<ORVA9 selected=\"4\" note=\"\xC3\x28\xF0\x9F\xFF\xED\xA0\x80\"><PARAM id=\"mix\" value=\"25\"/></ORVA9>";
    restore (p(), blockFor (xml));
    EXPECT_EQ (p().panel.selected(), 4);
    EXPECT_NEAR (p().param (orva::Param::mix), 25.0f, 1e-4f);

    // A lead byte at the very end of the data, with no room for its continuation.
    xml = "<ORVA9 selected=\"5\"/>\xF0";
    // F0 announces four bytes, and the call below leaves off the closing zero, so it is the last
    // byte the reader may touch. The root is already closed by then, and `selected` still becomes
    // 5.
    auto mb = blockFor (xml);
    p().setStateInformation (mb.getData(), (int) mb.getSize() - 1);
    EXPECT_EQ (p().panel.selected(), 5);
}
