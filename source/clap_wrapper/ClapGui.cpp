/*
 * Puts the processor's panel into an X11 window of the host and answers the host's sizing calls.
 * The Instance functions check state and thread, then hand over to an Editor that lives from
 * guiCreate() to guiDestroy(); guiShow() also needs a guiSetParent() that succeeded. A size from
 * the host is divided by the scale, passed through the panel's constrainer and multiplied back. A
 * resize that starts in the panel travels the other way, through requestResize(), and hostSizing
 * keeps the two directions from setting each other off.
 */
#include "clap_wrapper/ClapEditor.h"

#include "editor/OrvaEditor.h"

#include <cmath>
#include <cstring>

namespace orvaclap
{
Editor::Editor (Instance& o, OrvaProcessor& proc) : owner (o)
{
    panel.reset (proc.createEditorIfNeeded());
    jassert (panel != nullptr);
    setOpaque (true);
    addAndMakeVisible (*panel);
    // The size to return to when the host refuses a resize, so it is set before the listener can
    // be called.
    lastPanelBounds = panel->getBounds();
    panel->addComponentListener (this);
    fitToPanel();
}

Editor::~Editor()
{
    // The listener goes first, so nothing the teardown does to the panel can still ask the host
    // for a resize.
    panel->removeComponentListener (this);
    removeFromDesktop();
    panel.reset();
}

void Editor::paint (juce::Graphics& g)
{
    // An opaque component must fill its whole area; rounding can leave a strip the panel does not
    // cover.
    g.fillAll (juce::Colours::black);
}

void Editor::setHostScale (double s)
{
    scale = s;
    panel->setScaleFactor ((float) s);
    fitToPanel();
}

juce::Rectangle<int> Editor::physicalBounds() const
{
    // Rounded to the nearest pixel: at scale 1.5 a panel 667 wide gives 1000.5, so 1001.
    return { (int) std::lround (panel->getWidth() * scale), (int) std::lround (panel->getHeight() * scale) };
}

void Editor::fitToPanel()
{
    panel->setTopLeftPosition (0, 0);
    const auto b = physicalBounds();
    setSize (b.getWidth(), b.getHeight());
}

juce::Rectangle<int> Editor::logicalFor (uint32_t width, uint32_t height) const
{
    // The panel's own constrainer: its limits and its aspect ratio.
    juce::Rectangle<int> bounds (0, 0, (int) std::lround (width / scale), (int) std::lround (height / scale));
    // Only the bottom and right edges count as dragged, so the top left corner stays at 0, 0 while
    // the size is corrected.
    if (auto* constrainer = panel->getConstrainer())
        constrainer->checkBounds (bounds, panel->getBounds(), {}, false, false, true, true);
    return bounds;
}

void Editor::adjust (uint32_t& width, uint32_t& height) const
{
    const auto b = logicalFor (width, height);
    width = (uint32_t) std::lround (b.getWidth() * scale);
    height = (uint32_t) std::lround (b.getHeight() * scale);
}

bool Editor::setPhysicalSize (uint32_t width, uint32_t height)
{
    // adjust() overwrites its arguments, so it gets copies and the request stays there to compare
    // with.
    auto w = width, h = height;
    adjust (w, h);
    // At a whole scale every size is exact; at any other a pixel of rounding
    // either way is the same size.
    const auto tolerance = juce::exactlyEqual (scale, std::round (scale)) ? 0 : 1;
    // At scale 1.5 a width of 1000 becomes 667 logical and 1001 again: one pixel off, accepted if
    // the constrainer leaves 667 alone.
    if (std::abs ((int) w - (int) width) > tolerance || std::abs ((int) h - (int) height) > tolerance)
        return false;

    // setSize() calls componentMovedOrResized() before it returns; without the flag the host would
    // be asked for the size it is just setting.
    const juce::ScopedValueSetter<bool> sizing (hostSizing, true);
    const auto logical = logicalFor (width, height);
    panel->setSize (logical.getWidth(), logical.getHeight());
    lastPanelBounds = panel->getBounds();
    // The outer component takes the host's exact numbers, not the rounded ones, so it matches the
    // host's window.
    setSize ((int) width, (int) height);
    return true;
}

bool Editor::attach (unsigned long x11Window)
{
    // With no parent, addToDesktop() would open a separate top-level window.
    if (x11Window == 0)
        return false;
    // addToDesktop() keeps an existing window whose style is unchanged, so a new parent needs the
    // old window gone first.
    if (isOnDesktop())
        removeFromDesktop();
    addToDesktop (0, reinterpret_cast<void*> (x11Window));
    return isOnDesktop();
}

void Editor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized || hostSizing)
        return;

    // The panel resized itself (its corner, its menu): the host is asked
    // for the new size and, if it refuses, the panel goes back.
    const auto b = physicalBounds();
    if (owner.requestResize ((uint32_t) b.getWidth(), (uint32_t) b.getHeight()))
    {
        lastPanelBounds = panel->getBounds();
        setSize (b.getWidth(), b.getHeight());
    }
    else
    {
        // Going back is a resize too; the flag stops it from asking the host again.
        const juce::ScopedValueSetter<bool> sizing (hostSizing, true);
        panel->setBounds (lastPanelBounds);
    }
}

