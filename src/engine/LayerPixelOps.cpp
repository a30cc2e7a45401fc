/*
 * Works on the raw pixel, mask and map bytes of layers: cuts rectangles out, moves content into a
 * new geometry, restores locked transparency and captures layer state. Buffers are dense rows
 * without padding, four bytes per pixel for RGBA and one for masks and maps, and both kinds share
 * the same copying helpers. Rectangles are in layer pixels with exclusive right and bottom edges.
 * They are clipped to the buffer before bytes are touched, so callers may pass ones that reach
 * past the layer.
 */
#include "engine/LayerPixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "document/PlacedGraphicGeometry.h"

namespace zamo::LayerPixelOps {
namespace {

// The rectangle clipped to a grid of width x height, or none when nothing of
// it is left.
std::optional<PixelRect> ClipTo(const PixelRect& rect, int64_t width, int64_t height) {
    // Clamping both edges makes a rectangle outside the grid collapse: at width 10, columns -5 to
    // 3 become 0 to 3, while 12 to 20 become 10 to 10 and yield none. An inverted rectangle yields
    // none as well.
    const int64_t x0 = std::clamp<int64_t>(rect.X0, 0, width), x1 = std::clamp<int64_t>(rect.X1, 0, width);
    const int64_t y0 = std::clamp<int64_t>(rect.Y0, 0, height), y1 = std::clamp<int64_t>(rect.Y1, 0, height);
    if (x0 >= x1 || y0 >= y1) return std::nullopt;
    return PixelRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                     static_cast<int32_t>(y1)};
}

// Without a pool, each row is appended to reserved bytes, which are written
// once; a pool's buffer comes at its size and is written over.
std::vector<uint8_t> ExtractRows(std::span<const uint8_t> bytes, uint32_t width, const PixelRect& rect,
                                 size_t bytesPerPixel, HistoryBufferPool* pool = nullptr) {
    if (width == 0) return {};
    // The height comes from the bytes really there, so an incomplete last row is never read: 40
    // pixels at width 12 count as 3 rows. The zero width was turned away above because of this
    // division.
    const int64_t height = static_cast<int64_t>(bytes.size() / bytesPerPixel / width);
    const std::optional<PixelRect> clipped = ClipTo(rect, width, height);
    if (!clipped) return {};
    const size_t rowBytes = static_cast<size_t>(clipped->X1 - clipped->X0) * bytesPerPixel;
    const size_t total = rowBytes * static_cast<size_t>(clipped->Y1 - clipped->Y0);
    std::vector<uint8_t> out = pool ? pool->Take(total) : std::vector<uint8_t>();
    if (!pool) out.reserve(total);
    for (int32_t y = clipped->Y0; y < clipped->Y1; ++y) {
        const uint8_t* from =
            bytes.data() + (static_cast<size_t>(y) * width + static_cast<size_t>(clipped->X0)) * bytesPerPixel;
        if (pool)
            std::memcpy(out.data() + static_cast<size_t>(y - clipped->Y0) * rowBytes, from, rowBytes);
        else
            out.insert(out.end(), from, from + rowBytes);
    }
    return out;
}

// Where the pixel had coverage, the new colour stays and only the old alpha returns; where it was
// fully transparent, all four old bytes return, including the colour hidden under alpha 0.
void LockPixel(uint8_t* target, const uint8_t* before) {
    if (before[3] != 0) {
        target[3] = before[3];
    } else {
        std::memcpy(target, before, 4);
    }
}

}  // namespace

// The list is positional, so its order has to match that of LayerGeometryState.
LayerGeometryState CaptureLayerGeometryState(const Layer& layer) {
    return {{layer.Width, layer.Height, layer.OffsetX, layer.OffsetY},
            layer.Pixels,
            layer.WetnessMap,
            layer.Heightmap,
            layer.ContentGeneration(),
            layer.EffectShape,
            layer.ShapeStroke,
            TextEditableOf(layer),
            PlacedGraphicGeometry::QuadOnCanvas(layer)};
}

std::optional<bool> TextEditableOf(const Layer& layer) {
    // Both the layer's type and the payload it holds must be text; otherwise there is no answer,
    // which differs from false.
    const auto* text = layer.Type == LayerType::Text ? std::get_if<TextData>(&layer.Data) : nullptr;
    if (!text) return std::nullopt;
    return text->IsEditable;
}

