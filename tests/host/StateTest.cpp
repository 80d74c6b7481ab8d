// The saved state as a DAW handles it: the hosted instance's state (the
// VST3 component state inside the host's own wrapping) saved, changed and
// restored, with every parameter, the panel state and the user stores back;
// damaged blocks and blocks of another plug-in leave the instance untouched.

#include "ComponentState.h"
#include "HostedOrva.h"

#include <gtest/gtest.h>

namespace
{
using orvahost::componentState;
using orvahost::parameterNamed;
using orvahost::pump;
using orvahost::setText;
using orvahost::withComponentState;

// The order is the contract: setAll and expectAll pair each name with the value at the same index
// of a set.
constexpr const char* kNames[] = { "Program", "Pre-Delay", "Decay Time", "Decay Filter Low",
                                   "Decay Filter High", "Echo B Delay", "Echo B Feedback",
                                   "Echo B Filter Low", "Echo B Filter High", "Echo Output Edited",
                                   "Input Level", "Output Level", "Dry/Wet", "Power" };

// Two sets of values, every one away from its default and from the other set.
constexpr const char* kSetA[] = { "ECHO", "1100", "9.9", "-9", "-9", "400", "0.5", "9", "0", "B", "2.5", "9.5", "12.3", "Off" };
constexpr const char* kSetB[] = { "DELAY", "20", "0.3", "5", "-1", "10", "7.7", "-4", "-8", "A", "8.75", "3.25", "87.6", "On" };

/** Our block inside a component state: magic, length, XML text, a 0 byte;
    the wrapper appends its own data after it. */
struct Block
{
    // Reads the block and sets valid only at the end, so a header or length that does not fit
    // leaves text and trailer empty. Nine bytes is the least possible: four of magic, four of
    // length and the closing 0.
    explicit Block (const juce::MemoryBlock& component)
    {
        const auto* bytes = static_cast<const char*> (component.getData());
        const auto size = component.getSize();
        if (size < 9 || std::memcmp (bytes, "VC2!", 4) != 0)
            return;

        // The length counts the UTF-8 bytes of the text without the closing 0. With n = 100 the
        // text fills bytes 8 to 107, byte 108 must be 0 and the trailer starts at 109.
        const auto n = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
        // The size is tested first, which keeps the read of bytes[8 + n] inside the block.
        if (n + 9 > size || bytes[8 + n] != 0)
            return;

        text = juce::String::fromUTF8 (bytes + 8, (int) n);
        trailer.append (bytes + 9 + n, size - 9 - n);
        valid = true;
    }

    // Rebuilds the component state around another text. The length is computed anew and the
    // wrapper's trailer is kept byte for byte, so a test varies our part alone.
    juce::MemoryBlock withText (const juce::String& newText) const
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // writeInt stores little-endian, as the constructor reads it, and counts bytes rather than
        // characters.
        out.writeInt ((int) newText.getNumBytesAsUTF8());
        out.write (newText.toRawUTF8(), newText.getNumBytesAsUTF8());
        out.writeByte (0);
        out.write (trailer.getData(), trailer.getSize());
        return out.getMemoryBlock();
    }

    // Null when the text is not well-formed XML, so callers check before use.
    std::unique_ptr<juce::XmlElement> xml() const { return juce::parseXML (text); }

    bool valid = false;
    juce::String text;
    juce::MemoryBlock trailer;
};

class HostState : public orvahost::InstanceTest
{
protected:
    // Asks the fixture to call prepareToPlay in SetUp, so the saves and restores on plugin act on
    // a prepared instance.
    HostState() : InstanceTest (true) {}

    // Taking the array by reference to exactly 14 elements makes a set of another length a compile
    // error. One pump at the end serves all the edits.
    void setAll (juce::AudioPluginInstance& p, const char* const (&values)[14])
    {
        for (int i = 0; i < 14; ++i)
            setText (p, kNames[i], values[i]);
        pump();
    }

    // Compares what the parameters show now; it does not pump, so setAll or restore must have run
    // before.
    void expectAll (juce::AudioPluginInstance& p, const char* const (&values)[14])
    {
        for (int i = 0; i < 14; ++i)
        {
            auto* param = parameterNamed (p, kNames[i]);
            ASSERT_NE (param, nullptr);
            const juce::String want (values[i]);
            const auto got = param->getCurrentValueAsText();
            // Numeric texts are compared as floats, so that "9.5" matches a display of
            // "9.5000000". "ECHO" or "Off" contain other characters and must match exactly.
            if (want.containsOnly ("0123456789.-"))
                EXPECT_FLOAT_EQ (got.getFloatValue(), want.getFloatValue()) << kNames[i];
            else
                EXPECT_EQ (got, want) << kNames[i];
        }
    }

