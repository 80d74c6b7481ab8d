#include "processor/OrvaProcessor.h"

OrvaProcessor::Display OrvaProcessor::makeDisplay (uint32_t nowMs) const
{
    juce::ignoreUnused (nowMs);
    Display d;
    d.off = ! powerOn();
    return d;
}
