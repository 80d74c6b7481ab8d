#include "processor/OrvaProcessor.h"

// An LV2 host keeps every parameter's value in a control port of its own and
// learns of a value that the unit set itself (a program load, a recall, a
// state restore) only when the LV2 editor writes it to the port. The LV2
// wrapper has the editor write each parameter whose listeners were told of a
// change that did not come through its port; telling them of every current
// value makes it write all fourteen, so a host whose ports missed a change
// made while the editor was closed (a session saved before the parameters
// were ports restores none of them) holds the unit's values again once the
// editor opens. Other formats read the values themselves (a VST3 host would
// take the same call for an edit), so they are left out.
void OrvaProcessor::reportValuesToLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* p : getParameters())
        p->sendValueChangedMessageToListeners (p->getValue());
}