    juce::MemoryBlock save (juce::AudioPluginInstance& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }

    // Pumps after loading, so that updates left to the message loop are done before a check reads
    // the parameters.
    void restore (juce::AudioPluginInstance& p, const juce::MemoryBlock& state)
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
        pump();
    }
};
} // namespace

TEST_F (HostState, SaveChangeRestoreBringsEveryParameterBack)
{
    setAll (*plugin, kSetA);
    const auto saved = save (*plugin);

    // Moving to the second set, and checking that it arrived, proves that the restore has
    // something to undo.
    setAll (*plugin, kSetB);
    expectAll (*plugin, kSetB);

    restore (*plugin, saved);
    expectAll (*plugin, kSetA);

    // A project reopened in a new instance sounds the same.
    auto other = orvahost::createInstance();
    // This instance is never prepared, so the state has to load without prepareToPlay having been
    // called.
    ASSERT_NE (other, nullptr);
    restore (*other, saved);
    expectAll (*other, kSetA);
}

TEST_F (HostState, TheComponentStateIsOurBlock)
{
    setAll (*plugin, kSetA);
    const Block block (componentState (save (*plugin)));
    ASSERT_TRUE (block.valid);
    EXPECT_FALSE (block.text.containsAnyOf ("\r\n"));

    auto xml = block.xml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ORVA9");
    // Fourteen parameter elements and then the stores, which come last at index 14.
    EXPECT_EQ (xml->getNumChildElements(), 15);
    EXPECT_EQ (xml->getChildElement (14)->getTagName(), "STORES");

    auto* predelay = xml->getChildByAttribute ("id", "predelay");
    ASSERT_NE (predelay, nullptr);
    EXPECT_DOUBLE_EQ (predelay->getDoubleAttribute ("value"), 1100.0);
}

// Edits the XML of a saved state instead of working the panel, loads it into a second instance and
// saves that one again. What is read at the end has therefore passed through the plug-in's own
// reading and writing.
TEST_F (HostState, PanelStateAndStoresTravelWithTheState)
{
    const Block fresh (componentState (save (*plugin)));
    ASSERT_TRUE (fresh.valid);
    auto xml = fresh.xml();
    ASSERT_NE (xml, nullptr);

    xml->setAttribute ("uiScale3", 1.25);
    xml->setAttribute ("potPos", 0.25);
    xml->setAttribute ("selected", 3);
    xml->setAttribute ("potLinked", "1");
    xml->setAttribute ("potFn", 5);
    xml->setAttribute ("modified", "1");
    xml->setAttribute ("curStore", 4);
    xml->setAttribute ("lastRecall", 7);

    auto* stores = xml->getChildByName ("STORES");
    ASSERT_NE (stores, nullptr);
    // Stores are found by their "i" attribute, not by their position among the children.
    auto* s5 = stores->getChildByAttribute ("i", "5");
    ASSERT_NE (s5, nullptr);
    s5->setAttribute ("used", "1");
    s5->setAttribute ("prog", 13);
    s5->setAttribute ("pd", 42.0);
    s5->setAttribute ("decay", 2.5);
    s5->setAttribute ("high", -6);

    // Only the component part is exchanged; the host's wrapping comes from a real save, so the
    // host accepts the result.
    const auto edited = withComponentState (save (*plugin),
                                            fresh.withText (xml->toString (juce::XmlElement::TextFormat().singleLine())));

    auto other = orvahost::createInstance();
    ASSERT_NE (other, nullptr);
    restore (*other, edited);

    const Block back (componentState (save (*other)));
    ASSERT_TRUE (back.valid);
    auto got = back.xml();
    ASSERT_NE (got, nullptr);

    EXPECT_DOUBLE_EQ (got->getDoubleAttribute ("uiScale3"), 1.25);
    EXPECT_DOUBLE_EQ (got->getDoubleAttribute ("potPos"), 0.25);
    EXPECT_EQ (got->getIntAttribute ("selected"), 3);
    EXPECT_EQ (got->getIntAttribute ("potLinked"), 1);
    EXPECT_EQ (got->getIntAttribute ("potFn"), 2); // the pot always drives the decay
    EXPECT_EQ (got->getIntAttribute ("modified"), 1);
    EXPECT_EQ (got->getIntAttribute ("curStore"), 4);
    EXPECT_EQ (got->getIntAttribute ("lastRecall"), 7);

    auto* gotStores = got->getChildByName ("STORES");
    ASSERT_NE (gotStores, nullptr);
    // All nine stores are written, not just the one marked as used.
    EXPECT_EQ (gotStores->getNumChildElements(), 9);
    auto* g5 = gotStores->getChildByAttribute ("i", "5");
    ASSERT_NE (g5, nullptr);
    EXPECT_EQ (g5->getIntAttribute ("used"), 1);
    EXPECT_EQ (g5->getIntAttribute ("prog"), 13);
    EXPECT_DOUBLE_EQ (g5->getDoubleAttribute ("pd"), 42.0);
    EXPECT_DOUBLE_EQ (g5->getDoubleAttribute ("decay"), 2.5);
    EXPECT_EQ (g5->getIntAttribute ("high"), -6);
}

