#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/DocumentTransform.h"

// Kernels over pixel grids of a fixed number of bytes per pixel (4 for RGBA,
// 1 for masks and paint maps), rows top to bottom. Rows run in parallel with
// results identical to a serial run. Every kernel checks that its buffers
// hold their grids and throws ArgumentError otherwise: nothing is read or
// written past a buffer.

namespace zamo {

struct ConstGrid {
    std::span<const uint8_t> Bytes;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

struct MutableGrid {
    std::span<uint8_t> Bytes;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

namespace RasterGridOps {

// width x height x channels, or absent when that does not fit in 64 bits.
std::optional<uint64_t> GridBytes(uint64_t width, uint64_t height, uint64_t channels);

// Fills the destination from the source, pixel centres mapped onto pixel
// centres, each channel on its own (straight alpha), in single precision:
// bilinear with repeated edges, or the nearest pixel (ties to even). An
// empty source leaves the destination as it is.
void Resample(ConstGrid source, MutableGrid destination, uint32_t channels, bool bilinear);

// The source rotated or flipped: a new grid of height x width for the quarter
// turns and width x height otherwise.
std::vector<uint8_t> Orient(ConstGrid source, uint32_t channels, DocumentTransform kind);

// Copies the source with its top-left pixel at (dx, dy) of the destination;
// what falls outside the destination is dropped, the rest of the destination
// is left as it is.
void CopyShifted(ConstGrid source, MutableGrid destination, uint32_t channels, int64_t dx, int64_t dy);

}  // namespace RasterGridOps
}  // namespace zamo
