// snapshot: the ORVA9 front panel for one panel state, rendered into a PNG.
//
//   snapshot --out panel.png [--scale 0.5891424] [--program 12] [--function 2]
//            [--keys "3.5"] [--power off] [--press button:3|key:7] [--held 5]
//            [--peak 0.5] [--overload] [--time 1000]
//
// The state is reached through the panel operations the editor itself calls
// (loadProgram, selectFunction, pressKey, a real press for --press), then one
// refresh tick at --time (milliseconds; blink phase) and one full paint.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include "HeadlessJuce.h"
#include "editor/OrvaEditor.h"
#include "editor/PanelLayout.h"
#include "processor/OrvaProcessor.h"

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: snapshot --out FILE.png [--scale S] [--program 1..18] [--function 0..6]\n"
                 "                [--keys KEYS] [--power on|off] [--press button:N|key:L] [--held L]\n"
                 "                [--peak V] [--overload] [--time MS]\n";
    return 2;
}

// Builds a left click at a point given in panel coordinates. The visible corner is subtracted
// before scaling: with a corner at x 100 and scale 0.5, panel x 300 becomes 100 in the editor.
juce::MouseEvent pressAt (OrvaEditor& editor, juce::Point<float> panel)
{
    const auto pos = (panel - juce::Point<float> (L::visible.x, L::visible.y)) * editor.currentScale();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &editor, &editor, now, pos, now, 1, false };
}

// Returns 2 when --out is missing, 1 when the image cannot be written and 0 on success. Options
// are applied in the order of this code, whatever their order on the command line.
int run (const juce::StringArray& args)
{
    // Gives the argument after the first occurrence of name, or an empty string when the option is
    // absent or last.
    auto value = [&] (const char* name) {
        const int i = args.indexOf (name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : juce::String();
    };

    const auto out = value ("--out");
    if (out.isEmpty())
        return usage();

    OrvaProcessor proc;
    if (const auto s = value ("--scale"); s.isNotEmpty())
        proc.uiScale = s.getFloatValue();
    else
        proc.uiScale = 0.5891424f;

    // Programs count from 1 on the command line and from 0 in the panel, so --program 12 loads
    // index 11.
    if (const auto p = value ("--program"); p.isNotEmpty())
        proc.panel.loadProgram (p.getIntValue() - 1);
    if (const auto f = value ("--function"); f.isNotEmpty())
        proc.panel.selectFunction (f.getIntValue());
    // One press per character: "3.5" is three presses, and an absent option gives none.
    for (auto c : value ("--keys"))
        proc.panel.pressKey (juce::String::charToString (c));
    if (value ("--power") == "off")
        proc.setParam (orva::Param::power, 0.0f);
    // No audio is processed here, so the peak and overload state are set directly.
    if (const auto v = value ("--peak"); v.isNotEmpty())
        proc.peakLevel = v.getFloatValue();
    if (args.contains ("--overload"))
        proc.overload = true;

    OrvaEditor editor (proc);

    if (const auto press = value ("--press"); press.isNotEmpty())
    {
        juce::Point<float> at;
        const auto what = press.upToFirstOccurrenceOf (":", false, false);
        const auto which = press.fromFirstOccurrenceOf (":", false, false);
        // Button numbers are clamped to 0 to 9, so button:12 presses button 9. Other prefixes look
        // for a key by its label.
        if (what == "button")
            at = { L::fnX[juce::jlimit (0, 9, which.getIntValue())], 360.0f };
        else
            for (const auto& k : L::keys)
                if (which == k.label)
                    at = { k.x, k.y };
        // No mouse-up follows, so the press is still in force when the image is painted.
        editor.mouseDown (pressAt (editor, at));
    }
    if (const auto held = value ("--held"); held.isNotEmpty())
        editor.keyPressed (juce::KeyPress (0, juce::ModifierKeys(), held[0]));

    const auto time = value ("--time");
    // Without --time the tick uses the running clock, so blinking parts can differ between runs; a
    // fixed time makes them repeatable.
    editor.tick (time.isNotEmpty() ? (juce::uint32) time.getLargeIntValue() : juce::Time::getMillisecondCounter());

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    // getChildFile() returns an absolute path unchanged, so --out may be relative or absolute.
    juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (out));
    // FileOutputStream appends to an existing file, so an old image left in place would stay in
    // front of the new data.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "snapshot: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << " " << image.getWidth() << "x" << image.getHeight() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    orvatools::keepJuceHeadless(); // renders into an image, never into a window
    // Must exist before the editor is created and outlive it, so it is held here around the whole
    // of run().
    juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return run (args);
}
