// Heap memory of one instance: what construction allocates (parameter tree,
// stores, the engine's empty records) and what preparation adds (every
// delay memory of the engine, sized for the rate, and the wet buffer).
//
//   build/release/bench/memory
//
// Counted with the replacement allocator of the soak test: bytes requested
// from malloc and operator new on this thread. Reported as counters next to
// the time the calls take; the 44.1 kHz figure is the reference the others
// are compared against (ratio_to_44k).

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "AllocationCounter.h"
#include "processor/OrvaProcessor.h"

namespace
{
orvatest::Allocations prepared (double rate, int block, std::unique_ptr<OrvaProcessor>& proc, orvatest::Allocations& construction)
{
    construction = orvatest::countAllocations ([&] { proc = std::make_unique<OrvaProcessor>(); });
    return orvatest::countAllocations ([&] { proc->prepareToPlay (rate, block); });
}

double mib (long bytes) { return (double) bytes / (1024.0 * 1024.0); }

void instanceMemory (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    orvatest::Allocations construction, preparation, reference, referenceConstruction;

    {
        // The first instance of a process also sets up the framework's
        // shared statics; measure after it.
        std::unique_ptr<OrvaProcessor> first, ref;
        prepared (44100.0, 512, first, referenceConstruction);
        reference = prepared (44100.0, 512, ref, referenceConstruction);
    }

    for (auto _ : state)
    {
        std::unique_ptr<OrvaProcessor> proc;
        preparation = prepared (rate, 512, proc, construction);
        state.PauseTiming();
        proc.reset();
        state.ResumeTiming();
    }

    const auto total = construction.bytes + preparation.bytes;
    state.counters["construct_MiB"] = mib (construction.bytes);
    state.counters["prepare_MiB"] = mib (preparation.bytes);
    state.counters["instance_MiB"] = mib (total);
    state.counters["allocations"] = (double) (construction.calls + preparation.calls);
    state.counters["ratio_to_44k"] = (double) total / (double) (referenceConstruction.bytes + reference.bytes);
}

void preparedAgain (benchmark::State& state)
{
    // A second preparation at the same rate reuses the memory it has.
    const auto rate = (double) state.range (0);
    OrvaProcessor proc;
    proc.prepareToPlay (rate, 512);
    orvatest::Allocations again;
    for (auto _ : state)
        again = orvatest::countAllocations ([&] { proc.prepareToPlay (rate, 512); });
    state.counters["prepare_again_MiB"] = mib (again.bytes);
}
} // namespace

BENCHMARK (instanceMemory)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (preparedAgain)->Arg (48000)->Arg (192000)->Unit (benchmark::kMillisecond)->Iterations (3);
