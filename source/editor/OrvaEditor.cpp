/*
 * Sets up the front panel's window, keeps its size within the limits and the screen, and converts
 * between panel and editor coordinates. The constructor starts from the saved scale or the primary
 * work area; later drags of the corner grip pass through checkBounds(). Each new size reaches
 * resized(), which derives the one scale that the conversions and the accessible elements' bounds
 * share. Panel coordinates are those of the background picture, whose visible region starts at
 * (14, 54), so a conversion has to handle that offset as well as the scale.
 */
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
    panelLimits.setFixedAspectRatio ((double) ((float) baseWidth / (float) baseHeight));
    panelLimits.setSizeLimits (900, 164, 3813, 696);
    setConstrainer (&panelLimits);
    setResizable (true, true);

    // setSize() calls resized() at once, while constructing is still true and access is still
    // empty.
    const auto size = chooseSize (proc.uiScale, primaryWorkArea());
    setSize (size.width, size.height);

    addChildComponent (notice);

    // Each control an accessible element, in reading order for Tab.
    setTitle ("ORVA9 front panel");
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    for (const auto& c : L::controls)
    {
        auto a = std::make_unique<ControlAccess> (*this, c);
        // The size is read before push_back, so the first control gets 1; to the framework 0 means
        // no explicit order.
        a->setExplicitFocusOrder ((int) access.size() + 1);
        addAndMakeVisible (*a);
        access.push_back (std::move (a));
    }
    // The resized() call from setSize() came before these elements existed, so they get their
    // bounds here.
    placeAccessibleControls();

    setWantsKeyboardFocus (true);
    frameNow = juce::Time::getMillisecondCounter();
    onScreen = look();
    constructing = false;
    startTimer (22);
}

OrvaEditor::~OrvaEditor()
{
    // The members are destroyed before the juce::Timer base, so the timer stops while they still
    // exist.
    stopTimer();
}

OrvaEditor::Size OrvaEditor::chooseSize (float savedScale, std::optional<juce::Rectangle<int>> workArea) noexcept
{
    // The panel may take 78 % of the work area's width or 90 % of its height, whichever is
    // tighter. For 1920 x 1040 the width decides: 1497.6 / 2542 = 0.589, which gives a panel of
    // 1498 x 273.
    float fitting = 1.0f;
    if (workArea.has_value())
        fitting = juce::jmin ((float) workArea->getWidth() * 0.78f / (float) baseWidth,
                              (float) workArea->getHeight() * 0.9f / (float) baseHeight,
                              maxScale);

    // A saved scale of 0 (or anything not positive, NaN included) means none was saved.
    const auto s = savedScale > 0.0f ? juce::jlimit (minScale, maxScale, savedScale)
                                     : juce::jmax (fitting, minScale);

    // At either end the literal limits given to setSizeLimits() are returned, so float rounding
    // cannot put the size a pixel outside them.
    if (s <= minScale)
        return { minScale, 900, 164 };
    if (s >= maxScale)
        return { maxScale, 3813, 696 };
    return { s, juce::roundToInt ((float) baseWidth * s), juce::roundToInt ((float) baseHeight * s) };
}

std::optional<juce::Rectangle<int>> OrvaEditor::workAreaFor (const juce::Component& c)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (c.isShowing())
        if (auto* d = displays.getDisplayForRect (c.getScreenBounds()))
            return d->userArea;
    if (auto* d = displays.getPrimaryDisplay())
        return d->userArea;
    return std::nullopt;
}

bool OrvaEditor::fitsWorkArea (int width, int height, std::optional<juce::Rectangle<int>> workArea) noexcept
{
    return ! workArea.has_value() || (width <= workArea->getWidth() && height <= workArea->getHeight());
}

juce::Point<int> OrvaEditor::sizeWithinWorkArea (int width, int height, std::optional<juce::Rectangle<int>> workArea) noexcept
{
    // Without a work area this returns, so workArea can be dereferenced below. For 2542 x 464 on
    // 1920 x 1040, w becomes 1920 and h is 350.46 rounded down to 350.
    if (fitsWorkArea (width, height, workArea))
        return { width, height };

    // The width that both the work area's width and its height allow, with the panel's proportions.
    const auto w = juce::jmin (width, workArea->getWidth(), (int) std::floor ((double) workArea->getHeight() * baseWidth / baseHeight));
    const auto h = (int) std::floor ((double) w * baseHeight / baseWidth);
    if (w < 900 || h < 164)
        return { 900, 164 };
    return { w, h };
}

void OrvaEditor::PanelLimits::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous, const juce::Rectangle<int>& limits,
                                           bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    // The base class applies the size limits and the proportions first; the work area then only
    // shrinks what it allowed.
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);

    const auto workArea = workAreaFor (editor);
    if (fitsWorkArea (bounds.getWidth(), bounds.getHeight(), workArea))
        return;

    // Stretched from the right or the bottom (the corner grip), the top left corner stays.
    const auto size = sizeWithinWorkArea (bounds.getWidth(), bounds.getHeight(), workArea);
    bounds = juce::Rectangle<int> (isStretchingLeft ? bounds.getRight() - size.x : bounds.getX(),
                                   isStretchingTop ? bounds.getBottom() - size.y : bounds.getY(),
                                   size.x, size.y);
}

void OrvaEditor::resized()
{
    // The width alone sets the scale. chooseSize() takes a positive uiScale for a saved one, so
    // without the constructing test merely opening the editor would record its default size as
    // saved.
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
    // Rounds outwards, so no part of a control is cut off. At scale 0.5 the input knob's square, x
    // 229 to 326, becomes 107.5 to 156 and its element spans 107 to 156.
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
    // The inverse of the mapping in toEditor(), without its rounding: at scale 0.5, editor (100,
    // 50) is panel (214, 154).
    return p / scale + juce::Point<float> (L::visible.x, L::visible.y);
}

juce::Rectangle<int> OrvaEditor::toEditor (juce::Rectangle<float> panelArea) const noexcept
{
    // An empty area must stay empty; the expansion below would turn it into a small visible
    // rectangle.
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
    return proc.param (orva::Param::power) > 0.5f;
}

float OrvaEditor::knobValue (int index) const
{
    // The index is not checked and must be 0 to 2. Parameter values from 1 to 10 map to 0 to 1, so
    // 7 gives 0.667; an unknown parameter ID reads as 0.
    const auto& k = L::knobs[index];
    if (k.param == nullptr)
        return proc.panel.potPos();
    if (auto* raw = proc.apvts.getRawParameterValue (k.param))
        return (raw->load() - 1.0f) / 9.0f;
    return 0.0f;
}
