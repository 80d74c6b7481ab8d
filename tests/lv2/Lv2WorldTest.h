#pragma once

// A test suite over the built ORVA9.lv2 that shares one lilv world: made
// before the suite's first case, ended after its last.

#include "Lv2Host.h"

#include <gtest/gtest.h>

namespace orva::lv2test
{
class Lv2WorldTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { world = new Lv2World (ORVA9_LV2_BUNDLE); }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }

    void SetUp() override { ASSERT_NE (world->plugin, nullptr) << "lilv finds no plug-in in " << ORVA9_LV2_BUNDLE; }

    static inline Lv2World* world = nullptr;
};
} // namespace orva::lv2test
