// orva_artwork: renders the three panel pictures of the editor.
//
//   orva_artwork <output folder> [<font folder>]
//
// writes panel_bg.png, toggle_on.png and toggle_off.png into the output
// folder. The fonts are DejaVu Sans from Debian's fonts-dejavu-core; the
// same build and fonts always give byte-identical files.

#include "PanelArt.h"
#include "ToggleArt.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: orva_artwork <output folder> [<font folder>]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fontDir (argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                       : juce::File ("/usr/share/fonts/truetype/dejavu"));

    art::Fonts fonts;
    juce::String error;
    if (! fonts.load (fontDir, error))
    {
        std::cerr << "orva_artwork: " << error << "\n";
        return 1;
    }
    if (! outDir.createDirectory())
    {
        std::cerr << "orva_artwork: cannot create " << outDir.getFullPathName() << "\n";
        return 1;
    }

    const std::pair<const char*, juce::Image> pictures[] = {
        { "panel_bg.png", art::renderPanel (fonts) },
        { "toggle_on.png", art::renderToggle (true) },
        { "toggle_off.png", art::renderToggle (false) },
    };
    for (const auto& [name, image] : pictures)
    {
        const auto file = outDir.getChildFile (name);
        if (! writePng (image, file))
        {
            std::cerr << "orva_artwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
