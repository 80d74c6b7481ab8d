// guihost: opens ORVA9's editor in a real window and reports what the unit does.
//
//   guihost --state FILE [--scale S]
//
// Every 40 ms the panel state is written to FILE (key=value lines, replaced
// atomically). Creating FILE.quit closes the window and ends the program after
// a last report. No audio runs; the processor is driven only by the editor.

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/OrvaEditor.h"
#include "processor/OrvaProcessor.h"

#include <iostream>

namespace
{
class HostWindow : public juce::DocumentWindow,
                   private juce::Timer
{
public:
    HostWindow (OrvaProcessor& p, juce::File stateFile)
        : juce::DocumentWindow ("ORVA9 guihost", juce::Colours::black, juce::DocumentWindow::closeButton),
          proc (p),
          state (std::move (stateFile)),
          quitFile (state.getSiblingFile (state.getFileName() + ".quit"))
    {
        editor.reset (dynamic_cast<OrvaEditor*> (proc.createEditor()));
        setUsingNativeTitleBar (true);
        setContentNonOwned (editor.get(), true);
        setTopLeftPosition (16, 16);
        setVisible (true);
        startTimer (40);
    }

    ~HostWindow() override
    {
        stopTimer();
        clearContentComponent();
        editor.reset();
    }

    void closeButtonPressed() override { finish(); }

private:
    void timerCallback() override
    {
        report();
        if (quitFile.existsAsFile())
            finish();
    }

    void finish()
    {
        stopTimer();
        report();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    void report()
    {
        const auto area = editor->getScreenBounds();
        juce::String s;
        s << "editor=" << area.getX() << " " << area.getY() << " " << area.getWidth() << " " << area.getHeight() << "\n"
          << "scale=" << juce::String (editor->currentScale(), 7) << "\n"
          << "uiScale=" << juce::String (proc.uiScale, 7) << "\n"
          << "program=" << proc.currentProgram << "\n"
          << "selected=" << proc.selected << "\n"
          << "entry=" << proc.entry << "\n"
          << "entryActive=" << (int) proc.entryActive << "\n"
          << "power=" << proc.param ("power") << "\n"
          << "in=" << proc.param ("in") << "\n"
          << "out=" << proc.param ("out") << "\n"
          << "decay=" << proc.param ("decay") << "\n"
          << "potPos=" << proc.potPos << "\n"
          << "nudgeDir=" << proc.nudgeDir << "\n"
          << "focused=" << (int) editor->hasKeyboardFocus (true) << "\n"
          << "progText=" << editor->shownDisplay().progText << "\n"
          << "nameText=" << editor->shownDisplay().nameText << "\n";
        const auto temp = state.getSiblingFile (state.getFileName() + ".tmp");
        if (temp.replaceWithText (s, false, false, "\n"))
            temp.moveFileTo (state);
    }

    OrvaProcessor& proc;
    std::unique_ptr<OrvaEditor> editor;
    juce::File state, quitFile;
};
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    const int s = args.indexOf ("--state");
    if (s < 0 || s + 1 >= args.size())
    {
        std::cerr << "usage: guihost --state FILE [--scale S]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    {
        OrvaProcessor proc;
        if (const int k = args.indexOf ("--scale"); k >= 0 && k + 1 < args.size())
            proc.uiScale = args[k + 1].getFloatValue();

        HostWindow window (proc, juce::File::getCurrentWorkingDirectory().getChildFile (args[s + 1]));
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}