// The old image's top left corner lands at (dx, dy) of the new grid, and what falls outside is
// dropped. Source and destination must not overlap, as the destination is cleared before the
// source is read.
void RepackInto(std::span<const uint8_t> source, uint32_t oldWidth, uint32_t oldHeight, std::span<uint8_t> destination,
                uint32_t newWidth, uint32_t newHeight, int64_t dx, int64_t dy, uint32_t bytesPerPixel) {
    const uint64_t destinationPixels =
        std::min<uint64_t>(uint64_t{newWidth} * newHeight, destination.size() / bytesPerPixel);
    // Cleared ahead of the early returns, so an empty source or one shifted wholly out of view
    // still leaves zeros rather than old bytes.
    std::fill(destination.begin(), destination.begin() + static_cast<std::ptrdiff_t>(destinationPixels * bytesPerPixel),
              uint8_t{0});
    if (source.empty() || oldWidth == 0 || oldHeight == 0) return;
    const int64_t sourcePixels = static_cast<int64_t>(source.size() / bytesPerPixel);
    const int64_t sourceColumn = std::max<int64_t>(0, -dx);
    const int64_t destinationColumn = std::max<int64_t>(0, dx);
    // A negative dx skips source columns, a positive one skips destination columns. From width 10
    // to width 8 with dx -3, copying starts at source column 3 and destination column 0, and takes
    // min(7, 8) = 7 columns.
    const int64_t columns = std::min<int64_t>(int64_t{oldWidth} - sourceColumn, int64_t{newWidth} - destinationColumn);
    if (columns <= 0) return;
    for (int64_t i = 0; i < oldHeight; ++i) {
        const int64_t row = dy + i;
        // Rows above the new grid are skipped because later ones may still land in it; once a row
        // is below the grid, so are all that follow.
        if (row < 0) continue;
        if (row >= newHeight) break;
        const int64_t from = i * oldWidth + sourceColumn;
        // A source shorter than its stated size gives what it has: its last row may be copied in
        // part, then the loop ends.
        const int64_t count = std::min(columns, sourcePixels - from);
        if (count <= 0) break;
        const int64_t to = row * newWidth + destinationColumn;
        if (to + count > static_cast<int64_t>(destinationPixels)) break;
        std::memcpy(destination.data() + to * bytesPerPixel, source.data() + from * bytesPerPixel,
                    static_cast<size_t>(count) * bytesPerPixel);
    }
}

std::vector<uint8_t> RepackRgbaToNewGeometry(std::span<const uint8_t> pixels, uint32_t oldWidth, uint32_t oldHeight,
                                             uint32_t newWidth, uint32_t newHeight, int64_t dx, int64_t dy) {
    const uint64_t bytes = uint64_t{newWidth} * newHeight * 4;
    if (bytes > Layer::MaxPixelBytes) throw OverflowError("The repacked layer is too large.");
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    RepackInto(pixels, oldWidth, oldHeight, out, newWidth, newHeight, dx, dy, 4);
    return out;
}

// An absent map stays absent instead of becoming a map of zeros.
std::optional<std::vector<uint8_t>> RepackMapToNewGeometry(const std::optional<std::vector<uint8_t>>& map,
                                                           uint32_t oldWidth, uint32_t oldHeight, uint32_t newWidth,
                                                           uint32_t newHeight, int64_t dx, int64_t dy) {
    if (!map) return std::nullopt;
    const uint64_t bytes = uint64_t{newWidth} * newHeight;
    if (bytes > Layer::MaxPixelBytes) throw OverflowError("The repacked map is too large.");
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    RepackInto(*map, oldWidth, oldHeight, out, newWidth, newHeight, dx, dy, 1);
    return out;
}

// Sizes are capped because the rectangle's edges are signed 32-bit values.
PixelRect WholeLayerRect(const Layer& layer) {
    return {0, 0, static_cast<int32_t>(std::min<uint32_t>(layer.Width, INT32_MAX)),
            static_cast<int32_t>(std::min<uint32_t>(layer.Height, INT32_MAX))};
}

