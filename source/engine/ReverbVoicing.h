#pragma once

namespace orva
{

/** One room of the reverb network: the line lengths (a base length in ms,
    spread over the eight lines unless the room is dense), the gains of the
    diffusers (stages 1 and 2, stages 3 and 4), the early reflections' level
    and spread, the diffused signal's gain into the lines and the lines'
    modulation depth. Every program has one: the network is voiced for it
    whether or not the program runs the network. */
struct ReverbVoicing
{
    float sizeMs, spread, density, apGainA, apGainB, erLevel, erSpreadMs, lineInput, modDepthSec;
};

} // namespace orva
