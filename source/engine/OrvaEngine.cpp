#include "engine/OrvaEngine.h"

namespace orva
{

void OrvaEngine::update (const Params& p) noexcept
{
    const auto running = params.program;
    params = p;
    params.program = running;
}

void OrvaEngine::clear() noexcept {}

void OrvaEngine::setupReverb() noexcept {}

} // namespace orva
