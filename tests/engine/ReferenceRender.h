#pragma once

// The engine-only reference renders: every program at its load values (the
// FREEZE holding and adding), prepared as the processor prepares it, fed
// loud stereo noise in uneven blocks. Recorded once on x86-64 into
// fixtures/engine-reference.bin by orva_engine_reference_writer; builds for
// other processors, and the build without vector code, are compared with it.

#include "engine/EngineFixture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace enginetest
{
constexpr int kReferenceFrames = 8192;
constexpr float kReferenceRate = 44100.0f;
constexpr char kReferenceMagic[8] = { 'O', 'R', 'V', 'A', 'R', 'E', 'F', '1' };

/** One program's reference render: the left output, then the right one. */
inline std::vector<float> referenceRender (int program, bool wide)
{
    orva::OrvaEngine e;
    prepareSounding (e, program, kReferenceRate, wide);
    return renderUneven (e, kReferenceFrames, 977u + (uint32_t) program, 0.9f, 53, 700);
}

/** The recorded renders of all programs, or nothing if the file cannot be
    read whole. Samples are stored as little-endian 32-bit floats, which is
    how every processor the unit is built for holds them. */
inline std::vector<std::vector<float>> readReference (const char* path)
{
    std::vector<std::vector<float>> renders;
    auto* f = std::fopen (path, "rb");
    if (f == nullptr)
        return renders;
    char magic[8] {};
    int32_t programs = 0, frames = 0;
    bool good = std::fread (magic, 1, 8, f) == 8 && std::memcmp (magic, kReferenceMagic, 8) == 0
                && std::fread (&programs, sizeof programs, 1, f) == 1 && std::fread (&frames, sizeof frames, 1, f) == 1
                && programs == orva::kNumPrograms && frames == kReferenceFrames;
    for (int p = 0; good && p < programs; ++p)
    {
        std::vector<float> v ((size_t) frames * 2);
        good = std::fread (v.data(), sizeof (float), v.size(), f) == v.size();
        renders.push_back (std::move (v));
    }
    std::fclose (f);
    if (! good)
        renders.clear();
    return renders;
}
} // namespace enginetest
