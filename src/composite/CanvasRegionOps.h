#pragma once

#include <cstdint>
#include <span>

namespace zamo {

// Region copies between canvas-sized RGBA buffers (width x height, tightly
// packed). A buffer shorter than the canvas fails with an argument error
// naming it before anything is read or written; the region (x0, y0
// inclusive, x1, y1 exclusive) is clamped to the canvas.
namespace CanvasRegionOps {

// Refuses a buffer that cannot hold the canvas, with an argument error for
// name.
void RequireCanvasBuffer(std::span<const uint8_t> buffer, int32_t width, int32_t height, const char* name);
void CopyRegion(std::span<const uint8_t> source, std::span<uint8_t> destination, int32_t width, int32_t height,
                int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void ClearRegion(std::span<uint8_t> buffer, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                 int32_t y1);

}  // namespace CanvasRegionOps
}  // namespace zamo
