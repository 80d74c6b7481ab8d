// Feeds arbitrary bytes to the state reader, as a host would hand back a
// damaged or foreign block. Whatever was read must then survive its own
// round trip unchanged: the block this unit writes reads back to the same
// panel state and stores.

#include "FuzzHarness.h"

#include <cstddef>
#include <cstdint>

namespace
{
juce::String panelAndStores (const OrvaProcessor& p)
{
    juce::String s;
    s << p.uiScale << " " << p.panel.potPos() << " " << p.panel.selected() << " " << (int) p.panel.potLinked() << " " << (int) p.panel.modified()
      << " " << p.panel.curStore() << " " << p.panel.lastRecall() << " " << p.panel.currentProgram() << "\n";
    for (int n = 1; n <= orva::kNumStores; ++n)
    {
        const auto& st = p.panel.stores()[(size_t) n];
        s << (int) st.used << " " << st.prog << " " << st.pd << " " << st.decay << " " << st.pdB << " " << st.decayB
          << " " << st.low << " " << st.high << " " << st.lowB << " " << st.highB << "\n";
    }
    for (auto* param : p.getParameters())
        s << param->getValue() << " ";
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = orvafuzz::unit();
    p.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    orvafuzz::checkPanel (p);

    const auto before = panelAndStores (p);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    p.setStateInformation (block.getData(), (int) block.getSize());
    orvafuzz::require (panelAndStores (p) == before);
    return 0;
}
