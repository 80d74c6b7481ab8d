// The 14 parameters as the host lists them: IDs, names, ranges, defaults and
// steps from the processor's parameter layout, the panel's texts and back.

#include "ClapFixture.h"

#include <set>

namespace
{
using namespace orvaclaptest;
using orva::Param;

// Sets the plug-in's answers, asked through the CLAP params extension, beside those of a processor
// built in the test itself, so most expected values come from the layout and not from copied
// numbers.
class ClapParams : public ClapTest
{
protected:
    void SetUp() override
    {
        ClapTest::SetUp();
        params = host.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
        ASSERT_NE (params, nullptr);
    }

    // A refusal comes back as a text that no expected string equals, so a comparison fails with a
    // readable message. The buffer starts zeroed and is read only after a success.
    std::string text (clap_id id, double value)
    {
        char buffer[CLAP_NAME_SIZE] = {};
        if (! params->value_to_text (host.plugin, id, value, buffer, sizeof (buffer)))
            return "<refused>";
        return buffer;
    }

    // Callers that check the result set value beforehand to something the right answer can't be,
    // so a call that succeeds without writing it is caught.
    bool parse (clap_id id, const char* typed, double& value) { return params->text_to_value (host.plugin, id, typed, &value); }

    const clap_plugin_params_t* params = nullptr;
    OrvaProcessor layout; // the same layout, in this process
};

TEST_F (ClapParams, InfoFollowsTheParameterLayout)
{
    ASSERT_EQ (params->count (host.plugin), orva::kNumParams);
    std::set<clap_id> ids;
    for (uint32_t i = 0; i < orva::kNumParams; ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (host.plugin, i, &info));
        // getParameters() hands out base class pointers; the range and the ID need the ranged
        // type.
        const auto* p = dynamic_cast<juce::RangedAudioParameter*> (layout.getParameters()[(int) i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (p->getParameterID().toStdString());

        EXPECT_EQ (info.id, i) << "the ID is the place in the host's list, which never changes";
        ids.insert (info.id);
        EXPECT_EQ (std::string (info.name), p->getName (256).toStdString());
        EXPECT_EQ (std::string (info.module), "");
        EXPECT_EQ (info.min_value, p->getNormalisableRange().start);
        EXPECT_EQ (info.max_value, p->getNormalisableRange().end);
        // JUCE keeps the default normalised to 0..1 while CLAP speaks in plain units, so it is
        // converted through the range before comparing.
        EXPECT_EQ (info.default_value, p->convertFrom0to1 (p->getDefaultValue()));
        EXPECT_TRUE ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0);
        EXPECT_EQ (host.value (info.id), info.default_value);
    }
    // A set drops duplicates, so its size reaches the count only if no two parameters share an ID.
    EXPECT_EQ (ids.size(), orva::kNumParams);

    clap_param_info_t info {};
    // Valid indexes end at kNumParams - 1; this is the first one past them.
    EXPECT_FALSE (params->get_info (host.plugin, orva::kNumParams, &info));
}

TEST_F (ClapParams, SteppedWhereTheValuesAreWhole)
{
    const std::set<Param> stepped { Param::program, Param::predelay, Param::low, Param::high, Param::predelayB,
                                    Param::lowB, Param::highB, Param::echoside, Param::power };
    for (uint32_t i = 0; i < orva::kNumParams; ++i)
    {
        clap_param_info_t info {};
        ASSERT_TRUE (params->get_info (host.plugin, i, &info));
        // Checked both ways: a parameter outside the set must not carry the flag either. A new
        // whole-number parameter has to be added to the set.
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, stepped.count ((Param) i) == 1) << info.name;
    }
}

TEST_F (ClapParams, TheProgramShowsItsEighteenNames)
{
    for (int i = 0; i < orva::kNumPrograms; ++i)
    {
        EXPECT_EQ (text (pid (Param::program), i), orva::kPrograms[i].name);
        // Reset for each program to -1, which no index equals.
        double v = -1.0;
        ASSERT_TRUE (parse (pid (Param::program), orva::kPrograms[i].name, v)) << orva::kPrograms[i].name;
        EXPECT_EQ (v, i);
    }
    double v = -1.0;
    // Case does not matter when a name is typed. The value is an index from 0, so 2 is the third
    // program.
    EXPECT_TRUE (parse (pid (Param::program), "hall c1", v));
    EXPECT_EQ (v, 2.0);
    EXPECT_FALSE (parse (pid (Param::program), "HALL C9", v));
    EXPECT_FALSE (parse (pid (Param::program), "", v));
}

