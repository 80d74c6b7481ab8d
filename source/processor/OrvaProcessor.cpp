#include "processor/OrvaProcessor.h"

namespace
{
// How soon the message thread passes on a program change made on the audio thread.
constexpr int kProgramNoticeIntervalMs = 40;
} // namespace

OrvaProcessor::OrvaProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "ORVA9", createLayout())
{
    // The layout follows the order of kParamIds, so that rawValue (Param::x) is x's value.
    for (size_t i = 0; i < orva::kNumParams; ++i)
    {
        auto& raw = this->*rawPointers[i];
        raw = apvts.getRawParameterValue (orva::kParamIds[i]);
        jassert (raw != nullptr);
        jassert (dynamic_cast<juce::RangedAudioParameter*> (getParameters()[(int) i])->getParameterID() == orva::kParamIds[i]);
    }

    apvts.addParameterListener (orva::id::program, this);

    readStoresFile();

    programNotice.startTimer (kProgramNoticeIntervalMs);
}

OrvaProcessor::~OrvaProcessor()
{
    programNotice.stopTimer();
    apvts.removeParameterListener (orva::id::program, this);
}

//==============================================================================
const juce::String OrvaProcessor::getName() const { return "ORVA9"; }
void OrvaProcessor::releaseResources() {}
double OrvaProcessor::getTailLengthSeconds() const { return 12.0; }
bool OrvaProcessor::acceptsMidi() const { return false; }
bool OrvaProcessor::producesMidi() const { return false; }
bool OrvaProcessor::hasEditor() const { return true; }
int OrvaProcessor::getNumPrograms() { return orva::kNumPrograms; }
int OrvaProcessor::getCurrentProgram() { return currentProgram; }

void OrvaProcessor::setCurrentProgram (int index)
{
    if (index != currentProgram)
        loadProgram (index);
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
    auto* p = apvts.getParameter (id);
    if (p == nullptr)
        return;

    // convertTo0to1 clamps to the range and snaps to its interval.
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void OrvaProcessor::parameterChanged (const juce::String& id, float value)
{
    if (id != orva::id::program)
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
    if (p == currentProgram)
        return;

    currentProgram = p;
    tellHostProgramChanged();
}

bool OrvaProcessor::powerOn() const
{
    return param (orva::id::power) > 0.5f;
}

bool OrvaProcessor::echoBEdited() const
{
    return orva::programRow (currentProgram).hasEchoSides() && param (orva::id::echoside) > 0.5f;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaProcessor();
}
