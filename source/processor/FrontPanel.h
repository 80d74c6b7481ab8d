#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterTable.h"
#include "processor/Store.h"

#include <array>
#include <cstdint>

class OrvaProcessor;

/** The unit's front panel: keypad, function and step buttons, data pot,
    display and the nine user stores. Its state is its own; the editor, the
    state block and the sound text read it through the accessors and change it
    only through the operations. Everything here runs on the message thread;
    the sound changes only through the processor's parameters, so the host
    hears of every edit. */
class FrontPanel
{
public:
    /** Everything the front panel shows at one moment, built by makeDisplay(). */
    struct Display
    {
        juce::String progText, predelayText, decayText, lowText, highText,
            storeText, recallText, stepDownText, stepUpText, nameText;
        std::array<bool, 10> lamp {};
        std::array<bool, 10> blink {};
        bool off = false;
        bool modified = false;
    };

    /** What a saved state keeps of the panel besides the program and the
        stores: the pot, the selected function and where the sound came from. */
    struct Saved
    {
        float potPos = 0.5f;
        int selected = 0;
        bool potLinked = false;
        int potFn = 2;
        bool modified = false;
        int curStore = 0;
        int lastRecall = 0;
    };

    explicit FrontPanel (OrvaProcessor& owner) : proc (owner) {}

    //==============================================================================
    int currentProgram() const noexcept { return state.currentProgram; }
    int selected() const noexcept { return state.selected; }
    float potPos() const noexcept { return state.potPos; }
    bool potLinked() const noexcept { return state.potLinked; }
    int potFn() const noexcept { return state.potFn; }
    bool entryActive() const noexcept { return state.entryActive; }
    const juce::String& entry() const noexcept { return state.entry; }
    uint32_t errorUntil() const noexcept { return state.errorUntil; }
    uint32_t nudgeStart() const noexcept { return state.nudgeStart; }
    uint32_t nudgeLast() const noexcept { return state.nudgeLast; }
    int nudgeDir() const noexcept { return state.nudgeDir; }
    bool modified() const noexcept { return state.modified; }
    int curStore() const noexcept { return state.curStore; }
    int lastRecall() const noexcept { return state.lastRecall; }
    /** Stores 1 to 9 by number; index 0 is never used. */
    const std::array<orva::Store, 10>& stores() const noexcept { return state.stores; }

    //==============================================================================
    Display makeDisplay (uint32_t nowMs) const;
    void pressKey (const juce::String& key);
    void selectFunction (int fn);
    void togglePower();
    void potMoved (float pos);
    void nudge (int dir);
    void pressLink();
    void startStep (int dir);
    void stopStep();
    void stepOnce (int dir);
    void repeatStep (uint32_t nowMs);
    void loadProgram (int index);

    /** The panel's program number follows a program that was set elsewhere
        (the host's own editor, automation, a restored state). */
    void followProgram (int index);
    /** A sound that came from outside the stores (a pasted sound text) is
        running: it counts as edited and in no store. */
    void markUnstored();

    Saved saved() const;
    /** Takes the saved part of a state back; no half-typed entry, error or
        held step survives it. */
    void restore (const Saved& saved);

    // User stores and their file
    juce::ValueTree storesTree() const;
    void storesFromTree (const juce::ValueTree& tree);
    juce::File storesFile() const;
    void readStoresFile();
    // The nine stores to and from a file the user picks (StoresExchange.cpp);
    // an import that fails changes nothing and says why.
    juce::Result exportStores (const juce::File& file) const;
    juce::Result importStores (const juce::File& file);

private:
    friend struct FrontPanelProbe; // tests only: sets up states no user sequence reaches quickly

    struct State
    {
        float potPos = 0.5f;
        std::array<orva::Store, 10> stores {};
        int currentProgram = 0;
        int selected = 0;
        bool potLinked = false;
        int potFn = 2;
        bool entryActive = false;
        juce::String entry;
        uint32_t errorUntil = 0;
        uint32_t nudgeStart = 0;
        uint32_t nudgeLast = 0;
        int nudgeDir = 0;
        bool modified = false;
        int curStore = 0;
        int lastRecall = 0;
    };

    bool powerOn() const;
    bool echoBEdited() const;

    // The four parameters that pre-delay, decay, low and high address: echo B's
    // while the panel edits echo B of ECHO, echo A's (the plain ones) otherwise.
    struct EditedParams
    {
        orva::Param predelay, decay, low, high;
    };
    EditedParams editedParams() const;
    int predelayLimit() const;
    void enterEntry();
    void refuseEntry();

    void storeInto (int n);
    void recallFrom (int n);
    void writeStoresFile() const;

    OrvaProcessor& proc;
    State state;

    JUCE_DECLARE_NON_COPYABLE (FrontPanel)
};
