// What a VST3 host reads from the module before and while it creates an
// instance: entry points, factory information, the three classes and their
// fixed class IDs, and a working audio component.

#include <gtest/gtest.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include "support/PrivateHome.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace Steinberg::Vst
{
// Loads the built plug-in as a shared library and talks to it only through its exported functions
// and VST3 interfaces. The suite set-up opens the library once, looks up three entry points and
// runs the entry function, so the tests share those static pointers. Each test then asks for its
// own factory and releases it again. The definitions here give storage to the two interface IDs
// that the component test passes to createInstance and queryInterface. The exit function runs
// after the last test.
DEF_CLASS_IID (IComponent)
DEF_CLASS_IID (IAudioProcessor)
} // namespace Steinberg::Vst

using namespace Steinberg;

namespace
{
using GetFactoryProc = IPluginFactory*(PLUGIN_API*) ();
using ModuleEntryProc = bool (*) (void*);
using ModuleExitProc = bool (*)();

// The module of this build, or the one named by ORVA9_VST3_SO (the packaging
// checks point it at the copy unpacked from the Debian package).
const char* modulePath()
{
    const char* named = std::getenv ("ORVA9_VST3_SO");
    // An empty variable counts as unset. In quotes above, ORVA9_VST3_SO is the name of an
    // environment variable; here it is a macro that has to expand to a path string at build time.
    return named != nullptr && *named != 0 ? named : ORVA9_VST3_SO;
}

std::string realPath (const char* path)
{
    char resolved[PATH_MAX];
    // A path that cannot be resolved gives an empty string, so two unresolvable paths compare
    // equal. Callers have to check for empty as well.
    return realpath (path, resolved) != nullptr ? std::string (resolved) : std::string();
}

class Module : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW binds every undefined function at load, so a missing one fails here and not in
        // the middle of a test. RTLD_LOCAL keeps the module's symbols out of the global scope;
        // they are reached through the handle.
        handle = dlopen (modulePath(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();
        entry = reinterpret_cast<ModuleEntryProc> (dlsym (handle, "ModuleEntry"));
        exitProc = reinterpret_cast<ModuleExitProc> (dlsym (handle, "ModuleExit"));
        getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (entry, nullptr);
        ASSERT_NE (exitProc, nullptr);
        ASSERT_NE (getFactory, nullptr);
        // On Linux the entry function receives the library handle, and it has to succeed before a
        // factory is requested.
        ASSERT_TRUE (entry (handle));
    }

    static void TearDownTestSuite()
    {
        // The pointer is still null if the set-up stopped at an earlier assertion, since a failed
        // ASSERT returns from that function at once.
        if (exitProc != nullptr)
            EXPECT_TRUE (exitProc());
        // The module stays loaded: JUCE's message thread may still be winding down.
    }

    static inline void* handle = nullptr;
    static inline ModuleEntryProc entry = nullptr;
    static inline ModuleExitProc exitProc = nullptr;
    static inline GetFactoryProc getFactory = nullptr;
};

// Byte b of word w goes to position w * 4 + b, with shifts of 24, 16, 8 and 0: 0xABCDEF01 becomes
// AB CD EF 01.
std::array<uint8_t, 16> classId (uint32_t w1, uint32_t w2)
{
    // On Linux a class ID is the four words in order, each most significant byte first.
    const uint32_t words[] = { w1, w2, 0x42726b77 /* Brkw */, 0x4f727639 /* Orv9 */ };
    std::array<uint8_t, 16> bytes {};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            bytes[(size_t) (w * 4 + b)] = (uint8_t) (words[w] >> (24 - 8 * b));
    return bytes;
}

// Copying into an array gives the IDs value comparison. The parameter decays to a pointer, so the
// length is written out and cid must point to at least 16 bytes.
std::array<uint8_t, 16> toBytes (const TUID cid)
{
    std::array<uint8_t, 16> bytes {};
    std::memcpy (bytes.data(), cid, 16);
    return bytes;
}
} // namespace

TEST_F (Module, EntryPointsComeFromTheModuleUnderTest)
{
    Dl_info info {};
    // dlsym also searches the libraries the module depends on, so finding the symbol does not
    // prove where it lives. dladdr names the file that holds the address and returns 0 on failure.
    ASSERT_NE (dladdr (reinterpret_cast<void*> (getFactory), &info), 0);
    ASSERT_NE (info.dli_fname, nullptr);
    // Both sides are resolved, so a symbolic link or a relative spelling makes no difference.
    EXPECT_EQ (realPath (info.dli_fname), realPath (modulePath()));
    EXPECT_FALSE (realPath (modulePath()).empty()) << modulePath();
}

