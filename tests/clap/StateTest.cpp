// The saved state is the processor's state block, byte for byte: every
// committed 1.0.0 block loads with its table row's 14 values, panel and
// stores, and saves again to the same bytes. A stream that fails, ends early
// or holds something else is refused and changes neither values nor sound.

#include "ClapFixture.h"

#include "fixtures/FixtureChecks.h"
#include "fixtures/FixtureStates.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using namespace orvaclaptest;
using orva::Param;
namespace fs = std::filesystem;

// Gives an empty vector if the file can't be opened, which the caller's size check catches. The
// stream buffer iterators take the bytes raw, whitespace included.
std::vector<uint8_t> readFile (const fs::path& path)
{
    std::ifstream f (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (f), std::istreambuf_iterator<char>() };
}

// Null if the bytes don't start with JUCE's marker or the text inside doesn't parse.
std::unique_ptr<juce::XmlElement> blockXml (const std::vector<uint8_t>& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.data(), (int) block.size());
}

class ClapSavedProject : public ::testing::TestWithParam<orvafixture::State>
{
};

TEST_P (ClapSavedProject, LoadsAndSavesTheSameBytes)
{
    const auto& want = GetParam();
    const auto block = readFile (fs::path (ORVA9_FIXTURES_DIR) / "state" / (std::string (want.name) + ".state"));
    // Eight bytes of marker and length and one closing zero make 9, so a block with any document
    // in it is longer. A missing fixture stops here.
    ASSERT_GT (block.size(), 9u);

    Host host;
    ASSERT_TRUE (host.create());
    // Taken before the load, so that only rescans caused by the load count.
    const auto rescans = host.rescans;
    ASSERT_TRUE (host.load (block));
    EXPECT_GT (host.rescans, rescans) << "the host rescans the values after a load";
    EXPECT_TRUE (host.outEvents.empty()) << "a load is no edit";

    // The values the processor itself takes from the block, to the bit, and
    // the table's values as the host tests read them through the VST3.
    OrvaProcessor reference;
    // The reference takes the block directly, without CLAP in between, so a difference below comes
    // from the plug-in's wrapping and not from the processor.
    reference.setStateInformation (block.data(), (int) block.size());
    for (size_t i = 0; i < want.params.size(); ++i)
    {
        EXPECT_EQ ((float) host.value ((clap_id) i), reference.param ((Param) i)) << orva::kParameters[i].id;
        // The table holds rounded decimals, hence the tolerance; the line above compares exactly.
        EXPECT_NEAR (host.value ((clap_id) i), want.params[i], 1.0e-4) << orva::kParameters[i].id;
    }

    const auto again = host.save();
    EXPECT_TRUE (again == block) << "the saved block changed";
    const auto xml = blockXml (again);
    ASSERT_NE (xml, nullptr);
    orvafixture::expectPanelAndStores (*xml, want);

    // The same bytes as the processor itself writes after the same restore.
    juce::MemoryBlock mine;
    reference.getStateInformation (mine);
    EXPECT_TRUE (std::vector<uint8_t> (static_cast<const uint8_t*> (mine.getData()), static_cast<const uint8_t*> (mine.getData()) + mine.getSize()) == again);
}

// GoogleTest wants unique names of letters, digits and underscores, so testName() supplies the
// name for each fixture.
INSTANTIATE_TEST_SUITE_P (Fixtures, ClapSavedProject, ::testing::ValuesIn (orvafixture::states()),
                          [] (const auto& p) { return orvafixture::testName (p.param.name); });

using ClapState = ClapTest;

TEST_F (ClapState, HostValuesSetWhileRunningAreSaved)
{
    ASSERT_TRUE (host.activate (48000.0, 256));
    ASSERT_TRUE (host.startProcessing());
    // Decay and program change in the first list of events, mix in the second. All three have to
    // turn up in the saved state.
    runClap (host, noise (512, 0.3f, 1), 256, { { { 10, pid (Param::decay), 6.6 }, { 20, pid (Param::program), 13.0 } }, { { 5, pid (Param::mix), 12.5 } } });
    host.pump (60); // the main thread takes what the audio thread set

    // A second instance, so the values can only have come through the saved bytes.
    Host other;
    ASSERT_TRUE (other.create());
    ASSERT_TRUE (other.load (host.save()));
    EXPECT_FLOAT_EQ ((float) other.value (pid (Param::decay)), 6.6f);
    EXPECT_EQ (other.value (pid (Param::program)), 13.0);
    EXPECT_FLOAT_EQ ((float) other.value (pid (Param::mix)), 12.5f);

    // Saved without the main thread's callback having run: the same.
    runClap (host, noise (256, 0.3f, 1), 256, { { { 0, pid (Param::decay), 2.2 } } });
    Host third;
    ASSERT_TRUE (third.create());
    ASSERT_TRUE (third.load (host.save()));
    // Decay was 6.6 in the earlier save, so a save that missed the latest audio-thread value would
    // show that instead of 2.2.
    EXPECT_FLOAT_EQ ((float) third.value (pid (Param::decay)), 2.2f);
    // CLAP wants processing stopped before the plug-in is deactivated.
    host.stopProcessing();
    host.deactivate();
}

// A named way to spoil a block. It is a function because the good block exists only once the test
// has a running host to save from; the name becomes the test's name.
struct BadStream
{
    const char* name;
    std::function<std::vector<uint8_t> (const std::vector<uint8_t>&)> make;
};

