#include "Measure.h"

#include <cmath>

namespace orvaplots
{
namespace
{
/** The first sample from which the curve stays below level (dB). */
int firstBelow (const std::vector<float>& edc, float level)
{
    for (size_t i = 0; i < edc.size(); ++i)
        if (edc[i] <= level)
            return (int) i;
    return -1;
}
} // namespace

Decay analyse (const juce::AudioBuffer<float>& ir, double sampleRate)
{
    Decay d;
    const int n = ir.getNumSamples();
    d.edcDb.assign ((size_t) n, -200.0f);

    std::vector<double> tailEnergy ((size_t) n + 1, 0.0);
    for (int i = n; --i >= 0;)
    {
        double e = 0.0;
        for (int c = 0; c < ir.getNumChannels(); ++c)
            e += (double) ir.getSample (c, i) * ir.getSample (c, i);
        tailEnergy[(size_t) i] = tailEnergy[(size_t) i + 1] + e;
    }
    const double total = tailEnergy[0];
    if (total <= 0.0)
        return d;
    for (int i = 0; i < n; ++i)
        d.edcDb[(size_t) i] = tailEnergy[(size_t) i] > 0.0 ? (float) (10.0 * std::log10 (tailEnergy[(size_t) i] / total)) : -200.0f;

    for (const auto& [method, low] : { std::pair { "T30", -35.0f }, std::pair { "T20", -25.0f } })
    {
        const int a = firstBelow (d.edcDb, -5.0f);
        const int b = firstBelow (d.edcDb, low);
        // The backward integral bends down towards the end of the render,
        // where the energy still to come is cut off. Reaching the lower end
        // of the span within the first half keeps that bend out of the fit
        // (the decay is then 70 dB down at the end).
        if (a < 0 || b <= a || b > n / 2)
            continue;

        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const int count = b - a + 1;
        for (int i = a; i <= b; ++i)
        {
            const double x = i / sampleRate, y = d.edcDb[(size_t) i];
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
        if (! (slope < 0.0))
            continue;
        d.slope = slope;
        d.offset = (sy - slope * sx) / count;
        d.rt60 = -60.0 / slope;
        d.method = method;
        d.fitFrom = a / sampleRate;
        d.fitTo = b / sampleRate;
        break;
    }
    return d;
}
} // namespace orvaplots
