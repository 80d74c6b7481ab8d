#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/LinearSmoother.h"
#include "engine/OrvaEngine.h"
#include "engine/Params.h"
#include "engine/Programs.h"
#include "processor/ParameterTable.h"
#include "processor/Store.h"

#include <array>
#include <atomic>
#include <cstdint>

/** One instance of the unit as the host sees it: parameters, programs, audio
    callbacks and saved state, plus the whole front-panel state. The panel
    operations run on the message thread and change the sound only through
    setParam(); the audio callback reads the parameters through the raw value
    pointers and one atomic program index. */
class OrvaProcessor : public juce::AudioProcessor,
                      public juce::AudioProcessorValueTreeState::Listener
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

    OrvaProcessor();
    ~OrvaProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double rate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    /** True while the running settings hold the sound for ever (a held
        FREEZE, AMBIENCE at the top of its range with flat filters): the tail
        then has no end. Readable from any thread. */
    bool holdsForever() const noexcept;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& dest) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** The XML of a state block that setStateInformation would restore, or
        nothing for a block it refuses as a whole (too short, a wrong marker
        or length, no readable document of ours). Changes nothing. */
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes) const;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    void parameterChanged (const juce::String& id, float value) override;

    //==============================================================================
    // Parameters in plain units, by ID or by their row of the parameter table
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    float param (const juce::String& id) const;
    float param (orva::Param p) const noexcept { return rawPointers[(size_t) p]->load(); }
    void setParam (const juce::String& id, float value);
    void setParam (orva::Param p, float value);

    // Panel text forms
    /** The parameter's value as the panel writes it (its row's text form). */
    juce::String panelText (orva::Param p) const;
    juce::String fmtFilter (int value) const;
    static juce::String fmtPredelay (float ms);
    static juce::String fmtDecay (float value);
    static juce::String fmtProgramNumber (int index);

    //==============================================================================
    // Front panel (message thread)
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

    // User stores and their file
    juce::ValueTree storesTree() const;
    void storesFromTree (const juce::ValueTree& tree);
    juce::File storesFile() const;
    // The nine stores to and from a file the user picks (StoresExchange.cpp);
    // an import that fails changes nothing and says why.
    juce::Result exportStores (const juce::File& file) const;
    juce::Result importStores (const juce::File& file);

    // Tells an LV2 host every parameter's value; does nothing in other formats.
    void reportValuesToLv2Host();

    // Audio thread
    orva::Params gather() const;

    //==============================================================================
    std::atomic<float> peakLevel { 0.0f };
    std::atomic<bool> overload { false };

    juce::AudioProcessorValueTreeState apvts;

    float uiScale = 0.0f;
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

    // Block callback
    orva::OrvaEngine dsp;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> wet;
    orva::LinearSmoother inGain, outGain, mixAmount;
    float fadeGain = 1.0f;
    bool switchPending = false;
    bool poweredDown = false;
    std::atomic<bool> clearRequest { false };

    // Last results of the level law and of the mix law, so that a block whose
    // knobs did not move skips their pow, sin and cos.
    struct LevelMemo
    {
        float position = -1.0f, gain = 0.0f;
    };
    LevelMemo inMemo, outMemo;
    float mixMemo = -1.0f, mixDry = 1.0f, mixWet = 0.0f;

    // The engine's controls as the last block start read them: a block that
    // finds them all where they were skips gathering and applying them.
    struct ControlBits
    {
        std::array<uint32_t, orva::kNumParams> values {}; // by orva::Param; only the engine's controls are read
        int program = -1;
        bool operator== (const ControlBits&) const = default;
    };
    ControlBits readControls() const noexcept;
    orva::Params gather (const ControlBits& controls) const noexcept;
    ControlBits appliedControls;
    bool controlsApplied = false;

    // The parameter tree's atomic values by orva::Param, fetched once by ID:
    // the audio thread reads them without looking anything up.
    std::array<std::atomic<float>*, orva::kNumParams> rawPointers {};

    std::atomic<int> audioProgram { 0 };

    // Raised when the host should hear (again) that the running program
    // changed: by a change of "program" on the audio thread, where only a flag
    // may be set, and after every notice sent on the message thread. The
    // message thread takes it soon after (ProgramNotice.cpp).
    std::atomic<bool> programNoticePending { false };

private:
    /** Polls programNoticePending on the message thread. The audio thread
        only stores the flag, which is real-time safe where posting a message
        is not. */
    class ProgramNoticeTimer final : public juce::Timer
    {
    public:
        explicit ProgramNoticeTimer (OrvaProcessor& p) : owner (p) {}
        void timerCallback() override { owner.deliverProgramNotice(); }

    private:
        OrvaProcessor& owner;
    };

    void tellHostProgramChanged();
    void deliverProgramNotice();
    int programNoticeTicks = 0; // message thread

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
    void readStoresFile();

    // Last member: it stops before anything it reads goes away.
    ProgramNoticeTimer programNotice { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaProcessor)
};
