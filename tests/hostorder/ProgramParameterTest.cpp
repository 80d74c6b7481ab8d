// The unit's own "Program" parameter (not the program-change parameter the
// wrapper adds for the host's preset list), set from the host as an
// automation lane or its generic editor sets it, switches the program and
// keeps pre-delay, decay and the filters. It must still be set a second later,
// with the host's GUI doing its periodic work meanwhile, and so must an edit
// made right after it. If not, the program the user set snaps back, and the
// edit made after it is lost with it.

#include "Session.h"

#include <gtest/gtest.h>

using namespace hostorder;
using orva::Param;

namespace
{
struct ProgramParameterCase
{
    int program;
    long gap; // blocks between setting "Program" and the decay
};

void PrintTo (const ProgramParameterCase& c, std::ostream* os) { *os << presetName (c.program) << ", decay " << c.gap << " blocks later"; }

const ProgramParameterCase kCases[] = {
    { 2, 0 },   // HALL C1, decay in the same breath
    { 2, 10 },  // HALL C1, decay about 50 ms later
    { 6, 0 },   // ECHO
    { 6, 10 },  //
    { 10, 0 },  // FREEZE
    { 15, 10 }, // DELAY
};

class ProgramParameter : public ::testing::TestWithParam<ProgramParameterCase>
{
};
} // namespace

TEST_P (ProgramParameter, StaysSetWithTheEditsAfterIt)
{
    const auto c = GetParam();
    // The program moves; pre-delay and the filters stay as a fresh unit has
    // them; decay is the edit.
    const auto expected = with (with (freshUnit(), Param::program, (float) c.program), Param::decay, 5.0f);

    Session s;
    ASSERT_TRUE (s.insert());
    ASSERT_TRUE (s.settle());
    s.set (Param::program, (float) c.program);
    if (c.gap > 0)
    {
        ASSERT_TRUE (s.run (c.gap));
    }
    s.set (Param::decay, 5.0f, Session::When::now);
    ASSERT_TRUE (s.run (190, 10)); // about a second

    EXPECT_TRUE (processorHas ("the unit a second later", expected, s.processorValues())) << s.callsSeen();
    EXPECT_TRUE (hostShows ("the host's values a second later", expected, s.titles, s.shadow())) << s.callsSeen();
}

INSTANTIATE_TEST_SUITE_P (HostOrder, ProgramParameter, ::testing::ValuesIn (kCases), [] (const auto& info) {
    std::string s = orva::kPrograms[info.param.program].name;
    for (auto& ch : s)
        if (ch == ' ')
            ch = '_';
    return s + "_after_" + std::to_string (info.param.gap) + "_blocks";
});
