/*
 * Keeps a drawing as an image at device resolution and copies it out on each draw. The content
 * callback runs only when the key, area, scale or pixel scale differs from the last build, so the
 * key must change whenever the content does.
 */
#include "editor/PanelLayer.h"

#include "editor/PanelLayout.h"

void PanelLayer::draw (juce::Graphics& g, float scale, juce::Rectangle<float> panelArea, const juce::String& key,
                       const std::function<void (juce::Graphics&)>& drawContent)
{
    if (panelArea.isEmpty())
        return;

    auto ps = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Written as a negation so that NaN also becomes 1.
    if (! (ps > 1.0f))
        ps = 1.0f;
    const auto deviceScale = scale * ps;

    if (key != shownKey || ! juce::exactlyEqual (scale, shownScale) || ! juce::exactlyEqual (ps, shownPixelScale)
        || panelArea != shownArea)
    {
        const auto device = panelArea.translated (-L::visible.x, -L::visible.y)
                                .transformedBy (juce::AffineTransform::scale (deviceScale))
                                .getSmallestIntegerContainer()
                                .expanded (1);
        // The origin is in device pixels; the transform below subtracts it, so the area's corner
        // lands inside the image.
        origin = device.getPosition();
        image = juce::Image (juce::Image::ARGB, device.getWidth(), device.getHeight(), true);
        {
            juce::Graphics lg (image);
            lg.addTransform (juce::AffineTransform::translation (-L::visible.x, -L::visible.y)
                                 .scaled (deviceScale)
                                 .translated ((float) -origin.x, (float) -origin.y));
            drawContent (lg);
        }
        shownKey = key;
        shownArea = panelArea;
        shownScale = scale;
        shownPixelScale = ps;
    }

    juce::Graphics::ScopedSaveState state (g);
    // Cancels the context's own pixel scale, so one image pixel covers one device pixel.
    if (ps > 1.0f)
        g.addTransform (juce::AffineTransform::scale (1.0f / ps));
    g.setOpacity (1.0f);
    g.drawImageAt (image, origin.x, origin.y);
}
