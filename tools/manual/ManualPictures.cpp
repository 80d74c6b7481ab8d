// manual_pictures: the manual's pictures of the panel, rendered by the editor
// itself, and the manual's table of controls, written from the control table.
//
//   manual_pictures DOCS_FOLDER [--check]
//
// Writes DOCS_FOLDER/images/*.png and rewrites the part of DOCS_FOLDER/manual.md
// between the "controls" markers. With --check nothing is written: the exit
// code is 1 when a committed file differs from what would be written.

#include <juce_gui_basics/juce_gui_basics.h>

#include "ArtKit.h"
#include "HeadlessJuce.h"
#include "editor/OrvaEditor.h"
#include "editor/PanelLayout.h"
#include "processor/OrvaProcessor.h"
#include "support/FrontPanelProbe.h"

#include <functional>
#include <iostream>

namespace
{
// Used both as the editor's scale in renderPanel and in toPicture. The two must agree, or the
// numbered badges and the display crop would no longer line up with the rendered panel.
constexpr float pictureScale = 0.6f;
// A fixed time instead of a clock, so that repeated runs paint the same moment and --check can
// compare the pictures byte for byte.
constexpr juce::uint32 pictureTime = 1040; // the lit half of the blink
// run looks for both markers in manual.md as exact text, and controlsTable writes them back.
// Changing the wording here means changing it in the manual too, or run stops with code 2.
constexpr const char* beginMarker = "<!-- controls:begin (written by tools/manual from the control table) -->";
constexpr const char* endMarker = "<!-- controls:end -->";

// Builds a fresh processor and editor for each picture, so no key press or loaded program carries
// over from one to the next. One tick at the fixed time is followed by painting straight into an
// image, with no window.
juce::Image renderPanel (const std::function<void (OrvaProcessor&)>& setUp)
{
    OrvaProcessor proc;
    // The scale and the state from setUp are in place before the editor is constructed, and the
    // image then takes its size from the editor.
    proc.uiScale = pictureScale;
    setUp (proc);
    OrvaEditor editor (proc);
    editor.tick (pictureTime);

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
    return image;
}

// Converts panel units to picture pixels, relative to the corner of the visible area. A point 100
// units to the right of L::visible.x lands at pixel 60.
juce::Point<float> toPicture (float x, float y)
{
    return { (x - L::visible.x) * pictureScale, (y - L::visible.y) * pictureScale };
}

/** Where a control's number sits: its upper left corner, inside knobs. */
juce::Point<float> badgeAnchor (const L::Control& c)
{
    // A circle filling a square box crosses the diagonal about 0.146 of the side in from the
    // corner, so 0.15 puts the badge on the knob's rim and not in the empty corner.
    if (c.kind == L::Kind::knob)
        return toPicture (c.area.x + 0.15f * c.area.w, c.area.y + 0.15f * c.area.h);
    if (c.kind == L::Kind::window)
        return toPicture (c.area.x - 2.0f, c.area.y + 6.0f);
    return toPicture (c.area.x + 4.0f, c.area.y + 4.0f);
}

// The numbers are index + 1 in L::controls, the same rule as in controlsTable and in the name
// check in run. Reordering that table renumbers the picture and the rows together, and the prose
// must follow.
void drawCallouts (juce::Image& image, const art::Fonts& fonts)
{
    juce::Graphics g (image);
    const auto font = art::makeFont (fonts.sansBold, 11.0f);
    for (int i = 0; i < L::numControls; ++i)
    {
        const auto centre = badgeAnchor (L::controls[i]);
        // The radius is in picture pixels, since badgeAnchor has already applied the scale.
        const auto r = 9.0f;
        // The shadow goes first so that the badge covers it: 19 pixels wide against the badge's
        // 18, with its centre 1.5 pixels lower.
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (centre.x - r - 0.5f, centre.y - r + 1.0f, 2.0f * r + 1.0f, 2.0f * r + 1.0f);
        g.setColour (juce::Colour (0xffe2d8bb));
        g.fillEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
        g.setColour (juce::Colour (0xff26231f));
        g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 1.0f);
        g.fillPath (art::textPathCentred (font, juce::String (i + 1), centre));
    }
}

