#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/HistoryBufferPool.h"
#include "document/Layer.h"
#include "document/LayerSnapshots.h"
#include "document/PixelRect.h"
#include "document/Rgba.h"

// The pure parts of painting into a layer: its geometry captured for undo
// and repacked into a larger buffer, rectangles cut out of pixel buffers and
// maps, the paint-physics parameters, and the transparency lock. Buffers are
// RGBA (4 bytes per pixel) or maps (1 byte per pixel), rows top to bottom.
namespace zamo::LayerPixelOps {

// Size, offsets and copies of the pixels and maps (absent maps stay absent).
LayerGeometryState CaptureLayerGeometryState(const Layer& layer);
// A text layer's editability, which its geometry states keep; none for any
// other layer.
std::optional<bool> TextEditableOf(const Layer& layer);

// Writes source (oldWidth x oldHeight pixels of bytesPerPixel bytes) into
// destination (newWidth x newHeight, zeroed first) with its top-left pixel at
// (dx, dy). What falls outside the destination, and rows the source does not
// hold in full, are left out.
void RepackInto(std::span<const uint8_t> source, uint32_t oldWidth, uint32_t oldHeight, std::span<uint8_t> destination,
                uint32_t newWidth, uint32_t newHeight, int64_t dx, int64_t dy, uint32_t bytesPerPixel);
// The same into a new buffer; a size beyond 2^31 - 1 bytes fails with an
// overflow error.
std::vector<uint8_t> RepackRgbaToNewGeometry(std::span<const uint8_t> pixels, uint32_t oldWidth, uint32_t oldHeight,
                                             uint32_t newWidth, uint32_t newHeight, int64_t dx, int64_t dy);
std::optional<std::vector<uint8_t>> RepackMapToNewGeometry(const std::optional<std::vector<uint8_t>>& map,
                                                           uint32_t oldWidth, uint32_t oldHeight, uint32_t newWidth,
                                                           uint32_t newHeight, int64_t dx, int64_t dy);

// The high frequencies of a frequency separation: per colour channel the
// original less the blurred copy, around 128, alpha the original's; the
// original itself when the two differ in size.
std::vector<uint8_t> HighFrequency(std::span<const uint8_t> original, std::span<const uint8_t> low);

// All of the layer's pixels.
PixelRect WholeLayerRect(const Layer& layer);
// The layer's own pixels under a canvas box, widened to whole pixels and
// clipped to the layer; empty when they do not meet.
PixelRect LayerRectOfCanvasBox(const Layer& layer, float left, float top, float right, float bottom);

// The rows of the rectangle, clipped to the buffer (whose height is its
// length / width); empty when nothing is left.
std::vector<uint8_t> ExtractSubRect(std::span<const uint8_t> pixels, uint32_t width, const PixelRect& rect);
// The same into a buffer taken from a history's pool, for an entry to keep.
std::vector<uint8_t> ExtractSubRect(std::span<const uint8_t> pixels, uint32_t width, const PixelRect& rect,
                                    HistoryBufferPool& pool);
// The same of a one-byte-per-pixel mask.
std::vector<uint8_t> ExtractMaskSubRect(std::span<const uint8_t> mask, uint32_t width, const PixelRect& rect);
std::optional<std::vector<uint8_t>> ExtractMapSubRect(const std::optional<std::vector<uint8_t>>& map, uint32_t width,
                                                      const PixelRect& rect);

PhysicalParamsSnapshot CapturePhysicalParams(const Layer& layer);
// Equal floats (a NaN is never equal) and equal time stamps.
bool PhysicalParamsEqual(const PhysicalParamsSnapshot& a, const PhysicalParamsSnapshot& b);

// Whether the layer's lock keeps its coverage, which painting then may not
// change.
bool IsTransparencyLocked(const Layer& layer);
// The colour a cleared pixel of a transparency-locked layer takes when the
// caller names none: white, the usual background colour.
inline constexpr Rgba DefaultLockedClearColour{255, 255, 255, 255};
// Clears one pixel (4 bytes) as Cut and Clear do: to transparent, or when
// the layer's coverage is locked, to the colour's red, green and blue under
// the pixel's own alpha, so a transparent pixel stays as it was.
void ClearPixel(uint8_t* pixel, bool keepCoverage, const Rgba& lockedColour);
// Painting cannot change a pixel's coverage: a pixel transparent before is
// restored whole, every other one keeps its new colour with its old alpha.
// Over the shorter buffer.
void ApplyTransparencyLock(std::span<uint8_t> target, std::span<const uint8_t> before);
// The same over a rectangle of two buffers of the same width, clipped to the
// width and to the end of either buffer.
void ApplyTransparencyLockRegion(std::span<uint8_t> target, std::span<const uint8_t> before, uint32_t width,
                                 const PixelRect& rect);

}  // namespace zamo::LayerPixelOps
