// Typing into a 200 px headline with the text tool on an A4 page at 300 dpi
// (2480 x 3508, an opaque background): one character typed at the end of
// the headline, timed from the text tool's write to the refreshed
// presentation and the text's display raster the canvas draws, at the
// fitted zoom (0.25) and at 100 % (1). The median and 95th percentile of the
// whole keystroke (median_ms, p95_ms), with its split: the layout of the new
// text (layout_ms, the same text laid out by a renderer of its own that saw
// the same edits), the rest of the engine's write, which rasterises the
// layer (rasterise_ms), the recomposite and upload of the refresh
// (composite_ms), the display raster (presentation_ms) and the whole
// document's composite the navigator and the panels read after the change
// (document_ms), beside a whole composite of the document made in the same
// run (whole_composite_ms, what that read cost while it was made anew after
// every change); and the share of the canvas the refresh uploaded
// (canvas_share). Run it with `taskset -c 0-7`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchPercentile.h"
#include "engine/Engine.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "text/TextRenderer.h"

namespace zamo {
namespace {

constexpr uint32_t kWidth = 2480;
constexpr uint32_t kHeight = 3508;
const std::string kHeadline = "Summer Sale";
// The characters typed after it, one a keystroke; the headline starts over
// (untimed) once they are all in.
const std::string kTyped = " starts on Friday";

TextData Headline(const std::string& text) {
    TextData data;
    data.Text = text;
    data.Font = "DejaVu Sans";
    data.Size = 200;
    data.Color = {20, 30, 60, 255};
    data.X = 200;
    data.Y = 600;
    return data;
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_TypeIntoHeadline(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    ManualUiDispatcher ui;
    auto service = std::make_unique<EngineService>(ui, kWidth, kHeight);
    MutableEngine(service).Painting().DrawRect(0, 0, kWidth, kHeight, {250, 248, 240, 255}, true, 1);
    service->RefreshComposite();
    const text::TextRenderer layouts;
    uint64_t id = 0;
    std::string text;
    size_t typed = kTyped.size();
    std::vector<double> totals, layoutTimes, rasterTimes, compositeTimes, presentTimes, documentTimes;
    double uploaded = 0;
    for (auto _ : state) {
        if (typed == kTyped.size()) {
            state.PauseTiming();
            text = kHeadline;
            typed = 0;
            id = service->WriteTextEdit(id, Headline(text));
            (void)layouts.Layout(Headline(text));
            (void)service->GetDisplayTextPreviews(scale);
            (void)service->DocumentCompositeBytes();
            state.ResumeTiming();
        }
        text += kTyped[typed++];
        const TextData data = Headline(text);
        const auto start = Clock::now();
        benchmark::DoNotOptimize(layouts.Layout(data));
        const auto laidOut = Clock::now();
        MutableEngine(service).Text().WriteTextEdit(id, data);
        const auto written = Clock::now();
        service->RefreshComposite();
        const auto refreshed = Clock::now();
        benchmark::DoNotOptimize(service->GetDisplayTextPreviews(scale));
        const auto presented = Clock::now();
        benchmark::DoNotOptimize(service->DocumentCompositeBytes());
        const auto read = Clock::now();
        const double total = Ms(laidOut, read);
        state.SetIterationTime(total / 1000.0);
        totals.push_back(total);
        layoutTimes.push_back(Ms(start, laidOut));
        rasterTimes.push_back(Ms(laidOut, written) - Ms(start, laidOut));
        compositeTimes.push_back(Ms(written, refreshed));
        presentTimes.push_back(Ms(refreshed, presented));
        documentTimes.push_back(Ms(presented, read));
        if (const auto region = service->LastPresentationUploadRegion)
            uploaded += static_cast<double>(region->X1 - region->X0) * (region->Y1 - region->Y0);
    }
    state.counters["median_ms"] = Percentile(totals, 0.5);
    state.counters["p95_ms"] = Percentile(totals, 0.95);
    state.counters["layout_ms"] = Percentile(layoutTimes, 0.5);
    state.counters["rasterise_ms"] = Percentile(rasterTimes, 0.5);
    state.counters["composite_ms"] = Percentile(compositeTimes, 0.5);
    state.counters["presentation_ms"] = Percentile(presentTimes, 0.5);
    state.counters["document_ms"] = Percentile(documentTimes, 0.5);
    std::vector<double> wholes;
    for (int i = 0; i < 5; ++i) {
        const auto from = Clock::now();
        benchmark::DoNotOptimize(service->CompositePixels());
        wholes.push_back(Ms(from, Clock::now()));
    }
    state.counters["whole_composite_ms"] = Percentile(wholes, 0.5);
    state.counters["canvas_share"] =
        uploaded / static_cast<double>(totals.size()) / (static_cast<double>(kWidth) * kHeight);
}
BENCHMARK(BM_TypeIntoHeadline)->Arg(25)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(68);

}  // namespace
}  // namespace zamo
