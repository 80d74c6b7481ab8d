// The panel menu: sizes, copying a sound between instances, exporting and
// importing the stores.

#include "EditorDriver.h"
#include "processor/SoundText.h"
#include "support/FrontPanelProbe.h"
#include "support/TestHome.h"

#include <vector>

namespace
{
using edtest::GestureCounter;

// Values are collected in table order, so two results can be compared element by element and a
// single changed parameter makes them differ.
std::vector<float> allParams (const OrvaProcessor& p)
{
    std::vector<float> v;
    for (const auto& row : orva::kParameters)
        v.push_back (p.param (row.param));
    return v;
}

// Comparing the XML text covers the content of all stores at once, without naming their fields.
juce::String storesXml (const OrvaProcessor& p)
{
    return p.panel.storesTree().toXmlString();
}

struct SizeCase
{
    int w, h;
    std::vector<int> percents;
};
} // namespace

TEST (PanelMenuSizes, OnlyThoseThatFitTheWorkAreaAndTheLimits)
{
    // At 75 percent the panel is 1906.5 wide before rounding and fits 1920, while 100 percent
    // needs 2542. 150 percent needs 3813 and fits 3840. An area of 1200 is narrower than even the
    // 1271 of 50 percent, so no size is offered.
    const SizeCase cases[] = {
        { 1920, 1040, { 50, 75 } },
        { 3840, 2100, { 50, 75, 100, 125, 150 } },
        { 2560, 1400, { 50, 75, 100 } },
        { 1200, 800, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        std::vector<int> got;
        for (const auto& [percent, size] : OrvaEditor::menuSizes (juce::Rectangle<int> (0, 0, c.w, c.h)))
        {
            got.push_back (percent);
            EXPECT_EQ (size.width, juce::roundToInt (2542.0f * (float) percent / 100.0f));
            EXPECT_EQ (size.height, juce::roundToInt (464.0f * (float) percent / 100.0f));
        }
        // Comparing the whole list also checks the order of the sizes and that none is offered
        // twice.
        EXPECT_EQ (got, c.percents);
    }
}

// Adds a second processor to the fixture's own, as the target of a paste or import. It has no
// editor; tests that need one create it locally, so that it is gone before the processor is.
class PanelMenuTest : public edtest::EditorTest
{
protected:
    OrvaProcessor other;
};

TEST_F (PanelMenuTest, SizeItemsResizeTheEditorAndTheScaleIsKept)
{
    // The menu item's number carries the percentage as an offset from the base, so base + 50 means
    // 50 percent: 1271 by 232. The scale is stored in the processor, where a later editor picks it
    // up.
    editor->menuChosen (OrvaEditor::sizeItemBase + 50);
    EXPECT_EQ (editor->getWidth(), 1271);
    EXPECT_EQ (editor->getHeight(), 232);
    EXPECT_FLOAT_EQ (proc.uiScale, 0.5f);

    editor->menuChosen (OrvaEditor::fittingSizeItem);
    // The expected size is worked out from the display of the machine running the test, as it
    // differs from one to the next. Without a display, chooseSize() is given no area.
    const auto fit = OrvaEditor::chooseSize (0.0f, juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                                                       ? std::optional (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea)
                                                       : std::nullopt);
    EXPECT_EQ (editor->getWidth(), fit.width);
}

TEST_F (PanelMenuTest, CopyAndPasteMoveASoundBetweenInstancesThroughTheHost)
{
    // Programs are numbered from 0 here but from 1 in the text, so program 6 is written as
    // program=7.
    proc.panel.loadProgram (6); // ECHO, with echo B edited
    proc.setParam (orva::Param::predelay, 740.0f);
    proc.setParam (orva::Param::decay, 6.6f);
    proc.setParam (orva::Param::low, -3.0f);
    proc.setParam (orva::Param::high, -5.0f);
    proc.setParam (orva::Param::predelayB, 215.0f);
    proc.setParam (orva::Param::decayB, 1.7f);
    proc.setParam (orva::Param::lowB, 4.0f);
    proc.setParam (orva::Param::highB, -1.0f);
    const auto text = orva::sound::toText (proc);
    EXPECT_EQ (text, "ORVA9 sound: program=7 predelay=740 decay=6.6 low=-3 high=-5 predelayB=215 decayB=1.7 lowB=4 highB=-1");

    OrvaEditor otherEditor (other);
    // The target starts with another program and its own input level, so the program has to come
    // from the text and the level has to survive the paste.
    other.panel.loadProgram (12);
    other.setParam (orva::Param::in, 3.0f);
    GestureCounter host;
    // The counter is attached only after the set-up, so it sees nothing but the paste.
    other.addListener (&host);
    ASSERT_TRUE (otherEditor.pasteSound (text));
    other.removeListener (&host);

    for (const auto& row : orva::kParameters)
    {
        // Rows without a sound key are not carried by the text and may differ between the two
        // instances.
        if (row.soundKey == nullptr)
            continue;
        EXPECT_FLOAT_EQ (other.param (row.param), proc.param (row.param)) << row.id;
    }
    EXPECT_EQ (other.panel.currentProgram(), 6);
    // The program number is also held in an atomic for the audio side, which must agree with the
    // panel after the paste.
    EXPECT_EQ (other.audioProgram.load(), 6);
    EXPECT_FLOAT_EQ (other.param (orva::Param::in), 3.0f); // not part of a sound
    EXPECT_TRUE (other.panel.modified());
    EXPECT_EQ (other.panel.curStore(), 0);
    // Nine is the number of fields in the text: the program and eight values. Each gesture that is
    // opened must be closed again.
    EXPECT_EQ (host.begun, 9);
    EXPECT_EQ (host.ended, 9);
    EXPECT_TRUE (otherEditor.noticeText().contains ("Pasted: program 7 ECHO"));
    EXPECT_EQ (orva::sound::toText (other), text);
}

TEST_F (PanelMenuTest, TextThatIsNoSoundChangesNothingAndSaysWhy)
{
    struct Bad
    {
        const char* text;
        const char* why;
    };
    // Each row spoils one thing in an otherwise plausible text. Programs 0 and 19 lie beyond the
    // two ends of the range, 0.5 is refused because low takes whole numbers, and "1e3" and "nan"
    // are refused although common float parsers read them. In the last row both pre-delays are 401
    // but only predelayB is named, so limits belong to the field.
    const Bad bad[] = {
        { "", "does not begin" },
        { "hello", "does not begin" },
        { "ORVA9 sound: program=7 predelay=740 decay=6.6 low=-3 high=-5 predelayB=215 decayB=1.7 lowB=4", "highB is missing" },
        { "ORVA9 sound: program=19 predelay=0 decay=1 low=0 high=0 predelayB=0 decayB=1 lowB=0 highB=0", "program=19 is outside" },
        { "ORVA9 sound: program=0 predelay=0 decay=1 low=0 high=0 predelayB=0 decayB=1 lowB=0 highB=0", "program=0 is outside" },
        { "ORVA9 sound: program=2 predelay=0 decay=10 low=0 high=0 predelayB=0 decayB=1 lowB=0 highB=0", "decay=10 is outside" },
        { "ORVA9 sound: program=2 predelay=0 decay=1 low=0 high=1 predelayB=0 decayB=1 lowB=0 highB=0", "high=1 is outside" },
        { "ORVA9 sound: program=2 predelay=0 decay=1 low=0.5 high=0 predelayB=0 decayB=1 lowB=0 highB=0", "not a whole number" },
        { "ORVA9 sound: program=2 predelay=1e3 decay=1 low=0 high=0 predelayB=0 decayB=1 lowB=0 highB=0", "not a number" },
        { "ORVA9 sound: program=2 predelay=nan decay=1 low=0 high=0 predelayB=0 decayB=1 lowB=0 highB=0", "not a number" },
        { "ORVA9 sound: program=2 program=3 predelay=0 decay=1 low=0 high=0 predelayB=0 decayB=1 lowB=0 highB=0", "given twice" },
        { "ORVA9 sound: program=2 mix=50 predelay=0 decay=1 low=0 high=0 predelayB=0 decayB=1 lowB=0 highB=0", "not a field" },
        { "ORVA9 sound: program=2 predelay=401 decay=1 low=0 high=0 predelayB=401 decayB=1 lowB=0 highB=0", "predelayB=401 is outside" },
    };

    proc.panel.loadProgram (3);
    proc.setParam (orva::Param::decay, 5.5f);
    // The edit above may have marked the sound as modified. The mark is cleared so that a refused
    // paste which set it would be noticed.
    orvatest::panelState (proc).modified = false;
    const auto before = allParams (proc);
    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.text);
        EXPECT_FALSE (editor->pasteSound (b.text));
        // Many of the rows hold valid fields beside the bad one, so equality here means that the
        // text is not applied in part.
        EXPECT_EQ (allParams (proc), before);
        EXPECT_FALSE (proc.panel.modified());
        EXPECT_TRUE (editor->noticeText().startsWith ("Nothing pasted")) << editor->noticeText();
        EXPECT_TRUE (editor->noticeText().contains (b.why)) << editor->noticeText();
    }
}

