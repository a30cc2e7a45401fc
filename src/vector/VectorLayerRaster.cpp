/*
 * Repaints a vector layer's pixels from its shape list, either completely or inside a rectangle.
 * The full pass draws over what is already there, so a clean rebuild must clear first, as
 * RedrawAll does; tall layers with several shapes are split into row bands for threads. The region
 * pass measures the shapes, grows its rectangle until it encloses each shape it meets, then clears
 * and redraws only that part. Both paths keep list order, because later shapes are composited over
 * earlier ones.
 */
#include "vector/VectorLayerRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "vector/FlowchartOps.h"
#include "vector/RasterDetail.h"
#include "vector/ShapeOutlines.h"
#include "vector/ShapeRasterizer.h"

namespace zamo::vector::VectorOps {

namespace {

// Only Exception and types derived from it are absorbed; anything else still reaches the caller.
void DrawContained(Layer& layer, const VectorShape& shape) {
    try {
        RasterizeShape(layer, shape, {});
    } catch (const Exception&) {
        // One unreadable shape must not blank the rest of the layer.
    }
}

// Half-open like VectorRegion, but signed, so that growing past the left or top edge can be
// clamped at 0 instead of wrapping.
struct Rect {
    int32_t L, T, R, B;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The comparisons are strict, so merely touching does not count: a box from 10 to 20 with a pad of
// 9 reaches 29 and does not meet a rectangle starting at 29.
bool Meets(const ShapeBox& b, float pad, const Rect& g) {
    return static_cast<float>(g.R) > b.X1 - pad && b.X2 + pad > static_cast<float>(g.L) &&
           static_cast<float>(g.B) > b.Y1 - pad && b.Y2 + pad > static_cast<float>(g.T);
}

VectorRegion RedrawAll(Layer& layer) {
    ClearVectorBg(layer);
    RasterizeVectorLayer(layer);
    return {0, 0, layer.Width, layer.Height};
}

}  // namespace

void ClearVectorBg(Layer& layer) {
    std::fill(layer.Pixels.begin(), layer.Pixels.end(), uint8_t{0});
    layer.MarkContentChanged();
}

void RasterizeVectorLayer(Layer& layer) {
    const auto* data = std::get_if<VectorData>(&layer.Data);
    if (data == nullptr) return;
    const std::vector<VectorShape>& shapes = data->Shapes;
    constexpr int32_t Band = 64;
    const auto height = static_cast<int32_t>(layer.Height);
    // Rounds up, so a height of 130 gives three bands, the last with two rows.
    const int32_t bands = (height + Band - 1) / Band;
    if (bands < 2 || shapes.size() < 2 || IsForceSerial()) {
        for (const VectorShape& shape : shapes) DrawContained(layer, shape);
        return;
    }
    // Bands of rows on several threads, each drawing every shape that can
    // reach it in list order: every pixel sees the same composites in the
    // same order as one thread drawing the whole layer.
    detail::CheckPixels(layer);
    // An entry left empty means the reach is unknown, and that shape is then drawn in every band.
    // Each index is written by one iteration only, so the parallel loop needs no lock.
    std::vector<std::optional<ShapeBox>> reach(shapes.size());
    ParallelFor(
        0, static_cast<int64_t>(shapes.size()),
        [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                const VectorShape& shape = shapes[static_cast<size_t>(i)];
                const std::optional<ShapeBox> box = LayerPaintedBounds(shape, data->Shapes);
                const float pad = std::fabs(ShapeBase(shape).Stroke) + 8.0f;
                if (box && std::isfinite(pad))
                    reach[static_cast<size_t>(i)] = ShapeBox{box->X1, box->Y1 - pad, box->X2, box->Y2 + pad};
            }
        },
        64);
    ParallelFor(0, bands, [&](int64_t begin, int64_t end) {
        for (int64_t band = begin; band < end; ++band) {
            const auto top = static_cast<int32_t>(band) * Band;
            const int32_t bottom = std::min(height, top + Band);
            // Must be in place before the band's first draw: a shape crossing a band edge is drawn
            // once per band, and without the row limit its pixels would be composited repeatedly.
            const detail::ScopedRowWindow window(layer, top, bottom);
            for (size_t i = 0; i < shapes.size(); ++i) {
                const std::optional<ShapeBox>& r = reach[i];
                if (r && (r->Y2 < static_cast<float>(top) || r->Y1 > static_cast<float>(bottom))) continue;
                DrawContained(layer, shapes[i]);
            }
        }
    });
    layer.MarkContentChanged();
}

std::optional<VectorRegion> RasterizeVectorLayerRegion(Layer& layer, VectorRegion region) {
    const auto* data = std::get_if<VectorData>(&layer.Data);
    if (data == nullptr || layer.Width == 0 || layer.Height == 0) return std::nullopt;
    detail::CheckPixels(layer);
    const uint32_t left = std::min(region.Left, layer.Width);
    const uint32_t top = std::min(region.Top, layer.Height);
    const uint32_t right = std::min(region.Right, layer.Width);
    const uint32_t bottom = std::min(region.Bottom, layer.Height);
    if (left >= right || top >= bottom) return std::nullopt;
    // Widened before multiplying, since the area of a large layer can exceed 32 bits.
    const uint64_t area = static_cast<uint64_t>(right - left) * (bottom - top);
    if (area > static_cast<uint64_t>(layer.Width) * layer.Height * 3 / 4) return RedrawAll(layer);

    // Measured before any pixel is touched, and kept index for index with the shape list, which
    // the redraw loop at the end relies on.
    std::vector<std::pair<ShapeBox, float>> bounds;
    bounds.reserve(data->Shapes.size());
    for (const VectorShape& shape : data->Shapes) {
        const std::optional<ShapeBox> box = LayerPaintedBounds(shape, data->Shapes);
        if (!box) return RedrawAll(layer);
        bounds.emplace_back(*box, std::fabs(ShapeBase(shape).Stroke) + 8.0f);
    }

    const auto width = static_cast<int32_t>(layer.Width);
    const auto height = static_cast<int32_t>(layer.Height);
    Rect g{std::max(0, static_cast<int32_t>(left) - 8), std::max(0, static_cast<int32_t>(top) - 8),
           std::min(width, static_cast<int32_t>(right) + 8), std::min(height, static_cast<int32_t>(bottom) + 8)};
    // A redrawn shape paints its whole extent, so any part outside the cleared rectangle would be
    // composited twice. Growth can bring in shapes already passed over, hence the repeat: a right
    // edge of 128 may grow to 190 for one shape and then meet an earlier one starting at 175. It
    // ends because the rectangle only grows and is bounded by the layer.
    for (bool changed = true; changed;) {
        const Rect before = g;
        for (const auto& [b, pad] : bounds) {
            if (!Meets(b, pad, g)) continue;
            // Low edges round down and high edges up, so partly covered pixels are included;
            // saturation keeps huge coordinates within range before the clamp to the layer.
            g.L = std::min(g.L, std::max(0, SaturateToInt32(std::floor(static_cast<double>(b.X1 - pad)))));
            g.T = std::min(g.T, std::max(0, SaturateToInt32(std::floor(static_cast<double>(b.Y1 - pad)))));
            g.R = std::max(g.R, std::min(width, SaturateToInt32(std::ceil(static_cast<double>(b.X2 + pad)))));
            g.B = std::max(g.B, std::min(height, SaturateToInt32(std::ceil(static_cast<double>(b.Y2 + pad)))));
        }
        changed = !(g == before);
    }

    const size_t rowBytes = static_cast<size_t>(g.R - g.L) * 4;
    for (int32_t y = g.T; y < g.B; ++y)
        std::memset(layer.Pixels.data() + (static_cast<size_t>(y) * layer.Width + static_cast<size_t>(g.L)) * 4, 0,
                    rowBytes);
    for (size_t i = 0; i < data->Shapes.size(); ++i)
        if (Meets(bounds[i].first, bounds[i].second, g)) DrawContained(layer, data->Shapes[i]);
    layer.MarkContentChanged();
    // This is the grown rectangle, which can be larger than the region asked for, so a caller
    // should refresh this one.
    return VectorRegion{static_cast<uint32_t>(g.L), static_cast<uint32_t>(g.T), static_cast<uint32_t>(g.R),
                        static_cast<uint32_t>(g.B)};
}

}  // namespace zamo::vector::VectorOps
