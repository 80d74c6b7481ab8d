#include "processor/OrvaProcessor.h"

#include "editor/OrvaEditor.h"

namespace
{
// How soon the message thread passes on a program change made on the audio thread.
constexpr int kProgramNoticeIntervalMs = 40;

void setNotifyingHost (juce::RangedAudioParameter* p, float value)
{
    if (p == nullptr)
        return;

    // convertTo0to1 clamps to the range and snaps to its interval.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

OrvaProcessor::OrvaProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "ORVA9", createLayout())
{
    // The layout follows the table, so that the host's parameter i is row i.
    for (const auto& row : orva::kParameters)
    {
        auto& raw = rawPointers[(size_t) row.param];
        raw = apvts.getRawParameterValue (row.id);
        jassert (raw != nullptr);
        jassert (dynamic_cast<juce::RangedAudioParameter*> (getParameters()[(int) row.param])->getParameterID() == row.id);
    }

    apvts.addParameterListener (orva::paramId (orva::Param::program), this);

    panel.readStoresFile();

    programNotice.startTimer (kProgramNoticeIntervalMs);
}

OrvaProcessor::~OrvaProcessor()
{
    programNotice.stopTimer();
    apvts.removeParameterListener (orva::paramId (orva::Param::program), this);
}

//==============================================================================
const juce::String OrvaProcessor::getName() const { return "ORVA9"; }
void OrvaProcessor::releaseResources() {}
double OrvaProcessor::getTailLengthSeconds() const { return 12.0; }
bool OrvaProcessor::acceptsMidi() const { return false; }
bool OrvaProcessor::producesMidi() const { return false; }
bool OrvaProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* OrvaProcessor::createEditor()
{
    // The host takes ownership of the editor it asked for.
    return new OrvaEditor (*this);
}

int OrvaProcessor::getNumPrograms() { return orva::kNumPrograms; }
int OrvaProcessor::getCurrentProgram() { return panel.currentProgram(); }

void OrvaProcessor::setCurrentProgram (int index)
{
    if (index != panel.currentProgram())
        panel.loadProgram (index);
}

const juce::String OrvaProcessor::getProgramName (int index)
{
    if (index < 0 || index >= orva::kNumPrograms)
        return {};

    return fmtProgramNumber (index) + " " + orva::kPrograms[index].name;
}

void OrvaProcessor::changeProgramName (int, const juce::String&) {}

bool OrvaProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto out = layout.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                  : layout.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::stereo())
        return false;

    const auto in = layout.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                : layout.getMainInputChannelSet();
    return in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono();
}

//==============================================================================
float OrvaProcessor::param (const juce::String& id) const
{
    const auto* raw = apvts.getRawParameterValue (id);
    jassert (raw != nullptr);
    return raw != nullptr ? raw->load() : 0.0f;
}

void OrvaProcessor::setParam (const juce::String& id, float value)
{
    setNotifyingHost (apvts.getParameter (id), value);
}

void OrvaProcessor::setParam (orva::Param p, float value)
{
    setNotifyingHost (apvts.getParameter (orva::paramId (p)), value);
}

// An LV2 host keeps every parameter's value in a control port of its own and
// learns of a value that the unit set itself (a program load, a recall, a
// state restore) only when the LV2 editor writes it to the port. The LV2
// wrapper has the editor write each parameter whose listeners were told of a
// change that did not come through its port; telling them of every current
// value makes it write all fourteen, so a host whose ports missed a change
// made while the editor was closed (a session saved before the parameters
// were ports restores none of them) holds the unit's values again once the
// editor opens. Other formats read the values themselves (a VST3 host would
// take the same call for an edit), so they are left out.
void OrvaProcessor::reportValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* p : getParameters())
        p->sendValueChangedMessageToListeners (p->getValue());
}

void OrvaProcessor::parameterChanged (const juce::String& id, float value)
{
    if (id != orva::paramId (orva::Param::program))
        return;

    const auto p = orva::clampProgram ((int) std::lround (value));
    audioProgram.store (p);

    // An automated program change may arrive on the audio thread; the panel's
    // program number belongs to the message thread, which follows it soon after.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        programNoticePending.store (true);
        return;
    }

    // loadProgram and a recall move currentProgram first and tell the host themselves.
    if (p == panel.currentProgram())
        return;

    panel.followProgram (p);
    tellHostProgramChanged();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaProcessor();
}
