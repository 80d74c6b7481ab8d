#pragma once

namespace orva
{

/** The engine's per-block parameter record, built by OrvaProcessor::gather(). */
struct Params
{
    int program = 0;
    float predelay = 80.0f; // ms: pre-delay, echo A delay, delay time, chorus base
    float decay = 3.0f;     // s: decay, or feedback / depth / window / freeze mode
    int low = 3;
    int high = -4;
    int echoside = 0; // carried for the panel, not used by the engine
    float predelayB = 125.0f;
    float decayB = 3.0f;
    int lowB = 0;
    int highB = -2;
};

} // namespace orva
