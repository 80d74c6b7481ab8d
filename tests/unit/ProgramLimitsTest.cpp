// Every program row's limits and load values are values its parameters can
// hold: a load leaves exactly the row's values, and the panel can reach the
// row's limits. A row value outside a parameter's range, or off its steps,
// would be clamped or snapped on the way in and the panel would show and
// play something else.

#include <gtest/gtest.h>

#include "processor/OrvaProcessor.h"

TEST (ProgramLimits, LoadValuesAndLimitsFitTheParameters)
{
    using orva::Param;
    OrvaProcessor proc;
    for (int i = 0; i < orva::kNumPrograms; ++i)
    {
        const auto& row = orva::kPrograms[i];
        SCOPED_TRACE (row.name);
        proc.panel.loadProgram (i);
        EXPECT_EQ (proc.param (Param::predelay), (float) row.predelayDefault);
        EXPECT_NEAR (proc.param (Param::decay), row.decayDefault, 1e-5f);
        EXPECT_EQ (proc.param (Param::low), (float) row.lowDefault);
        EXPECT_EQ (proc.param (Param::high), (float) row.highDefault);

        // The limits, and one pre-delay step from 0.
        const struct
        {
            Param param;
            float value;
        } reachable[] = {
            { Param::predelay, (float) row.maxPredelay },
            { Param::predelay, (float) row.predelayStep },
            { Param::decay, row.decayMin },
            { Param::decay, row.decayMax },
        };
        for (const auto& r : reachable)
        {
            proc.setParam (r.param, r.value);
            EXPECT_NEAR (proc.param (r.param), r.value, 1e-5f) << orva::paramId (r.param);
        }
    }
}
