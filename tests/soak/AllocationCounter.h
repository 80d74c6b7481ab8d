#pragma once

// Counts the heap allocations made by one thread while it is watched. In a
// plain build the C and C++ allocation entry points of this binary forward
// to the C library and count; under a sanitizer, whose allocator must stay
// in charge, the sanitizer's own allocation hook counts instead. Either way
// malloc, calloc, realloc, the aligned variants and every operator new are
// seen (the framework's HeapBlock uses malloc, containers use new).

#include <cstddef>

namespace orvatest
{
struct Allocations
{
    long calls = 0;
    long bytes = 0;
};

/** Starts or stops counting the calling thread's allocations. */
void watchAllocations (bool on) noexcept;

/** The calling thread's counts since it was last reset. */
Allocations& threadAllocations() noexcept;

/** Counts what f allocates on this thread. */
template <typename Fn>
Allocations countAllocations (Fn&& f)
{
    threadAllocations() = {};
    watchAllocations (true);
    f();
    watchAllocations (false);
    return threadAllocations();
}
} // namespace orvatest
