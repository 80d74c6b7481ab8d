#include "editor/OrvaEditor.h"

#include "editor/PanelLayout.h"

#if ORVA9_HAS_PANEL_IMAGES
 #include "BinaryData.h"
#endif

namespace
{

std::optional<juce::Rectangle<int>> primaryWorkArea()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}
} // namespace

OrvaEditor::OrvaEditor (OrvaProcessor& p)
    : juce::AudioProcessorEditor (p),
      proc (p)
{
#if ORVA9_HAS_PANEL_IMAGES
    background = juce::ImageCache::getFromMemory (BinaryData::panel_bg_png, BinaryData::panel_bg_pngSize);
    toggleOn = juce::ImageCache::getFromMemory (BinaryData::toggle_on_png, BinaryData::toggle_on_pngSize);
    toggleOff = juce::ImageCache::getFromMemory (BinaryData::toggle_off_png, BinaryData::toggle_off_pngSize);
#endif

    // The panel is painted edge to edge, but the framework's corner resizer sits on top.
    setOpaque (false);
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) ((float) baseWidth / (float) baseHeight));
    setResizeLimits (900, 164, 3813, 696);

    const auto size = chooseSize (proc.uiScale, primaryWorkArea());
    setSize (size.width, size.height);

    addChildComponent (notice);

    // Each control an accessible element, in reading order for Tab.
    setTitle ("ORVA9 front panel");
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    for (const auto& c : L::controls)
    {
        auto a = std::make_unique<ControlAccess> (*this, c);
        a->setExplicitFocusOrder ((int) access.size() + 1);
        addAndMakeVisible (*a);
        access.push_back (std::move (a));
    }
    placeAccessibleControls();

    setWantsKeyboardFocus (true);
    frameNow = juce::Time::getMillisecondCounter();
    onScreen = look();
    constructing = false;
    startTimer (22);
}

OrvaEditor::~OrvaEditor()
{
    stopTimer();
}

OrvaEditor::Size OrvaEditor::chooseSize (float savedScale, std::optional<juce::Rectangle<int>> workArea) noexcept
{
    float fitting = 1.0f;
    if (workArea.has_value())
        fitting = juce::jmin ((float) workArea->getWidth() * 0.78f / (float) baseWidth,
                              (float) workArea->getHeight() * 0.9f / (float) baseHeight,
                              maxScale);

    // A saved scale of 0 (or anything not positive, NaN included) means none was saved.
    const auto s = savedScale > 0.0f ? juce::jlimit (minScale, maxScale, savedScale)
                                     : juce::jmax (fitting, minScale);

    if (s <= minScale)
        return { minScale, 900, 164 };
    if (s >= maxScale)
        return { maxScale, 3813, 696 };
    return { s, juce::roundToInt ((float) baseWidth * s), juce::roundToInt ((float) baseHeight * s) };
}

void OrvaEditor::resized()
{
    scale = (float) getWidth() / L::visible.w;
    if (! constructing)
        proc.uiScale = scale;
    cacheWidth = 0;
    cacheHeight = 0;
    placeAccessibleControls();
    if (notice.isVisible())
        notice.show (notice.shownLines(), getLocalBounds());
}

void OrvaEditor::placeAccessibleControls()
{
    for (auto& a : access)
        a->setBounds (juce::Rectangle<float> (a->control().area.x, a->control().area.y, a->control().area.w, a->control().area.h)
                          .translated (-L::visible.x, -L::visible.y)
                          .transformedBy (juce::AffineTransform::scale (scale))
                          .getSmallestIntegerContainer());
}

std::unique_ptr<juce::AccessibilityHandler> OrvaEditor::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

juce::Point<float> OrvaEditor::toPanel (juce::Point<float> p) const noexcept
{
    return p / scale + juce::Point<float> (L::visible.x, L::visible.y);
}

juce::Rectangle<int> OrvaEditor::toEditor (juce::Rectangle<float> panelArea) const noexcept
{
    if (panelArea.isEmpty())
        return {};
    // One extra pixel all round for the edge smoothing of whatever lies on the border.
    return panelArea.translated (-L::visible.x, -L::visible.y)
        .transformedBy (juce::AffineTransform::scale (scale))
        .getSmallestIntegerContainer()
        .expanded (1);
}

bool OrvaEditor::powerOn() const
{
    return proc.param ("power") > 0.5f;
}

float OrvaEditor::knobValue (int index) const
{
    const auto& k = L::knobs[index];
    if (k.param == nullptr)
        return proc.potPos;
    if (auto* raw = proc.apvts.getRawParameterValue (k.param))
        return (raw->load() - 1.0f) / 9.0f;
    return 0.0f;
}
