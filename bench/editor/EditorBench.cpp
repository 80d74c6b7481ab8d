// Painting and refreshing the front panel, with JUCE's software renderer.
//
//   build/release/bench/editor
//
// Each figure comes with a reference measured in the same run: a full paint
// against one blit of the pre-scaled background at the same size, and a
// refresh tick against taking the display snapshot alone.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include "editor/OrvaEditor.h"
#include "editor/PanelLayout.h"
#include "editor/SegmentDisplay.h"
#include "processor/OrvaProcessor.h"

namespace
{
/** A processor on ROOM B1 with its editor at a given width, one tick taken. */
struct Panel
{
    explicit Panel (int width)
    {
        proc.uiScale = (float) width / 2542.0f;
        editor = std::make_unique<OrvaEditor> (proc);
        proc.panel.loadProgram (12);
        editor->tick (now);
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paint(); // builds the background cache
    }

    void paint()
    {
        juce::Graphics g (image);
        editor->paint (g);
    }

    OrvaProcessor proc;
    std::unique_ptr<OrvaEditor> editor;
    juce::Image image;
    juce::uint32 now = 1000000;
};

void fullPaint (benchmark::State& state)
{
    Panel panel ((int) state.range (0));
    for (auto _ : state)
    {
        panel.paint();
        benchmark::DoNotOptimize (panel.image.getPixelData());
    }
}

void windowPaint (benchmark::State& state)
{
    // The whole editor as its window paints it: the panel and every child
    // component over it (the corner resizer, and any others the editor has).
    Panel panel ((int) state.range (0));
    for (auto _ : state)
    {
        juce::Graphics g (panel.image);
        panel.editor->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (panel.image.getPixelData());
    }
}

void referenceBlit (benchmark::State& state)
{
    // What a repaint costs at the least: the background copied once.
    Panel panel ((int) state.range (0));
    const auto background = panel.image.createCopy();
    for (auto _ : state)
    {
        juce::Graphics g (panel.image);
        g.drawImageAt (background, 0, 0);
        benchmark::DoNotOptimize (panel.image.getPixelData());
    }
}

// The costly parts of the panel drawn procedurally at 1498 wide, without the
// pre-drawn layers that the paint keeps (what a rebuild of a layer costs).
void procedural (benchmark::State& state, int which)
{
    Panel panel (1498);
    auto& ed = *panel.editor;
    const auto& shown = ed.shownDisplay();
    for (auto _ : state)
    {
        juce::Graphics g (panel.image);
        g.addTransform (juce::AffineTransform::translation (-14.0f, -54.0f).scaled (ed.currentScale()));
        switch (which)
        {
            case 0:
                for (const auto& k : L::knobs)
                    ed.drawKnobCap (g, k.x, k.y, k.r, 0.5f);
                break;
            case 1:
                for (int n = 0; n < 10; ++n)
                    ed.drawLamp (g, L::fnX[n], L::lampY, L::lampR, juce::Colour (0xffff2218), n == 1 ? 1.0f : 0.0f);
                break;
            case 2:
            {
                const juce::String texts[] = { shown.progText, shown.predelayText, shown.decayText, shown.lowText, shown.highText,
                                               shown.storeText, shown.recallText, shown.stepDownText, shown.stepUpText };
                for (int n = 1; n <= 9; ++n)
                {
                    const auto cells = seg::splitCells (texts[n - 1]);
                    const auto x0 = seg::windowLeft (cells.count, L::fnX[n]);
                    for (int k = 0; k < cells.count; ++k)
                        ed.drawSeven (g, seg::sevenCellRect (x0, k), cells.cell[(size_t) k].ch, cells.cell[(size_t) k].dot);
                }
                break;
            }
            default:
            {
                const auto cells = seg::starLayout (shown.nameText);
                for (int i = 0; i < 8; ++i)
                    ed.drawStar (g, seg::starCellRect (i), (wchar_t) cells[(size_t) i]);
                break;
            }
        }
    }
}

void idleTick (benchmark::State& state)
{
    Panel panel (1498);
    for (auto _ : state)
    {
        panel.now += 22;
        panel.editor->tick (panel.now);
    }
    // Nothing changed, so nothing may be repainted.
    state.counters["repainted_px"] = (double) panel.editor->requestedRepaints().getBounds().getWidth()
                                     * panel.editor->requestedRepaints().getBounds().getHeight();
}

void referenceSnapshot (benchmark::State& state)
{
    Panel panel (1498);
    for (auto _ : state)
    {
        panel.now += 22;
        benchmark::DoNotOptimize (panel.proc.panel.makeDisplay (panel.now));
    }
}

void blinkTick (benchmark::State& state)
{
    // Typing makes the program lamp blink; each tick here crosses a blink phase,
    // repaints that lamp's area and paints it.
    Panel panel (1498);
    panel.proc.panel.pressKey ("1");
    double area = 0;
    for (auto _ : state)
    {
        panel.now += 260;
        panel.editor->tick (panel.now);
        const auto regions = panel.editor->requestedRepaints();
        juce::Graphics g (panel.image);
        g.reduceClipRegion (regions);
        panel.editor->paint (g);
        area = (double) regions.getBounds().getWidth() * regions.getBounds().getHeight();
    }
    state.counters["repainted_px"] = area;
}
} // namespace

BENCHMARK (fullPaint)->Arg (1498)->Arg (3813)->Unit (benchmark::kMillisecond);
BENCHMARK (windowPaint)->Arg (1498)->Arg (3813)->Unit (benchmark::kMillisecond);
BENCHMARK (referenceBlit)->Arg (1498)->Arg (3813)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (procedural, knobCaps, 0)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (procedural, buttonLamps, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (procedural, valueWindows, 2)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (procedural, starDisplay, 3)->Unit (benchmark::kMillisecond);
BENCHMARK (idleTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (referenceSnapshot)->Unit (benchmark::kMicrosecond);
BENCHMARK (blinkTick)->Unit (benchmark::kMicrosecond);
