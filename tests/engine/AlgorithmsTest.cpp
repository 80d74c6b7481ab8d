// Chorus, echo, delay and the multi-tap programs, each checked against a
// reference rendering worked out from the algorithm's own figures, with the
// input low-pass made transparent so that delays read off exactly.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

#include <cmath>

using enginetest::paramsFor;
using enginetest::prepare;

namespace
{
const double twoPi = 6.283185307179586;

struct Rendered
{
    std::vector<float> l, r;
};

/** Runs the algorithm of a prepared engine, without the output stage, in
    blocks of 512. */
Rendered render (orva::OrvaEngine& e, std::vector<float> l, std::vector<float> r)
{
    for (size_t i = 0; i < l.size(); i += 512)
    {
        const auto n = (int) std::min<size_t> (512, l.size() - i);
        e.update (e.params);
        e.processWet (l.data() + i, r.data() + i, n);
    }
    return { l, r };
}

double toneCoef (int high, double fs)
{
    const double h = high <= 0 ? -high : 0;
    return std::exp (-twoPi * std::min (0.45 * fs, 1.4 * 18000.0 * std::pow (1.0 / 18.0, h / 9.0)) / fs);
}

std::vector<double> onePole (const std::vector<double>& x, double coef)
{
    std::vector<double> y (x.size());
    double s = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = s = x[i] + coef * (s - x[i]);
    return y;
}

/** y[n] = -g x[n] + x[n-D] + g y[n-D] */
std::vector<double> allpass (const std::vector<double>& x, int delay, double g)
{
    std::vector<double> y (x.size());
    for (size_t n = 0; n < x.size(); ++n)
    {
        const auto back = n >= (size_t) delay ? n - (size_t) delay : SIZE_MAX;
        y[n] = -g * x[n] + (back != SIZE_MAX ? x[back] + g * y[back] : 0.0);
    }
    return y;
}

void expectClose (const std::vector<float>& got, const std::vector<double>& want, double tol, const char* what)
{
    ASSERT_EQ (got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR (got[i], want[i], tol) << what << " sample " << i;
}
} // namespace

TEST (Chorus, VoicesSitAtMultiplesOfTheBaseDelay)
{
    for (const float predelay : { 20.0f, 0.0f, 7.0f })
    {
        SCOPED_TRACE (predelay);
        const float fs = 48000.0f;
        orva::OrvaEngine e;
        auto p = paramsFor (5);
        p.predelay = predelay;
        p.decay = 0.0f; // no modulation
        p.high = -3;
        prepare (e, fs, p);
        enginetest::bypassInputFilter (e);

        const double base = predelay > 0.5f ? predelay * 0.001 * fs : 0.0005 * fs;
        const int n = (int) (5 * base) + 200;
        const auto out = render (e, enginetest::impulse (n, 0, 0.8f), enginetest::impulse (n, 0, 0.4f));

        // Voice k repeats the mono sum (k + 1) base delays plus one sample later.
        const double pans[] = { 0, 0.25, 0.5, 0.75, 1.0 };
        std::vector<double> l ((size_t) n, 0.0), r ((size_t) n, 0.0);
        for (int k = 0; k < 5; ++k)
        {
            const auto at = (size_t) std::lround ((k + 1) * base) + 1;
            l[at] += 0.55 * 0.6 * (1.0 - pans[k]);
            r[at] += 0.55 * 0.6 * pans[k];
        }
        // Delays such as 20 ms come out a few millionths of a sample long in
        // single precision, hence the tolerance.
        expectClose (out.l, onePole (l, toneCoef (-3, fs)), 2e-4, "left");
        expectClose (out.r, onePole (r, toneCoef (-3, fs)), 2e-4, "right");
    }
}

TEST (Chorus, ModulationStaysWithinTwiceTheDepth)
{
    const float fs = 48000.0f;
    orva::OrvaEngine e;
    auto p = paramsFor (5);
    p.predelay = 20.0f;
    p.decay = 9.9f; // 6 ms depth
    p.high = 0;
    prepare (e, fs, p);
    enginetest::bypassInputFilter (e);

    const auto out = render (e, enginetest::impulse (6000), enginetest::impulse (6000));
    const double depth = 0.006 * fs;
    for (size_t i = 0; i < out.l.size(); ++i)
    {
        bool inside = false;
        for (int k = 1; k <= 5; ++k)
            inside = inside || (i + 3 >= (size_t) (k * 960 + 1) && i <= (size_t) (k * 960 + 1 + 2 * depth + 3));
        if (! inside)
            ASSERT_LT (std::abs (out.l[i]) + std::abs (out.r[i]), 1e-4) << i;
    }
}

TEST (Echo, EachSideRepeatsAfterItsOwnDelay)
{
    const struct
    {
        float a, b;
        int samplesA, samplesB;
    } cases[] = {
        { 1200.0f, 400.0f, 57600, 19200 }, // the program's pre-delay limit does not apply to echo A
        { 0.0f, 0.0f, 48, 48 },            // never less than 1 ms
        { 375.0f, 125.0f, 18000, 6000 },
        { 5000.0f, 900.0f, 57600, 19200 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a);
        orva::OrvaEngine e;
        auto p = paramsFor (6);
        p.predelay = c.a;
        p.predelayB = c.b;
        p.decay = p.decayB = 0.0f;
        prepare (e, 48000.0f, p);
        enginetest::bypassInputFilter (e);
        const int n = std::max (c.samplesA, c.samplesB) + 10;
        const auto out = render (e, enginetest::impulse (n, 0, 0.5f), enginetest::impulse (n, 0, -0.25f));
        // 1200 ms is 57600.004 samples in single precision: the cubic read
        // leaks a fraction of a percent into the neighbours.
        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (out.l[(size_t) i], i == c.samplesA ? 0.5f : 0.0f, 0.0025) << i; // the first repeat is unfiltered
            ASSERT_NEAR (out.r[(size_t) i], i == c.samplesB ? -0.25f : 0.0f, 0.0025) << i;
        }
    }
}

