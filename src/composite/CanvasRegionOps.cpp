/*
 * Copies or zeroes a rectangle of a canvas-sized pixel buffer, row by row. Each entry point first
 * wraps its raw spans in views, which is where a short buffer throws, then clips the rectangle to
 * the canvas and touches only the rows left. No state is kept between calls.
 */
#include "composite/CanvasRegionOps.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/Errors.h"
#include "document/RgbaView.h"

namespace zamo::CanvasRegionOps {
namespace {

template <typename Byte>
BasicRgbaView<Byte> CanvasView(std::span<Byte> buffer, int32_t width, int32_t height, const char* name) {
    // A negative width or height counts as zero, so such a canvas is empty rather than an error
    // here.
    const std::optional<BasicRgbaView<Byte>> view =
        BasicRgbaView<Byte>::Tight(buffer, std::max(width, 0), std::max(height, 0));
    if (!view) throw ArgumentError("The output buffer is smaller than the canvas.", name);
    return *view;
}

}  // namespace

void RequireCanvasBuffer(std::span<const uint8_t> buffer, int32_t width, int32_t height, const char* name) {
    // The view is discarded; only the throw matters.
    CanvasView(buffer, width, height, name);
}

void CopyRegion(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width, int32_t height,
                int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const ConstRgbaView from = CanvasView(source, width, height, "source");
    const RgbaView to = CanvasView(destination, width, height, "destination");
    // Both views have the same dimensions, so one clipped rectangle serves both. On a 100 x 50
    // canvas, (-10, 40, 20, 60) becomes (0, 40, 20, 50).
    const PixelRect region = PixelRect{x0, y0, x1, y1}.Intersect(to.Bounds());
    if (region.IsEmpty()) return;
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const std::span<const uint8_t> row = from.Row(y, region.X0, region.X1);
        // memcpy requires that the source and destination rows do not overlap.
        std::memcpy(to.Row(y, region.X0, region.X1).data(), row.data(), row.size());
    }
}

void ClearRegion(std::span<uint8_t> buffer, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                 int32_t y1) {
    const RgbaView view = CanvasView(buffer, width, height, "buffer");
    const PixelRect region = PixelRect{x0, y0, x1, y1}.Intersect(view.Bounds());
    if (region.IsEmpty()) return;
    for (int32_t y = region.Y0; y < region.Y1; ++y) {
        const std::span<uint8_t> row = view.Row(y, region.X0, region.X1);
        std::memset(row.data(), 0, row.size());
    }
}

}  // namespace zamo::CanvasRegionOps