// Each case is loaded over set B while the damaged blocks derive from a save of set A, so a value
// that slipped through would show as a difference.
TEST_F (HostState, DamagedOrForeignBlocksChangeNothing)
{
    setAll (*plugin, kSetA);
    const auto hostState = save (*plugin);
    const Block block (componentState (hostState));
    ASSERT_TRUE (block.valid);

    // The same document under another plug-in's root tag, with a store that
    // would show if anything of it were taken.
    auto foreignXml = block.xml();
    ASSERT_NE (foreignXml, nullptr);
    foreignXml->setTagName ("OTHERVERB");
    foreignXml->setAttribute ("selected", 5);
    if (auto* stores = foreignXml->getChildByName ("STORES"))
        if (auto* s1 = stores->getChildByAttribute ("i", "1"))
            s1->setAttribute ("used", "1");
    // A parameter taken from this document would move: the pre-delay, for one, from 20 in set B to
    // 1.
    for (int i = 0; i < 13; ++i)
        if (auto* p = foreignXml->getChildElement (i))
            p->setAttribute ("value", 1.0);
    const auto foreignText = foreignXml->toString (juce::XmlElement::TextFormat().singleLine());

    juce::MemoryBlock garbage (4096);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random rng (1234);
    rng.fillBitsRandomly (garbage.getData(), garbage.getSize());

    juce::MemoryBlock zeroLength = block.withText (block.text);
    // Bytes 4 to 7 are the length. Zero there claims an empty text, yet byte 8 is still the first
    // character of the XML and not the closing 0.
    static_cast<char*> (zeroLength.getData())[4] = 0;
    static_cast<char*> (zeroLength.getData())[5] = 0;
    static_cast<char*> (zeroLength.getData())[6] = 0;
    static_cast<char*> (zeroLength.getData())[7] = 0;

    juce::MemoryBlock badMagic = block.withText (block.text);
    static_cast<char*> (badMagic.getData())[3] = '?';

    struct Case
    {
        const char* what;
        juce::MemoryBlock component;
    };
    // The header case keeps 8 bytes, magic and length, and has no text after them. The last case
    // has a correct length and terminator, so only the XML parsing can reject it.
    const Case cases[] = {
        { "another plug-in's state", block.withText (foreignText) },
        { "random bytes", garbage },
        { "only a header", juce::MemoryBlock (block.withText (block.text).getData(), 8) },
        { "wrong magic", badMagic },
        { "zero length", zeroLength },
        { "not XML", block.withText ("ORVA9 <PARAM id=") },
    };

    setAll (*plugin, kSetB);
    // The reference is taken under set B, after the damaged blocks were built.
    const Block before (componentState (save (*plugin)));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The wrapping from hostState stays intact, so the bad bytes get as far as the plug-in
        // instead of stopping in the host.
        restore (*plugin, withComponentState (hostState, c.component));
        expectAll (*plugin, kSetB);

        const Block after (componentState (save (*plugin)));
        // Comparing the whole text also covers the panel state and the stores, which expectAll
        // does not see.
        EXPECT_EQ (after.text, before.text);
    }
}
