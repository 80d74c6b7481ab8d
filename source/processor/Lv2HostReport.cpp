#include "processor/OrvaProcessor.h"

// An LV2 host learns the values of the parameters (carried as properties
// over the control atom port) only from the patch:Set messages that the
// framework's LV2 wrapper writes after a block, and the wrapper writes one
// only for a parameter whose listeners were told of a change. Left alone, a
// host shows 0 for everything the plug-in has not changed since it started.
// Telling the listeners of every current value makes the wrapper report all
// fourteen with its next block. Other formats read the values themselves
// (a VST3 host would take the same call for an edit), so they are left out.
void OrvaProcessor::reportValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* p : getParameters())
        p->sendValueChangedMessageToListeners (p->getValue());
}
