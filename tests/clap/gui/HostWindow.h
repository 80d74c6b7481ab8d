#pragma once

// The host's own top-level X11 window, as a DAW's plug-in window, with what
// the test reads of the windows the plug-in puts inside it. Xlib stays in
// HostWindow.cpp: its macros clash with the test framework's names.

#include <cstdint>
#include <vector>

namespace orvaclaptest
{
class HostWindow
{
public:
    HostWindow (int width, int height);
    ~HostWindow();

    bool ok() const noexcept { return display != nullptr && window != 0; }

    struct Attributes
    {
        int width = 0, height = 0;
        bool viewable = false;
    };

    /** The plug-in's windows inside ours. */
    std::vector<unsigned long> children();
    Attributes attributes (unsigned long w);

    /** What a window shows, 0xRRGGBB a pixel, row by row. */
    std::vector<uint32_t> grab (unsigned long w, int width, int height);

    unsigned long window = 0;

private:
    void* display = nullptr;
};
} // namespace orvaclaptest
