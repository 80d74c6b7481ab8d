// The sound of every program through the whole processor, pinned to the bit:
// a scripted session per program and rate (load values, edited settings, the
// freeze modes, a power toggle, a program switch, uneven host blocks from 1
// to 4096 samples) hashed over every output sample. The engine's inner
// structure may change; what a user hears on x86 may not. Both the 128-bit
// and the 256-bit path must give the recorded figures.
//
// The figures were recorded on x86-64 Linux (glibc's libm) from the engine
// before its kernels were rewritten. A deliberate change of the sound has to
// record them again: the failure message gives the new figure.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/FrameFixture.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

using frametest::Unit;

namespace
{
constexpr double kRates[] = { 44100.0, 48000.0, 96000.0 };

// Host block sizes, taken in turn: every filter step phase and chunk edge
// gets crossed, from single samples up to the announced maximum.
constexpr int kBlockSizes[] = { 1, 4096, 3, 17, 256, 2048, 5, 1000, 31, 32, 511, 64, 2, 4095, 129, 7, 384, 1 };
constexpr int kMaxBlock = 4096;

/** FNV-1a over the bits of the samples. */
struct Hash
{
    uint64_t h = 14695981039346656037ull;

    void add (float v) noexcept
    {
        auto bits = std::bit_cast<uint32_t> (v);
        for (int b = 0; b < 4; ++b, bits >>= 8)
        {
            h ^= bits & 0xffu;
            h *= 1099511628211ull;
        }
    }
};

/** One program's session, driven as a host drives it. */
class Session
{
public:
    Session (double rate, bool wide) : unit (rate, kMaxBlock), fs (rate)
    {
        unit.proc.dsp.wideVectors = wide;
    }

    /** Runs seconds of stereo noise through the unit in the uneven block
        sizes, adding every output sample to the hash. */
    void play (double seconds, float level = 0.7f)
    {
        auto n = (int) (seconds * fs);
        juce::AudioBuffer<float> buffer (2, kMaxBlock);
        while (n > 0)
        {
            const auto len = std::min (n, kBlockSizes[blockIndex++ % std::size (kBlockSizes)]);
            buffer.setSize (2, len, false, false, true);
            for (int i = 0; i < len; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    seed = seed * 1664525u + 1013904223u;
                    buffer.setSample (c, i, level * ((float) (seed >> 8) * 0x1p-23f - 1.0f));
                }
            unit.proc.processBlock (buffer, midi);
            for (int i = 0; i < len; ++i)
            {
                const auto l = buffer.getSample (0, i), r = buffer.getSample (1, i);
                hash.add (l);
                hash.add (r);
                loudest = std::max ({ loudest, std::abs (l), std::abs (r) });
            }
            n -= len;
        }
    }

    /** Loads a program as the panel does: its index and its load values. */
    void load (int program)
    {
        const auto& row = orva::kPrograms[program];
        unit.program (program);
        set ("predelay", (float) row.predelayDefault);
        set ("decay", row.decayDefault);
        set ("low", (float) row.lowDefault);
        set ("high", (float) row.highDefault);
    }

    void set (const char* id, float value) { unit.proc.setParam (id, value); }

