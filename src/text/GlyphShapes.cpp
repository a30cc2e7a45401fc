/*
 * Replays a glyph's HarfBuzz outline as pixel-space calls on a GlyphSink. DrawGlyph puts the sink
 * and the font-to-pixel transform in a DrawContext, which HarfBuzz hands back as the data pointer
 * to the static callbacks registered in Funcs. DrawGlyphInk runs the same path once per colour
 * layer.
 */
#include "text/GlyphShapes.h"

#include <hb.h>

namespace zamo::text {

namespace {

// Font y grows upwards and pixel y downwards, hence the minus in Y. With Size 20 and 1000 units
// per em, Scale is 0.02, so font point (500, 700) with the pen at (10, 50) lands on (20, 36).
struct DrawContext {
    GlyphSink* Sink;
    float Scale;
    float PenX;
    float BaselineY;
    float X(float fx) const { return PenX + fx * Scale; }
    float Y(float fy) const { return BaselineY - fy * Scale; }
};

void MoveTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto* c = static_cast<DrawContext*>(data);
    c->Sink->MoveTo(c->X(x), c->Y(y));
}

void LineTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto* c = static_cast<DrawContext*>(data);
    c->Sink->LineTo(c->X(x), c->Y(y));
}

void QuadTo(hb_draw_funcs_t*, void* data, hb_draw_state_t* st, float cx, float cy, float x, float y, void*) {
    auto* c = static_cast<DrawContext*>(data);
    // The current point is in font units like the arguments, so the curve is raised first and
    // transformed afterwards. Along one axis, start 0, control 30 and end 60 give cubic controls
    // 20 and 40.
    const float x0 = st->current_x, y0 = st->current_y;
    const float c1x = x0 + 2.0f / 3.0f * (cx - x0), c1y = y0 + 2.0f / 3.0f * (cy - y0);
    const float c2x = x + 2.0f / 3.0f * (cx - x), c2y = y + 2.0f / 3.0f * (cy - y);
    c->Sink->CubicTo(c->X(c1x), c->Y(c1y), c->X(c2x), c->Y(c2y), c->X(x), c->Y(y));
}

void CubicTo(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
             float y, void*) {
    auto* c = static_cast<DrawContext*>(data);
    c->Sink->CubicTo(c->X(c1x), c->Y(c1y), c->X(c2x), c->Y(c2y), c->X(x), c->Y(y));
}

void ClosePath(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
    static_cast<DrawContext*>(data)->Sink->ClosePath();
}

hb_draw_funcs_t* Funcs() {
    // Built once, on first use, then shared by every call; it is made immutable before anyone else
    // can see it.
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, MoveTo, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, LineTo, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, QuadTo, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, CubicTo, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, ClosePath, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

void DrawGlyph(const FontFace& face, uint32_t glyphId, float size, float penX, float baselineY, GlyphSink& sink) {
    DrawContext context{&sink, size / static_cast<float>(face.UnitsPerEm()), penX, baselineY};
    // Sent once per outline, so a colour glyph with three layers begins three times.
    sink.BeginGlyph();
    hb_font_get_glyph_shape(face.Font(), glyphId, Funcs(), &context);
}

void DrawGlyphInk(const FontFace& face, uint32_t glyphId, float size, float penX, float baselineY, GlyphSink& sink) {
    const std::vector<FontFace::ColorLayer> layers = face.ColorLayers(glyphId);
    if (layers.empty()) return DrawGlyph(face, glyphId, size, penX, baselineY, sink);
    for (const FontFace::ColorLayer& layer : layers) DrawGlyph(face, layer.Glyph, size, penX, baselineY, sink);
}

}  // namespace zamo::text
