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

void FrontPanel::potMoved (float pos)
{
    // The pot keeps its place whether or not it drives anything.
    state.potPos = std::isfinite (pos) ? juce::jlimit (0.0f, 1.0f, pos) : 0.0f;

    if (! powerOn() || ! state.potLinked)
        return;

    const auto& row = orva::programRow (state.currentProgram);
    const auto target = editedParams().decay;
    const auto v = toTenths ((double) row.decayMin + ((double) row.decayMax - (double) row.decayMin) * (double) state.potPos);

    // A movement too small to reach the next tenth changes nothing, not even the edited mark.
    if (std::abs ((double) v - (double) proc.param (target)) > 0.001)
    {
        proc.setParam (target, v);
        state.modified = true;
    }
}

void FrontPanel::pressLink()
{
    if (! powerOn())
        return;

    if (state.potLinked)
    {
        state.potLinked = false;
        return;
    }

    if (state.selected == 2)
    {
        state.potLinked = true;
        state.potFn = 2;
        potMoved (state.potPos);
        return;
    }

    // The pot only drives the decay: point the user there first.
    state.selected = 2;
    state.errorUntil = juce::Time::getMillisecondCounter() + kErrorMs;
    state.entry.clear();
    state.entryActive = false;
}

void FrontPanel::nudge (int dir)
{
    state.entry.clear();
    state.entryActive = false;

    const auto& row = orva::programRow (state.currentProgram);
    const auto edited = editedParams();

    switch (state.selected)
    {
        case 0:
        {
            const auto next = ((state.currentProgram + dir) % orva::kNumPrograms + orva::kNumPrograms) % orva::kNumPrograms;
            loadProgram (next);
            return;
        }

        case 1:
        {
            const auto v = (int) proc.param (edited.predelay) + dir * row.predelayStep;
            proc.setParam (edited.predelay, (float) juce::jlimit (0, predelayLimit(), v));
            break;
        }

        case 2:
        {
            const auto v = toTenths ((double) proc.param (edited.decay) + dir * 0.1);
            proc.setParam (edited.decay, juce::jlimit (row.decayMin, row.decayMax, v));
            break;
        }

        // A filter step stops at the ends of the parameter's range.
        case 3:
            if (row.hasLow)
                proc.setParam (edited.low, (float) ((int) proc.param (edited.low) + dir));
            break;

        case 4:
            if (row.hasHigh)
                proc.setParam (edited.high, (float) ((int) proc.param (edited.high) + dir));
            break;

        default:
            return;
    }

    // Any step on a sound value counts as an edit, even one that hit a bound.
    state.modified = true;
}

void FrontPanel::startStep (int dir)
{
    if (! powerOn())
        return;

    state.nudgeDir = dir;
    nudge (dir);
    state.nudgeStart = state.nudgeLast = juce::Time::getMillisecondCounter();
}

void FrontPanel::stopStep()
{
    state.nudgeDir = 0;
}

void FrontPanel::stepOnce (int dir)
{
    if (powerOn())
        nudge (dir);

    // The keyboard's own key repeat steps again; a held mouse repeat ends here.
    state.nudgeDir = 0;
}

void FrontPanel::repeatStep (uint32_t nowMs)
{
    if (state.nudgeDir == 0)
        return;

    const uint32_t held = nowMs - state.nudgeStart;
    if (held < kRepeatDelayMs)
        return;

    const uint32_t interval = held <= kSlowUntilMs     ? kSlowIntervalMs
                              : held <= kMediumUntilMs ? kMediumIntervalMs
                                                       : kFastIntervalMs;

    if (nowMs - state.nudgeLast >= interval)
    {
        nudge (state.nudgeDir);
        state.nudgeLast = nowMs;
    }
}