/** The display and the buttons under it. */
juce::Image displayPart (const juce::Image& panel)
{
    const auto tl = toPicture (600.0f, 100.0f), br = toPicture (1935.0f, 412.0f);
    // Rounding outwards keeps partly covered edge pixels. The clipped image still refers to the
    // whole panel's pixels, so the copy makes the part independent of it.
    return panel.getClippedImage (juce::Rectangle<float> (tl, br).getSmallestIntegerContainer()).createCopy();
}

// Encodes into memory, so that run can compare the bytes with the file on disk before deciding to
// write.
juce::MemoryBlock png (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat format;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::String controlsTable()
{
    juce::String s;
    // The text starts with the begin marker and ends with the end marker, exactly the span that
    // run cuts out, so the next run finds the markers again.
    s << beginMarker << "\n\n| No. | Control | What it does |\n|---:|---|---|\n";
    for (int i = 0; i < L::numControls; ++i)
        s << "| " << (i + 1) << " | " << L::controls[i].name << " | "
          << juce::String (L::controls[i].does).replace ("|", "\\|") << " |\n";
    s << "\n"
      << endMarker;
    return s;
}

// A target file and the full content it should have. All of them are collected before the first
// write.
struct Output
{
    juce::File file;
    juce::MemoryBlock bytes;
};

// Returns 2 when the fonts or the manual's markers cannot be used, 1 for a wrong control name, a
// stale file or a failed write, and 0 otherwise.
int run (const juce::File& docs, bool check)
{
    art::Fonts fonts;
    juce::String error;
    if (! fonts.load (juce::File ("/usr/share/fonts/truetype/dejavu"), error))
    {
        std::cerr << "manual_pictures: " << error << "\n";
        return 2;
    }

    std::vector<Output> outputs;
    const auto images = docs.getChildFile ("images");

    auto callouts = renderPanel ([] (OrvaProcessor& p) {
        p.panel.loadProgram (12);
        p.panel.selectFunction (2);
    });
    drawCallouts (callouts, fonts);
    outputs.push_back ({ images.getChildFile ("panel-callouts.png"), png (callouts) });

    // What the display looks like while typing, after a refused entry, once
    // edited, and with echo B selected.
    const std::pair<const char*, std::function<void (OrvaProcessor&)>> states[] = {
        { "display-typing.png", [] (OrvaProcessor& p) { p.panel.loadProgram (2); p.panel.selectFunction (2); p.panel.pressKey ("2"); p.panel.pressKey ("*"); p.panel.pressKey ("5"); } },
        { "display-error.png", [] (OrvaProcessor& p) { p.panel.loadProgram (2); p.panel.selectFunction (2); p.panel.pressKey ("2"); p.panel.pressKey ("5"); p.panel.pressKey ("#"); orvatest::panelState (p).errorUntil = pictureTime + 1200; } },
        { "display-edited.png", [] (OrvaProcessor& p) { p.panel.loadProgram (2); p.panel.selectFunction (2); p.panel.nudge (1); } },
        { "display-echo-b.png", [] (OrvaProcessor& p) { p.panel.loadProgram (6); p.panel.pressKey ("B"); p.panel.selectFunction (1); } },
    };
    // Each state gets its own processor through renderPanel. The refused entry sets errorUntil to
    // 1040 + 1200 = 2240, which lies after the time given to tick.
    for (const auto& [name, setUp] : states)
        outputs.push_back ({ images.getChildFile (name), png (displayPart (renderPanel (setUp))) });

    // The manual's table of controls.
    const auto manual = docs.getChildFile ("manual.md");
    auto text = manual.loadFileAsString();
    const auto from = text.indexOf (beginMarker), to = text.indexOf (endMarker);
    // indexOf gives -1 for a missing marker, so this catches either one missing as well as the two
    // in the wrong order. A manual that cannot be read loads as empty text and ends here too.
    if (from < 0 || to < from)
    {
        std::cerr << "manual_pictures: " << manual.getFullPathName() << " has no controls markers\n";
        return 2;
    }
    // strlen counts bytes and substring counts characters; they agree because the marker is plain
    // ASCII.
    text = text.substring (0, from) + controlsTable() + text.substring (to + (int) strlen (endMarker));

    // The prose names controls by their numbers in the picture, "**Decay time** (10)";
    // each such name must be that row's.
    int wrongNames = 0, checkedNames = 0;
    // Takes the "**" marks in pairs. Setting at to the closing mark makes the next search start
    // behind it, so a closing mark is not taken for an opening one.
    for (int at = text.indexOf ("**"); at >= 0; at = text.indexOf (at + 2, "**"))
    {
        const auto close = text.indexOf (at + 2, "**");
        if (close < 0)
            break;
        const auto name = text.substring (at + 2, close);
        // Six characters hold a space, the brackets and up to three digits, as in " (10)" or "
        // (100)". Bold text followed by anything else is not counted as a reference.
        const auto after = text.substring (close + 2, close + 8);
        const auto number = after.fromFirstOccurrenceOf (" (", false, false).upToFirstOccurrenceOf (")", false, false);
        if (after.startsWith (" (") && after.containsChar (')') && number.isNotEmpty() && number.containsOnly ("0123456789"))
        {
            const auto n = number.getIntValue();
            ++checkedNames;
            // The range is tested first, so the table is not indexed with a number outside it.
            if (n < 1 || n > L::numControls || name != L::controls[n - 1].name)
            {
                std::cout << "manual.md: \"" << name << "\" (" << n << ") is not control " << n << "\n";
                ++wrongNames;
            }
        }
        at = close;
    }
    // Finding no reference at all also fails, because the check would then have compared nothing.
    // This comes before the write loop, so no file has been touched yet.
    if (wrongNames > 0 || checkedNames == 0)
        return 1;
    juce::MemoryBlock manualBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    outputs.push_back ({ manual, manualBytes });

    int stale = 0;
    for (const auto& o : outputs)
    {
        juce::MemoryBlock existing;
        // A file that cannot be loaded counts as different: stale with --check, otherwise written.
        const bool same = o.file.loadFileAsData (existing) && existing == o.bytes;
        if (check)
        {
            if (! same)
            {
                std::cout << "stale: " << o.file.getFullPathName() << "\n";
                ++stale;
            }
            continue;
        }
        // Files that already match are left alone. A failed write returns at once, and the outputs
        // before it stay written.
        if (! same)
        {
            o.file.getParentDirectory().createDirectory();
            if (! o.file.replaceWithData (o.bytes.getData(), o.bytes.getSize()))
            {
                std::cerr << "manual_pictures: cannot write " << o.file.getFullPathName() << "\n";
                return 1;
            }
        }
        std::cout << o.file.getFullPathName() << (same ? " (unchanged)" : " (written)") << "\n";
    }

    if (check)
    {
        if (stale > 0)
            std::cout << stale << " file(s) differ from what the editor renders now; rebuild the target manual_pictures\n";
        else
            std::cout << "the manual's pictures and table of controls are what the editor renders\n";
    }
    return stale > 0 ? 1 : 0;
}
} // namespace

int main (int argc, char** argv)
{
    orvatools::keepJuceHeadless();
    // Must outlive the images, fonts and editors, all of which are created and destroyed inside
    // run.
    juce::ScopedJuceInitialiser_GUI gui;
    if (argc < 2)
    {
        std::cerr << "usage: manual_pictures DOCS_FOLDER [--check]\n";
        return 2;
    }
    const bool check = argc > 2 && juce::String (argv[2]) == "--check";
    // A relative folder is resolved against the working directory; an absolute path is used as it
    // is.
    return run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), check);
}
