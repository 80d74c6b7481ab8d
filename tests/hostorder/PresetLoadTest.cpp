// A preset chosen from the host's preset list always takes: at once after the
// plug-in was inserted and again after other presets, with the user waiting
// anything from nothing to 100 ms between choices. Ardour selects a preset by
// setting the program-change parameter on the controller from its UI thread
// and queueing it for the processor; the engine's next period may begin at
// any moment after that, right away included (each load checked here has the
// next block start right after it). About 300 ms later the unit must run
// that program with its load values and the host's controls must show them;
// if not, the user hears (and sees) another program than the one chosen.

#include "Session.h"

#include <gtest/gtest.h>

using namespace hostorder;

namespace
{
class PresetLoads : public ::testing::TestWithParam<int>
{
};

// The gap between choosing another preset and choosing this one again, in
// blocks of 256 at 48 kHz: none, about 27, 53 and 100 ms.
constexpr long kGaps[] = { 0, 5, 10, 19 };
} // namespace

TEST_P (PresetLoads, AlwaysTake)
{
    const auto program = GetParam();
    const auto expected = programLoad (program);

    Session s;
    ASSERT_TRUE (s.insert());
    s.load (program, Session::When::now, Session::NextBlock::rightAfter);
    ASSERT_TRUE (s.settle());
    EXPECT_TRUE (processorHas ("the unit after choosing " + presetName (program) + " on inserting it", expected, s.processorValues())) << s.callsSeen();
    EXPECT_TRUE (hostShows ("the host's values after choosing " + presetName (program) + " on inserting it", expected, s.titles, s.shadow())) << s.callsSeen();

    // Then four more times, each after another preset, chosen halfway
    // between two refreshes of the host's GUI (so that the longer gaps span
    // one, in which the host hands that preset's values to the controller).
    for (int attempt = 1; attempt <= 4; ++attempt)
    {
        const auto other = (program + 1 + 4 * attempt) % orva::kNumPrograms;
        const auto gap = kGaps[attempt - 1];
        s.ui.callAfterTick ([] {});
        ASSERT_TRUE (s.run (10));
        s.load (other, Session::When::now);
        if (gap > 0)
        {
            ASSERT_TRUE (s.run (gap));
        }
        s.load (program, Session::When::now, Session::NextBlock::rightAfter);
        ASSERT_TRUE (s.settle());

        const auto when = " after choosing " + presetName (program) + " " + std::to_string (gap) + " blocks after " + presetName (other);
        EXPECT_TRUE (processorHas ("the unit" + when, expected, s.processorValues())) << s.callsSeen();
        EXPECT_TRUE (hostShows ("the host's values" + when, expected, s.titles, s.shadow())) << s.callsSeen();
    }
}

INSTANTIATE_TEST_SUITE_P (HostOrder, PresetLoads, ::testing::Range (0, orva::kNumPrograms),
                          [] (const auto& info) {
                              std::string s = presetName (info.param);
                              for (auto& c : s)
                                  if (c == ' ')
                                      c = '_';
                              return s;
                          });
