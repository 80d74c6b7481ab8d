// The module as a host scans it: the entry, the factory and the one
// plug-in's description; init and deinit in any number of pairs, with
// instances made in between.

#include "ClapFixture.h"

#include <cstring>
#include <set>
#include <string>

namespace
{
using namespace orvaclaptest;

TEST (ClapEntry, InitAndDeinitTwiceWithAnInstanceEachTime)
{
    Module module (builtOrNamedModule());
    ASSERT_TRUE (module.loaded()) << module.error();
    const auto* e = module.entry;
    EXPECT_TRUE (clap_version_is_compatible (e->clap_version));

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ASSERT_TRUE (e->init (module.path.c_str()));
        const auto* f = static_cast<const clap_plugin_factory_t*> (e->get_factory (CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE (f, nullptr);
        EXPECT_EQ (e->get_factory ("clap.no-such-factory"), nullptr);

        // An instance made, run and destroyed between init and deinit: the
        // framework inside starts and stops with it each time.
        Host host;
        ASSERT_TRUE (host.create (*f));
        ASSERT_TRUE (host.activate (48000.0, 256));
        ASSERT_TRUE (host.startProcessing());
        auto out = runClap (host, noise (1024, 0.5f, 3), 256);
        EXPECT_NE (out.left, std::vector<float> (1024, 0.0f));
        host.stopProcessing();
        host.deactivate();
        host.destroy();

        e->deinit();
    }

    // With no other user of the module in this process: after the last
    // deinit there is no factory, a deinit too many is harmless, and a fresh
    // pair works again.
    if (! sharedEntryInUse())
    {
        EXPECT_EQ (e->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
        e->deinit();
        ASSERT_TRUE (e->init (module.path.c_str()));
        EXPECT_NE (e->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
        e->deinit();
    }
}

TEST (ClapEntry, FactoryHoldsOnePluginAndMakesOnlyIt)
{
    const auto& f = factory();
    EXPECT_EQ (f.get_plugin_count (&f), 1u);
    EXPECT_NE (f.get_plugin_descriptor (&f, 0), nullptr);
    EXPECT_EQ (f.get_plugin_descriptor (&f, 1), nullptr);

    Host host;
    for (const char* id : { "com.brackwold.orva10", "", "com.brackwold.orva9 " })
        EXPECT_EQ (f.create_plugin (&f, &host.raw(), id), nullptr) << id;
    EXPECT_EQ (f.create_plugin (&f, &host.raw(), nullptr), nullptr);
    EXPECT_EQ (f.create_plugin (&f, nullptr, f.get_plugin_descriptor (&f, 0)->id), nullptr);
}

TEST (ClapEntry, DescriptorNamesTheProduct)
{
    const auto& f = factory();
    const auto* d = f.get_plugin_descriptor (&f, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (d->clap_version));
    EXPECT_STREQ (d->id, "com.brackwold.orva9");
    EXPECT_STREQ (d->name, "ORVA9");
    EXPECT_STREQ (d->vendor, "Brackwold");
    EXPECT_STREQ (d->url, "https://brackwold.example/orva9");
    EXPECT_STREQ (d->version, ORVA9_VERSION);
    ASSERT_NE (d->description, nullptr);
    EXPECT_GT (std::strlen (d->description), 0u);

    std::multiset<std::string> features;
    for (auto* const* p = d->features; p != nullptr && *p != nullptr; ++p)
        features.insert (*p);
    EXPECT_EQ (features, (std::multiset<std::string> { "audio-effect", "reverb", "stereo" }));
}

TEST (ClapEntry, InstanceOffersTheExtensionsItImplements)
{
    Host host;
    ASSERT_TRUE (host.create());
    for (const char* id : { CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG, CLAP_EXT_LATENCY,
                            CLAP_EXT_TAIL, CLAP_EXT_RENDER, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT })
        EXPECT_NE (host.plugin->get_extension (host.plugin, id), nullptr) << id;
    for (const char* id : { "clap.note-ports", "clap.voice-info", "", "clap.params.x" })
        EXPECT_EQ (host.plugin->get_extension (host.plugin, id), nullptr) << id;
    EXPECT_EQ (host.plugin->get_extension (host.plugin, nullptr), nullptr);

    // The message loop runs on the host's timer and on its fd reactor.
    EXPECT_EQ (host.timers.size(), 1u);
    EXPECT_FALSE (host.fds.empty());
}
} // namespace
