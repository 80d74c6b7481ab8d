// The reverberation network: reflection timing, pre-delay, the freeze modes
// and the decay of the tail.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

#include <cmath>

using enginetest::paramsFor;
using enginetest::prepare;

namespace
{
// Drives the engine's wet path with impulses, noise and silence, then checks the output and the
// gains, flags and line contents left inside. Net holds one engine and its parameters: set()
// applies new ones at once, run() applies them again before each block and overwrites its two
// buffers with the output, and feed() builds its input and calls run(). State carries over from
// feed to feed, so a test can fill the lines with noise, change a parameter and listen to what
// remains.
constexpr float fs = 48000.0f;

/** Runs the network alone (no output stage) in blocks of 256. */
struct Net
{
    orva::OrvaEngine e;
    orva::Params p;

    explicit Net (int program) : p (paramsFor (program)) { prepare (e, fs, p); }

    void set (const orva::Params& np)
    {
        p = np;
        e.update (p);
    }

    void run (std::vector<float>& l, std::vector<float>& r)
    {
        // The last block takes what is left: 600 samples go as 256, 256 and 88.
        for (size_t i = 0; i < l.size(); i += 256)
        {
            const auto n = (int) std::min<size_t> (256, l.size() - i);
            e.update (p);
            e.processWet (l.data() + i, r.data() + i, n);
        }
    }

    /** Feeds `seconds` of noise (or silence) and returns the left output. */
    std::vector<float> feed (double seconds, bool withNoise, uint32_t seed = 5u)
    {
        const auto n = (size_t) (seconds * fs);
        // The channels get neighbouring seeds and so differ, while two Nets fed with one seed
        // start a comparison from the same state.
        auto l = withNoise ? enginetest::noise ((int) n, seed) : std::vector<float> (n, 0.0f);
        auto r = withNoise ? enginetest::noise ((int) n, seed + 1) : std::vector<float> (n, 0.0f);
        run (l, r);
        return l;
    }
};
} // namespace

TEST (Reverb, FirstReflectionArrivesAfterItsTapAndThePreDelay)
{
    const struct
    {
        int program;
        float predelayMs;
    } cases[] = { { 1, 0.0f }, { 1, 10.0f }, { 1, 123.0f }, { 2, 30.0f }, { 12, 5.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "program " << c.program << " pre-delay " << c.predelayMs);
        Net net (c.program);
        auto p = net.p;
        p.predelay = c.predelayMs;
        net.set (p);

        const int pi = (int) std::max (1.0f, c.predelayMs * 0.001f * fs); // never less than one sample
        // tap (1) is the sample just written, so an impulse at index 0 leaves tap (d) at index d -
        // 1. With 10 ms of pre-delay pi is 480 and the reflection lands at delay[0] + 479.
        const int first = net.e.reverb.reflections().delay[0] + pi - 1;
        auto l = enginetest::impulse (first + 64);
        std::vector<float> r (l.size(), 0.0f);
        net.run (l, r);

        for (int i = 0; i < first; ++i)
        {
            ASSERT_EQ (l[(size_t) i], 0.0f) << i;
            ASSERT_EQ (r[(size_t) i], 0.0f) << i;
        }
        // The input low-pass passes b0 of the impulse at once; the first tap is
        // on the left pre-delay line and is panned onto both sides.
        const double v = (double) net.e.input.filter (0).b0 * net.e.reverb.reflections().gain[0];
        EXPECT_NEAR (l[(size_t) first], v * (1.0 - net.e.reverb.reflections().pan[0]), 1e-6);
        EXPECT_NEAR (r[(size_t) first], v * net.e.reverb.reflections().pan[0], 1e-6);
        // The right input is silent, so sound here can only have been panned over from the left; a
        // pan of 0 would let the check above pass on silence.
        EXPECT_NE (r[(size_t) first], 0.0f);
    }
}

TEST (Reverb, EveryRoomDecaysTowardSilence)
{
    for (int program : { 0, 1, 2, 3, 4, 11, 12, 13, 14 })
    {
        SCOPED_TRACE (program);
        Net net (program);
        auto p = net.p;
        p.decay = std::min (1.0f, orva::kPrograms[program].decayMax);
        net.set (p);
        net.feed (0.3, true);
        const auto tail = net.feed (6.0, false);
        const auto early = enginetest::rms (tail, 0, 4800);
        const auto late = enginetest::rms (tail, tail.size() - 4800, tail.size());
        EXPECT_GT (early, 1e-3);
        EXPECT_LT (late, early * 1e-4);
        // The feedback matrix keeps the energy as it is, so it is these gains below 1 that make
        // each pass through a line lose level in both bands.
        for (size_t k = 0; k < 8; ++k)
        {
            EXPECT_LE (net.e.reverb.lineFilter (k).gainLow, 0.99985f);
            EXPECT_LE (net.e.reverb.lineFilter (k).gainHigh, 0.99985f);
        }
    }
}

