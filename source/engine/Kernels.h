#pragma once

// The engine's kernels, each written once over a lane type (simd/Lanes.h)
// in kernels/, compiled for the baseline lane type and, where the build has
// it, for AVX2 (simd/KernelsBaseline.cpp, simd/KernelsAvx2.cpp). Callers
// pick the lane type with simd::dispatch().

#include "engine/simd/Lanes.h"

namespace orva::kernels
{

/** kernels/Reflections.h */
template <typename L>
void reflections (const float* const* src, const float* gain, const float* left, const float* right, float* l, float* r, int count) noexcept;

} // namespace orva::kernels
