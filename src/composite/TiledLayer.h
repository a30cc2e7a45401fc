#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace zamo {

// One 256 x 256 square of a layer, RGBA, straight alpha, rows top to bottom.
// A tile holds only the part of its square that the layer covers: the tiles
// along a layer's right and bottom edges are narrower or shorter, so a small
// layer's mirror costs what its pixels do, not whole squares.
struct Tile {
    static constexpr int32_t Size = 256;
    // The row bytes and bytes of a whole square.
    static constexpr size_t RowBytes = Size * 4;
    static constexpr size_t ByteCount = RowBytes * Size;

    // A whole square.
    Tile() = default;
    // The width x height pixels of a square a layer covers (1 to Size each).
    Tile(int32_t width, int32_t height)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {}
    // The width x height tile holding these tight rows (width x height x 4
    // bytes).
    Tile(int32_t width, int32_t height, std::vector<uint8_t> pixels)
        : Width(width), Height(height), Pixels(std::move(pixels)) {}

    int32_t Width = Size;
    int32_t Height = Size;
    std::vector<uint8_t> Pixels = std::vector<uint8_t>(ByteCount);
    size_t Stride() const { return static_cast<size_t>(Width) * 4; }
    // Drawn anew from one process-wide counter whenever the mirror writes
    // other bytes into the tile, so two tiles with the same revision hold the
    // same bytes; a copy keeps its source's revision. Caches of what was made
    // from a tile compare it to know whether that tile's bytes moved.
    uint64_t Revision = NextRevision();

    // True when any pixel of the tile has a non-zero alpha.
    bool HasAnyContent() const;

    static uint64_t NextRevision() { return revisions_.fetch_add(1, std::memory_order_relaxed) + 1; }

private:
    static inline std::atomic<uint64_t> revisions_{0};
};

// The sparse mirror of a dense layer in 256 x 256 tiles. A tile exists exactly
// where its square of the layer has a pixel whose alpha is not 0; an absent
// tile stands for all-zero bytes. Used by one thread at a time.
class TiledLayer {
public:
    // Tiles by key: the tile row in the high 32 bits, the column in the low.
    std::map<int64_t, Tile> Tiles;
    // The size of the dense layer mirrored, in pixels.
    int32_t Width = 0;
    int32_t Height = 0;

    static constexpr int64_t KeyOf(int32_t tileX, int32_t tileY) {
        return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(tileY)) << 32 |
                                    static_cast<uint32_t>(tileX));
    }

    // The tile at (tileX, tileY), or null when that square is empty.
    const Tile* Find(int32_t tileX, int32_t tileY) const;

    // Mirrors a dense layer of width x height pixels, its squares copied in
    // parallel. The buffer must hold width x height x 4 bytes
    // (argument-out-of-range error otherwise).
    static TiledLayer FromDense(std::span<const uint8_t> pixels, int32_t width, int32_t height);

    // True when every square of a dense layer of width x height pixels holds
    // a pixel whose alpha is not 0: its mirror would hold every square and
    // skip nothing. False for a buffer shorter than the layer.
    static bool CoversEverySquare(std::span<const uint8_t> pixels, int32_t width, int32_t height);

    // Refreshes the tiles that meet the rectangle (x0, y0) inclusive to
    // (x1, y1) exclusive, in layer pixels, from the dense layer of the given
    // width (rows of width pixels). Tiles that lose their last visible pixel
    // are removed; squares that gain one get a tile. The rectangle is clipped
    // to the layer; a buffer too short for the rows it covers fails with an
    // argument-out-of-range error before anything changes. A tile whose bytes
    // came out the same keeps its revision.
    void UpdateTilesInRegion(std::span<const uint8_t> pixels, int32_t width, int32_t x0, int32_t y0, int32_t x1,
                             int32_t y1);
};

}  // namespace zamo
