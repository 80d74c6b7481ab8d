// Painting and refreshing the front panel, with JUCE's software renderer.
//
//   build/release/bench/editor
//
// Each figure comes with a reference measured in the same run: a full paint
// against one blit of the pre-scaled background at the same size, and a
// refresh tick against taking the display snapshot alone.

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/OrvaEditor.h"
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
        proc.loadProgram (12);
        editor->tick (now);
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        paint();   // builds the background cache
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
        benchmark::DoNotOptimize (panel.proc.makeDisplay (panel.now));
    }
}

void blinkTick (benchmark::State& state)
{
    // Typing makes the program lamp blink; each tick here crosses a blink phase,
    // repaints that lamp's area and paints it.
    Panel panel (1498);
    panel.proc.pressKey ("1");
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
BENCHMARK (referenceBlit)->Arg (1498)->Arg (3813)->Unit (benchmark::kMillisecond);
BENCHMARK (idleTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (referenceSnapshot)->Unit (benchmark::kMicrosecond);
BENCHMARK (blinkTick)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
