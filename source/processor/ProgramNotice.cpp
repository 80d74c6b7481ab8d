#include "processor/OrvaProcessor.h"

// The host's current program follows the running program however "program"
// changed: a program load, a recall, the host's own editor or an automation
// lane. The host reads the current program back when it is told.

void OrvaProcessor::tellHostProgramChanged()
{
    updateHostDisplay (ChangeDetails().withProgramChanged (true));

    // A notice sent from inside the host's own parameter edit does not reach
    // it (the VST3 wrapper drops it there), so it is repeated once soon after.
    programNoticePending.store (true);
}

void OrvaProcessor::deliverProgramNotice()
{
    if (! programNoticePending.load (std::memory_order_relaxed))
        return;

    // A host passes its own edit of "program" on to the plug-in's controller
    // on a timer of its own; the notice waits one more tick so that the host,
    // which reads every value back when told, reads the new one.
    if (++programNoticeTicks < 2)
        return;

    programNoticeTicks = 0;
    // Taken before audioProgram is read: a change that comes after raises the flag again.
    programNoticePending.exchange (false);
    const auto running = audioProgram.load();
    panel.followProgram (running);

    // A host may load a program from its own thread while this runs (Ardour
    // selects presets from its UI thread, which is not the message thread):
    // had that load moved the program after it was read above, the panel's
    // number just written is stale, so the host is not told it and the next
    // tick follows the program that runs.
    if (audioProgram.load() != running)
    {
        programNoticePending.store (true);
        return;
    }

    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}
