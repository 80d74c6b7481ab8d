// Records the engine-only reference renders (ReferenceRender.h) into the file
// named on the command line. Run on x86-64 only, and only when the sound is
// meant to change: the golden figures must then be recorded again too.

#include "engine/ReferenceRender.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <reference file>\n", argv[0]);
        return 2;
    }
    auto* f = std::fopen (argv[1], "wb");
    if (f == nullptr)
        return 1;
    const int32_t header[2] = { orva::kNumPrograms, enginetest::kReferenceFrames };
    bool good = std::fwrite (enginetest::kReferenceMagic, 1, 8, f) == 8 && std::fwrite (header, sizeof header, 1, f) == 1;
    for (int p = 0; good && p < orva::kNumPrograms; ++p)
    {
        const auto v = enginetest::referenceRender (p, false);
        good = std::fwrite (v.data(), sizeof (float), v.size(), f) == v.size();
    }
    return std::fclose (f) == 0 && good ? 0 : 1;
}
