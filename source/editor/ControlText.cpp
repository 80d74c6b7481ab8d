/*
 * Puts the state of the panel into words for tooltips and accessibility clients. valueText picks a
 * helper by the control's kind, tooltip wraps its result in the control's name and purpose, and
 * displayReading makes one sentence of the whole display. The helpers only read the processor, and
 * on programs with two echo sides they first settle which side's parameters are meant.
 */
#include "editor/ControlText.h"

namespace ctext
{
namespace
{
// The echo side parameter counts only on programs that have sides. Elsewhere it may still hold B
// from an earlier program, and the answer is A all the same.
bool echoB (const OrvaProcessor& proc)
{
    return orva::programRow (proc.panel.currentProgram()).hasEchoSides() && proc.param (orva::Param::echoside) > 0.5f;
}

orva::Param edited (const OrvaProcessor& proc, orva::Param a, orva::Param b)
{
    return echoB (proc) ? b : a;
}

/** The value as the panel writes it, followed by its unit. */
juce::String withUnit (const OrvaProcessor& proc, orva::Param p)
{
    return proc.panelText (p) + " " + orva::paramDef (p).label;
}

// A program with echo sides counts even when its maxPredelay is 0, because predelayValue then
// reads the chosen side's parameter.
bool hasPredelay (const orva::ProgramDef& row)
{
    return row.maxPredelay != 0 || row.hasEchoSides();
}

juce::String predelayValue (const OrvaProcessor& proc)
{
    if (! hasPredelay (orva::programRow (proc.panel.currentProgram())))
        return "none on this program";
    return withUnit (proc, edited (proc, orva::Param::predelay, orva::Param::predelayB));
}

// The parameter's unit suits only a real decay time. Where the control means something else, the
// bare value is followed by that meaning, as in "(feedback on this program)".
juce::String decayValue (const OrvaProcessor& proc)
{
    const auto decay = edited (proc, orva::Param::decay, orva::Param::decayB);
    const auto meaning = decayMeaning (proc.panel.currentProgram());
    return meaning == "decay time" ? withUnit (proc, decay) : proc.panelText (decay) + " (" + meaning + " on this program)";
}

// offered is the program row's hasLow or hasHigh; without it the parameters still hold values, but
// these would mean nothing to the user.
juce::String filterValue (const OrvaProcessor& proc, bool offered, orva::Param a, orva::Param b)
{
    if (! offered)
        return "none on this program";
    return proc.panelText (edited (proc, a, b)).trim();
}

juce::String programValue (const OrvaProcessor& proc)
{
    // Programs count from 0 inside and from 1 on the panel, so program 0 is read out as 1.
    const auto p = orva::clampProgram (proc.panel.currentProgram());
    juce::String name (orva::programRow (p).name);
    if (orva::programRow (p).hasEchoSides())
        name << (echoB (proc) ? ", editing echo B" : ", editing echo A");
    return juce::String (p + 1) + ", " + name;
}

juce::String storeValue (const OrvaProcessor& proc)
{
    // Tested before the store number, so an edited sound is not passed off as the store it came
    // from.
    if (proc.panel.modified())
        return "edited since the last load, store or recall (t)";
    return proc.panel.curStore() >= 1 ? "the sound is store " + juce::String (proc.panel.curStore()) : juce::String ("no store");
}

juce::String stepValue (const OrvaProcessor& proc, int dir)
{
    // Only the sign of dir matters: below zero takes the text for stepping down, otherwise up.
    const auto d = proc.panel.makeDisplay (0);
    const auto& text = dir < 0 ? d.stepDownText : d.stepUpText;
    return text.isNotEmpty() ? "steps by " + text : juce::String ("no steps for this function");
}

juce::String buttonValue (const OrvaProcessor& proc, int n)
{
    const auto& row = orva::programRow (proc.panel.currentProgram());
    // Buttons 1 to 7 select functions 0 to 6, so button 3 is marked when selected() is 2. Buttons
    // 0, 8 and 9 select nothing and never add the mark.
    const auto selected = proc.panel.selected() == n - 1 ? juce::String (", selected") : juce::String();
    switch (n)
    {
        case 0: return proc.panel.potLinked() ? "linked to the decay" : "not linked";
        case 1: return programValue (proc) + selected;
        case 2: return predelayValue (proc) + selected;
        case 3: return decayValue (proc) + selected;
        case 4: return filterValue (proc, row.hasLow, orva::Param::low, orva::Param::lowB) + selected;
        case 5: return filterValue (proc, row.hasHigh, orva::Param::high, orva::Param::highB) + selected;
        case 6: return storeValue (proc) + selected;
        case 7: return (proc.panel.lastRecall() >= 1 ? "last recalled store " + juce::String (proc.panel.lastRecall()) : juce::String ("nothing recalled yet")) + selected;
        case 8: return stepValue (proc, -1);
        case 9: return stepValue (proc, 1);
        default: return {};
    }
}

juce::String windowValue (const OrvaProcessor& proc, int n)
{
    const auto d = proc.panel.makeDisplay (juce::Time::getMillisecondCounter());
    const juce::String* fields[] = { &d.progText, &d.predelayText, &d.decayText, &d.lowText, &d.highText,
                                     &d.storeText, &d.recallText, &d.stepDownText, &d.stepUpText };
    // Windows count from 1 and the array from 0: window 3 gives fields[2], the decay. Numbers
    // outside 1 to 9 are clamped to the nearest window.
    const auto text = fields[juce::jlimit (1, 9, n) - 1]->trim();
    if (d.off)
        return "dark";
    return text.isNotEmpty() ? text : juce::String ("blank");
}
} // namespace

// The algorithm decides first; only the reverb network goes on to the row's hold. decayValue and
// displayReading compare the result with the exact words "decay time", so changing that text here
// means changing it there too.
juce::String decayMeaning (int program)
{
    const auto& row = orva::programRow (program);
    switch (row.algorithm)
    {
        case orva::Algorithm::chorus: return "modulation depth";
        case orva::Algorithm::echo:
        case orva::Algorithm::delay: return "feedback";
        case orva::Algorithm::multiTap: return "window length";
        case orva::Algorithm::reverbNetwork: break;
    }
    return row.hold == orva::TailHold::freezeModes ? "freeze mode" : "decay time";
}

juce::String valueText (const OrvaProcessor& proc, const L::Control& c)
{
    switch (c.kind)
    {
        case L::Kind::knob:
            // Knob 2 is the one read from its position, on the printed scale: 0.5 gives "at 5.5".
            // The others show their parameter's panel text.
            if (c.index == 2)
                return "at " + juce::String (1.0f + 9.0f * proc.panel.potPos(), 1) + (proc.panel.potLinked() ? ", linked to the decay" : ", not linked");
            if (const auto* knob = orva::findParam (L::knobs[juce::jlimit (0, 2, c.index)].param))
                return proc.panelText (knob->param);
            return {};
        case L::Kind::button: return buttonValue (proc, c.index);
        case L::Kind::key: return L::keys[juce::jlimit (0, 15, c.index)].label;
        case L::Kind::power: return proc.panelText (orva::Param::power);
        case L::Kind::window: return windowValue (proc, c.index);
        case L::Kind::name: return displayReading (proc, juce::Time::getMillisecondCounter());
    }
    return {};
}

juce::String tooltip (const OrvaProcessor& proc, const L::Control& c)
{
    const auto value = valueText (proc, c);
    // The dash is not ASCII, so its bytes have to be marked as UTF-8 for juce::String to read them
    // properly.
    static const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    juce::String s (c.name);
    if (value.isNotEmpty() && c.kind != L::Kind::key) // a key's value is its own name
        s << dash << value;
    return s + ". " + c.does;
}

juce::String displayReading (const OrvaProcessor& proc, juce::uint32 nowMs)
{
    // With the power off nothing else is read out, whatever the panel still holds.
    if (proc.param (orva::Param::power) <= 0.5f)
        return "Switched off";

    // The caller's nowMs serves both the display and the error test below, so the two agree about
    // the moment.
    const auto d = proc.panel.makeDisplay (nowMs);
    const auto p = orva::clampProgram (proc.panel.currentProgram());
    juce::String s;
    s << "Program " << (p + 1) << ", " << d.nameText.trim();

    // The selected function's value, as its window shows it.
    const auto meaning = decayMeaning (p);
    // Indexed by the selected function. Entry 0 is empty because the sentence already begins with
    // the program.
    const juce::String names[] = { "", "pre-delay", meaning == "decay time" ? "decay" : meaning, "low filter", "high filter", "store", "recall" };
    const auto fn = juce::jlimit (0, 6, proc.panel.selected());
    // Typing outranks a refused entry, and both outrank the value. Store and recall add words only
    // in those two cases. The filters borrow the text of button fn + 1 and cut off its ",
    // selected" mark.
    if (proc.panel.entryActive())
        s << (fn == 0 ? ", typing " : ", " + names[fn] + " typing ") << (proc.panel.entry().isEmpty() ? juce::String ("nothing yet") : proc.panel.entry());
    else if (nowMs < proc.panel.errorUntil())
        s << ", " << (fn == 0 ? juce::String ("program") : names[fn]) << " entry refused (E)";
    else if (fn == 1)
        s << ", pre-delay " << predelayValue (proc);
    else if (fn == 2)
    {
        // names[2] already says what the control means here, so the bracketed meaning from
        // decayValue is left out.
        const auto decay = edited (proc, orva::Param::decay, orva::Param::decayB);
        s << ", " << names[2] << " " << (meaning == "decay time" ? withUnit (proc, decay) : proc.panelText (decay));
    }
    else if (fn == 3 || fn == 4)
        s << ", " << names[fn] << " " << buttonValue (proc, fn + 1).upToFirstOccurrenceOf (", selected", false, false);

    if (proc.panel.modified())
        s << ", edited";
    return s;
}

} // namespace ctext
