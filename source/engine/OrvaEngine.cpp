/*
 * Runs one of five effect algorithms per block, chosen by the running program's row, between an
 * input low-pass and an output stage that all of them share. prepare() sizes everything for a
 * sample rate, then selects, voices and updates the program; switchProgram() repeats the last
 * three at the same rate. update() follows the settings between blocks without changing program.
 * The audio calls work in place on the two channel buffers.
 */
#include "engine/OrvaEngine.h"

#include <algorithm>

namespace orva
{

void OrvaEngine::prepare (float rate, const Params& p)
{
    sampleRate = rate;
    // Second-order Butterworth low-passes at 18 kHz (or 0.45 fs at low rates).
    const auto lowPass = mx::Biquad::butterworthLowPass (std::min (0.45f * rate, 18000.0f), rate);
    // Below 40 kHz the 0.45 fs limit sets the corner: 14.4 kHz at a rate of 32 kHz.
    input.design (lowPass);
    output.design (lowPass);
    reverb.prepare (rate);
    chorus.prepare (rate);
    echo.prepare (rate);
    delay.prepare (rate);
    multiTap.prepare (rate);

    // Stays false until setupReverb() has voiced the reverb and the multi-tap, whose diffuser
    // delays depend on the new rate.
    ready = false;
    clear();
    setProgram (p);
    setupReverb();
    update (p);
}

void OrvaEngine::switchProgram (const Params& p) noexcept
{
    // Has to precede update(), which keeps the program already held in params.
    setProgram (p);
    setupReverb();
    update (p);
    clear();
}

void OrvaEngine::setProgram (const Params& p) noexcept
{
    params = p;
    runningRow = &programRow (p.program);
}

// A different program in p is ignored here; only its other settings take effect.
void OrvaEngine::update (const Params& p) noexcept
{
    const auto program = params.program;
    params = p;
    params.program = program; // the running program stays
    reverb.update (params, running());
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
    reverb.setup (running());
    multiTap.setup (running().voicing);
    ready = true;
}

// Input and output are the same buffers, so an algorithm must read a run's input before writing
// that run's output, as the echo and the multi-tap do.
template <typename Out>
void OrvaEngine::run (Out& out, float* left, float* right, int n) noexcept
{
    const auto& program = running();
    switch (program.algorithm)
    {
        case Algorithm::reverbNetwork: reverb.process (input, out, path(), left, right, left, right, n); break;
        case Algorithm::chorus: chorus.process (params, input, out, path(), left, right, left, right, n); break;
        case Algorithm::echo: echo.process (params, input, out, path(), left, right, left, right, n); break;
        case Algorithm::delay: delay.process (params, input, out, path(), left, right, left, right, n); break;
        case Algorithm::multiTap: multiTap.process (params, program, input, out, path(), left, right, left, right, n); break;
    }
}

void OrvaEngine::process (float* left, float* right, int n) noexcept
{
    // The output stage runs inside each algorithm's last loop, where its
    // filter chain overlaps with the algorithm's own work.
    output.setTrimFor (running());
    output.begin (path());
    run (output, left, right, n);
    // Only ever raised here, so a later block without clipping does not erase it.
    if (output.clippedInBlock())
        clipped = true;
}

// Leaves the output stage's state and the clipped flag untouched.
void OrvaEngine::processWet (float* left, float* right, int n) noexcept
{
    RawOutput raw;
    run (raw, left, right, n);
}

void OrvaEngine::processPlain (float* left, float* right, int n) noexcept
{
    const auto& program = running();
    switch (program.algorithm)
    {
        case Algorithm::reverbNetwork: reverb.processPlain (input, left, right, left, right, n); break;
        case Algorithm::chorus: chorus.processPlain (params, input, left, right, left, right, n); break;
        case Algorithm::echo: echo.processPlain (params, input, left, right, left, right, n); break;
        case Algorithm::delay: delay.processPlain (params, input, left, right, left, right, n); break;
        case Algorithm::multiTap: multiTap.processPlain (params, program, input, left, right, left, right, n); break;
    }
    // The plain forms take no output stage, so it follows as a separate pass over the finished
    // block.
    output.setTrimFor (program);
    output.begin (path());
    output.processPlain (left, right, n);
    if (output.clippedInBlock())
        clipped = true;
}

} // namespace orva
