/*
 * Opens an X connection of its own, maps a plain window on it and reports what the server holds
 * there: child windows, size and visibility, and pixels. The constructor sets up the connection
 * and window, the queries use them, and the destructor frees both. Each query calls XSync first,
 * so requests still buffered on this connection are handled before it asks.
 */
#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvaclaptest
{
namespace
{
Display* dpy (void* d)
{
    return static_cast<Display*> (d);
}
} // namespace

HostWindow::HostWindow (int width, int height)
{
    auto* d = XOpenDisplay (nullptr);
    display = d;
    if (d == nullptr)
        return;
    window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    XMapWindow (d, window);
    XSync (d, False);
}

HostWindow::~HostWindow()
{
    if (display == nullptr)
        return;
    XDestroyWindow (dpy (display), window);
    XCloseDisplay (dpy (display));
}

std::vector<unsigned long> HostWindow::children()
{
    XSync (dpy (display), False);
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned n = 0;
    std::vector<unsigned long> result;
    if (XQueryTree (dpy (display), window, &root, &parent, &list, &n) != 0)
    {
        result.assign (list, list + n);
        // Xlib allocated the list, so it is copied first and then freed here.
        XFree (list);
    }
    return result;
}

HostWindow::Attributes HostWindow::attributes (unsigned long w)
{
    XWindowAttributes a {};
    XSync (dpy (display), False);
    if (XGetWindowAttributes (dpy (display), w, &a) == 0)
        return {};
    // IsViewable needs the window and all its ancestors mapped.
    return { a.width, a.height, a.map_state == IsViewable };
}

std::vector<uint32_t> HostWindow::grab (unsigned long w, int width, int height)
{
    std::vector<uint32_t> pixels;
    XSync (dpy (display), False);
    if (auto* image = XGetImage (dpy (display), w, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        // Row by row, so pixel (x, y) is at y * width + x; the mask keeps the 24 colour bits.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back ((uint32_t) XGetPixel (image, x, y) & 0xffffffu);
        XDestroyImage (image);
    }
    return pixels;
}
} // namespace orvaclaptest
