// Text layout and rasterisation: a 5,000-word paragraph at 12 px in a box,
// a 300 px headline, and the re-layout after typing one character into the
// paragraph (what every keystroke of the text tool costs; it must stay well
// under a 16 ms frame). DejaVu Sans, the installed fallback family.
// BM_ParagraphBesidePango lays out and rasterises paragraphs of 200 and
// 5,000 words and, in the same run, Pango does the same with cairo: the same
// family at the same pixel size, unhinted, wrapped at words to the same box
// width, drawn antialiased into an image of the layout's size. The renderer
// keeps its recent layouts for the edits that follow, so the benchmarks of a
// whole layout go through more texts of different words than it keeps.
// BM_LongTextBesidePango renders text layers of 2,000 and 20,000 characters
// to their pixels, in rows and in columns, plain and stroked, and one turned
// by 30 degrees; Pango draws the same text into an image of the same size in
// the same iterations (in its columns Latin letters lie on their side, where
// ours stand upright one under the other: the same glyphs, turned).
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "PeerBench.h"
#include "text/TextRenderer.h"

namespace {

using zamo::TextData;
using zamo::text::TextRenderer;

const TextRenderer& Renderer() {
    static const TextRenderer renderer;
    return renderer;
}

// variant picks another order of the words.
TextData Paragraph(int wordCount = 5000, int variant = 0) {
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
        data.Text += words[(i * (7 + 2 * variant) + i / 16 + variant * 5) % 16];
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

// More texts than the renderer keeps layouts of.
constexpr int Variants = 2 * static_cast<int>(zamo::text::TextLayoutCache::MaxLayouts);

std::vector<TextData> Paragraphs(int wordCount) {
    std::vector<TextData> texts;
    for (int v = 0; v < Variants; ++v) texts.push_back(Paragraph(wordCount, v));
    return texts;
}

void BM_ParagraphLayoutAndRaster(benchmark::State& state) {
    const std::vector<TextData> texts = Paragraphs(5000);
    size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Renderer().RasterizeTextData(texts[next++ % texts.size()], true));
}
BENCHMARK(BM_ParagraphLayoutAndRaster)->Unit(benchmark::kMillisecond);

// The layout alone, of texts it has not laid out just before.
void BM_ParagraphLayout(benchmark::State& state) {
    const std::vector<TextData> texts = Paragraphs(5000);
    size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Renderer().Layout(texts[next++ % texts.size()]));
}
BENCHMARK(BM_ParagraphLayout)->Unit(benchmark::kMillisecond);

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

// A context of the font map drawing unhinted outlines and advances, as our
// renderer draws them, tied to cr when one is given.
PangoContext* UnhintedContext(PangoFontMap* fonts, cairo_t* cr) {
    PangoContext* context = pango_font_map_create_context(fonts);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    if (cr) pango_cairo_update_context(cr, context);
    return context;
}