//==============================================================================
bool Instance::guiApiSupported (const char* api, bool floating) const
{
    return initialised && api != nullptr && ! floating && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
}

bool Instance::guiCreate (const char* api, bool floating)
{
    if (! guiApiSupported (api, floating) || ! onMainThreadNow() || editor != nullptr)
        return false;
    editor = std::make_unique<Editor> (*this, *proc);
    return true;
}

void Instance::guiDestroy()
{
    if (onMainThreadNow())
        editor.reset();
}

bool Instance::guiSetScale (double s)
{
    // The lower limit also keeps logicalFor() from dividing by zero.
    if (editor == nullptr || ! onMainThreadNow() || ! std::isfinite (s) || s < 0.25 || s > 8.0)
        return false;
    editor->setHostScale (s);
    return true;
}

bool Instance::guiGetSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr || ! onMainThreadNow())
        return false;
    const auto b = editor->physicalBounds();
    width = (uint32_t) b.getWidth();
    height = (uint32_t) b.getHeight();
    return true;
}

bool Instance::guiCanResize() const
{
    return editor != nullptr;
}

bool Instance::guiResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (editor == nullptr || ! onMainThreadNow())
        return false;
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    hints.preserve_aspect_ratio = true;
    // Only the proportion of these two counts here, not their size.
    hints.aspect_ratio_width = OrvaEditor::baseWidth;
    hints.aspect_ratio_height = OrvaEditor::baseHeight;
    return true;
}

bool Instance::guiAdjustSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr || ! onMainThreadNow())
        return false;
    editor->adjust (width, height);
    return true;
}

bool Instance::guiSetSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr || ! onMainThreadNow())
        return false;
    return editor->setPhysicalSize (width, height);
}

bool Instance::guiSetParent (const clap_window_t& window)
{
    if (editor == nullptr || ! onMainThreadNow() || window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0)
        return false;
    return editor->attach (window.x11);
}

bool Instance::guiShow()
{
    if (editor == nullptr || ! editor->attached() || ! onMainThreadNow())
        return false;
    editor->setVisible (true);
    return true;
}

bool Instance::guiHide()
{
    if (editor == nullptr || ! onMainThreadNow())
        return false;
    // The window stays embedded, so guiShow() works again without another guiSetParent().
    editor->setVisible (false);
    return true;
}

bool Instance::requestResize (uint32_t width, uint32_t height)
{
    // A host without this call counts as refusing, and the panel returns to its last size.
    return hostGui != nullptr && hostGui->request_resize != nullptr && hostGui->request_resize (host, width, height);
}
} // namespace orvaclap
