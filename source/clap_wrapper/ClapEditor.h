#pragma once

// The front panel inside a CLAP host's window (X11, embedded): the same
// editor the other formats open, drawn at the host's scale. Sizes the host
// sees are physical pixels; the panel's own sizes and resize limits are
// logical ones, multiplied by the host's scale.

#include "clap_wrapper/ClapInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvaclap
{
class Editor final : public juce::Component,
                     private juce::ComponentListener
{
public:
    Editor (Instance& owner, OrvaProcessor& proc);
    ~Editor() override;

    void setHostScale (double scale);
    double hostScale() const noexcept { return scale; }

    /** The panel's size in the host's (physical) pixels. */
    juce::Rectangle<int> physicalBounds() const;

    /** The nearest size the panel can take to width x height (physical),
        within its limits and at its aspect ratio. */
    void adjust (uint32_t& width, uint32_t& height) const;

    /** Takes a size the host asks for; false, changing nothing, for one
        outside the panel's limits or off its aspect ratio. */
    bool setPhysicalSize (uint32_t width, uint32_t height);

    /** Embeds the panel's window into the host's X11 window. */
    bool attach (unsigned long x11Window);
    bool attached() const noexcept { return isOnDesktop(); }

    void paint (juce::Graphics&) override;

    juce::AudioProcessorEditor& panelEditor() noexcept { return *panel; }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    juce::Rectangle<int> logicalFor (uint32_t width, uint32_t height) const;
    void fitToPanel();

    Instance& owner;
    std::unique_ptr<juce::AudioProcessorEditor> panel;
    double scale = 1.0;
    bool hostSizing = false;
    juce::Rectangle<int> lastPanelBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace orvaclap