    Unit unit;
    double fs;
    juce::MidiBuffer midi;
    Hash hash;
    float loudest = 0.0f;
    uint32_t seed = 2024u;
    size_t blockIndex = 0;
};

struct Rendered
{
    uint64_t hash;
    float loudest;
};

/** The scripted session of one program at one rate. */
Rendered renderSession (int program, double rate, bool wide)
{
    Session s (rate, wide);
    const auto& row = orva::kPrograms[program];
    s.load (program);
    s.set ("mix", 100.0f);
    s.unit.prepare();

    s.play (0.2); // the load values

    if (program == 10)
    {
        // FREEZE: hold and add, hold with the input shut out, then clear.
        s.set ("decay", 0.5f);
        s.play (0.15);
        s.set ("decay", 0.1f);
        s.play (0.1);
        s.set ("decay", 0.0f);
        s.play (0.05);
    }
    else if (program == 0)
    {
        // AMBIENCE at the top with flat filters holds; a high step releases it.
        s.set ("decay", 9.9f);
        s.set ("low", 0.0f);
        s.set ("high", 0.0f);
        s.play (0.15);
        s.set ("high", -1.0f);
        s.play (0.1);
    }
    else
    {
        // Edited pre-delay and decay, then edited filters.
        s.set ("predelay", (float) row.maxPredelay * 0.4f + 3.0f);
        s.set ("decay", 0.5f * (row.decayMin + row.decayMax) + 0.3f);
        s.play (0.15);
        s.set ("low", row.hasLow ? -3.0f : 2.0f);
        s.set ("high", -7.0f);
        if (row.type == orva::kEchoType)
        {
            s.set ("predelayB", 211.0f);
            s.set ("decayB", 7.5f);
            s.set ("lowB", -4.0f);
            s.set ("highB", -6.0f);
        }
        s.play (0.1);
    }

    // Level and mix moves, driven into the converter's clip.
    s.set ("in", 8.6f);
    s.set ("mix", 62.0f);
    s.set ("out", 6.0f);
    s.play (0.1, 0.95f);

    // Power off and on again: silence, a cleared engine, the fade in.
    s.set ("power", 0.0f);
    s.play (0.02);
    s.set ("power", 1.0f);
    s.play (0.08);

    // A program switch mid-stream: fade out, the new voicing, fade in.
    s.load ((program + 7) % orva::kNumPrograms);
    s.play (0.15);

    return { s.hash.h, s.loudest };
}

// Recorded figures, one row per program, one column per rate.
constexpr uint64_t kGolden[orva::kNumPrograms][std::size (kRates)] = {
    { 0x10c3627dce477679ull, 0xb66aa445687a8dc0ull, 0x207362c33b8ece2eull }, // 0
    { 0xbd2b447f6bc9487bull, 0xa2ea6df0c1d67e40ull, 0xc12ade8a716a143cull }, // 1
    { 0x94be2cfa0c5862adull, 0xb996d0111f045089ull, 0xac0fa50746685bd2ull }, // 2
    { 0x721c5a30e241fb48ull, 0x79287e5a541b89c8ull, 0xb77f5cb60a4b93b7ull }, // 3
    { 0x082af16ffddd0707ull, 0xe7447fdf79bdff82ull, 0x1fa2b7e1fdc2053dull }, // 4
    { 0x862944a85ff8a729ull, 0x8ab9f44be37d9174ull, 0x7a565f32ca94e6ceull }, // 5
    { 0x242901ae2bf06239ull, 0xd55670c6d561639dull, 0xc869126659cede31ull }, // 6
    { 0x7d43811f2e411084ull, 0x3778827bce9cec7bull, 0x2a915576d3aa06c4ull }, // 7
    { 0x4efafd227b38b0bbull, 0xaa85cd7f2369509bull, 0xd0e099eb49489610ull }, // 8
    { 0xf6b94587fda0f8e5ull, 0xf8bf8666b37c3f70ull, 0xbcbb0dd5fe1e7beeull }, // 9
    { 0xd6c56238e53052aeull, 0x140cc093d904edf4ull, 0x33f6ab35aff6d495ull }, // 10
    { 0xb885f535eee84387ull, 0xc39cebc196c63f2eull, 0x186455e4bd5a4790ull }, // 11
    { 0xe0b36ee0df16ace7ull, 0xa92703e54b0a98a6ull, 0x97a5691e80cc4e24ull }, // 12
    { 0x4e08f548bab5423full, 0xa2c5d48929b84cf2ull, 0x5cd619b2d6758c10ull }, // 13
    { 0x7f71039b385beb43ull, 0xd37f4b474bf46b41ull, 0x49f1078c89f5731cull }, // 14
    { 0xc438adae40bbd746ull, 0x06fb659e03ad6d9eull, 0xd8bc40f2b8f18351ull }, // 15
    { 0x130216792bb6fb8cull, 0x8a2700a24100edc6ull, 0x744560abec14f8bfull }, // 16
    { 0xf291addadff2f2a8ull, 0x5323dc349f3b2ef4ull, 0x2c0e8e2adddc0a6dull }, // 17
};

std::string hex (uint64_t v)
{
    char text[24];
    std::snprintf (text, sizeof (text), "0x%016llxull", (unsigned long long) v);
    return text;
}

bool goldenPlatform()
{
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GLIBC__)
    return true;
#else
    return false;
#endif
}

class GoldenOutput : public ::testing::TestWithParam<std::tuple<int, bool>>
{
};

TEST_P (GoldenOutput, ScriptedSessionSoundsAsRecorded)
{
    if (! goldenPlatform())
        GTEST_SKIP() << "the figures are those of x86-64 with glibc; other builds are held to the engine reference within rounding";

    const auto [program, wide] = GetParam();
    if (wide && ! orva::OrvaEngine::hasWideVectors())
        GTEST_SKIP() << "this processor has no AVX2";

    for (size_t r = 0; r < std::size (kRates); ++r)
    {
        SCOPED_TRACE (kRates[r]);
        const auto got = renderSession (program, kRates[r], wide);
        EXPECT_GT (got.loudest, 0.05f) << "the session must sound for its figure to mean anything";
        EXPECT_EQ (got.hash, kGolden[program][r]) << "recorded now: " << hex (got.hash);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryProgram, GoldenOutput, ::testing::Combine (::testing::Range (0, orva::kNumPrograms), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<GoldenOutput::ParamType>& p) {
                              return "Program" + std::to_string (std::get<0> (p.param)) + (std::get<1> (p.param) ? "Avx2" : "Sse2");
                          });

// The figures depend on every sample: one sample moved by one bit in one
// block must change the hash.
TEST (GoldenOutputHash, OneBitAnywhereChangesTheFigure)
{
    Hash a, b;
    for (int i = 0; i < 1000; ++i)
    {
        const auto v = (float) i * 0.001f;
        a.add (v);
        b.add (i == 617 ? std::bit_cast<float> (std::bit_cast<uint32_t> (v) ^ 1u) : v);
    }
    EXPECT_NE (a.h, b.h);
}
} // namespace
