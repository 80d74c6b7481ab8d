/*
 * Builds the four-sample step tables of a biquad and runs two channels' filters, together where
 * possible. The filter is linear, so its responses to unit states and single unit inputs, scaled
 * and summed, give any step. A pair's tables are joined from the two filters' own, which are
 * refreshed first if their coefficients changed. The pair run then chooses between the plain
 * recurrence, one wide pass over both channels, and separate runs.
 */
#include "engine/BiquadSteps.h"

#include "engine/Kernels.h"

#include <algorithm>
#include <array>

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
            // Takes the old z2, so it has to come before z2 is overwritten.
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
        // With m = 2 the outputs are 0, 0, b0, b1 - a1 * b0: entries before the impulse stay zero,
        // which lets a step with unknown later inputs give its first outputs.
        keep (step (0.0, 0.0, impulse), outFromX[m], stateFromX[m]);
    }
}

void PairTables::makeFor (BiquadSteps& left, const mx::Biquad& fl, BiquadSteps& right, const mx::Biquad& fr) noexcept
{
    // Each filter is checked alone, so a change on one side does not rebuild the other's tables.
    if (! left.madeFor (fl))
        left.makeFor (fl);
    if (! right.madeFor (fr))
        right.makeFor (fr);

    // The rows in the order StepTables takes them.
    const auto low = rowsOf (left), high = rowsOf (right);
    for (size_t k = 0; k < 12; ++k)
    {
        std::copy (low[k], low[k] + 4, rows[k]);
        std::copy (high[k], high[k] + 4, rows[k] + 4);
    }
    madeFrom = coefficientsOf (fl, fr);
    made = true;
}

void BiquadSteps::runPair (PairTables& pair, BiquadSteps& left, mx::Biquad& fl, BiquadSteps& right, mx::Biquad& fr, const float* inL,
                           const float* inR, float* outL, float* outR, int n, simd::Path path) noexcept
{
    if (path == simd::Path::scalar)
    {
        left.runWith<simd::Scalar> (fl, inL, outL, n);
        right.runWith<simd::Scalar> (fr, inR, outR, n);
        return;
    }
    if constexpr (simd::widePairs)
    {
        if (path == simd::Path::wide && n >= 4)
        {
            // Usually the run is whole steps from the start of one.
            if ((left.phase | right.phase | (n & 3)) == 0 && pair.madeFor (fl, fr))
            {
                kernels::pairSteps<simd::Wide> (pair, fl, fr, inL, inR, outL, outR, n);
                return;
            }
            // From phase 1 with n = 10 this runs 3 samples to finish the step, 4 as a whole step,
            // then 3 that begin the next.
            if (splitPair (
                    pair, left, fl, right, fr, n,
                    [&] (int from, int count) {
                        left.run (fl, inL + from, outL + from, count);
                        right.run (fr, inR + from, outR + from, count);
                    },
                    [&] (int from, int count) { kernels::pairSteps<simd::Wide> (pair, fl, fr, inL + from, inR + from, outL + from, outR + from, count); }))
                return;
        }
    }
    // Also reached when the phases differ: splitPair has then touched nothing, so no sample is
    // filtered twice.
    left.run (fl, inL, outL, n);
    right.run (fr, inR, outR, n);
}

} // namespace orva