TEST (Echo, FeedbackReachesPointNineEightAndSaturates)
{
    orva::OrvaEngine e;
    auto p = paramsFor (6);
    p.predelay = 100.0f;
    p.predelayB = 50.0f;
    p.decay = 9.9f;
    p.decayB = 4.95f;
    p.low = p.lowB = 0;
    p.high = p.highB = 0;
    prepare (e, 48000.0f, p);
    enginetest::bypassInputFilter (e);

    const auto out = render (e, enginetest::impulse (15000, 0, 0.5f), enginetest::impulse (15000, 0, 0.5f));
    // The high cut has unity gain at DC: each repeat's samples sum to the
    // feedback times the previous one.
    auto sum = [] (const std::vector<float>& v, size_t from, size_t to) {
        double s = 0;
        for (auto i = from; i < to; ++i)
            s += v[i];
        return s;
    };
    EXPECT_NEAR (sum (out.l, 9600, 9700), 0.98 * 0.5, 1e-4);
    EXPECT_NEAR (sum (out.r, 4800, 4900), 0.49 * 0.5, 1e-4);

    // A loud input saturates at the limiter instead of growing.
    const auto loud = render (e, enginetest::noise (240000, 11u, 0.95f), enginetest::noise (240000, 12u, 0.95f));
    for (auto v : loud.l)
        ASSERT_LE (std::abs (v), 1.0f);
    for (size_t side = 0; side < 2; ++side)
        for (auto s : e.echo.line (side).buffer)
            ASSERT_LE (std::abs (s), 1.0f);
    EXPECT_GT (enginetest::rms (loud.l, 200000, 240000), 0.5);
}

TEST (Delay, LeftDirectRightDelayedAtHalfLevel)
{
    for (const auto& [ms, samples] : { std::pair { 250.0f, 12000 }, std::pair { 810.0f, 38880 }, std::pair { 0.0f, 48 } })
    {
        SCOPED_TRACE (ms);
        orva::OrvaEngine e;
        auto p = paramsFor (15);
        p.predelay = ms;
        p.decay = 9.9f;
        prepare (e, 48000.0f, p);
        enginetest::bypassInputFilter (e);
        const int n = 2 * samples + 10;
        const auto out = render (e, enginetest::impulse (n), std::vector<float> ((size_t) n, 0.0f));
        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (out.l[(size_t) i], i == 0 ? 0.5f : 0.0f) << i;
            const float want = i == samples ? 0.5f : i == 2 * samples ? 0.5f * 0.97f
                                                                      : 0.0f;
            ASSERT_NEAR (out.r[(size_t) i], want, 0.0025) << i;
        }
    }
}

