#pragma once

// The panel's parameter changes on their way to the host. The panel runs on
// the main thread; the host collects them in process() on its audio thread or
// in flush(), never both at once. A fixed ring with one writer and one reader
// carries them without a lock or an allocation on either side.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace orvaclap
{
/** One thing the panel did to a parameter, in the host's terms. */
struct PanelChange
{
    enum class Kind : uint8_t
    {
        value,
        gestureBegin,
        gestureEnd
    };

    Kind kind = Kind::value;
    uint32_t param = 0;
    double value = 0.0; // plain units, for Kind::value
};

template <typename Item, size_t Capacity>
class ChangeQueue
{
public:
    /** Writer side. False when the ring is full: the change is dropped. */
    bool push (const Item& item) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto next = (w + 1) % Capacity;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;
        items[w] = item;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Reader side: the oldest item, left in place until pop(). */
    const Item* front() const noexcept
    {
        const auto r = readIndex.load (std::memory_order_relaxed);
        return r == writeIndex.load (std::memory_order_acquire) ? nullptr : &items[r];
    }

    void pop() noexcept
    {
        const auto r = readIndex.load (std::memory_order_relaxed);
        if (r != writeIndex.load (std::memory_order_acquire))
            readIndex.store ((r + 1) % Capacity, std::memory_order_release);
    }

private:
    std::array<Item, Capacity> items {};
    std::atomic<size_t> writeIndex { 0 }, readIndex { 0 };
};
} // namespace orvaclap
