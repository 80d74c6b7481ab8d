#include "processor/OrvaProcessor.h"

void OrvaProcessor::potMoved (float pos) { juce::ignoreUnused (pos); }
void OrvaProcessor::nudge (int dir) { juce::ignoreUnused (dir); }
void OrvaProcessor::pressLink() {}
void OrvaProcessor::startStep (int dir) { juce::ignoreUnused (dir); }
void OrvaProcessor::stopStep() {}
void OrvaProcessor::stepOnce (int dir) { juce::ignoreUnused (dir); }
void OrvaProcessor::repeatStep (uint32_t nowMs) { juce::ignoreUnused (nowMs); }
