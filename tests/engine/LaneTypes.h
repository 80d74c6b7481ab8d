#pragma once

// The lane types of this build, for the tests that hold them to each
// other: the scalar one on every build; the baseline one where it is a
// vector type (SSE2 on x86-64, NEON on aarch64); the wide one where it is
// yet another type (AVX2 on x86-64, run only where the processor has it;
// aarch64 has no eight-lane type, so its wide path is the baseline).

#include "engine/simd/Lanes.h"

#include <type_traits>
#include <vector>

namespace enginetest
{

/** How the tests' traces name lane type L. */
template <typename L>
constexpr const char* laneName() noexcept
{
    if constexpr (std::is_same_v<L, orva::simd::Scalar>)
        return "scalar lanes";
#if ORVA_HAS_AVX2
    else if constexpr (std::is_same_v<L, orva::simd::Avx2>)
        return "AVX2 lanes";
#endif
#if ORVA_HAS_SSE2
    else if constexpr (std::is_same_v<L, orva::simd::Sse2>)
        return "SSE2 lanes";
#endif
#if ORVA_HAS_NEON
    else if constexpr (std::is_same_v<L, orva::simd::Neon>)
        return "NEON lanes";
#endif
    else
        return "unnamed lanes";
}

/** Calls fn with a value of every vector lane type of this build that this
    processor runs, each once. */
template <typename Fn>
void forEachVectorLane (Fn&& fn)
{
    using namespace orva::simd;
    if constexpr (! std::is_same_v<Baseline, Scalar>)
        fn (Baseline {});
    if constexpr (! std::is_same_v<Wide, Baseline>)
        if (hasAvx2())
            fn (Wide {});
}

/** One of the engine's paths and the name of the lane type it runs. */
struct LanePath
{
    const char* name;
    orva::simd::Path path;
};

/** The engine's paths that run a lane type of their own on this build and
    processor: the scalar one first, then the vector ones. */
inline std::vector<LanePath> pathsOfThisBuild()
{
    using namespace orva::simd;
    std::vector<LanePath> paths { { laneName<Scalar>(), Path::scalar } };
    forEachVectorLane ([&] (auto lane) {
        using L = decltype (lane);
        paths.push_back ({ laneName<L>(), std::is_same_v<L, Baseline> ? Path::baseline : Path::wide });
    });
    return paths;
}

} // namespace enginetest