namespace
{
struct MultiTapCase
{
    int program;
    float predelay, decay;
    int high;
    float fs;
};

/** A tap's level at position t of the window, worked out from each shape's
    definition. */
double tapEnvelope (orva::TapShape shape, double t)
{
    switch (shape)
    {
        case orva::TapShape::gated: return t < 0.75 ? 1.0 : std::max (0.0, 1.0 - 4.0 * (t - 0.75));
        case orva::TapShape::reverse: return 0.92 * t * t + 0.08;
        case orva::TapShape::image: return 1.0 - 0.7 * t;
        case orva::TapShape::none: break;
    }
    return 0.0;
}

/** The multi-tap program's impulse response for a unit impulse on the left
    input, built from the tap definitions. */
Rendered multiTapReference (const MultiTapCase& c, const orva::OrvaEngine& e, int n)
{
    const auto fs = c.fs;
    const auto w = ((c.decay - 0.1f) / 9.8f * 1.16f + 0.04f) * fs;
    const auto p = c.predelay * 0.001f * fs;

    const auto& row = orva::kPrograms[c.program];
    std::vector<double> l ((size_t) n, 0.0), r ((size_t) n, 0.0);
    enginetest::RefRandom rnd { (uint64_t) row.type + 48879 };
    for (int j = 0; j < 48; ++j)
    {
        const auto u1 = (float) rnd.next(), u2 = (float) rnd.next(), u3 = (float) rnd.next();
        const auto t = (0.45f * u1 + (float) j + 0.5f) / 48.0f;
        auto env = tapEnvelope (row.taps, t);
        if (u2 <= -0.2f)
            env = -env;
        const double pan = row.taps == orva::TapShape::image ? t : 0.5 * u3 + 0.5;
        const auto at = (size_t) (int) (t * w + p); // the input of that many periods ago
        if (at < (size_t) n)
        {
            l[at] += 0.34641019 * 0.5 * (1.0 - pan) * env;
            r[at] += 0.34641019 * 0.5 * pan * env;
        }
    }

    auto diffuse = [&] (std::vector<double> x, int side) {
        x = allpass (x, (int) e.multiTap.diffuser ((size_t) side, 0).delay, 0.7);
        return allpass (x, (int) e.multiTap.diffuser ((size_t) side, 1).delay, 0.595);
    };
    l = diffuse (l, 0);
    if (row.undiffused != orva::Undiffused::right)
        r = diffuse (r, 1);

    const auto coef = toneCoef (c.high, fs);
    const auto lo = onePole (l, coef), ro = onePole (r, coef);
    return { std::vector<float> (lo.begin(), lo.end()), std::vector<float> (ro.begin(), ro.end()) };
}
} // namespace

TEST (MultiTap, ImpulseResponseFollowsTheTapTable)
{
    const MultiTapCase cases[] = {
        { 8, 0.0f, 9.9f, -2, 48000.0f }, // reverse: rising gains over 1.2 s, right undiffused
        { 9, 50.0f, 3.0f, 0, 48000.0f },
        { 7, 20.0f, 5.0f, -2, 48000.0f },   // gated, both sides diffused
        { 17, 0.0f, 0.1f, -9, 48000.0f },   // 40 ms window
        { 16, 100.0f, 9.9f, -2, 96000.0f }, // image: taps travel left to right
        { 8, 300.0f, 9.9f, -2, 44100.0f },  // latest taps lie beyond a 1.4 s line at this rate
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << orva::kPrograms[c.program].name << " at " << c.fs);
        orva::OrvaEngine e;
        auto p = paramsFor (c.program);
        p.predelay = c.predelay;
        p.decay = c.decay;
        p.high = c.high;
        prepare (e, c.fs, p);
        enginetest::bypassInputFilter (e);

        const int n = (int) ((c.predelay * 0.001f + 1.25f) * c.fs);
        const auto want = multiTapReference (c, e, n);
        const auto got = render (e, enginetest::impulse (n), std::vector<float> ((size_t) n, 0.0f));
        expectClose (got.l, std::vector<double> (want.l.begin(), want.l.end()), 2e-6, "left");
        expectClose (got.r, std::vector<double> (want.r.begin(), want.r.end()), 2e-6, "right");
    }
}

TEST (MultiTap, EnvelopesAndPansPerShape)
{
    int shaped = 0;
    for (const auto& row : orva::kPrograms)
    {
        if (row.algorithm != orva::Algorithm::multiTap)
            continue;
        SCOPED_TRACE (row.name);
        ASSERT_NE (row.taps, orva::TapShape::none) << "a multi-tap program with silent taps";
        ++shaped;
        const auto taps = orva::makeTaps (row);
        for (size_t j = 0; j < 48; ++j)
        {
            const double t = taps.pos[j];
            EXPECT_NEAR (t, (j + 0.5) / 48.0, 0.45 / 48.0 + 1e-7);
            const double env = std::abs (taps.gainL[j] + taps.gainR[j]);
            const double pan = taps.gainR[j] / (taps.gainL[j] + taps.gainR[j]);
            EXPECT_NEAR (env, tapEnvelope (row.taps, t), 1e-6);
            if (row.taps == orva::TapShape::image)
                EXPECT_NEAR (pan, t, 1e-5); // early taps left, late taps right
        }
        if (row.taps == orva::TapShape::image)
        {
            EXPECT_LT (taps.gainR[0] / (taps.gainL[0] + taps.gainR[0]), 0.03f);
            EXPECT_GT (taps.gainR[47] / (taps.gainL[47] + taps.gainR[47]), 0.97f);
        }
    }
    EXPECT_GT (shaped, 0);
}