// One value in plain units and its exact text, used in both directions: value to text, then text
// back to value.
struct TextCase
{
    Param param;
    double value;
    const char* shown;
};

TEST_F (ClapParams, ValuesReadAsThePanelReadsThem)
{
    const TextCase cases[] = {
        { Param::predelay, 250.0, "250 ms" },
        { Param::decay, 2.4, "2.4 s" },
        { Param::low, -3.0, "-3" },
        { Param::high, 0.0, "0" },
        { Param::echoside, 1.0, "B" },
        { Param::power, 0.0, "Off" },
        { Param::power, 1.0, "On" },
        { Param::mix, 35.0, "35.0 %" },
        { Param::predelayB, 125.0, "125 ms" },
    };
    for (const auto& c : cases)
    {
        const auto* p = layout.getParameters()[(int) c.param];
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
        // getText() takes the normalised value, so 250 ms is first mapped into 0..1. The unit is
        // added after a space only where there is one: "2.4" becomes "2.4 s", while "-3" stays
        // bare.
        auto expected = p->getText (ranged->convertTo0to1 ((float) c.value), 256);
        if (p->getLabel().isNotEmpty())
            expected << " " << p->getLabel();
        EXPECT_EQ (text (pid (c.param), c.value), expected.toStdString());
        // The literal text as well, since the check above would still pass if processor and
        // plug-in changed together.
        EXPECT_EQ (text (pid (c.param), c.value), c.shown);

        double back = -99.0;
        ASSERT_TRUE (parse (pid (c.param), c.shown, back)) << c.shown;
        // Compared as floats, because 2.4 as a double is not the same number as 2.4 held in a
        // float.
        EXPECT_FLOAT_EQ ((float) back, (float) c.value) << c.shown;
    }
}

TEST_F (ClapParams, TextThatIsNoValueIsRefused)
{
    double v = 0.0;
    // Several of these begin with a valid number or are ones a C number parser takes: "1.5.3"
    // would read as 1.5, "12 parsecs" as 12, and "nan" and "inf" as themselves. The whole text has
    // to be a finite number.
    for (const char* bad : { "", "   ", "abc", "1.5.3", "12 parsecs", "nan", "inf", "-inf", "0x" })
        EXPECT_FALSE (parse (pid (Param::decay), bad, v)) << "'" << bad << "'";
    EXPECT_FALSE (parse (pid (Param::power), "maybe", v));
    EXPECT_FALSE (parse (pid (Param::echoside), "C", v));
    EXPECT_FALSE (parse (pid (Param::decay), nullptr, v));

    // A number beyond the range is held to it.
    ASSERT_TRUE (parse (pid (Param::decay), "42", v));
    EXPECT_FLOAT_EQ ((float) v, 9.9f);
}

TEST_F (ClapParams, UnknownIdsAreRefused)
{
    double v = 0.0;
    char buffer[64];
    // The first ID past the last parameter, one further out, and CLAP's own invalid ID, the
    // largest 32-bit value.
    for (clap_id id : { (clap_id) orva::kNumParams, (clap_id) 99, CLAP_INVALID_ID })
    {
        EXPECT_FALSE (params->get_value (host.plugin, id, &v)) << id;
        EXPECT_FALSE (params->value_to_text (host.plugin, id, 1.0, buffer, sizeof (buffer))) << id;
        EXPECT_FALSE (params->text_to_value (host.plugin, id, "1", &v)) << id;
    }
    // ID 0 exists, so here the refusal comes from the buffer of size zero, and below from the
    // value that is not a number.
    EXPECT_FALSE (params->value_to_text (host.plugin, 0, 1.0, buffer, 0));
    EXPECT_FALSE (params->value_to_text (host.plugin, 0, std::nan (""), buffer, sizeof (buffer)));

    // A short buffer gets as much as fits, terminated.
    char tiny[4] = { 'x', 'x', 'x', 'x' };
    ASSERT_TRUE (params->value_to_text (host.plugin, pid (Param::program), 2.0, tiny, sizeof (tiny)));
    // The array was filled with 'x', so the zero in the last place must have been written by the
    // plug-in: three characters and the terminator.
    EXPECT_EQ (tiny[3], '\0');
}
} // namespace
