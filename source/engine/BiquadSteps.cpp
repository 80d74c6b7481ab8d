#include "engine/BiquadSteps.h"

#if ORVA_HAS_SSE2 && defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVA_HAS_AVX2_PAIR 1
#endif

namespace orva
{

void BiquadSteps::makeFor (const mx::Biquad& f) noexcept
{
    made = true;
    b0 = f.b0;
    b1 = f.b1;
    b2 = f.b2;
    a1 = f.a1;
    a2 = f.a2;

    // Four samples of the filter from state (z1, z2) and inputs x, in double.
    struct Step
    {
        double y[4], z1, z2;
    };
    const auto step = [&f] (double z1, double z2, const double* x) {
        Step s {};
        for (int j = 0; j < 4; ++j)
        {
            const auto y = (double) f.b0 * x[j] + z1;
            const auto n1 = (double) f.b1 * x[j] - (double) f.a1 * y + z2;
            z2 = (double) f.b2 * x[j] - (double) f.a2 * y;
            z1 = n1;
            s.y[j] = y;
        }
        s.z1 = z1;
        s.z2 = z2;
        return s;
    };
    const auto keep = [] (const Step& s, float* outputs, float* state) {
        for (int j = 0; j < 4; ++j)
            outputs[j] = (float) s.y[j];
        state[0] = (float) s.z1;
        state[1] = (float) s.z2;
        state[2] = state[3] = 0.0f;
    };

    const double silence[4] = {};
    keep (step (1.0, 0.0, silence), outFromZ1, stateFromZ1);
    keep (step (0.0, 1.0, silence), outFromZ2, stateFromZ2);
    for (int m = 0; m < 4; ++m)
    {
        double impulse[4] = {};
        impulse[m] = 1.0;
        keep (step (0.0, 0.0, impulse), outFromX[m], stateFromX[m]);
    }
}

#if ORVA_HAS_AVX2_PAIR
namespace
{
__attribute__ ((target ("avx2"))) inline __m256 both (const float* low, const float* high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_load_ps (low)), _mm_load_ps (high), 1);
}

/** Whole steps of two filters, both at the start of a step: the left one in
    the low half of each vector, the right one in the high half. The same
    operations in the same order as StepTables::step(), no fused
    multiply-adds. n is a multiple of four. */
__attribute__ ((target ("avx2"))) void stepsPairAvx2 (const BiquadSteps& a, mx::Biquad& fa, const BiquadSteps& b, mx::Biquad& fb,
                                                      const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const auto oz1 = both (a.outFromZ1, b.outFromZ1), oz2 = both (a.outFromZ2, b.outFromZ2);
    const auto ox0 = both (a.outFromX[0], b.outFromX[0]), ox1 = both (a.outFromX[1], b.outFromX[1]);
    const auto ox2 = both (a.outFromX[2], b.outFromX[2]), ox3 = both (a.outFromX[3], b.outFromX[3]);
    const auto sz1 = both (a.stateFromZ1, b.stateFromZ1), sz2 = both (a.stateFromZ2, b.stateFromZ2);
    const auto sx0 = both (a.stateFromX[0], b.stateFromX[0]), sx1 = both (a.stateFromX[1], b.stateFromX[1]);
    const auto sx2 = both (a.stateFromX[2], b.stateFromX[2]), sx3 = both (a.stateFromX[3], b.stateFromX[3]);
    auto z = _mm256_setr_ps (fa.z1, fa.z2, 0.0f, 0.0f, fb.z1, fb.z2, 0.0f, 0.0f);
    for (int i = 0; i < n; i += 4)
    {
        const auto x = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (inL + i)), _mm_loadu_ps (inR + i), 1);
        const auto x0 = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (0, 0, 0, 0));
        const auto x1 = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1));
        const auto x2 = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 2, 2));
        const auto x3 = _mm256_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 3, 3));
        const auto z1 = _mm256_shuffle_ps (z, z, _MM_SHUFFLE (0, 0, 0, 0));
        const auto z2 = _mm256_shuffle_ps (z, z, _MM_SHUFFLE (1, 1, 1, 1));
        const auto yx = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (ox0, x0), _mm256_mul_ps (ox1, x1)),
                                       _mm256_add_ps (_mm256_mul_ps (ox2, x2), _mm256_mul_ps (ox3, x3)));
        const auto sx = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (sx0, x0), _mm256_mul_ps (sx1, x1)),
                                       _mm256_add_ps (_mm256_mul_ps (sx2, x2), _mm256_mul_ps (sx3, x3)));
        const auto y = _mm256_add_ps (yx, _mm256_add_ps (_mm256_mul_ps (oz1, z1), _mm256_mul_ps (oz2, z2)));
        z = _mm256_add_ps (sx, _mm256_add_ps (_mm256_mul_ps (sz1, z1), _mm256_mul_ps (sz2, z2)));
        _mm_storeu_ps (outL + i, _mm256_castps256_ps128 (y));
        _mm_storeu_ps (outR + i, _mm256_extractf128_ps (y, 1));
    }
    alignas (32) float state[8];
    _mm256_store_ps (state, z);
    fa.z1 = state[0];
    fa.z2 = state[1];
    fb.z1 = state[4];
    fb.z2 = state[5];
}
} // namespace
#endif

void BiquadSteps::runPair (BiquadSteps& left, mx::Biquad& fl, BiquadSteps& right, mx::Biquad& fr, const float* inL, const float* inR,
                           float* outL, float* outR, int n, bool wide) noexcept
{
#if ORVA_HAS_AVX2_PAIR
    if (wide && left.phase == right.phase && n >= 4)
    {
        // The step in progress first, then whole steps side by side, then
        // the start of the next step.
        int i = 0;
        if (left.phase > 0)
        {
            i = std::min (4 - left.phase, n);
            left.run (fl, inL, outL, i);
            right.run (fr, inR, outR, i);
        }
        const auto whole = (n - i) & ~3;
        if (whole > 0)
        {
            if (! left.madeFor (fl))
                left.makeFor (fl);
            if (! right.madeFor (fr))
                right.makeFor (fr);
            stepsPairAvx2 (left, fl, right, fr, inL + i, inR + i, outL + i, outR + i, whole);
            i += whole;
        }
        if (i < n)
        {
            left.run (fl, inL + i, outL + i, n - i);
            right.run (fr, inR + i, outR + i, n - i);
        }
        return;
    }
#endif
    left.run (fl, inL, outL, n);
    right.run (fr, inR, outR, n);
}

} // namespace orva
