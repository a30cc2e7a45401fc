#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/Numerics.h"
#include "svg/SvgSceneRasterizer.h"
#include "vector/ScanlineFill.h"
#include "vector/VectorTypes.h"

// Machinery shared by the rasteriser's files.
namespace zamo::svg::SvgSceneRasterizer::Detail {

// A cleared scratch layer borrowed from this thread's free list
// and handed back when the lease ends, also when an error unwinds it.
class ScratchLayer {
public:
    ScratchLayer(uint32_t width, uint32_t height, const char* name);
    ~ScratchLayer();
    ScratchLayer(const ScratchLayer&) = delete;
    ScratchLayer& operator=(const ScratchLayer&) = delete;

    Layer& Get() { return *layer_; }
    std::span<uint8_t> Bytes() { return {layer_->Pixels.data(), size_}; }

private:
    std::shared_ptr<Layer> layer_;
    size_t size_;
};

// Width x height x 4 in 64-bit arithmetic.
size_t LayerBytes(const Layer& layer);

// What is drawn into: a layer, or a buffer standing for the window of the
// layer whose top-left pixel is (X0, Y0). Everything is drawn in layer
// pixels; a window takes only what falls inside it, so group and filter
// buffers need only cover what their content can reach.
struct Canvas {
    Canvas(Layer& target, int32_t x0 = 0, int32_t y0 = 0)
        : Target(target), X0(x0), Y0(y0), Width(target.Width), Height(target.Height) {}
    Layer& Target;
    int32_t X0, Y0;
    uint32_t Width, Height;
    int64_t X1() const { return int64_t{X0} + Width; }
    int64_t Y1() const { return int64_t{Y0} + Height; }
};

void BlendPixel(const Canvas& canvas, int32_t x, int32_t y, const Rgba& color);
// Blends a w x h buffer standing for layer pixels from (x0, y0) onto the
// canvas, skipping transparent pixels.
void CompositeInto(const Canvas& canvas, std::span<const uint8_t> buffer, uint32_t w, uint32_t h, int32_t x0,
                   int32_t y0, SvgBlendMode mode, float opacity);

vector::Outline ToTuples(const SvgPolygonList& contours);
vector::PointList ToTuples(std::span<const SvgPoint> points);

// Fills contours into the layer; stroke outlines go through here with the
// non-zero rule so that the crossing offsets at inner corners stay filled.
void FillContours(const Canvas& canvas, const vector::Outline& contours, const Rgba& color, bool evenOdd);

// Draws the contours as coverage (opaque white) into a cleared scratch
// layer; its alpha then weighs paint sampled per pixel.
void PaintCoverage(ScratchLayer& coverage, const vector::Outline& contours, bool evenOdd);

// Whole layer pixels; exclusive ends.
struct PixelBox {
    int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
};
// The filter's region.
PixelBox FilterBox(const SvgSceneFilterCommand& filter);
// How far an offset of (dx, dy) in the filter's user units moves the pixels
// of its result, in layer pixels before rounding: through the matrix, or, on
// a turned or skewed element, along the layer's axes by the lengths the
// matrix gives each.
SvgPoint OffsetInLayer(const SvgSceneFilterCommand& filter, float dx, float dy);
// The pixels a filter over the region works on: the part of the region
// within the chain's reach of the canvas, so that an offset or a blur still
// brings in what lies beyond the canvas; for a chain without a known reach,
// the whole region, unless it is too large for the chain's buffers, then
// the part on the canvas.
PixelBox FilterWindow(const PixelBox& region, const SvgSceneFilterCommand& filter, const Canvas& canvas);
// Around the contours (with the pixel that span ends reach), within the
// canvas.
PixelBox BoxOf(const vector::Outline& contours, const Canvas& canvas);

// The loop of PaintRowsThroughCoverage below over columns [from, to) of a
// row, eight at a time: each pixel of paint takes its colour with the
// colour's alpha weighed by alpha and the coverage, or keeps its colour
// bytes with alpha 0 where either is 0, and [first, last] grows to the
// pixels that keep some alpha. Every lane makes the scalar loop's
// operations in its order, so the bytes are the same. Gives the first
// column it left for that loop.
uint32_t WeighPaintLanes(const uint8_t* coverage, const Rgba* colours, uint8_t* paint, uint32_t from, uint32_t to,
                         float alpha, uint32_t& first, uint32_t& last);

// The image's colour at (u, v) in its pixels: straight-alpha pixels,
// bilinear in premultiplied form so that transparent neighbours do not
// darken an edge (nearest where the paint is not smooth); edges clamp.
Rgba SampleImage(const SvgImagePaint& paint, float u, float v);
// SampleImage at the centres of count pixels of row y from column x, mapped
// by the paint's LayerToImage: the same bytes, eight pixels at a time.
void SampleImageRow(const SvgImagePaint& paint, int32_t x, int32_t y, size_t count, Rgba* out);

// Blends the paint onto every pixel the contours cover, its alpha weighed
// by alpha and the coverage: the anti-aliased edges of solid fills, for
// paints that vary per pixel. sampleRow(x, y, count, colours) gives the
// colours of count pixels of row y from column x, the covered span of each
// row at once. False when nothing is covered.
template <class SampleRow>
bool PaintRowsThroughCoverage(const Canvas& layer, const vector::Outline& contours, bool evenOdd, float alpha,
                              SampleRow&& sampleRow) {
    const PixelBox box = BoxOf(contours, layer);
    if (contours.empty() || box.Empty()) return false;
    // Coverage of the box alone, so that small shapes on large layers cost
    // what they cover.
    const auto bw = static_cast<uint32_t>(box.X1 - box.X0), bh = static_cast<uint32_t>(box.Y1 - box.Y0);
    ScratchLayer coverage(bw, bh, "svg-coverage");
    vector::Outline shifted = contours;
    for (auto& c : shifted)
        for (auto& p : c) {
            p.X -= static_cast<float>(box.X0);
            p.Y -= static_cast<float>(box.Y0);
        }
    PaintCoverage(coverage, shifted, evenOdd);
    const float a = alpha > 1 ? 1.0f : (alpha > 0 ? alpha : 0.0f);
    const auto& cov = coverage.Get().Pixels;
    // A row of paint at a time, blended in one pass.
    std::vector<uint8_t> paint(static_cast<size_t>(bw) * 4);
    std::vector<Rgba> colours(bw);
    for (uint32_t row = 0; row < bh; ++row) {
        const int32_t y = box.Y0 + static_cast<int32_t>(row);
        const uint8_t* rowCoverage = cov.data() + static_cast<size_t>(row) * bw * 4;
        uint32_t from = 0, to = bw;
        while (from < bw && rowCoverage[static_cast<size_t>(from) * 4 + 3] == 0) ++from;
        while (to > from && rowCoverage[static_cast<size_t>(to - 1) * 4 + 3] == 0) --to;
        if (from == to) continue;
        sampleRow(box.X0 + static_cast<int32_t>(from), y, static_cast<size_t>(to - from), colours.data());
        uint32_t first = bw, last = 0;
        uint32_t col = WeighPaintLanes(rowCoverage, colours.data(), paint.data(), from, to, a, first, last);
        for (; col < to; ++col) {
            uint8_t* out = paint.data() + static_cast<size_t>(col) * 4;
            const uint8_t c = rowCoverage[static_cast<size_t>(col) * 4 + 3];
            out[3] = 0;
            if (c == 0) continue;
            Rgba color = colours[col - from];
            color[3] = RoundToByte(static_cast<float>(color[3]) * a * (static_cast<float>(c) / 255.0f));
            if (color[3] == 0) continue;
            std::memcpy(out, color.data(), 4);
            first = std::min(first, col);
            last = col;
        }
        if (first > last) continue;
        vector::VectorOps::BlendRowPublic(
            layer.Target, box.X0 + static_cast<int32_t>(first) - layer.X0, y - layer.Y0,
            std::span<const uint8_t>(paint).subspan(static_cast<size_t>(first) * 4,
                                                    static_cast<size_t>(last - first + 1) * 4));
    }
    return true;
}

// The same with a paint sampled pixel by pixel: sample(x, y).
template <class Sample>
bool PaintThroughCoverage(const Canvas& layer, const vector::Outline& contours, bool evenOdd, float alpha,
                          Sample&& sample) {
    return PaintRowsThroughCoverage(layer, contours, evenOdd, alpha, [&](int32_t x, int32_t y, size_t n, Rgba* out) {
        for (size_t k = 0; k < n; ++k) out[k] = sample(x + static_cast<int32_t>(k), y);
    });
}

// Paints a gradient through the contours' coverage, sampled in the user
// space of the user-to-layer matrix; boundsContours give the bounding box.
int32_t PaintGradient(const Canvas& layer, const SvgGradientPaint& gradient, const vector::Outline& contours,
                      bool evenOdd, float alpha, const SvgMatrix& transform, const vector::Outline& boundsContours);

int32_t RasterizeItem(const Canvas& layer, const SvgSceneDrawItem& item);
// A render node and what it holds; depth counts the group buffers open.
int32_t RasterizeNode(const Canvas& layer, const SvgSceneRenderNode& node, int depth);
int32_t RasterizeFiltered(const Canvas& layer, const SvgSceneDrawItem& item, const SvgSceneFilterCommand& filter);
// The filter chain over a region whose first pixel is the layer pixel
// (originX, originY).
bool ApplyFilterChainAt(std::span<uint8_t> region, int32_t width, int32_t height, const SvgSceneFilterCommand& filter,
                        int32_t originX, int32_t originY);
// Paints a pattern, as the tile the plan laid out for the shape, through the
// contours' coverage.
int32_t PaintPattern(const Canvas& layer, const SvgPatternTile& tile, const vector::Outline& contours, bool evenOdd,
                     float alpha);
int32_t PaintMarkers(const Canvas& layer, const SvgSceneStrokeCommand& stroke);
// Fills and strokes the glyph outlines of a text command's runs.
int32_t PaintText(const Canvas& layer, const SvgSceneTextCommand& text);

// The layer pixels a render node can paint, or nothing when that is not
// known (markers and text reach beyond their geometry).
std::optional<PixelBox> ReachOf(const SvgSceneRenderNode& node);

// The outline polygons of a stroke.
vector::Outline StrokeOutline(std::span<const SvgPoint> polyline, bool closed, SvgLineCap cap, SvgLineJoin join,
                              std::span<const float> dashes, float width, float miterLimit, float dashOffset);

}  // namespace zamo::svg::SvgSceneRasterizer::Detail
