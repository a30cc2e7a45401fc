/*
 * Puts saved state back into layers, and finds, compares, clones and places them. Restores of a
 * rectangle share one row walker, ForRectRows, which does the clipping and hands each row to a
 * copy or a swap. A whole geometry state can be applied in two ways: copying leaves the state as
 * it was, while swapping leaves it holding what the layer had, ready for the opposite step. Both
 * mark the content changed before they carry effect planes over, and invalidate the effect cache
 * last.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/Simd.h"
#include "document/LayerOps.h"
#include "document/PlacedGraphicGeometry.h"

namespace zamo::LayerOps {
namespace {

using Bytes = std::vector<uint8_t>;

// Walks the rows of a rectangle saved row by row (bytesPerPixel per pixel)
// against a buffer of rows of width pixels: row(target, saved, length) for
// each row's part in both. Each row is clipped to the buffer's columns, so
// nothing wraps into a neighbouring row; rows that do not fit in either
// buffer are skipped.
template <typename Row>
void ForRectRows(std::span<uint8_t> target, size_t savedSize, const PixelRect& rect, uint32_t width,
                 int64_t bytesPerPixel, Row&& row) {
    if (rect.IsEmpty()) return;
    // The stride of the saved rows is the rectangle's full width, before clipping. For X0 = -2, X1
    // = 3 and four bytes per pixel in a buffer 10 wide, savedRow is 20, length is 12 and skip is
    // 8, so row 1 is read from byte 28.
    const int64_t savedRow = (int64_t{rect.X1} - rect.X0) * bytesPerPixel;
    const int64_t x0 = std::max<int64_t>(rect.X0, 0);
    const int64_t x1 = std::min<int64_t>(rect.X1, width);
    // This also catches a width of 0, where x1 is at most 0, before the division by width below.
    if (x0 >= x1) return;
    const int64_t length = (x1 - x0) * bytesPerPixel;
    const int64_t skip = (x0 - rect.X0) * bytesPerPixel;
    // Rows past this one cannot start inside the target; stopping there also
    // keeps the offsets below from overflowing.
    const int64_t lastRow = static_cast<int64_t>(target.size()) / bytesPerPixel / width;
    for (int64_t i = 0; i < int64_t{rect.Y1} - rect.Y0; ++i) {
        const int64_t y = rect.Y0 + i;
        // Rows above the buffer still advance i, which keeps the source offset in step with the
        // saved rows.
        if (y < 0) continue;
        if (y > lastRow) break;
        const int64_t source = savedRow * i + skip;
        const int64_t destination = (x0 + int64_t{width} * y) * bytesPerPixel;
        // The whole saved row must be present, even if only part of it is used. Later rows end
        // further on still, so the walk can stop here.
        if (savedRow * (i + 1) > static_cast<int64_t>(savedSize)) break;
        // Needed besides the lastRow check: a buffer of exactly 10 rows has lastRow 10, so y = 10
        // gets past that check and is stopped here.
        if (destination + length > static_cast<int64_t>(target.size())) break;
        row(target.data() + destination, static_cast<size_t>(source), static_cast<size_t>(length));
    }
}

// Exchanges two runs of bytes a cache line at a time, through 32-byte
// lanes (two moves each in the baseline build), the last part byte by byte.
ZAMO_SIMD_INLINE void SwapBytesBody(uint8_t* a, uint8_t* b, size_t length) {
    using Lane = uint8_t __attribute__((vector_size(32)));
    // With 150 bytes the loop makes two passes of 64, and the remaining 22 bytes are swapped
    // singly.
    size_t at = 0;
    for (; at + 2 * sizeof(Lane) <= length; at += 2 * sizeof(Lane)) {
        Lane a0, a1, b0, b1;
        // memcpy lets the lanes start at any address. All four are loaded before the first store,
        // since the stores overwrite the bytes the other side needs.
        std::memcpy(&a0, a + at, sizeof(Lane));
        std::memcpy(&a1, a + at + sizeof(Lane), sizeof(Lane));
        std::memcpy(&b0, b + at, sizeof(Lane));
        std::memcpy(&b1, b + at + sizeof(Lane), sizeof(Lane));
        std::memcpy(a + at, &b0, sizeof(Lane));
        std::memcpy(a + at + sizeof(Lane), &b1, sizeof(Lane));
        std::memcpy(b + at, &a0, sizeof(Lane));
        std::memcpy(b + at + sizeof(Lane), &a1, sizeof(Lane));
    }
    for (; at < length; ++at) std::swap(a[at], b[at]);
}

void SwapBytesBaseline(uint8_t* a, uint8_t* b, size_t length) { SwapBytesBody(a, b, length); }

// The same body built with AVX2 instructions, so it may run only where the processor has them;
// SwapSubrect checks this before choosing it.
ZAMO_TARGET_AVX2 void SwapBytesWide(uint8_t* a, uint8_t* b, size_t length) { SwapBytesBody(a, b, length); }

void CopyRectRows(std::span<uint8_t> target, std::span<const uint8_t> saved, const PixelRect& rect, uint32_t width,
                  int64_t bytesPerPixel) {
    ForRectRows(target, saved.size(), rect, width, bytesPerPixel,
                [&](uint8_t* to, size_t from, size_t length) { std::memcpy(to, saved.data() + from, length); });
}

}  // namespace

void RestoreSubrectInto(std::span<uint8_t> pixels, std::span<const uint8_t> saved, const PixelRect& rect,
                        uint32_t layerWidth) {
    CopyRectRows(pixels, saved, rect, layerWidth, 4);
}

void SwapSubrect(std::span<uint8_t> pixels, std::span<uint8_t> held, const PixelRect& rect, uint32_t layerWidth) {
    // Chosen once per call rather than for each row.
    const auto swap = ActiveSimdLevel() == SimdLevel::Avx2 ? &SwapBytesWide : &SwapBytesBaseline;
    ForRectRows(pixels, held.size(), rect, layerWidth, 4,
                [&](uint8_t* row, size_t at, size_t length) { swap(row, held.data() + at, length); });
}

// Three cases: without saved bytes the map is removed, without a rectangle the saved bytes become
// the whole map, and with both only the rectangle's rows are overwritten.
void RestoreAuxMapInto(Layer& layer, const std::optional<Bytes>& saved, const std::optional<PixelRect>& rect,
                       uint32_t width, uint32_t height, bool isHeightmap) {
    std::optional<Bytes>& target = isHeightmap ? layer.Heightmap : layer.WetnessMap;
    if (!saved) {
        target.reset();
        return;
    }
    if (!rect) {
        target = *saved;
        return;
    }
    // Multiplied in 64 bits: 70,000 by 70,000 is 4.9 billion, which would wrap in 32.
    const uint64_t size = static_cast<uint64_t>(width) * height;
    if (!target || target->size() != size) {
        // A map is one byte per layer pixel, so it is never larger than the
        // largest pixel buffer.
        if (size > Layer::MaxPixelBytes) return;
        // A missing map, or one of another size, starts again as zeros, so everything outside the
        // rectangle reads 0.
        target = Bytes(static_cast<size_t>(size), 0);
    }
    CopyRectRows(*target, *saved, *rect, width, 1);
}

void ApplyParams(Layer& layer, const PhysicalParamsSnapshot& params) {
    layer.ImpastoDepth = params.ImpastoDepth;
    layer.ImpastoAngle = params.ImpastoAngle;
    layer.ImpastoAltitude = params.ImpastoAltitude;
    layer.DryingHalfLifeSecs = params.DryingHalfLifeSecs;
    layer.WetnessUpdatedUnixMs = params.WetnessUpdatedUnixMs;
}

// Copies from the state, so the same state can be applied again later.
void ApplyGeometryState(Layer& layer, const LayerGeometryState& state) {
    layer.Width = state.Geometry.Width;
    layer.Height = state.Geometry.Height;
    layer.OffsetX = state.Geometry.OffsetX;
    layer.OffsetY = state.Geometry.OffsetY;
    layer.Pixels = state.Pixels;
    layer.WetnessMap = state.WetnessMap;
    layer.Heightmap = state.Heightmap;
    layer.EffectShape = state.EffectShape;
    layer.ShapeStroke = state.ShapeStroke;
    // The flag is set only if the layer is still a text layer and the state recorded one.
    if (auto* text = std::get_if<TextData>(&layer.Data); text && state.TextEditable)
        text->IsEditable = *state.TextEditable;
    if (state.PlacedQuad) PlacedGraphicGeometry::SetQuadOnCanvas(layer, *state.PlacedQuad);
    layer.MarkContentChanged();
    // A move or a transform put back or done again: planes that belonged to
    // the state's pixels belong to them again.
    if (state.Generation) layer.CarryEffectShape(*state.Generation);
    layer.EffectCache.Invalidate();
}

// The state ends up holding what the layer had, so a second call with the same state undoes the
// first, and the buffers change hands without being copied.
void SwapGeometryState(Layer& layer, LayerGeometryState& state) {
    LayerGeometrySnapshot& g = state.Geometry;
    // Read before the swaps below change the layer's size and offsets, so that it describes the
    // placement being given up.
    std::optional<PlacedGraphicQuad> quad = PlacedGraphicGeometry::QuadOnCanvas(layer);
    std::swap(layer.Width, g.Width);
    std::swap(layer.Height, g.Height);
    std::swap(layer.OffsetX, g.OffsetX);
    std::swap(layer.OffsetY, g.OffsetY);
    layer.Pixels.swap(state.Pixels);
    layer.WetnessMap.swap(state.WetnessMap);
    layer.Heightmap.swap(state.Heightmap);
    layer.EffectShape.swap(state.EffectShape);
    layer.ShapeStroke.swap(state.ShapeStroke);
    if (auto* text = std::get_if<TextData>(&layer.Data); text && state.TextEditable)
        std::swap(text->IsEditable, *state.TextEditable);
    if (state.PlacedQuad && quad) {
        PlacedGraphicGeometry::SetQuadOnCanvas(layer, *state.PlacedQuad);
        state.PlacedQuad = quad;
    }
    // The layer's generation is read before MarkContentChanged, so the state receives the one that
    // belongs to the pixels it now holds. If the layer is at 7 and the state holds 4, the state
    // gets 7 and restored is 4.
    const std::optional<uint64_t> restored = std::exchange(state.Generation, layer.ContentGeneration());
    layer.MarkContentChanged();
    if (restored) layer.CarryEffectShape(*restored);
    layer.EffectCache.Invalidate();
}

void RestoreLayerSnapshot(LayerList& layers, uint64_t layerId, const Layer& saved) {
    for (auto& layer : layers)
        if (layer->Id == layerId) {
            // The list gets a clone, so saved stays separate and can be restored again. The entry
            // now refers to a new object: a Layer pointer obtained earlier does not lead to it. If
            // no layer has the id, the list stays as it is.
            layer = Layer::CloneLayer(saved);
            layer->RenewContentGeneration();
            return;
        }
}

// An absent map and a present but empty one are different.
bool SeqEqual(const std::optional<Bytes>& a, const std::optional<Bytes>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// The list keeps ownership of the returned layer.
Layer* FindLayerIn(const LayerList& layers, uint64_t id) {
    for (const auto& layer : layers)
        if (layer && layer->Id == id) return layer.get();
    return nullptr;
}

bool MovesByContent(const Layer& layer) {
    return std::holds_alternative<VectorData>(layer.Data) || std::holds_alternative<TextData>(layer.Data);
}

void PlaceLayer(Layer& layer, float x, float y) {
    // The pixels lie at the offsets truncated toward zero.
    const auto whole = [](float offset) { return static_cast<int64_t>(std::trunc(offset)); };
    // Each offset is truncated before subtracting: going from 0.6 to 1.4 moves the pixels by 1,
    // going from -0.5 to 0.5 by 0. This must come before the offsets are overwritten.
    const int64_t dx = whole(x) - whole(layer.OffsetX), dy = whole(y) - whole(layer.OffsetY);
    layer.OffsetX = x;
    layer.OffsetY = y;
    if (!layer.MaskBounds || (dx == 0 && dy == 0) || MovesByContent(layer)) return;
    LayerMaskBounds& b = *layer.MaskBounds;
    b = {static_cast<int32_t>(b.Top + dy), static_cast<int32_t>(b.Left + dx), static_cast<int32_t>(b.Bottom + dy),
         static_cast<int32_t>(b.Right + dx)};
}

// Every entry is dereferenced, so the list must not contain null.
LayerList CloneLayers(const LayerList& layers) {
    LayerList copies;
    copies.reserve(layers.size());
    for (const auto& layer : layers) copies.push_back(Layer::CloneLayer(*layer));
    return copies;
}

}  // namespace zamo::LayerOps