// The text laid out in its face, size and box, wrapped at words; the font
// description handed back is the caller's to free.
PangoLayout* WrappedLayout(PangoContext* context, const TextData& data, PangoFontDescription*& font) {
    PangoLayout* layout = pango_layout_new(context);
    font = pango_font_description_from_string(data.Font.c_str());
    pango_font_description_set_absolute_size(font, data.Size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>(data.BoxWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_text(layout, data.Text.c_str(), static_cast<int>(data.Text.size()));
    return layout;
}

// One layout of the text from scratch and its raster, as Pango and cairo
// make them (the font map, like our renderer, keeps its fonts between runs).
// Returns the number of lines.
int PangoParagraph(PangoFontMap* fonts, const TextData& data) {
    PangoContext* context = UnhintedContext(fonts, nullptr);
    PangoFontDescription* font = nullptr;
    PangoLayout* layout = WrappedLayout(context, data, font);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    const int lines = pango_layout_get_line_count(layout);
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
    return lines;
}

void BM_ParagraphBesidePango(benchmark::State& state) {
    const std::vector<TextData> texts = Paragraphs(static_cast<int>(state.range(0)));
    PangoFontMap* fonts = pango_cairo_font_map_new();
    zamo::PeerTimings timings;
    size_t next = 0;
    int ours = 0, theirs = 0;
    for (auto _ : state) {
        const TextData& data = texts[next++ % texts.size()];
        timings.Iterate(
            state, [&] { benchmark::DoNotOptimize(Renderer().RasterizeTextData(data, true)); },
            [&] { theirs = PangoParagraph(fonts, data); });
        ours = static_cast<int>(Renderer().Layout(data).Lines->size());
    }
    timings.Report(state, "pango");
    // Both wrap the same text into the same number of lines.
    state.counters["zamo_lines"] = ours;
    state.counters["pango_lines"] = theirs;
    g_object_unref(fonts);
}
BENCHMARK(BM_ParagraphBesidePango)->Arg(200)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A text layer of about `characters` characters of words at 16 px wrapped at
// 800 px, in columns when vertical, with a 2 px stroke when stroked.
TextData LongText(int characters, bool vertical, bool stroked, float angle) {
    TextData data = Paragraph(characters / 6 + 1);
    data.Text.resize(static_cast<size_t>(characters));
    data.Size = 16;
    if (vertical) data.Orientation = zamo::TextOrientation::Vertical;
    if (stroked) {
        data.StrokeWidth = 2;
        data.StrokeColor = {240, 200, 40, 255};
    }
    data.Angle = angle;
    return data;
}

// The text drawn by Pango with cairo into an image of the given size: the
// same family and pixel size, unhinted, wrapped at words to the same width;
// the stroke (our canvas strokes twice the stroke width, under the fill)
// and the turn about the image's centre as ours.
void PangoLongText(PangoFontMap* fonts, const TextData& data, int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, width / 2.0, height / 2.0);
    cairo_rotate(cr, data.Angle * std::numbers::pi / 180.0);
    if (data.Orientation == zamo::TextOrientation::Vertical) cairo_rotate(cr, std::numbers::pi / 2);
    PangoContext* context = UnhintedContext(fonts, cr);
    PangoFontDescription* font = nullptr;
    PangoLayout* layout = WrappedLayout(context, data, font);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_translate(cr, -w / 2.0, -h / 2.0);
    cairo_set_source_rgba(cr, data.Color[0] / 255.0, data.Color[1] / 255.0, data.Color[2] / 255.0, 1.0);
    if (data.StrokeWidth > 0) {
        pango_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, 2 * data.StrokeWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgba(cr, data.StrokeColor[0] / 255.0, data.StrokeColor[1] / 255.0, data.StrokeColor[2] / 255.0,
                              1.0);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgba(cr, data.Color[0] / 255.0, data.Color[1] / 255.0, data.Color[2] / 255.0, 1.0);
        cairo_fill(cr);
    } else {
        pango_cairo_show_layout(cr, layout);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Arguments: characters, vertical, stroked, angle in degrees. Pango lays the
// text out afresh each time; our renderer keeps the layout of text in rows
// and lays out text in columns again: `layout_ms` is the layout's share of
// ours, `raster_w` and `raster_h` the size of the pixels both draw.
void BM_LongTextBesidePango(benchmark::State& state) {
    const TextData data = LongText(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0,
                                   static_cast<float>(state.range(3)));
    const zamo::text::TextRasterResult probe = Renderer().RasterizeTextData(data, true);
    PangoFontMap* fonts = pango_cairo_font_map_new();
    zamo::PeerTimings timings;
    for (auto _ : state)
        timings.Iterate(
            state, [&] { benchmark::DoNotOptimize(Renderer().RasterizeTextData(data, true)); },
            [&] { PangoLongText(fonts, data, probe.Width, probe.Height); });
    timings.Report(state, "pango");
    state.counters["layout_ms"] =
        zamo::PeerTimings::Time([&] { benchmark::DoNotOptimize(Renderer().Layout(data)); }) * 1000;
    state.counters["raster_w"] = probe.Width;
    state.counters["raster_h"] = probe.Height;
    g_object_unref(fonts);
}
BENCHMARK(BM_LongTextBesidePango)
    ->ArgsProduct({{2000, 20000}, {0, 1}, {0, 1}, {0}})
    ->Args({20000, 1, 1, 30})
    ->ArgNames({"chars", "vertical", "stroked", "angle"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