TEST_F (PanelMenuTest, ExportedStoresImportIntoAnotherInstance)
{
    proc.panel.loadProgram (2);
    proc.setParam (orva::Param::decay, 3.3f);
    // Function 5 is the store command: a digit names the store and "#" writes the current sound to
    // it. The stores array is indexed by that same number, hence stores[4].
    proc.panel.selectFunction (5);
    proc.panel.pressKey ("4");
    proc.panel.pressKey ("#");
    ASSERT_TRUE (proc.panel.stores()[4].used);

    const auto file = juce::File (orvatest::testHome()).getChildFile ("exported stores.xml");
    editor->exportStoresTo (file);
    EXPECT_TRUE (editor->noticeText().contains ("The nine stores are in")) << editor->noticeText();

    orvatest::panelState (other).stores[7].used = true; // replaced by the file's empty store 7
    OrvaEditor otherEditor (other);
    otherEditor.importStoresFrom (file);
    EXPECT_TRUE (otherEditor.noticeText().contains ("are now the nine stores")) << otherEditor.noticeText();
    EXPECT_EQ (storesXml (other), storesXml (proc));

    // The import is kept in the stores file like a store command.
    OrvaProcessor third;
    // The third processor is created after the import and gets no further call, so its stores can
    // only have been read while it was constructed.
    EXPECT_EQ (storesXml (third), storesXml (proc));
}