// Each entry breaks one thing. The header is a 4-byte marker and a 4-byte little-endian length:
// header_only keeps those 8 bytes and no text, wrong_marker flips the first byte, and
// negative_length sets the top bit of byte 7, the length's sign bit. The garbage has a fixed seed,
// so every run sees the same bytes.
std::vector<BadStream> badStreams()
{
    return {
        { "empty", [] (const auto&) { return std::vector<uint8_t> {}; } },
        { "header_only", [] (const auto& good) { return std::vector<uint8_t> (good.begin(), good.begin() + 8); } },
        { "half", [] (const auto& good) { return std::vector<uint8_t> (good.begin(), good.begin() + (long) good.size() / 2); } },
        { "wrong_marker", [] (const auto& good) { auto b = good; b[0] ^= 0xff; return b; } },
        { "garbage", [] (const auto& good) { std::vector<uint8_t> b (good.size()); std::mt19937 r (1); for (auto& x : b) x = (uint8_t) r(); return b; } },
        { "other_document", [] (const auto&) {
              // A well-formed block around a document that is not ours.
              const std::string xml = "<OTHER a=\"1\"/>";
              std::string block = "VC2!";
              // The length, 14 here, fits in the lowest byte, so the other three are zero. The
              // text and its closing zero follow, 23 bytes in all.
              block += std::string { (char) xml.size(), 0, 0, 0 } + xml + '\0';
              return std::vector<uint8_t> (block.begin(), block.end()); } },
        { "negative_length", [] (const auto& good) { auto b = good; b[7] = 0x80; return b; } },
    };
}

class ClapBadState : public ::testing::TestWithParam<BadStream>
{
};

// The twin gets the same values and the same input but never the bad block, so any difference
// between the two afterwards is the refused load's doing.
TEST_P (ClapBadState, IsRefusedAndChangesNothing)
{
    Host host, twin;
    ASSERT_TRUE (host.create());
    ASSERT_TRUE (twin.create());
    for (auto* h : { &host, &twin })
    {
        h->flush (loadValues (3));
        ASSERT_TRUE (h->activate (48000.0, 256));
        ASSERT_TRUE (h->startProcessing());
    }

    const auto good = host.save();
    const auto input = noise (1024, 0.5f, 7);
    // Both must agree before the load, or the comparison after it would prove nothing; -1 means no
    // difference found.
    EXPECT_EQ (firstDifference (runClap (host, input, 256), runClap (twin, input, 256)), -1);

    const auto bad = GetParam().make (good);
    EXPECT_FALSE (host.load (bad));
    EXPECT_TRUE (host.save() == good);
    // Both carry on from where the first run left them, so a load that cleared a delay line would
    // show here, even with all values intact.
    EXPECT_EQ (firstDifference (runClap (host, input, 256), runClap (twin, input, 256)), -1) << "the sound changed";

    host.stopProcessing();
    host.deactivate();
    twin.stopProcessing();
    twin.deactivate();
}

INSTANTIATE_TEST_SUITE_P (Clap, ClapBadState, ::testing::ValuesIn (badStreams()),
                          [] (const auto& p) { return std::string (p.param.name); });

TEST_F (ClapState, StreamsThatFailAreRefused)
{
    const auto* state = host.ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    const auto good = host.save();

    // A read error after the first bytes.
    struct Reader
    {
        const std::vector<uint8_t>* bytes;
        int calls = 0;
    } reader { &good };
    // A lambda without captures converts to the C function pointer that CLAP expects, so its state
    // travels through ctx.
    clap_istream_t failing { &reader, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
                                auto& r = *static_cast<Reader*> (s->ctx);
                                if (r.calls++ > 0)
                                    return -1;
                                // At most 16 bytes: the whole header and the start of the text.
                                // The second call then fails, so load() must not settle for what
                                // it has.
                                const auto n = std::min<uint64_t> (size, 16);
                                std::memcpy (buffer, r.bytes->data(), n);
                                return (int64_t) n;
                            } };
    EXPECT_FALSE (state->load (host.plugin, &failing));

    // A stream that claims more than it was asked for.
    clap_istream_t lying { nullptr, [] (const clap_istream_t*, void*, uint64_t size) -> int64_t { return (int64_t) size + 1; } };
    // Nothing was written to the buffer, so a loader that believed the count would take in bytes
    // the stream never gave, and one beyond its own request.
    EXPECT_FALSE (state->load (host.plugin, &lying));

    // A stream that never ends.
    clap_istream_t endless { nullptr, [] (const clap_istream_t*, void* buffer, uint64_t size) -> int64_t {
                                // Never returns 0, the sign of the end, so load() has to give up
                                // by itself; otherwise this test would hang.
                                std::memset (buffer, 'x', size);
                                return (int64_t) size;
                            } };
    EXPECT_FALSE (state->load (host.plugin, &endless));

    // Writing into a stream that fails.
    clap_ostream_t full { nullptr, [] (const clap_ostream_t*, const void*, uint64_t) -> int64_t { return -1; } };
    EXPECT_FALSE (state->save (host.plugin, &full));
    clap_ostream_t stuck { nullptr, [] (const clap_ostream_t*, const void*, uint64_t) -> int64_t { return 0; } };
    // Zero bytes taken is no progress. A save that simply retried the rest would loop for ever.
    EXPECT_FALSE (state->save (host.plugin, &stuck));

    EXPECT_FALSE (state->load (host.plugin, nullptr));
    EXPECT_FALSE (state->save (host.plugin, nullptr));
    // After all the refusals the instance still saves exactly what it did at the start.
    EXPECT_TRUE (host.save() == good);
}
} // namespace
