#include "processor/SoundText.h"

#include <cstring>

namespace orva::sound
{
namespace
{
constexpr const char* kPrefix = "ORVA9 sound:";

struct Field
{
    const char* name;
    bool whole; // an integer parameter
};

// In the order of the text; "program" first.
constexpr Field kFields[] = {
    { "program", true },
    { "predelay", false },
    { "decay", false },
    { "low", true },
    { "high", true },
    { "predelayB", false },
    { "decayB", false },
    { "lowB", true },
    { "highB", true },
};
constexpr int kNumFields = (int) (sizeof (kFields) / sizeof (kFields[0]));

bool isPlainNumber (const juce::String& s, bool whole)
{
    auto t = s.startsWithChar ('-') ? s.substring (1) : s;
    if (t.isEmpty())
        return false;
    if (whole)
        return t.containsOnly ("0123456789");
    return t.containsOnly ("0123456789.") && t.indexOfChar ('.') == t.lastIndexOfChar ('.') && t != ".";
}
} // namespace

juce::String toText (const OrvaProcessor& proc)
{
    juce::String s (kPrefix);
    s << " program=" << (orva::clampProgram (proc.currentProgram) + 1);
    for (int i = 1; i < kNumFields; ++i)
    {
        const auto v = proc.param (kFields[i].name);
        s << " " << kFields[i].name << "=" << (kFields[i].whole ? juce::String ((int) v) : juce::String (v));
    }
    return s;
}

std::optional<Sound> fromText (const OrvaProcessor& proc, const juce::String& text, juce::String& whyNot)
{
    const auto line = text.trim();
    if (! line.startsWith (kPrefix))
    {
        whyNot = "it does not begin with \"" + juce::String (kPrefix) + "\"";
        return std::nullopt;
    }

    juce::StringArray tokens;
    tokens.addTokens (line.substring ((int) strlen (kPrefix)), " \t", "");
    tokens.removeEmptyStrings();

    std::array<std::optional<double>, kNumFields> values;
    for (const auto& token : tokens)
    {
        const auto key = token.upToFirstOccurrenceOf ("=", false, false);
        const auto value = token.fromFirstOccurrenceOf ("=", false, false);
        int f = 0;
        while (f < kNumFields && key != kFields[f].name)
            ++f;
        if (f == kNumFields || ! token.containsChar ('='))
        {
            whyNot = "\"" + token + "\" is not a field of a sound";
            return std::nullopt;
        }
        if (values[(size_t) f].has_value())
        {
            whyNot = juce::String (kFields[f].name) + " is given twice";
            return std::nullopt;
        }
        if (! isPlainNumber (value, kFields[f].whole))
        {
            whyNot = juce::String (kFields[f].name) + "=" + value + " is not " + (kFields[f].whole ? "a whole number" : "a number");
            return std::nullopt;
        }

        const auto v = value.getDoubleValue();
        double lo = 1.0, hi = (double) orva::kNumPrograms;
        if (f > 0)
        {
            const auto* p = proc.apvts.getParameter (kFields[f].name);
            if (p == nullptr)
                return std::nullopt;
            lo = p->getNormalisableRange().start;
            hi = p->getNormalisableRange().end;
        }
        // A little slack for the decimal text of a float at the ends of its range.
        if (v < lo - 1.0e-4 || v > hi + 1.0e-4)
        {
            whyNot = juce::String (kFields[f].name) + "=" + value + " is outside " + juce::String (lo) + " to " + juce::String (hi);
            return std::nullopt;
        }
        values[(size_t) f] = v;
    }

    for (int f = 0; f < kNumFields; ++f)
        if (! values[(size_t) f].has_value())
        {
            whyNot = juce::String (kFields[f].name) + " is missing";
            return std::nullopt;
        }

    Sound s;
    s.program = (int) *values[0] - 1;
    s.predelay = (float) *values[1];
    s.decay = (float) *values[2];
    s.low = (int) *values[3];
    s.high = (int) *values[4];
    s.predelayB = (float) *values[5];
    s.decayB = (float) *values[6];
    s.lowB = (int) *values[7];
    s.highB = (int) *values[8];
    return s;
}

void apply (OrvaProcessor& proc, const Sound& s)
{
    const auto set = [&proc] (const char* id, float value) {
        if (auto* p = proc.apvts.getParameter (id))
        {
            p->beginChangeGesture();
            p->setValueNotifyingHost (p->convertTo0to1 (value));
            p->endChangeGesture();
        }
    };

    // The program first, as a recall does: the listener on "program" moves the
    // panel's program number, and no load values are applied.
    const auto program = orva::clampProgram (s.program);
    if (program != proc.currentProgram)
        set ("program", (float) program);
    proc.currentProgram = program;
    proc.audioProgram.exchange (program);

    set ("predelay", s.predelay);
    set ("decay", s.decay);
    set ("low", (float) s.low);
    set ("high", (float) s.high);
    set ("predelayB", s.predelayB);
    set ("decayB", s.decayB);
    set ("lowB", (float) s.lowB);
    set ("highB", (float) s.highB);

    // The pasted sound is in no store.
    proc.modified = true;
    proc.curStore = 0;
}

} // namespace orva::sound
