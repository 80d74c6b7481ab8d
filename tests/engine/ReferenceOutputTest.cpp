// Every program rendered by this build against the same renders recorded on
// x86-64 (fixtures/engine-reference.bin). The x86-64 build with its vector
// code must give them to the bit; the build without vector code and builds
// for other processors (aarch64) may differ by float rounding only: the
// worst difference per program is printed for the record.

#include <gtest/gtest.h>

#include "engine/ReferenceRender.h"

#include <cmath>
#include <cstdio>

namespace
{
/** Whether this build does the x86-64 arithmetic the reference was
    recorded with. */
constexpr bool exactBuild()
{
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GLIBC__) && ! ORVA_SCALAR_ONLY
    return true;
#else
    return false;
#endif
}

// A difference in the order of a float's rounding of the signal (about
// 1e-7 of full scale), grown by the feedback of the lines over 8192 frames,
// stays well below this; a wrong coefficient, tap or order of operations
// shows up at 1e-3 and more.
constexpr double kRounding = 2e-5;

TEST (EngineReference, EveryProgramMatchesTheX86RecordingWithinRounding)
{
    const auto reference = enginetest::readReference (ORVA9_ENGINE_REFERENCE);
    ASSERT_EQ (reference.size(), (size_t) orva::kNumPrograms) << "cannot read " << ORVA9_ENGINE_REFERENCE;

    std::printf ("engine reference, %s build: worst difference per program (full scale 1)\n", exactBuild() ? "x86-64" : "portable");
    for (int p = 0; p < orva::kNumPrograms; ++p)
    {
        SCOPED_TRACE (p);
        const auto got = enginetest::referenceRender (p, false);
        const auto& want = reference[(size_t) p];
        ASSERT_EQ (got.size(), want.size());

        double worst = 0.0;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max (worst, std::abs ((double) got[i] - (double) want[i]));
        const auto differing = enginetest::bitDifference (got, want).count;
        std::printf ("  program %2d %-9s worst %.3g, %zu of %zu samples differ\n", p + 1, orva::kPrograms[p].name, worst, differing, got.size());

        EXPECT_GT (enginetest::peak (want), 0.05) << "the program must sound for the comparison to mean anything";
        if (exactBuild())
            EXPECT_EQ (differing, 0u) << "worst " << worst;
        else
            EXPECT_LT (worst, kRounding);

        if (orva::OrvaEngine::hasWideVectors())
            EXPECT_EQ (enginetest::bitDifference (enginetest::referenceRender (p, true), got).count, 0u) << "the 256-bit path";
    }
}
} // namespace
