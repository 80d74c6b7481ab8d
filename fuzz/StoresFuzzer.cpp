// Feeds arbitrary bytes to the stores-file reader: the same decoding and
// parsing that the constructor applies to the file, then storesFromTree.

#include "FuzzHarness.h"
#include "processor/UntrustedXml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = orvafuzz::unit();

    if (auto xml = orva::untrusted::parseXml (data, size))
        p.panel.storesFromTree (juce::ValueTree::fromXml (*xml));

    orvafuzz::checkStores (p);

    // The stores must also survive the form in which the file is written.
    const auto tree = p.panel.storesTree();
    const auto before = p.panel.stores();
    p.panel.storesFromTree (tree);
    for (int n = 1; n <= orva::kNumStores; ++n)
    {
        const auto& a = before[(size_t) n];
        const auto& b = p.panel.stores()[(size_t) n];
        orvafuzz::require (a.used == b.used && a.prog == b.prog && a.low == b.low && a.high == b.high
                           && a.lowB == b.lowB && a.highB == b.highB
                           && juce::exactlyEqual (a.pd, b.pd) && juce::exactlyEqual (a.decay, b.decay)
                           && juce::exactlyEqual (a.pdB, b.pdB) && juce::exactlyEqual (a.decayB, b.decayB));
    }
    return 0;
}
