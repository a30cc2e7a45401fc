#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zamo::kra {

// How the planes of a raw tile become output pixels.
enum class KraTileLayout {
    Bgra8,    // 4 planes: blue, green, red, alpha
    Bgra16,   // 8 planes: the same as 16-bit little-endian values
    GrayA8,   // 2 planes: grey, alpha
    GrayA16,  // 4 planes: grey and alpha as 16-bit little-endian values
    Single8,  // 1 plane: a mask or selection value
    Unsupported,
};

struct KraTileHeader {
    int32_t TileWidth = 64;
    int32_t TileHeight = 64;
    int32_t PixelSize = 4;
    // Where the tile records begin.
    size_t DataStart = 0;
};

// The header of a tile file, or none without a data section. Tile sizes
// outside 1..1024 and pixel sizes the format does not use are refused (none),
// so a header can never size an allocation.
std::optional<KraTileHeader> ParseTileHeader(std::span<const uint8_t> bytes);

struct KraTileImage {
    // canvas width x canvas height x (1 for Single8, else 4) bytes.
    std::vector<uint8_t> Pixels;
    // A record was cut short, its compressed data ended early or the file
    // held more tile data than it can place.
    bool Damaged = false;
};

// Reads a tile file onto a canvas-size buffer with the layer origin at
// (x, y). The buffer starts as the default pixel (stored order: B, G, R, A
// for colour, the first byte for one-byte files) or zero without one, so
// areas without tiles take the default. None without a data section.
std::optional<KraTileImage> ParseVersTiles(std::span<const uint8_t> bytes, const KraTileHeader& header,
                                           KraTileLayout layout, int32_t canvasWidth, int32_t canvasHeight, int32_t x,
                                           int32_t y, std::optional<std::span<const uint8_t>> defaultPixel);

// A tile file of 64 x 64 tiles over the canvas-coordinate rectangle
// [left, right) x [top, bottom), with pixelSize planar bytes per cell.
// cell(x, y, out) fills one cell's bytes (in plane order) at canvas position
// (x, y), called from several threads at once; a tile is written only when
// some cell differs from `omitted`.
std::vector<uint8_t> EncodeTiles(int32_t pixelSize, int64_t left, int64_t top, int64_t right, int64_t bottom,
                                 const std::function<void(int64_t, int64_t, uint8_t*)>& cell,
                                 std::span<const uint8_t> omitted);

}  // namespace zamo::kra

namespace zamo::kra {

// The planar layout of a layer's tiles from their pixel size and the
// layer's colour space name: 16-bit grey in 4 bytes, 16-bit colour in 8;
// floating-point spaces are not read.
KraTileLayout LayoutFor(int32_t pixelSize, std::string_view colorSpace);

}  // namespace zamo::kra
