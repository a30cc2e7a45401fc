// Text layout and rasterisation: a 5,000-word paragraph at 12 px in a box,
// a 300 px headline, and the re-layout after typing one character into the
// paragraph (what every keystroke of the text tool costs; it must stay well
// under a 16 ms frame). DejaVu Sans, the installed fallback family.
#include <benchmark/benchmark.h>

#include <string>

#include "text/TextRenderer.h"

namespace {

using zamo::TextData;
using zamo::text::TextRenderer;

const TextRenderer& Renderer() {
    static const TextRenderer renderer;
    return renderer;
}

TextData Paragraph() {
    static const char* words[] = {"layers", "brush", "the",  "canvas", "of",      "painted", "light",  "and",
                                  "colour", "with",  "soft", "edges",  "glazing", "over",    "shadow", "text"};
    TextData data;
    data.Font = "DejaVu Sans";
    data.Size = 12;
    data.Color = {20, 20, 20, 255};
    data.LayoutKind = zamo::TextLayoutKind::Paragraph;
    data.BoxWidth = 800;
    for (int i = 0; i < 5000; ++i) {
        if (i) data.Text += ' ';
        data.Text += words[(i * 7 + i / 16) % 16];
    }
    return data;
}

TextData Headline() {
    TextData data;
    data.Font = "DejaVu Sans";
    data.Size = 300;
    data.Color = {200, 30, 30, 255};
    data.Text = "Headline";
    return data;
}

void BM_ParagraphLayoutAndRaster(benchmark::State& state) {
    const TextData data = Paragraph();
    for (auto _ : state) benchmark::DoNotOptimize(Renderer().RasterizeTextData(data, true));
}
BENCHMARK(BM_ParagraphLayoutAndRaster)->Unit(benchmark::kMillisecond);

void BM_HeadlineLayoutAndRaster(benchmark::State& state) {
    TextData data = Headline();
    // The layout path (per-cluster drawing) and the single-line path.
    if (state.range(0)) data.ParagraphRuns.emplace_back();
    for (auto _ : state) benchmark::DoNotOptimize(Renderer().RasterizeTextData(data, true));
}
BENCHMARK(BM_HeadlineLayoutAndRaster)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParagraphRelayoutAfterTyping(benchmark::State& state) {
    TextData data = Paragraph();
    size_t caret = data.Text.size() / 2;
    for (auto _ : state) {
        data.Text.insert(caret++, 1, 'e');
        benchmark::DoNotOptimize(Renderer().Layout(data));
    }
}
BENCHMARK(BM_ParagraphRelayoutAfterTyping)->Unit(benchmark::kMillisecond);

}  // namespace
