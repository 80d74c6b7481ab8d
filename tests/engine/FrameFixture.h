#pragma once

// A prepared processor driven the way a host drives it, one block at a time.

#include "processor/OrvaProcessor.h"

#include <vector>

namespace frametest
{
struct Unit
{
    OrvaProcessor proc;
    juce::MidiBuffer midi;
    double rate;
    int block;

    explicit Unit (double fs = 48000.0, int blockSize = 512) : rate (fs), block (blockSize) {}

    void prepare() { proc.prepareToPlay (rate, block); }

    /** Selects a program as the panel does through the atomic index. */
    void program (int index)
    {
        proc.audioProgram.store (index);
        proc.setParam (orva::Param::program, (float) index);
    }

    /** Processes a stereo signal in host blocks and returns the output. */
    std::pair<std::vector<float>, std::vector<float>> run (const std::vector<float>& l, const std::vector<float>& r, int blockSize = 0)
    {
        const auto bs = blockSize > 0 ? blockSize : block;
        std::vector<float> ol (l.size()), orr (r.size());
        juce::AudioBuffer<float> buf (2, bs);
        for (size_t i = 0; i < l.size(); i += (size_t) bs)
        {
            const auto n = (int) std::min<size_t> ((size_t) bs, l.size() - i);
            buf.setSize (2, n, false, false, true);
            for (int k = 0; k < n; ++k)
            {
                buf.setSample (0, k, l[i + (size_t) k]);
                buf.setSample (1, k, r[i + (size_t) k]);
            }
            proc.processBlock (buf, midi);
            for (int k = 0; k < n; ++k)
            {
                ol[i + (size_t) k] = buf.getSample (0, k);
                orr[i + (size_t) k] = buf.getSample (1, k);
            }
        }
        return { ol, orr };
    }

    /** Lets the level smoothers reach their targets. */
    void settle() { run (std::vector<float> ((size_t) (0.05 * rate), 0.0f), std::vector<float> ((size_t) (0.05 * rate), 0.0f)); }
};

inline std::vector<float> constant (size_t n, float v) { return std::vector<float> (n, v); }
} // namespace frametest
