#include "engine/OutputStage.h"

#include "engine/Kernels.h"
#include "engine/Voicing.h"

namespace orva
{

void OutputStage::clear() noexcept
{
    for (auto& f : filters)
        f.z1 = f.z2 = 0.0f;
    for (auto& s : steps)
        s.reset();
}

void OutputStage::setTrimFor (const ProgramDef& program) noexcept
{
    if (trimOf != &program)
    {
        trimOf = &program;
        trim = trimGainOf (program);
    }
}

void OutputStage::run (float* outL, float* outR, float* l, float* r, int n) noexcept
{
    // Trim, low-pass and limiter, each over the whole run.
    const auto separately = [this] (float* toL, float* toR, float* fromL, float* fromR, int count, simd::Path filterLanes) {
        for (int i = 0; i < count; ++i)
        {
            fromL[i] *= trim;
            fromR[i] *= trim;
        }
        BiquadSteps::runPair (pair, steps[0], filters[0], steps[1], filters[1], fromL, fromR, fromL, fromR, count, filterLanes);
        simd::dispatch (lanes, [&] (auto lane) {
            const auto overL = kernels::limit<decltype (lane)> (fromL, toL, count);
            const auto overR = kernels::limit<decltype (lane)> (fromR, toR, count);
            over = over || overL || overR;
        });
    };

    // Usually the run is whole steps from the start of one: all of it in one
    // pass. Otherwise whole steps of both channels in one pass, the rest
    // stage by stage.
    if constexpr (simd::widePairs)
    {
        const auto pairPass = [&] (int from, int count) {
            over = kernels::pairOutputSteps<simd::Wide> (pair, filters[0], filters[1], trim, l + from, r + from, outL + from, outR + from, count) || over;
        };
        if (lanes == simd::Path::wide && (steps[0].phase | steps[1].phase | (n & 3)) == 0 && n > 0 && pair.madeFor (filters[0], filters[1]))
        {
            pairPass (0, n);
            return;
        }
        if (lanes == simd::Path::wide && n >= 4
            && BiquadSteps::splitPair (
                pair, steps[0], filters[0], steps[1], filters[1], n,
                [&] (int from, int count) { separately (outL + from, outR + from, l + from, r + from, count, simd::Path::baseline); }, pairPass))
            return;
    }
    separately (outL, outR, l, r, n, lanes);
}

} // namespace orva
