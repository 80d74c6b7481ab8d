/*
 * Turns key presses into a short typed entry and, on "#", into a parameter change, a program load,
 * a store or a recall. pressKey() collects the characters, and enterEntry() reads them by the
 * selected function, returning on success and falling through to refuseEntry() otherwise. The
 * error raised there is only a deadline that makeDisplay() compares with the time it is given, so
 * nothing has to switch it off.
 */
#include "processor/OrvaProcessor.h"

namespace
{
constexpr int kMaxEntryChars = 4;
constexpr uint32_t kErrorMs = 1200;

/** The decimal integer formed by the digits at the start of the text. */
int leadingInteger (const juce::String& text)
{
    // An entry holds at most four characters, so n stays below 10000 and cannot overflow; "12.5"
    // gives 12.
    int n = 0;
    for (auto c : text)
    {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (int) (c - '0');
    }
    return n;
}
} // namespace

FrontPanel::EditedParams FrontPanel::editedParams() const
{
    using orva::Param;
    if (echoBEdited())
        return { Param::predelayB, Param::decayB, Param::lowB, Param::highB };
    return { Param::predelay, Param::decay, Param::low, Param::high };
}

int FrontPanel::predelayLimit() const
{
    const auto& row = orva::programRow (state.currentProgram);
    if (! row.hasEchoSides())
        return row.maxPredelay;
    // With echo sides the row's maxPredelay is not used; each side has its own limit.
    return echoBEdited() ? 400 : 1200;
}

void FrontPanel::refuseEntry()
{
    state.errorUntil = juce::Time::getMillisecondCounter() + kErrorMs;
    state.entry.clear();
    state.entryActive = false;
}

void FrontPanel::pressKey (const juce::String& key)
{
    if (! powerOn())
        return;

    const auto& row = orva::programRow (state.currentProgram);

    if (key == "A" || key == "B")
    {
        if (row.hasEchoSides())
            proc.setParam (orva::Param::echoside, key == "A" ? 0.0f : 1.0f);
        return;
    }

    if (key == "*")
    {
        // The decimal point of the decay, the minus sign of the filters.
        if (state.selected >= 2 && state.selected <= 4 && ! state.entry.containsChar ('.'))
        {
            if (state.entry.length() < kMaxEntryChars)
                state.entry << ".";
            state.entryActive = true;
        }
        return;
    }

    if (key == "#")
    {
        enterEntry();
        return;
    }

    if (key.length() == 1 && key[0] >= '0' && key[0] <= '9')
    {
        state.errorUntil = 0;
        // A fifth character is dropped and the entry stays as it was.
        if (state.entry.length() < kMaxEntryChars)
            state.entry << key;
        state.entryActive = true;
    }
}

void FrontPanel::enterEntry()
{
    const auto& row = orva::programRow (state.currentProgram);
    // The side is read at "#", so switching sides after typing redirects the number.
    const auto edited = editedParams();

    const auto text = state.entry;
    state.entry.clear();
    state.entryActive = false;

    if (text.isEmpty())
        return;

    const bool hasPoint = text.containsChar ('.');
    const int n = leadingInteger (text);

    // A filter value is one digit; "*" in front of it makes it negative.
    const auto digits = text.removeCharacters (".");
    const bool oneDigit = digits.length() == 1;
    // Keys "*" and "5" make ".5", read as -5; a lone "." has no digit and is refused by both
    // filters.
    const int filterValue = text.startsWithChar ('.') ? -digits.getIntValue() : digits.getIntValue();

    switch (state.selected)
    {
        case 0:
            if (hasPoint || n < 1 || n > orva::kNumPrograms)
                break;
            loadProgram (n - 1);
            return;

        case 1:
            if (hasPoint || n > predelayLimit())
                break;
            proc.setParam (edited.predelay, (float) n);
            state.modified = true;
            return;

        case 2:
        {
            const auto d = text.getDoubleValue();
            // The margin lets a typed bound pass although the float limit may differ slightly from
            // the decimal number.
            if (d < (double) row.decayMin - 0.001 || d > (double) row.decayMax + 0.001)
                break;
            // Rounds to tenths: 2.37 becomes 23.7, then 24, then 2.4.
            proc.setParam (edited.decay, (float) (std::round (d * 10.0) / 10.0));
            state.modified = true;
            return;
        }

        case 3:
            if (! row.hasLow || ! oneDigit)
                break;
            proc.setParam (edited.low, (float) filterValue);
            state.modified = true;
            return;

        case 4:
            // Zero or below only: "5" is refused, "*5" passes as -5.
            if (! row.hasHigh || ! oneDigit || filterValue > 0)
                break;
            proc.setParam (edited.high, (float) filterValue);
            state.modified = true;
            return;

        case 5:
            if (hasPoint || n < 1 || n > orva::kNumStores)
                break;
            storeInto (n);
            return;

        case 6:
            // The range test comes first, so the store is looked up only with a valid index.
            if (hasPoint || n < 1 || n > orva::kNumStores || ! state.stores[(size_t) n].used)
                break;
            recallFrom (n);
            return;

        default:
            break;
    }

    refuseEntry();
}

void FrontPanel::selectFunction (int fn)
{
    if (! powerOn() || fn < 0 || fn > 6)
        return;

    state.errorUntil = 0;
    state.selected = fn;
    state.entry.clear();
    // Store and recall wait for their number at once; the others for a first key.
    state.entryActive = fn == 5 || fn == 6;
}

void FrontPanel::togglePower()
{
    // Unlike the keypad and function buttons, this works while the unit is off, or it could not be
    // switched on here.
    proc.setParam (orva::Param::power, powerOn() ? 0.0f : 1.0f);
    state.entry.clear();
    state.entryActive = false;
    state.nudgeDir = 0;
    // Raised when switching off as well as on.
    proc.clearRequest.exchange (true);
}
