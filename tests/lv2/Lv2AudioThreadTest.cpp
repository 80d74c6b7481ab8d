// The LV2 plug-in's run() answers patch:Get on the audio thread: the answers
// allocate nothing, free nothing and take no lock of their own. The wrapper's
// run() takes the processor's callback lock once a block, so a block that
// answers takes as many locks as one that answers nothing. This binary's
// counting allocator and mutex lock (tests/realtime) are exported to the
// module that lilv loads, so the module's calls are counted too.

#include "CountingHooks.h"
#include "Lv2Host.h"

#include <gtest/gtest.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <cstring>
#include <string>
#include <vector>

using orva::lv2test::Lv2Instance;
using orva::lv2test::Lv2World;

namespace
{
// A patch:Get of one property, or of all of them when the property is null,
// as a host forges it (written out here: the forge's header brings inline
// helpers this binary does not need).
std::vector<uint64_t> patchGet (orva::lv2test::UridTable& u, const char* property)
{
    std::vector<uint64_t> words (8, 0);
    auto* object = reinterpret_cast<LV2_Atom_Object*> (words.data());
    object->atom.type = u.map (LV2_ATOM__Object);
    object->atom.size = sizeof (LV2_Atom_Object_Body);
    object->body.otype = u.map (LV2_PATCH__Get);

    if (property != nullptr)
    {
        auto* key = reinterpret_cast<LV2_Atom_Property_Body*> (object + 1);
        key->key = u.map (LV2_PATCH__property);
        key->value.type = u.map (LV2_ATOM__URID);
        key->value.size = sizeof (LV2_URID);
        *reinterpret_cast<LV2_URID*> (key + 1) = u.map (property);
        object->atom.size += (uint32_t) (sizeof (LV2_Atom_Property_Body) + sizeof (uint64_t));
    }
    return words;
}

struct Block
{
    rt::Counts counts;
    size_t events = 0;
};

Block watchedRun (Lv2Instance& plugin)
{
    Block block;
    {
        rt::Watch watch;
        plugin.run();
        block.counts = watch.counts();
    }
    block.events = plugin.outputEvents().size();
    return block;
}
} // namespace

TEST (Lv2AudioThread, AnsweringPatchGetAllocatesNothingAndTakesNoLock)
{
    Lv2World world (ORVA9_LV2_BUNDLE);
    ASSERT_NE (world.plugin, nullptr);
    Lv2Instance plugin (world);
    ASSERT_TRUE (plugin.isValid());

    // Requests made by the host before the blocks, outside the watch.
    const auto all = patchGet (world.urids, nullptr);
    const auto one = patchGet (world.urids, "urn:brackwold:orva9:decay");
    const auto unknown = patchGet (world.urids, "urn:brackwold:orva9:nosuch");

    for (int i = 0; i < 8; ++i)
        plugin.run();

    // The wrapper's callback lock, taken inside the module, shows that the hooks count its locks.
    const auto quiet = watchedRun (plugin);
    EXPECT_GE (quiet.counts.locks, 1u);
    EXPECT_EQ (quiet.counts.allocations, 0u);
    EXPECT_EQ (quiet.counts.frees, 0u);
    EXPECT_EQ (quiet.events, 0u);

    for (int round = 0; round < 50; ++round)
    {
        plugin.sendToPlugin (*reinterpret_cast<const LV2_Atom*> (all.data()));
        plugin.sendToPlugin (*reinterpret_cast<const LV2_Atom*> (one.data()));
        plugin.sendToPlugin (*reinterpret_cast<const LV2_Atom*> (unknown.data()));
        const auto asked = watchedRun (plugin);

        EXPECT_EQ (asked.events, 14u) << "round " << round << ": the block did not answer";
        EXPECT_EQ (asked.counts.allocations, 0u) << "round " << round;
        EXPECT_EQ (asked.counts.frees, 0u) << "round " << round;
        EXPECT_EQ (asked.counts.locks, quiet.counts.locks) << "round " << round;
    }

    // The hooks count the module's allocations too: storing its state (on the
    // host's main thread, into a store function that allocates nothing) does.
    const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (plugin.lilvInstance(), LV2_STATE__interface));
    ASSERT_NE (state, nullptr);
    size_t stored = 0;
    const auto store = [] (LV2_State_Handle h, uint32_t, const void*, size_t size, uint32_t, uint32_t) -> LV2_State_Status {
        *static_cast<size_t*> (h) += size;
        return LV2_STATE_SUCCESS;
    };
    {
        rt::Watch watch;
        state->save (lilv_instance_get_handle (plugin.lilvInstance()), store, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, plugin.featureList().data());
        EXPECT_GT (watch.counts().allocations, 0u);
    }
    EXPECT_GT (stored, 0u);
}
