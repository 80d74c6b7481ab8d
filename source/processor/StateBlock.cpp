#include "processor/OrvaProcessor.h"

void OrvaProcessor::getStateInformation (juce::MemoryBlock& dest) { juce::ignoreUnused (dest); }
void OrvaProcessor::setStateInformation (const void* data, int sizeInBytes) { juce::ignoreUnused (data, sizeInBytes); }