TEST_F (Module, FactoryInformation)
{
    IPluginFactory* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Brackwold");
    EXPECT_STREQ (info.url, "https://brackwold.example/orva9");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);
    factory->release();
}

TEST_F (Module, EachCallMakesANewFactory)
{
    IPluginFactory* a = getFactory();
    IPluginFactory* b = getFactory();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    // Both factories are still held here. If the first were released earlier, the second could be
    // given the same address and the comparison would say nothing.
    EXPECT_NE (a, b);

    PFactoryInfo ia {}, ib {};
    a->getFactoryInfo (&ia);
    b->getFactoryInfo (&ib);
    // This compares whole structures, including bytes behind the string terminators, which is why
    // both start out zeroed.
    EXPECT_EQ (std::memcmp (&ia, &ib, sizeof (ia)), 0);
    EXPECT_EQ (a->countClasses(), b->countClasses());
    a->release();
    b->release();
}

TEST_F (Module, ThreeClassesInOrder)
{
    IPluginFactory* factory = getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->countClasses(), 3);

    IPluginFactory2* factory2 = nullptr;
    // queryInterface hands out a reference of its own, so factory2 and factory are each released
    // at the end.
    ASSERT_EQ (factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    ASSERT_NE (factory2, nullptr);

    struct Expected
    {
        const char* category;
        const char* subCategories;
        uint32_t word2;
    };
    // The row number is the class index passed to the factory, so the order of the rows is part of
    // what is tested.
    const Expected expected[] = {
        { "Audio Module Class", "Fx|Reverb", 0x9182FAEB },
        { "Component Controller Class", "Fx|Reverb", 0x1234ABCD },
        { "Plugin Compatibility Class", "", 0xC0DEF00D },
    };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.subCategories, expected[i].subCategories);
        EXPECT_STREQ (info.name, "ORVA9");
        EXPECT_STREQ (info.vendor, "Brackwold");
        EXPECT_STREQ (info.version, ORVA9_VERSION);
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.12");
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (info.classFlags, 0u);
        // Only the second word differs between classes. Class 0 must read AB CD EF 01 91 82 FA EB,
        // followed by the two constant words from classId.
        EXPECT_EQ (toBytes (info.cid), classId (0xABCDEF01, expected[i].word2));

        // The older class information call has to agree with the newer one, because a host may use
        // either to find the class.
        PClassInfo plain {};
        ASSERT_EQ (factory->getClassInfo (i, &plain), kResultOk);
        EXPECT_EQ (toBytes (plain.cid), toBytes (info.cid));
        EXPECT_STREQ (plain.category, expected[i].category);
    }

    factory2->release();
    factory->release();
}

TEST_F (Module, AudioComponentCanBeCreatedInitialisedAndTerminated)
{
    IPluginFactory* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    // The ID of the first class, the audio one, as listed in ThreeClassesInOrder.
    const auto cid = classId (0xABCDEF01, 0x9182FAEB);
    TUID tuid;
    std::memcpy (tuid, cid.data(), 16);

    Vst::IComponent* component = nullptr;
    ASSERT_EQ (factory->createInstance (tuid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)), kResultOk);
    ASSERT_NE (component, nullptr);
    // No host context is passed, so the component has to initialise without one. This comes before
    // the bus queries.
    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kInput), 0);

    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)), kResultOk);
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getLatencySamples(), 0u);
    // The processor interface holds its own reference, given back before the component is
    // terminated.
    processor->release();

    // terminate pairs with initialize and has to come before the last release.
    EXPECT_EQ (component->terminate(), kResultOk);
    component->release();

    // An unknown class ID creates nothing.
    TUID bogus {};
    // Starting from null lets the last check catch a factory that reports failure but still writes
    // a pointer.
    void* obj = nullptr;
    EXPECT_NE (factory->createInstance (bogus, Vst::IComponent::iid, &obj), kResultOk);
    EXPECT_EQ (obj, nullptr);
    factory->release();
}

int main (int argc, char** argv)
{
    // Built before any test loads the module and destroyed only after RUN_ALL_TESTS has returned,
    // so it spans the module's whole use.
    orvatest::PrivateHome home;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
