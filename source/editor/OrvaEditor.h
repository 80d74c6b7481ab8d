#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/ControlAccess.h"
#include "editor/Hit.h"
#include "editor/PanelLayer.h"
#include "editor/PanelLayout.h"
#include "editor/PanelNotice.h"
#include "processor/OrvaProcessor.h"

#include <array>
#include <optional>
#include <vector>

/** The unit's front panel: a photograph of the face with the knobs, lamps and
    display characters drawn over it, operated by mouse, wheel and keyboard and
    refreshed from the processor by a 22 ms timer. */
class OrvaEditor : public juce::AudioProcessorEditor,
                   public juce::Timer,
                   public juce::TooltipClient
{
public:
    explicit OrvaEditor (OrvaProcessor&);
    ~OrvaEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;
    void timerCallback() override;
    juce::String getTooltip() override;
    bool tooltipShowing() const { return tooltipWindow.isVisible(); }

    /** The tooltip of the control at a panel point: its name, value and use; empty off the controls. */
    juce::String tooltipAt (juce::Point<float> panelPoint) const;

    /** The row of the control table at a panel point (operable controls and displays), or nullptr. */
    static const L::Control* controlAt (juce::Point<float> panelPoint) noexcept;

    //==============================================================================
    // Size and scale
    static constexpr int baseWidth = 2542, baseHeight = 464;
    static constexpr float minScale = 900.0f / 2542.0f, maxScale = 1.5f;

    struct Size
    {
        float scale;
        int width, height;
    };

    /** The first size of a new editor: the saved scale if there is one, else what
        fits the primary display's work area (none: scale 1). */
    static Size chooseSize (float savedScale, std::optional<juce::Rectangle<int>> workArea) noexcept;

    /** The work area of the display a component is on (the primary display's before
        it is shown), or none where there is no display. */
    static std::optional<juce::Rectangle<int>> workAreaFor (const juce::Component&);

    /** Whether a panel of this size fits a work area; any size fits where there is none. */
    static bool fitsWorkArea (int width, int height, std::optional<juce::Rectangle<int>> workArea) noexcept;

    /** The largest size of the panel's proportions, no larger than width x height, that
        fits the work area; the minimum size where not even that fits. What the corner
        grip gives for a drag past the edge of the screen. */
    static juce::Point<int> sizeWithinWorkArea (int width, int height, std::optional<juce::Rectangle<int>> workArea) noexcept;

    //==============================================================================
    // The panel menu (right click, or M): sizes, sound copy and paste, stores
    // export and import, keyboard shortcuts, the manual. PanelMenu.cpp.
    enum MenuItem
    {
        sizeItemBase = 100, // + percent of the panel size
        fittingSizeItem = 1,
        copySoundItem = 10,
        pasteSoundItem = 11,
        exportStoresItem = 20,
        importStoresItem = 21,
        shortcutsItem = 30,
        manualItem = 31
    };

    /** The sizes the menu offers: 50 % to 150 % of the panel, those that fit the work area and the resize limits. */
    static std::vector<std::pair<int, Size>> menuSizes (std::optional<juce::Rectangle<int>> workArea);

    juce::PopupMenu makePanelMenu();
    void showPanelMenu();
    void menuChosen (int item);

    /** Puts the running sound on the clipboard as one line of text; returns the text. */
    juce::String copySound();
    /** Makes the sound a text spells the running one; anything else changes nothing and says so. */
    bool pasteSound (const juce::String& text);
    void exportStoresTo (const juce::File& file);
    void importStoresFrom (const juce::File& file);
    void showShortcuts();
    /** Opens the manual that came with this version, written out into a temporary folder. */
    void openManual();
    /** Writes the manual, its pictures and plots into a folder; returns the manual's file, or none. */
    static juce::File writeManualCopy (const juce::File& folder);
    static juce::StringArray shortcutLines();

    /** What the panel last told the user (a notice over the panel), empty once put away. */
    juce::String noticeText() const;
    void showNotice (const juce::String& text);

    /** The panel control at a panel point. */
    static Hit panelHit (juce::Point<float> panelPoint) noexcept;
    Hit hitAt (juce::Point<float> panelPoint) const noexcept { return panelHit (panelPoint); }

    /** Turns a knob to v (0..1): "in" and "out" through the host, the data pot through the panel. */
    void setKnob (int index, float v);
    /** setKnob as one complete edit, with its gesture (the accessible value of a knob). */
    void setKnobAsOneEdit (int index, float v);

    /** What a click on a control does: the press, then the release. */
    void operate (const L::Control& control);

    OrvaProcessor& panelProcessor() const noexcept { return proc; }

    /** The accessible elements of the controls, in the table's (reading) order. */
    const std::vector<std::unique_ptr<ControlAccess>>& accessibleControls() const noexcept { return access; }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    float knobValue (int index) const;

    /** The pointer angle of a knob cap at value v, radians clockwise from straight up. */
    static float knobAngle (float v) noexcept;

    /** One refresh at time now: held-step repeat, snapshot, meter, overload, repaint of what changed. */
    void tick (juce::uint32 now);

    /** What the panel shows at the moment the last refresh sampled; painting draws
        exactly this, and a refresh repaints the areas whose part of it changed. */
    struct Look
    {
        bool on = true;
        std::array<bool, 10> buttonLamp {};
        bool overloadLamp = false;
        std::array<bool, 3> meterLamp {}; // -6, -12, -18 dB
        std::array<float, 3> knob {};
        std::array<juce::String, 9> window;
        juce::String name;
    };
    Look look() const;

    /** The -6, -12 and -18 dB lamps for a meter reading. */
    static std::array<bool, 3> meterLamps (float db) noexcept;

    /** The editor areas that the last refresh (and any input since) asked to repaint. */
    const juce::RectangleList<int>& requestedRepaints() const noexcept { return requested; }

    const FrontPanel::Display& shownDisplay() const noexcept { return display; }
    float meterLevel() const noexcept { return meterDb; }
    juce::uint32 overloadTime() const noexcept { return overloadUntil; }
    float currentScale() const noexcept { return scale; }
    juce::Point<int> backgroundCacheSize() const noexcept { return { cacheWidth, cacheHeight }; }
    const Hit& pressedControl() const noexcept { return pressed; }
    const juce::String& heldKeyLabel() const noexcept { return heldKey; }

    /** Panel point of a position in the editor's own coordinates. */
    juce::Point<float> toPanel (juce::Point<float> p) const noexcept;
    /** Editor pixels that a panel rectangle covers, rounded outwards. */
    juce::Rectangle<int> toEditor (juce::Rectangle<float> panelArea) const noexcept;

    /** The panel area a knob cap covers, shadow and pointer edge included. */
    static juce::Rectangle<float> knobArea (int index) noexcept;

    /** A lamp body's gradient ends, centre-light and rim, at a brightness level. */
    static std::pair<juce::Colour, juce::Colour> lampBody (juce::Colour colour, float level) noexcept;

    void drawKnobCap (juce::Graphics&, float x, float y, float r, float v) const;
    // The three stages of a knob cap: the knurled skirt, the still face of the cap
    // and what turns on top of it (grain, dimple, rim, pointer); a is the pointer angle.
    static void drawKnobSkirt (juce::Graphics&, float x, float y, float r, float a);
    static void drawCapFace (juce::Graphics&, float x, float y, float r);
    static void drawCapTop (juce::Graphics&, float x, float y, float r, float a);
    static juce::Rectangle<float> capFaceArea (float x, float y, float r) noexcept;
    void drawLamp (juce::Graphics&, float x, float y, float r, juce::Colour colour, float level) const;
    void drawSeven (juce::Graphics&, juce::Rectangle<float> cell, wchar_t ch, bool dot) const;
    void drawStar (juce::Graphics&, juce::Rectangle<float> cell, wchar_t ch) const;

private:
    bool powerOn() const;
    bool isDrawnPressed (const L::Control&) const;
    void pressControl (const Hit&);
    void placeAccessibleControls();
    void releaseControl (const Hit&);
    void paintBackground (juce::Graphics&);
    void paintPressed (juce::Graphics&) const;
    void paintKnob (juce::Graphics&, int index, float value);
    void paintLamps (juce::Graphics&, const Look&) const;
    void paintDisplays (juce::Graphics&, const Look&, juce::Rectangle<float> panelClip);
    void repaintChanges (const Look& before, const Look& after);
    void repaintPanel (juce::Rectangle<float> panelArea);
    void repaintAll();

    // The resize limits and proportions of the panel, kept within the work area of
    // its display: the corner grip never makes the window larger than the screen.
    struct PanelLimits : juce::ComponentBoundsConstrainer
    {
        explicit PanelLimits (const OrvaEditor& e) : editor (e) {}
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                          bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;
        const OrvaEditor& editor;
    };

    OrvaProcessor& proc;
    PanelLimits panelLimits { *this };
    juce::Image background;
    juce::Image backgroundCache;
    juce::Image toggleOn;
    juce::Image toggleOff;
    int cacheWidth = 0, cacheHeight = 0;
    float scale = 1.0f;
    bool constructing = true;
    Hit pressed;
    Hit down;
    float dragY = 0.0f;
    juce::String heldKey;
    FrontPanel::Display display;
    float meterDb = -100.0f;
    juce::uint32 overloadUntil = 0;

    // The moment the last refresh sampled (blink phases, overload hold), and the
    // look the screen was last asked to show.
    juce::uint32 frameNow = 0;
    Look onScreen;
    juce::RectangleList<int> requested;

    // Pre-drawn pieces: the still faces of the three knob caps, the nine value
    // windows and the name display.
    std::array<PanelLayer, 3> knobFaces;
    std::array<PanelLayer, 9> windowLayers;
    PanelLayer starLayer;

    // Shows getTooltip() after the usual delay; it polls the mouse on its own
    // timer and costs the panel's refresh nothing.
    juce::TooltipWindow tooltipWindow { this, 700 };
    PanelNotice notice;
    std::vector<std::unique_ptr<ControlAccess>> access;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaEditor)
};
