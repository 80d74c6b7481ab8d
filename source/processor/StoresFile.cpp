#include "processor/OrvaProcessor.h"

juce::ValueTree OrvaProcessor::storesTree() const { return juce::ValueTree ("STORES"); }
void OrvaProcessor::storesFromTree (const juce::ValueTree& tree) { juce::ignoreUnused (tree); }

juce::File OrvaProcessor::storesFile() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Brackwold")
        .getChildFile ("ORVA9")
        .getChildFile ("stores.xml");
}

void OrvaProcessor::readStoresFile() {}
void OrvaProcessor::writeStoresFile() const {}
