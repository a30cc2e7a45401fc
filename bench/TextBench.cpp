// Text layout and rasterisation: a 5,000-word paragraph at 12 px in a box,
// a 300 px headline, and the re-layout after typing one character into the
// paragraph (what every keystroke of the text tool costs; it must stay well
// under a 16 ms frame). DejaVu Sans, the installed fallback family.
// BM_ParagraphBesidePango lays out and rasterises paragraphs of 200 and
// 5,000 words and, in the same run, Pango does the same with cairo: the same
// family at the same pixel size, wrapped at words to the same box width,
// drawn antialiased into an image of the layout's size.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <string>

#include "PeerBench.h"
#include "text/TextRenderer.h"

namespace {

using zamo::TextData;
using zamo::text::TextRenderer;

const TextRenderer& Renderer() {
    static const TextRenderer renderer;
    return renderer;
}

TextData Paragraph(int wordCount = 5000) {
    static const char* words[] = {"layers", "brush", "the",  "canvas", "of",      "painted", "light",  "and",
                                  "colour", "with",  "soft", "edges",  "glazing", "over",    "shadow", "text"};
    TextData data;
    data.Font = "DejaVu Sans";
    data.Size = 12;
    data.Color = {20, 20, 20, 255};
    data.LayoutKind = zamo::TextLayoutKind::Paragraph;
    data.BoxWidth = 800;
    for (int i = 0; i < wordCount; ++i) {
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

// One layout of the text from scratch and its raster, as Pango and cairo
// make them (the font map, like our renderer, keeps its fonts between runs).
// Returns the raster's height.
int PangoParagraph(PangoFontMap* fonts, const TextData& data) {
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string(data.Font.c_str());
    pango_font_description_set_absolute_size(font, data.Size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>(data.BoxWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_text(layout, data.Text.c_str(), static_cast<int>(data.Text.size()));
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, data.Color[0] / 255.0, data.Color[1] / 255.0, data.Color[2] / 255.0, 1.0);
    pango_cairo_show_layout(cr, layout);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    return height;
}

void BM_ParagraphBesidePango(benchmark::State& state) {
    const TextData data = Paragraph(static_cast<int>(state.range(0)));
    PangoFontMap* fonts = pango_cairo_font_map_new();
    zamo::PeerTimings timings;
    int ours = 0, theirs = 0;
    for (auto _ : state) {
        timings.Iterate(
            state, [&] { ours = Renderer().RasterizeTextData(data, true).Height; },
            [&] { theirs = PangoParagraph(fonts, data); });
    }
    timings.Report(state, "pango");
    // The two rasters' heights: the same lines laid out.
    state.counters["zamo_h"] = ours;
    state.counters["pango_h"] = theirs;
    g_object_unref(fonts);
}
BENCHMARK(BM_ParagraphBesidePango)->Arg(200)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
