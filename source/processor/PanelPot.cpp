#include "processor/OrvaProcessor.h"

#include <cmath>

namespace
{
constexpr uint32_t kErrorMs = 1200;

// Held step button: the first repetition after this long, then faster and faster.
constexpr uint32_t kRepeatDelayMs = 450;
constexpr uint32_t kSlowUntilMs = 1200, kSlowIntervalMs = 130;
constexpr uint32_t kMediumUntilMs = 2500, kMediumIntervalMs = 70;
constexpr uint32_t kFastIntervalMs = 35;

/** Decay values live on a 0.1 s grid; halves round away from zero. */
float toTenths (double value)
{
    return (float) (std::round (value * 10.0) / 10.0);
}
} // namespace

void OrvaProcessor::potMoved (float pos)
{
    // The pot keeps its place whether or not it drives anything.
    potPos = std::isfinite (pos) ? juce::jlimit (0.0f, 1.0f, pos) : 0.0f;

    if (! powerOn() || ! potLinked)
        return;

    const auto& row = orva::programRow (currentProgram);
    const auto target = editedParams().decay;
    const auto v = toTenths ((double) row.decayMin + ((double) row.decayMax - (double) row.decayMin) * (double) potPos);

    // A movement too small to reach the next tenth changes nothing, not even the edited mark.
    if (std::abs ((double) v - (double) param (target)) > 0.001)
    {
        setParam (target, v);
        modified = true;
    }
}

void OrvaProcessor::pressLink()
{
    if (! powerOn())
        return;

    if (potLinked)
    {
        potLinked = false;
        return;
    }

    if (selected == 2)
    {
        potLinked = true;
        potFn = 2;
        potMoved (potPos);
        return;
    }

    // The pot only drives the decay: point the user there first.
    selected = 2;
    errorUntil = juce::Time::getMillisecondCounter() + kErrorMs;
    entry.clear();
    entryActive = false;
}

void OrvaProcessor::nudge (int dir)
{
    entry.clear();
    entryActive = false;

    const auto& row = orva::programRow (currentProgram);
    const auto edited = editedParams();

    switch (selected)
    {
        case 0:
        {
            const auto next = ((currentProgram + dir) % orva::kNumPrograms + orva::kNumPrograms) % orva::kNumPrograms;
            loadProgram (next);
            return;
        }

        case 1:
        {
            const auto v = (int) param (edited.predelay) + dir * row.predelayStep;
            setParam (edited.predelay, (float) juce::jlimit (0, predelayLimit(), v));
            break;
        }

        case 2:
        {
            const auto v = toTenths ((double) param (edited.decay) + dir * 0.1);
            setParam (edited.decay, juce::jlimit (row.decayMin, row.decayMax, v));
            break;
        }

        // A filter step stops at the ends of the parameter's range.
        case 3:
            if (row.hasLow)
                setParam (edited.low, (float) ((int) param (edited.low) + dir));
            break;

        case 4:
            if (row.hasHigh)
                setParam (edited.high, (float) ((int) param (edited.high) + dir));
            break;

        default:
            return;
    }

    // Any step on a sound value counts as an edit, even one that hit a bound.
    modified = true;
}

void OrvaProcessor::startStep (int dir)
{
    if (! powerOn())
        return;

    nudgeDir = dir;
    nudge (dir);
    nudgeStart = nudgeLast = juce::Time::getMillisecondCounter();
}

void OrvaProcessor::stopStep()
{
    nudgeDir = 0;
}

void OrvaProcessor::stepOnce (int dir)
{
    if (powerOn())
        nudge (dir);

    // The keyboard's own key repeat steps again; a held mouse repeat ends here.
    nudgeDir = 0;
}

void OrvaProcessor::repeatStep (uint32_t nowMs)
{
    if (nudgeDir == 0)
        return;

    const uint32_t held = nowMs - nudgeStart;
    if (held < kRepeatDelayMs)
        return;

    const uint32_t interval = held <= kSlowUntilMs     ? kSlowIntervalMs
                              : held <= kMediumUntilMs ? kMediumIntervalMs
                                                       : kFastIntervalMs;

    if (nowMs - nudgeLast >= interval)
    {
        nudge (nudgeDir);
        nudgeLast = nowMs;
    }
}
