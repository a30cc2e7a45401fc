/*
 * Paints glyph paths onto a straight-alpha RGBA buffer in two stages: cairo rasterises 8-bit
 * coverage, then Composite blends the colour through it. Fill and Stroke send whole paths through
 * Paint, which uses a coverage surface as large as the raster. FillGlyph instead reuses small
 * masks, looking first in the canvas's own recent table and then in the face's cache, and falls
 * back to Paint when RenderMask declines to make one. MeasureInk sends a path through the same
 * cairo sink but reads only its extents.
 */
#include "text/TextCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "composite/BlendOps.h"
#include "core/Errors.h"
#include "text/GlyphShapes.h"
#include "text/TextRenderer.h"

namespace zamo::text {

namespace {

// Points cairo's fixed-point coordinates hold with room to spare; a path
// with a point beyond them (or not finite, from a NaN size, shift or warp in
// a file) is not drawn at all, since cairo would stop drawing for good.
bool Drawable(float x, float y) { return std::fabs(x) < 4.0e6f && std::fabs(y) < 4.0e6f; }

// After the first undrawable point the sink ignores everything else. Points sent before it are
// already in cairo's path, so the owner has to ask Bad() before using that path.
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
        // Sticky on purpose: resuming after a dropped point would join the wrong points. NaN fails
        // Drawable too, because comparisons with it are false.
        bad_ = bad_ || !Drawable(x, y);
        return !bad_;
    }
    cairo_t* cr_;
    bool bad_ = false;
};

}  // namespace

