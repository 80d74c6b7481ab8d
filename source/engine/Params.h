#pragma once

namespace orva
{

/** The engine's per-block parameter record, built by OrvaProcessor::gather(),
    which fills every field from the unit's parameters. The record has no
    settings of its own: a fresh one is all zeros. */
struct Params
{
    int program = 0;
    float predelay = 0.0f; // ms: pre-delay, echo A delay, delay time, chorus base
    float decay = 0.0f;    // s: decay, or feedback / depth / window / freeze mode
    int low = 0;
    int high = 0;
    int echoside = 0; // carried for the panel, not used by the engine
    float predelayB = 0.0f;
    float decayB = 0.0f;
    int lowB = 0;
    int highB = 0;
};

} // namespace orva
