#pragma once

// Counts heap allocations and mutex locks made by the calling thread while
// a Watch is alive.

#include <cstddef>

namespace rt
{
struct Counts
{
    size_t allocations = 0;
    size_t frees = 0;
    size_t locks = 0;
};

Counts& threadCounts() noexcept;
bool& threadWatched() noexcept;

/** Arms the hooks for the calling thread for its lifetime. */
class Watch
{
public:
    Watch() noexcept
    {
        threadCounts() = {};
        threadWatched() = true;
    }
    ~Watch() noexcept { threadWatched() = false; }
    Counts counts() const noexcept { return threadCounts(); }
};
} // namespace rt
