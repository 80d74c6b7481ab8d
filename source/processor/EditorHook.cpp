#include "processor/OrvaProcessor.h"

juce::AudioProcessorEditor* OrvaProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
