#include "engine/OrvaEngine.h"

#include "engine/ProgramAlgorithms.h"

#include <algorithm>

namespace orva
{

void OrvaEngine::prepare (float rate, const Params& p)
{
    sampleRate = rate;
    // Second-order Butterworth low-passes at 18 kHz (or 0.45 fs at low rates).
    const auto lowPass = mx::Biquad::butterworthLowPass (std::min (0.45f * rate, 18000.0f), rate);
    input.design (lowPass);
    output.design (lowPass);
    reverb.prepare (rate);
    chorus.prepare (rate);
    echo.prepare (rate);
    delay.prepare (rate);
    multiTap.prepare (rate);

    ready = false;
    clear();
    setProgram (p);
    setupReverb();
    update (p);
}

void OrvaEngine::switchProgram (const Params& p) noexcept
{
    setProgram (p);
    setupReverb();
    update (p);
    clear();
}

void OrvaEngine::setProgram (const Params& p) noexcept
{
    params = p;
    type = programAlgorithm (p.program).type;
}

void OrvaEngine::update (const Params& p) noexcept
{
    const auto running = params.program;
    params = p;
    params.program = running;
    reverb.update (params, type);
    echo.update (params);
}

void OrvaEngine::clear() noexcept
{
    input.clear();
    reverb.clear();
    chorus.clear();
    echo.clear();
    delay.clear();
    multiTap.clear();
    output.clear();
}

void OrvaEngine::setupReverb() noexcept
{
    reverb.setup (type);
    multiTap.setup();
    ready = true;
}

template <typename Out>
void OrvaEngine::run (Out& out, float* left, float* right, int n) noexcept
{
    if (isReverbType (type))
        reverb.process (input, out, path(), left, right, left, right, n);
    else if (type == 5)
        chorus.process (params, input, out, path(), left, right, left, right, n);
    else if (type == 6)
        echo.process (params, input, out, path(), left, right, left, right, n);
    else if (type == 15)
        delay.process (params, input, out, path(), left, right, left, right, n);
    else
        multiTap.process (params, type, input, out, path(), left, right, left, right, n);
}

void OrvaEngine::process (float* left, float* right, int n) noexcept
{
    // The output stage runs inside each algorithm's last loop, where its
    // filter chain overlaps with the algorithm's own work.
    output.setTrimFor (type);
    output.begin (path());
    run (output, left, right, n);
    if (output.clippedInBlock())
        clipped = true;
}

void OrvaEngine::processWet (float* left, float* right, int n) noexcept
{
    RawOutput raw;
    run (raw, left, right, n);
}

void OrvaEngine::processPlain (float* left, float* right, int n) noexcept
{
    if (isReverbType (type))
        reverb.processPlain (input, left, right, left, right, n);
    else if (type == 5)
        chorus.processPlain (params, input, left, right, left, right, n);
    else if (type == 6)
        echo.processPlain (params, input, left, right, left, right, n);
    else if (type == 15)
        delay.processPlain (params, input, left, right, left, right, n);
    else
        multiTap.processPlain (params, type, input, left, right, left, right, n);
    output.setTrimFor (type);
    output.begin (path());
    output.processPlain (left, right, n);
    if (output.clippedInBlock())
        clipped = true;
}

} // namespace orva
