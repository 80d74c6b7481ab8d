#include "processor/OrvaProcessor.h"

#include "editor/OrvaEditor.h"

juce::AudioProcessorEditor* OrvaProcessor::createEditor()
{
    // The host takes ownership of the editor it asked for.
    return new OrvaEditor (*this);
}