TEST (Reverb, FreezeModeZeroWipesTheLinesAndRingsOutFast)
{
    Net net (10);
    auto p = net.p;
    p.decay = 0.5f; // hold and accumulate
    net.set (p);
    net.feed (0.5, true);
    // Without a held tail to begin with, the silence checked below would prove nothing.
    ASSERT_TRUE (net.e.reverb.frozen());

    p.decay = 0.0f;
    net.set (p);
    const auto out = net.feed (0.3, false);
    EXPECT_FALSE (net.e.reverb.frozen());
    EXPECT_TRUE (net.e.reverb.freezeCleared());
    // T = 0.1 s: 60 dB in 0.1 s, so after 0.15 s only dust remains.
    EXPECT_LT (enginetest::rms (out, 7200, 14400), 1e-4);
}

TEST (Reverb, FreezeModePointOneHoldsAndShutsTheInputOut)
{
    // Both units are filled alike, then one hears noise and the other silence. Exact equality
    // later shows that not even a trace of the input gets in.
    Net a (10), b (10);
    auto p = a.p;
    p.decay = 0.2f;
    a.set (p);
    b.set (p);
    a.feed (0.5, true);
    b.feed (0.5, true);

    p.decay = 0.1f;
    a.set (p);
    b.set (p);
    const auto withInput = a.feed (3.0, true, 99u);
    const auto silent = b.feed (3.0, false);
    EXPECT_EQ (withInput, silent); // new input is ignored entirely

    const auto start = enginetest::rms (silent, 4800, 14400);
    const auto end = enginetest::rms (silent, silent.size() - 9600, silent.size());
    EXPECT_GT (start, 1e-3);
    EXPECT_GT (end, 0.5 * start); // sustains
}

TEST (Reverb, FreezeModesAboveZeroPointTwoAccumulateBounded)
{
    for (float decay : { 0.2f, 9.9f })
    {
        Net a (10), b (10);
        auto p = a.p;
        p.decay = decay;
        a.set (p);
        b.set (p);
        a.feed (0.5, true);
        b.feed (0.5, true);
        const auto more = a.feed (2.0, true, 77u);
        const auto none = b.feed (2.0, false);
        // The input must still be added to the hold, while the unit left in silence must keep at
        // least half its level.
        EXPECT_NE (more, none);
        EXPECT_GT (enginetest::rms (none, none.size() - 9600, none.size()), 0.5 * enginetest::rms (none, 0, 9600));
        // In PlainReverb's output sum, eight line outputs of at most 1 reach (1.2 + 4) * 0.65 =
        // 3.38, so 4 leaves some room.
        for (auto v : more)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 4.0f);
        // Writes into the lines pass the limiter with knee 0.8 and width 0.2, whose ceiling is 0.8
        // + 0.2 = 1.
        for (size_t k = 0; k < 8; ++k)
            for (auto s : a.e.reverb.line (k).buffer)
                ASSERT_LT (std::abs (s), 1.0f);
    }
}

TEST (Reverb, AmbienceAtFullDecayFreezesUntilAFilterMoves)
{
    Net net (0);
    auto p = net.p;
    p.decay = 9.9f;
    p.low = 0;
    p.high = 0;
    net.set (p);
    net.feed (0.3, true);
    EXPECT_TRUE (net.e.reverb.frozen());
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (net.e.reverb.lineFilter (k).gainHigh, 1.0f);
    // Only the interpolating line reads shave a little off the top end.
    const auto held = net.feed (3.0, false);
    // The level from 1.0 to 1.2 s is the yardstick; the last 0.2 s may be no more than about 2 dB
    // below it.
    EXPECT_GT (enginetest::rms (held, held.size() - 9600, held.size()), 0.8 * enginetest::rms (held, 48000, 57600));

    p.high = -1;
    net.set (p);
    net.feed (0.01, false);
    EXPECT_FALSE (net.e.reverb.frozen());
    // The expected gain loses 60 dB in 600 s: a line of 4800 samples would get 10^-0.0005, about
    // 0.99885.
    for (size_t k = 0; k < 8; ++k)
        EXPECT_NEAR (net.e.reverb.lineFilter (k).gainHigh, std::pow (10.0, -3.0 * net.e.reverb.lineLengths()[k] / (fs * 600.0)), 1e-6);
}

// The silent stretch follows from the earliest line read: modulation shortens the delay by up to
// twice the depth, the cubic read touches one sample newer, and tap (d) sounds at index d - 1. A
// length of 2000 with depth 8 gives 2000 - 16 - 2 = 1982 silent samples.
TEST (Reverb, FreezeProgramHasNoEarlyReflections)
{
    Net net (10);
    auto l = enginetest::impulse (3000);
    std::vector<float> r (l.size(), 0.0f);
    net.run (l, r);
    // Without reflections the first sound is the first line output, far later.
    for (int i = 0; i < net.e.reverb.lineLengths()[0] - 2 * (int) net.e.reverb.modulationDepth() - 2; ++i)
        ASSERT_EQ (l[(size_t) i], 0.0f) << i;
}
