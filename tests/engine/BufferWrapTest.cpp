// Every delay memory is circular, and the fast paths read and write whole
// stretches only where no stretch crosses the end of its buffer; elsewhere
// the same sums go piece by piece. Where the memories happen to begin must
// not change a sample: a program started with every write position just
// short of its buffer's end, so that the first blocks wrap everywhere, must
// sound to the bit like one started at the beginning.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace
{
/** Moves a memory's write position to `back` samples before its end. */
template <typename Memory>
void startNearEnd (Memory& m, int back)
{
    m.writePos = (m.mask + 1 - back) & m.mask;
}

std::vector<float> render (int program, bool wide, bool nearEnd)
{
    orva::OrvaEngine e;
    enginetest::prepareSounding (e, program, 48000.0f, wide);

    if (nearEnd)
    {
        // A different distance for each group of memories that advance
        // together (the eight reverb lines are one), so that they wrap in
        // different blocks.
        int back = 40;
        e.forEachMemory ([&back] (auto group) {
            back += 23;
            for (auto& memory : group)
                startNearEnd (memory, back);
        });
    }

    // A second: long enough for the echo to repeat.
    return enginetest::renderUneven (e, 48000, 41u, 0.7f, 53, 200);
}

class BufferWrap : public ::testing::TestWithParam<int>
{
};

TEST_P (BufferWrap, WhereTheMemoriesBeginChangesNoSample)
{
    for (const bool wide : { false, true })
    {
        if (wide && ! orva::OrvaEngine::hasWideVectors())
            continue;
        SCOPED_TRACE (wide ? "256-bit path" : "128-bit path");
        const auto atStart = render (GetParam(), wide, false);
        const auto nearEnd = render (GetParam(), wide, true);
        ASSERT_EQ (atStart.size(), nearEnd.size());
        const auto difference = enginetest::bitDifference (atStart, nearEnd);
        EXPECT_EQ (difference.count, 0u) << "first at " << difference.first;
        EXPECT_GT (enginetest::peak (atStart), 0.05) << "the program must sound for the comparison to mean anything";
    }
}

INSTANTIATE_TEST_SUITE_P (Engine, BufferWrap, ::testing::Range (0, 18));
} // namespace
