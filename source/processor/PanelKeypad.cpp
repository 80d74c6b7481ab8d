#include "processor/OrvaProcessor.h"

void OrvaProcessor::pressKey (const juce::String& key) { juce::ignoreUnused (key); }
void OrvaProcessor::selectFunction (int fn) { juce::ignoreUnused (fn); }
void OrvaProcessor::togglePower() {}