void CheckRasterSize(int64_t width, int64_t height) {
    // The sides are tested first, so the byte count (4 per pixel) is only multiplied out for sides
    // within the limit.
    if (width > TextRenderer::MaxRasterSide || height > TextRenderer::MaxRasterSide ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > TextRenderer::MaxRasterBytes)
        throw ZamoException("The text raster would be " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels, more than the text renderer allows.");
}

TextCanvas::TextCanvas(int32_t width, int32_t height, bool antialias)
    : width_(width), height_(height), antialias_(antialias) {
    // Runs before the pixel buffer is allocated, so an oversized request throws without claiming
    // the memory.
    CheckRasterSize(width, height);
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

TextCanvas::~TextCanvas() {
    // Both stay null on a canvas that never went through Paint, for example one whose glyphs all
    // came from masks.
    if (cr_) cairo_destroy(cr_);
    if (coverage_) cairo_surface_destroy(coverage_);
}

void TextCanvas::EnsureCoverage() {
    // The settings below are made once and last for the canvas's life; only path, line width and
    // source change per paint.
    if (cr_) return;
    coverage_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
    cr_ = cairo_create(coverage_);
    cairo_set_antialias(cr_, antialias_ ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Winding keeps overlapping contours of the same direction solid, where even-odd would cut
    // holes in them.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

void TextCanvas::Fill(const std::function<void(GlyphSink&)>& build, const Rgba& color) {
    // The width is unused for a fill, but it must be finite to pass Paint's check.
    Paint(build, color, false, 0);
}

void TextCanvas::Stroke(const std::function<void(GlyphSink&)>& build, const Rgba& color, float width) {
    Paint(build, color, true, width);
}

// Builds the path, finds the part of the raster it can touch, renders coverage there and
// composites it. Every early return drops the path first, so nothing of it stays in the shared
// context.
void TextCanvas::Paint(const std::function<void(GlyphSink&)>& build, const Rgba& color, bool stroke, float width) {
    EnsureCoverage();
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
        // The extra pixel leaves room for antialiased edges: a width of 5 grows the box by 3.5 on
        // each side. Round joins and caps reach no further than half the width, so no mitre
        // allowance is needed.
        const double half = width / 2 + 1;
        x0 -= half;
        y0 -= half;
        x1 += half;
        y1 += half;
    }
    // Only the path's box of the coverage surface is cleared, drawn and read.
    const int32_t left = std::max(0, static_cast<int32_t>(std::floor(std::max(x0, -1.0))) - 1);
    // Limiting the value before the cast keeps it within int32 even when a huge stroke width has
    // blown up the box. A y0 of 12.4 gives 11, one pixel of margin; a y0 of -300 becomes -1, then
    // -2, and ends at 0.
    const int32_t top = std::max(0, static_cast<int32_t>(std::floor(std::max(y0, -1.0))) - 1);
    // The right and bottom edges are exclusive: on a raster 100 wide, an x1 of 20.3 gives 22.
    const int32_t right = std::min(width_, static_cast<int32_t>(std::ceil(std::min(x1, double(width_) + 1))) + 1);
    const int32_t bottom = std::min(height_, static_cast<int32_t>(std::ceil(std::min(y1, double(height_) + 1))) + 1);
    // The path lies wholly outside the raster.
    if (left >= right || top >= bottom) {
        cairo_new_path(cr_);
        return;
    }
    // Cairo must finish pending drawing before its bytes are touched directly, and must be told
    // afterwards that they changed.
    cairo_surface_flush(coverage_);
    unsigned char* data = cairo_image_surface_get_data(coverage_);
    const int stride = cairo_image_surface_get_stride(coverage_);
    // Coverage from earlier paints would otherwise add to this one. What remains outside the box
    // does no harm, since each paint clears its own box before reading it.
    for (int32_t y = top; y < bottom; ++y)
        std::memset(data + static_cast<ptrdiff_t>(y) * stride + left, 0, static_cast<size_t>(right - left));
    cairo_surface_mark_dirty(coverage_);
    // The surface stores alpha only, so opaque black records plain coverage; the real colour
    // enters in Composite.
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    if (stroke)
        cairo_stroke(cr_);
    else
        cairo_fill(cr_);
    // Completes the drawing before Composite reads the bytes. The stroke or fill has already
    // consumed the path.
    cairo_surface_flush(coverage_);
    Composite(data, stride, left, top, right, bottom, 0, 0, color);
}

// The box is in raster pixels and must not be empty, as rows - 1 is unsigned. coverageLeft and
// coverageTop say which raster pixel the first coverage byte stands for, so a mask may begin
// outside the raster while the box stays inside.
void TextCanvas::Composite(const uint8_t* coverage, ptrdiff_t stride, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t coverageLeft, int32_t coverageTop, const Rgba& color) {
    const auto width = static_cast<size_t>(right - left), rows = static_cast<size_t>(bottom - top);
    const auto rowBytes = static_cast<size_t>(width_) * 4;
    const size_t first = static_cast<size_t>(top) * rowBytes + static_cast<size_t>(left) * 4;
    const uint8_t* cover = coverage + static_cast<ptrdiff_t>(top - coverageTop) * stride + (left - coverageLeft);
    // The last row ends at the box's width rather than at a full stride. With a stride of 8, a
    // width of 3 and 2 rows the span is 11 bytes, so it doesn't run past the end of the coverage.
    BlendOps::BlendColorRows(std::span(pixels_).subspan(first), rowBytes,
                             {cover, static_cast<size_t>(stride) * (rows - 1) + width}, static_cast<size_t>(stride),
                             width, rows, color);
}

namespace {

// Pen offsets within a pixel that glyph masks are kept for.
constexpr int SubPixelSteps = 8;
// A mask larger than this is not kept: such glyphs are few and costly to hold.
constexpr int64_t MaxKeptMaskPixels = int64_t{256} * 256;
// Slots of a canvas's own table of the masks it used last (a power of 2).
constexpr size_t RecentMasks = 512;

// The control points' box of whatever is sent in.
class BoundsSink : public GlyphSink {
public:
    void MoveTo(float x, float y) override { Add(x, y); }
    void LineTo(float x, float y) override { Add(x, y); }
    void CubicTo(float x1, float y1, float x2, float y2, float x, float y) override {
        Add(x1, y1);
        Add(x2, y2);
        Add(x, y);
    }
    void ClosePath() override {}
    // With no points the infinities remain and the test fails, as it does for a box without width
    // or height.
    bool Empty() const { return !(x0 < x1 && y0 < y1); }
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;

private:
    void Add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// The glyph's coverage with the pen at (subX, subY) inside pixel (0, 0), as
// cairo fills it; an empty mask for a glyph without ink, null for one too
// large to keep.
std::shared_ptr<const GlyphMask> RenderMask(const FontFace& face, uint32_t glyph, float size, float subX, float subY,
                                            bool antialias) {
    // A first pass over the outline only measures it, so that the mask can be sized before
    // anything is rendered.
    BoundsSink bounds;
    DrawGlyphInk(face, glyph, size, subX, subY, bounds);
    auto mask = std::make_shared<GlyphMask>();
    if (bounds.Empty()) return mask;
    if (!Drawable(bounds.x0, bounds.y0) || !Drawable(bounds.x1, bounds.y1)) return nullptr;
    // One pixel of margin on each side: bounds from 0.4 to 7.2 give left -1 and right 9, a mask 10
    // wide.
    const int32_t left = static_cast<int32_t>(std::floor(bounds.x0)) - 1;
    const int32_t top = static_cast<int32_t>(std::floor(bounds.y0)) - 1;
    const int32_t right = static_cast<int32_t>(std::ceil(bounds.x1)) + 1;
    const int32_t bottom = static_cast<int32_t>(std::ceil(bounds.y1)) + 1;
    const int32_t w = right - left, h = bottom - top;
    // Multiplied in 64 bits, since two sides that passed Drawable can still overflow 32. A mask of
    // exactly 256 x 256 is kept.
    if (int64_t{w} * h > MaxKeptMaskPixels) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    CairoSink sink(cr);
    // Whole pixels move the path, so the coverage is the one the raster
    // itself would get with the pen at this sub-pixel offset.
    DrawGlyphInk(face, glyph, size, subX - static_cast<float>(left), subY - static_cast<float>(top), sink);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    mask->Left = left;
    mask->Top = top;
    mask->Width = w;
    mask->Height = h;
    // Cairo may pad its rows; the mask is packed, so its width also serves as the stride in
    // Composite.
    mask->Coverage.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(mask->Coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                    data + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(w));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return mask;
}

// Splits a pen coordinate into its whole pixel and its step within it.
std::pair<int32_t, uint8_t> PlacePen(float v) {
    // Flooring the whole pixel keeps the step in 0 to 7 for negative pens too. 3.97 is 31.76
    // steps, rounds to 32 and gives pixel 4, step 0; -0.3 rounds to -2 steps and gives pixel -1,
    // step 6, which is -0.25.
    const double steps = std::nearbyint(static_cast<double>(v) * SubPixelSteps);
    const double whole = std::floor(steps / SubPixelSteps);
    return {static_cast<int32_t>(whole), static_cast<uint8_t>(steps - whole * SubPixelSteps)};
}

}  // namespace

double TextCanvas::PlacedPen(double v) {
    // Narrowed to float first because FillGlyph takes its pen as a float, so both round alike.
    // 10.3 becomes 10.25.
    const auto [whole, step] = PlacePen(static_cast<float>(v));
    return whole + static_cast<double>(step) / SubPixelSteps;
}

void TextCanvas::FillGlyph(const FontFace& face, uint32_t glyph, float size, float penX, float baselineY,
                           const Rgba& color) {
    // Also keeps PlacePen's cast to int32 in range.
    if (!Drawable(penX, baselineY)) return;
    const auto [wholeX, subX] = PlacePen(penX);
    const auto [wholeY, subY] = PlacePen(baselineY);
    const float fx = static_cast<float>(subX) / SubPixelSteps, fy = static_cast<float>(subY) / SubPixelSteps;
    uint32_t sizeBits = 0;
    static_assert(sizeof(sizeBits) == sizeof(size));
    // The key holds the size's bit pattern, so only exactly equal sizes share a mask.
    std::memcpy(&sizeBits, &size, sizeof(size));
    const GlyphMaskKey key{glyph, sizeBits, subX, subY, antialias_};
    if (recent_.empty()) recent_.resize(RecentMasks);
    // The shift binds before the xor and drops the pointer's low bits, which alignment tends to
    // leave equal. The final mask works as a modulo only while RecentMasks is a power of 2.
    RecentMask& slot = recent_[(GlyphMaskKeyHash{}(key) ^ reinterpret_cast<uintptr_t>(&face) >> 4) & (RecentMasks - 1)];
    // Different glyphs can fall into one slot, so face and key are compared in full; a newcomer
    // simply replaces the old entry.
    if (slot.Face != &face || !(slot.Key == key) || !slot.Mask) {
        std::shared_ptr<const GlyphMask> found =
            face.Mask(key, [&] { return RenderMask(face, glyph, size, fx, fy, antialias_); });
        // Too large for a mask: the outline is painted at the exact pen, not the one rounded to an
        // eighth. Null is not stored in the slot, so the next use asks the face again.
        if (!found) {
            Paint([&](GlyphSink& sink) { DrawGlyphInk(face, glyph, size, penX, baselineY, sink); }, color, false, 0);
            return;
        }
        slot = {&face, key, std::move(found)};
    }
    const GlyphMask* mask = slot.Mask.get();
    // A glyph without ink, such as a space, is remembered as an empty mask and ends here.
    if (mask->Coverage.empty()) return;
    // Summed in 64 bits, then clipped to the raster. Pen pixel 5 with mask Left -1 and Width 10
    // covers 4 to 14; on a raster 8 wide that becomes 4 to 8.
    const int64_t originX = int64_t{wholeX} + mask->Left, originY = int64_t{wholeY} + mask->Top;
    const int32_t left = static_cast<int32_t>(std::clamp<int64_t>(originX, 0, width_));
    const int32_t top = static_cast<int32_t>(std::clamp<int64_t>(originY, 0, height_));
    const int32_t right = static_cast<int32_t>(std::clamp<int64_t>(originX + mask->Width, 0, width_));
    const int32_t bottom = static_cast<int32_t>(std::clamp<int64_t>(originY + mask->Height, 0, height_));
    if (left >= right || top >= bottom) return;
    // The origin is passed unclipped so that Composite skips the cut-off part: at origin -3,
    // drawing starts in mask column 3.
    Composite(mask->Coverage.data(), mask->Width, left, top, right, bottom, static_cast<int32_t>(originX),
              static_cast<int32_t>(originY), color);
}

InkBounds MeasureInk(const std::function<void(GlyphSink&)>& build) {
    // Cairo needs some surface to make a context, but fill extents ignore its size, so one pixel
    // is enough.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    CairoSink sink(cr);
    build(sink);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // A bad path leaves the zeros in place and so measures as empty.
    if (!sink.Bad()) cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
}

}  // namespace zamo::text
