#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/LinearSmoother.h"
#include "engine/OrvaEngine.h"
#include "engine/Params.h"
#include "engine/Programs.h"
#include "processor/FrontPanel.h"
#include "processor/ParameterTable.h"

#include <array>
#include <atomic>
#include <cstdint>

/** One instance of the unit as the host sees it: parameters, programs, audio
    callbacks and saved state. It owns the front panel, whose operations run
    on the message thread and change the sound only through setParam(); the
    audio callback reads the parameters through the raw value pointers and one
    atomic program index. */
class OrvaProcessor : public juce::AudioProcessor,
                      public juce::AudioProcessorValueTreeState::Listener
{
public:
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

    // Tells an LV2 host every parameter's value; does nothing in other formats.
    void reportValuesToLv2Host();
    // Tells the host that the current program changed, now and once more soon after.
    void tellHostProgramChanged();

    // Audio thread
    orva::Params gather() const;

    //==============================================================================
    std::atomic<float> peakLevel { 0.0f };
    std::atomic<bool> overload { false };

    juce::AudioProcessorValueTreeState apvts;

    // The editor's scale, kept with the saved state so a reopened editor has its size.
    float uiScale = 0.0f;

    // Keypad, buttons, pot, display and user stores (message thread).
    FrontPanel panel { *this };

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

    void deliverProgramNotice();
    int programNoticeTicks = 0; // message thread

    // Last member: it stops before anything it reads goes away.
    ProgramNoticeTimer programNotice { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaProcessor)
};