TEST_F (PanelMenuTest, ABadStoresFileChangesNothingAndSaysWhy)
{
    struct Bad
    {
        const char* name;
        juce::String content; // written as is; empty name: no file at all
        const char* why;
    };
    // A store numbered 12 is well-formed XML but no usable store, so the file as a whole is
    // refused. The last content is 8 * 200000 = 1.6 million characters and has no closing tags
    // either; the notice must name the size, not the XML.
    const Bad bad[] = {
        { nullptr, {}, "there is no file" },
        { "not-xml.xml", "this is not a stores file", "not a readable XML document" },
        { "other-root.xml", "<ORVA9><S i=\"1\" used=\"1\"/></ORVA9>", "not an ORVA9 stores file" },
        { "no-stores.xml", "<STORES><S i=\"12\" used=\"1\"/></STORES>", "holds no store numbered 1 to 9" },
        { "entities.xml", "<!DOCTYPE STORES [<!ENTITY a \"aaaa\">]><STORES><S i=\"1\" used=\"&a;\"/></STORES>", "not a readable XML document" },
        { "huge.xml", juce::String::repeatedString ("<STORES>", 200000), "far too large" },
    };

    // Store 2 gets recognisable content first, so that an import which emptied the stores before
    // failing would show in the comparison.
    orvatest::panelState (proc).stores[2].used = true;
    orvatest::panelState (proc).stores[2].decay = 7.7f;
    const auto before = storesXml (proc);
    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.why);
        auto file = juce::File (orvatest::testHome()).getChildFile (b.name != nullptr ? b.name : "absent.xml");
        if (b.name != nullptr)
        {
            // If the file could not be written, the import would fail for the wrong reason, so the
            // test stops here.
            ASSERT_TRUE (file.replaceWithText (b.content));
        }
        editor->importStoresFrom (file);
        EXPECT_EQ (storesXml (proc), before);
        EXPECT_TRUE (editor->noticeText().startsWith ("Nothing imported")) << editor->noticeText();
        EXPECT_TRUE (editor->noticeText().contains (b.why)) << editor->noticeText();
    }
}

TEST_F (PanelMenuTest, KeysOpenTheShortcutsAndEscapePutsThemAway)
{
    typeKey (juce::KeyPress::F1Key, 0);
    EXPECT_TRUE (editor->noticeText().contains ("Tab, Shift+Tab"));
    typeKey (juce::KeyPress::escapeKey, 0);
    EXPECT_TRUE (editor->noticeText().isEmpty());
    // The key code is that of the slash while the typed character is "?", the pair a keyboard
    // sends when "?" is Shift and slash.
    typeKey ('/', '?');
    EXPECT_FALSE (editor->noticeText().isEmpty());
    click (edtest::buttonCentre (1)); // a click on the panel puts it away too, and still works
    EXPECT_TRUE (editor->noticeText().isEmpty());
    EXPECT_EQ (proc.panel.selected(), 0);
}
