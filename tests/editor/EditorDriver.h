#pragma once

// Drives an OrvaEditor the way the framework does, with mouse and key events
// addressed in panel coordinates, and renders it into images.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/OrvaEditor.h"
#include "editor/PanelLayout.h"
#include "processor/OrvaProcessor.h"

namespace edtest
{
/** Counts the parameter changes and change gestures the host would see. */
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
    int changes = 0, begun = 0, ended = 0;
};

inline juce::Point<float> toEditor (const OrvaEditor& editor, juce::Point<float> panel)
{
    return (panel - juce::Point<float> (L::visible.x, L::visible.y)) * editor.currentScale();
}

inline juce::MouseEvent mouseAt (OrvaEditor& editor, juce::Point<float> panel,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto pos = toEditor (editor, panel);
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
             &editor, &editor, now, pos, now, clicks, false };
}

inline juce::Point<float> buttonCentre (int n) { return { L::fnX[n], 365.0f }; }

inline juce::Point<float> keyCentre (const char* label)
{
    for (const auto& k : L::keys)
        if (juce::String (label) == k.label)
            return { k.x, k.y };
    ADD_FAILURE() << "no key " << label;
    return {};
}

inline juce::Point<float> knobCentre (int i) { return { L::knobs[i].x, L::knobs[i].y }; }

/** A processor with an open editor at scale 1 (editor pixels = panel pixels). */
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proc.uiScale = 1.0f;
        editor = std::make_unique<OrvaEditor> (proc);
    }

    void click (juce::Point<float> panel)
    {
        editor->mouseDown (mouseAt (*editor, panel));
        editor->mouseUp (mouseAt (*editor, panel));
    }

    void typeKey (int code, juce::juce_wchar text)
    {
        editor->keyPressed (juce::KeyPress (code, juce::ModifierKeys(), text));
        editor->keyStateChanged (false);
    }

    void powerOff() { proc.setParam (orva::Param::power, 0.0f); }

    OrvaProcessor proc;
    std::unique_ptr<OrvaEditor> editor;
};

/** The editor's paint into an image of its size, optionally limited to a clip. */
inline void paintInto (OrvaEditor& editor, juce::Image& image, const juce::RectangleList<int>* clip = nullptr)
{
    // Like a window, the areas to repaint start out clear.
    if (clip != nullptr)
        for (const auto& r : *clip)
            image.clear (r);
    juce::Graphics g (image);
    if (clip != nullptr)
        g.reduceClipRegion (*clip);
    editor.paint (g);
}

inline juce::Image render (OrvaEditor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    paintInto (editor, image);
    return image;
}

/** The smallest rectangle holding every pixel that differs between two images. */
inline juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}

/** Number of pixels that differ between two images of the same size. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                ++n;
    return n;
}
} // namespace edtest
