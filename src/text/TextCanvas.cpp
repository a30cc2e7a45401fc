#include "text/TextCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "text/TextRenderer.h"

namespace zamo::text {

namespace {

// Points cairo's fixed-point coordinates hold with room to spare; a path
// with a point beyond them (or not finite, from a NaN size, shift or warp in
// a file) is not drawn at all, since cairo would stop drawing for good.
bool Drawable(float x, float y) { return std::fabs(x) < 4.0e6f && std::fabs(y) < 4.0e6f; }

class CairoSink : public GlyphSink {
public:
    explicit CairoSink(cairo_t* cr) : cr_(cr) {}
    void MoveTo(float x, float y) override {
        if (Check(x, y)) cairo_move_to(cr_, x, y);
    }
    void LineTo(float x, float y) override {
        if (Check(x, y)) cairo_line_to(cr_, x, y);
    }
    void CubicTo(float x1, float y1, float x2, float y2, float x, float y) override {
        if (Check(x1, y1) && Check(x2, y2) && Check(x, y)) cairo_curve_to(cr_, x1, y1, x2, y2, x, y);
    }
    void ClosePath() override {
        if (!bad_) cairo_close_path(cr_);
    }
    bool Bad() const { return bad_; }

private:
    bool Check(float x, float y) {
        bad_ = bad_ || !Drawable(x, y);
        return !bad_;
    }
    cairo_t* cr_;
    bool bad_ = false;
};

}  // namespace

void CheckRasterSize(int64_t width, int64_t height) {
    if (width > TextRenderer::MaxRasterSide || height > TextRenderer::MaxRasterSide ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > TextRenderer::MaxRasterBytes)
        throw ZamoException("The text raster would be " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels, more than the text renderer allows.");
}

TextCanvas::TextCanvas(int32_t width, int32_t height, bool antialias) : width_(width), height_(height) {
    CheckRasterSize(width, height);
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    coverage_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cr_ = cairo_create(coverage_);
    cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

TextCanvas::~TextCanvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(coverage_);
}

void TextCanvas::Fill(const std::function<void(GlyphSink&)>& build, const Rgba& color) {
    Paint(build, color, false, 0);
}

void TextCanvas::Stroke(const std::function<void(GlyphSink&)>& build, const Rgba& color, float width) {
    Paint(build, color, true, width);
}

void TextCanvas::Paint(const std::function<void(GlyphSink&)>& build, const Rgba& color, bool stroke, float width) {
    cairo_new_path(cr_);
    CairoSink sink(cr_);
    build(sink);
    if (sink.Bad() || !std::isfinite(width)) {
        cairo_new_path(cr_);
        return;
    }
    cairo_set_line_width(cr_, width);
    // The control points' box (cheap; exact extents would tessellate the
    // path once more), grown by half the stroke.
    double x0, y0, x1, y1;
    cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
    if (stroke) {
        const double half = width / 2 + 1;
        x0 -= half;
        y0 -= half;
        x1 += half;
        y1 += half;
    }
    // Only the path's box of the coverage surface is cleared, drawn and read.
    const int32_t left = std::max(0, static_cast<int32_t>(std::floor(std::max(x0, -1.0))) - 1);
    const int32_t top = std::max(0, static_cast<int32_t>(std::floor(std::max(y0, -1.0))) - 1);
    const int32_t right = std::min(width_, static_cast<int32_t>(std::ceil(std::min(x1, double(width_) + 1))) + 1);
    const int32_t bottom = std::min(height_, static_cast<int32_t>(std::ceil(std::min(y1, double(height_) + 1))) + 1);
    if (left >= right || top >= bottom) {
        cairo_new_path(cr_);
        return;
    }
    cairo_surface_flush(coverage_);
    unsigned char* data = cairo_image_surface_get_data(coverage_);
    const int stride = cairo_image_surface_get_stride(coverage_);
    for (int32_t y = top; y < bottom; ++y)
        std::memset(data + static_cast<ptrdiff_t>(y) * stride + left, 0, static_cast<size_t>(right - left));
    cairo_surface_mark_dirty(coverage_);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    if (stroke)
        cairo_stroke(cr_);
    else
        cairo_fill(cr_);
    cairo_surface_flush(coverage_);
    for (int32_t y = top; y < bottom; ++y) {
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        uint8_t* out = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_)) * 4;
        for (int32_t x = left; x < right; ++x) {
            const uint8_t cover = row[x];
            if (cover == 0) continue;
            std::span<uint8_t, 4> pixel(out + static_cast<size_t>(x) * 4, 4);
            const std::array<uint8_t, 4> base{pixel[0], pixel[1], pixel[2], pixel[3]};
            BlendOps::BlendPixelsInto(base, color, BlendMode::Normal, nullptr, static_cast<float>(cover) / 255.0f,
                                      pixel);
        }
    }
}

InkBounds MeasureInk(const std::function<void(GlyphSink&)>& build) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    CairoSink sink(cr);
    build(sink);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!sink.Bad()) cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
}

}  // namespace zamo::text
