#pragma once

// One unit per fuzzing process, created on first use: constructing a
// processor per input would spend the run on the parameter tree. The unit
// lives under a private HOME, so no input ever meets the real user's stores
// file. After each input the harness checks what the readers promise: no
// number outside its range and nothing that is not finite.

#include <juce_events/juce_events.h>

#include "processor/OrvaProcessor.h"
#include "support/PrivateHome.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// libFuzzer's entry point, defined by each fuzzer.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace orvafuzz
{
struct Harness
{
    orvatest::PrivateHome home; // before the processor, which reads the stores file
    juce::ScopedJuceInitialiser_GUI juce;
    OrvaProcessor proc;
};

inline OrvaProcessor& unit()
{
    static Harness harness;
    return harness.proc;
}

inline void require (bool condition)
{
    if (! condition)
        std::abort();
}

inline bool finite (float v) { return std::isfinite (v); }

inline void checkStores (const OrvaProcessor& p)
{
    for (int n = 1; n <= orva::kNumStores; ++n)
    {
        const auto& s = p.panel.stores()[(size_t) n];
        require (s.prog >= 0 && s.prog < orva::kNumPrograms);
        require (finite (s.pd) && finite (s.decay) && finite (s.pdB) && finite (s.decayB));
    }
}

inline void checkPanel (const OrvaProcessor& p)
{
    for (auto* param : p.getParameters())
        require (finite (param->getValue()) && param->getValue() >= 0.0f && param->getValue() <= 1.0f);

    require (finite (p.uiScale));
    require (finite (p.panel.potPos()) && p.panel.potPos() >= 0.0f && p.panel.potPos() <= 1.0f);
    require (p.panel.selected() >= 0 && p.panel.selected() <= 6);
    require (p.panel.curStore() >= 0 && p.panel.curStore() <= orva::kNumStores);
    require (p.panel.lastRecall() >= 0 && p.panel.lastRecall() <= orva::kNumStores);
    require (p.panel.currentProgram() >= 0 && p.panel.currentProgram() < orva::kNumPrograms);
    require (p.audioProgram.load() == p.panel.currentProgram());
    require (p.panel.potFn() == 2);
    checkStores (p);
}
} // namespace orvafuzz
