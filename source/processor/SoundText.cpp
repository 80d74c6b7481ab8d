/*
 * Turns the running sound into one line of text, parses such a line back, and sets the parsed
 * sound on the processor. Writing, parsing and applying all walk the same table rows through
 * forEachField, so a row with a sound key takes part in all three. Parsing fills a Sound without
 * touching the processor, so a bad text is refused before any parameter moves.
 */
#include "processor/SoundText.h"

#include <cstring>

namespace orva::sound
{
namespace
{
constexpr const char* kPrefix = "ORVA9 sound:";

/** A parameter that the text spells as a whole number: the program and the filters. */
bool isWhole (const ParameterDef& row)
{
    return row.kind != ParamKind::real;
}

/** The rows that a sound carries, in the order of the text; the program first. */
template <typename Visit>
void forEachField (Visit&& visit)
{
    for (const auto& row : kParameters)
        if (row.soundKey != nullptr)
            visit (row);
}

// Digits with an optional leading minus: "+3", "--3", "1e3" and "nan" all fail. Keeping NaN out
// matters to fromText, whose range test compares with < and > and would let it through.
bool isPlainNumber (const juce::String& s, bool whole)
{
    auto t = s.startsWithChar ('-') ? s.substring (1) : s;
    if (t.isEmpty())
        return false;
    if (whole)
        return t.containsOnly ("0123456789");
    // Both searches give -1 when there is no point, so "5" passes along with "5." and ".5", while
    // "1.2.3" fails.
    return t.containsOnly ("0123456789.") && t.indexOfChar ('.') == t.lastIndexOfChar ('.') && t != ".";
}
} // namespace

juce::String toText (const OrvaProcessor& proc)
{
    juce::String s (kPrefix);
    forEachField ([&] (const ParameterDef& row) {
        s << " " << row.soundKey << "=";
        // The program as the panel numbers it, 1 to 18.
        if (row.param == Param::program)
            s << (clampProgram (proc.panel.currentProgram()) + 1);
        else if (isWhole (row))
            s << juce::String ((int) proc.param (row.param));
        else
            s << juce::String (proc.param (row.param));
    });
    return s;
}

// Stops at the first problem and writes `whyNot` only then. Fields may come in any order.
std::optional<Sound> fromText (const juce::String& text, juce::String& whyNot)
{
    const auto line = text.trim();
    if (! line.startsWith (kPrefix))
    {
        whyNot = "it does not begin with \"" + juce::String (kPrefix) + "\"";
        return std::nullopt;
    }

    juce::StringArray tokens;
    // Tabs and runs of spaces separate fields alike, since the empty tokens are dropped next.
    tokens.addTokens (line.substring ((int) strlen (kPrefix)), " \t", "");
    tokens.removeEmptyStrings();

    // An empty slot means "not given yet", which a plain 0 could not express, as 0 is a valid
    // setting.
    std::array<std::optional<double>, kNumParams> values;
    for (const auto& token : tokens)
    {
        const auto key = token.upToFirstOccurrenceOf ("=", false, false);
        const auto value = token.fromFirstOccurrenceOf ("=", false, false);
        const ParameterDef* field = nullptr;
        forEachField ([&] (const ParameterDef& row) {
            if (key == row.soundKey)
                field = &row;
        });
        // Without a "=", the key is the whole token, so a bare "decay" would match its row; hence
        // the second test.
        if (field == nullptr || ! token.containsChar ('='))
        {
            whyNot = "\"" + token + "\" is not a field of a sound";
            return std::nullopt;
        }

        const juce::String name (field->soundKey);
        auto& slot = values[(size_t) field->param];
        if (slot.has_value())
        {
            whyNot = name + " is given twice";
            return std::nullopt;
        }
        if (! isPlainNumber (value, isWhole (*field)))
        {
            whyNot = name + "=" + value + " is not " + (isWhole (*field) ? "a whole number" : "a number");
            return std::nullopt;
        }

        const auto v = value.getDoubleValue();
        const auto isProgram = field->param == Param::program;
        // The program is checked as the panel's number, not by its row's range: 13 passes here and
        // becomes index 12 below, ROOM B1.
        const auto lo = isProgram ? 1.0 : (double) field->start;
        const auto hi = isProgram ? (double) kNumPrograms : (double) field->end;
        // A little slack for the decimal text of a float at the ends of its range.
        if (v < lo - 1.0e-4 || v > hi + 1.0e-4)
        {
            whyNot = name + "=" + value + " is outside " + juce::String (lo) + " to " + juce::String (hi);
            return std::nullopt;
        }
        slot = v;
    }

    Sound s;
    bool complete = true;
    forEachField ([&] (const ParameterDef& row) {
        const auto& v = values[(size_t) row.param];
        // The walk cannot be broken off, so later rows are skipped to keep the first missing field
        // in `whyNot`.
        if (! complete)
            return;
        if (! v.has_value())
        {
            whyNot = juce::String (row.soundKey) + " is missing";
            complete = false;
        }
        else if (row.param == Param::program)
            s.program = (int) *v - 1;
        else
            s.values[(size_t) row.param] = isWhole (row) ? (float) (int) *v : (float) *v;
    });
    if (! complete)
        return std::nullopt;
    return s;
}

void apply (OrvaProcessor& proc, const Sound& s)
{
    const auto set = [&proc] (Param p, float value) {
        if (auto* param = proc.apvts.getParameter (paramId (p)))
        {
            param->beginChangeGesture();
            // The host takes normalised values from 0 to 1, so the plain units are converted
            // first.
            param->setValueNotifyingHost (param->convertTo0to1 (value));
            param->endChangeGesture();
        }
    };

    // The program first, as a recall does: the listener on the program moves
    // the panel's program number, and no load values are applied.
    const auto program = clampProgram (s.program);
    if (program != proc.panel.currentProgram())
        set (Param::program, (float) program);
    proc.panel.followProgram (program);
    proc.audioProgram.exchange (program);

    // The values go in after the program, which has been set already and is passed over here.
    forEachField ([&] (const ParameterDef& row) {
        if (row.param != Param::program)
            set (row.param, s.values[(size_t) row.param]);
    });

    // The pasted sound is in no store.
    proc.panel.markUnstored();
}

} // namespace orva::sound