// Rounds outwards, so each pixel the box touches is included. With an offset of 5, canvas columns
// 10.3 to 20.2 become 10 - 5 = 5 to 21 - 5 = 16. A box that misses the layer gives the default
// rectangle.
PixelRect LayerRectOfCanvasBox(const Layer& layer, float left, float top, float right, float bottom) {
    auto local = [](float canvas, float offset) {
        const int64_t value = SaturateToInt64(canvas) - Layer::WholePixels(offset);
        return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    const PixelRect box{local(std::floor(left), layer.OffsetX), local(std::floor(top), layer.OffsetY),
                        local(std::ceil(right), layer.OffsetX), local(std::ceil(bottom), layer.OffsetY)};
    return ClipTo(box, layer.Width, layer.Height).value_or(PixelRect{});
}

std::vector<uint8_t> ExtractSubRect(std::span<const uint8_t> pixels, uint32_t width, const PixelRect& rect) {
    return ExtractRows(pixels, width, rect, 4);
}

std::vector<uint8_t> ExtractSubRect(std::span<const uint8_t> pixels, uint32_t width, const PixelRect& rect,
                                    HistoryBufferPool& pool) {
    return ExtractRows(pixels, width, rect, 4, &pool);
}

std::vector<uint8_t> ExtractMaskSubRect(std::span<const uint8_t> mask, uint32_t width, const PixelRect& rect) {
    return ExtractRows(mask, width, rect, 1);
}

std::optional<std::vector<uint8_t>> ExtractMapSubRect(const std::optional<std::vector<uint8_t>>& map, uint32_t width,
                                                      const PixelRect& rect) {
    if (!map) return std::nullopt;
    return ExtractMaskSubRect(*map, width, rect);
}

PhysicalParamsSnapshot CapturePhysicalParams(const Layer& layer) {
    return {layer.WetnessUpdatedUnixMs, layer.ImpastoDepth, layer.ImpastoAngle, layer.ImpastoAltitude,
            layer.DryingHalfLifeSecs};
}

bool PhysicalParamsEqual(const PhysicalParamsSnapshot& a, const PhysicalParamsSnapshot& b) {
    return a.ImpastoDepth == b.ImpastoDepth && a.ImpastoAngle == b.ImpastoAngle &&
           a.ImpastoAltitude == b.ImpastoAltitude && a.DryingHalfLifeSecs == b.DryingHalfLifeSecs &&
           a.WetnessUpdatedUnixMs == b.WetnessUpdatedUnixMs;
}

// Only the transparency bit is tested, so other locks on the layer don't count here.
bool IsTransparencyLocked(const Layer& layer) {
    return (layer.EffectiveLockFlags() & LayerLockFlags::Transparency) != LayerLockFlags::None;
}

// With coverage kept, alpha is left alone and the colour is replaced by lockedColour; a pixel that
// is already fully transparent isn't touched.
void ClearPixel(uint8_t* pixel, bool keepCoverage, const Rgba& lockedColour) {
    if (!keepCoverage) {
        std::memset(pixel, 0, 4);
    } else if (pixel[3] != 0) {
        std::memcpy(pixel, lockedColour.data(), 3);
    }
}

// Runs after an edit, with before holding the same pixels from ahead of it. Only pixels present in
// both buffers are handled.
void ApplyTransparencyLock(std::span<uint8_t> target, std::span<const uint8_t> before) {
    const size_t pixels = std::min(target.size(), before.size()) / 4;
    for (size_t i = 0; i < pixels; ++i) LockPixel(target.data() + i * 4, before.data() + i * 4);
}

void ApplyTransparencyLockRegion(std::span<uint8_t> target, std::span<const uint8_t> before, uint32_t width,
                                 const PixelRect& rect) {
    const size_t pixels = std::min(target.size(), before.size()) / 4;
    const int64_t x0 = std::max(rect.X0, 0);
    const int64_t x1 = std::min<int64_t>(rect.X1, width);
    if (x0 >= x1) return;
    for (int64_t y = std::max(rect.Y0, 0); y < rect.Y1; ++y) {
        const uint64_t rowStart = static_cast<uint64_t>(y) * width;
        // Row starts only grow, so the first one past the buffers ends the work; this also bounds
        // a rectangle whose bottom edge lies far below the layer.
        if (rowStart + static_cast<uint64_t>(x0) >= pixels) return;
        const uint64_t end = std::min<uint64_t>(rowStart + static_cast<uint64_t>(x1), pixels);
        for (uint64_t i = rowStart + static_cast<uint64_t>(x0); i < end; ++i)
            LockPixel(target.data() + i * 4, before.data() + i * 4);
    }
}

// Stores the difference from the low frequencies centred on 128: 200 over 150 gives 178, equal
// values give 128, and 10 over 250 is clamped to 0. Alpha is taken from the original. Buffers of
// different sizes can't be paired, so the original is returned unchanged.
std::vector<uint8_t> HighFrequency(std::span<const uint8_t> original, std::span<const uint8_t> low) {
    if (original.size() != low.size()) return {original.begin(), original.end()};
    std::vector<uint8_t> high(original.size(), 0);
    for (size_t i = 0; i + 3 < original.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c)
            high[i + c] = static_cast<uint8_t>(std::clamp(int(original[i + c]) - int(low[i + c]) + 128, 0, 255));
        high[i + 3] = original[i + 3];
    }
    return high;
}

}  // namespace zamo::LayerPixelOps
