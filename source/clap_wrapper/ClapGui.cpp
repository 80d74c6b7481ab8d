#include "clap_wrapper/ClapEditor.h"

namespace orvaclap
{
bool Instance::guiApiSupported (const char*, bool) const { return false; }
bool Instance::guiCreate (const char*, bool) { return false; }
void Instance::guiDestroy() {}
bool Instance::guiSetScale (double) { return false; }
bool Instance::guiGetSize (uint32_t&, uint32_t&) const { return false; }
bool Instance::guiCanResize() const { return false; }
bool Instance::guiResizeHints (clap_gui_resize_hints_t&) const { return false; }
bool Instance::guiAdjustSize (uint32_t&, uint32_t&) const { return false; }
bool Instance::guiSetSize (uint32_t, uint32_t) { return false; }
bool Instance::guiSetParent (const clap_window_t&) { return false; }
bool Instance::guiShow() { return false; }
bool Instance::guiHide() { return false; }
bool Instance::requestResize (uint32_t, uint32_t) { return false; }
} // namespace orvaclap
