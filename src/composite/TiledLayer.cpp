/*
 * Builds and refreshes a sparse tile mirror of a dense RGBA layer, keeping tiles only where some
 * alpha is non-zero. FromDense records the layer's size and makes the first tiles;
 * UpdateTilesInRegion later brings a rectangle up to date, using the recorded size to clip it and
 * to shape new tiles. Both work in two phases: each square's result is computed, possibly in
 * parallel, into a slot of its own, and then one thread changes the map, since std::map does not
 * allow concurrent changes.
 */
#include "composite/TiledLayer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/Errors.h"
#include "core/Parallel.h"
#include "document/RgbaView.h"

namespace zamo {
namespace {

constexpr int32_t TileSize = Tile::Size;

// Rounds up, so a partly covered square counts: 256 pixels give 1 tile, 257 give (257 + 255) / 256
// = 2.
int32_t TileCount(int32_t pixels) { return pixels <= 0 ? 0 : (pixels + (TileSize - 1)) / TileSize; }

// Regions this large refresh their tiles in parallel.
constexpr int64_t ParallelPixels = 65536;

bool AnyAlpha(const uint8_t* rgba, size_t pixelCount) {
    // Eight pixels at a time: the alpha bytes of four words.
    constexpr uint64_t alphas = 0xFF000000FF000000ull;
    size_t i = 0;
    for (; i + 8 <= pixelCount; i += 8) {
        // Each word holds two pixels. The mask picks bytes 3 and 7, their alphas, in little-endian
        // order; memcpy makes the read valid at any alignment.
        uint64_t words[4];
        std::memcpy(words, rgba + i * 4, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & alphas) != 0) return true;
    }
    // The up to seven pixels left over are tested singly.
    for (; i < pixelCount; ++i) {
        if (rgba[i * 4 + 3] != 0) return true;
    }
    return false;
}

// Copies columns [cx0, cx1) of rows [cy0, cy1) of the square at (gx, gy) from
// the dense layer into the tile, writing only the rows that differ, and gives
// the tile a new revision when any did; true when any copied alpha is
// non-zero.
bool CopyIntoTile(Tile& tile, std::span<const uint8_t> pixels, int32_t width, int32_t gx, int32_t gy, int32_t cx0,
                  int32_t cx1, int32_t cy0, int32_t cy1) {
    bool visible = false;
    bool changed = false;
    const size_t bytes = static_cast<size_t>(cx1 - cx0) * 4;
    for (int32_t ly = cy0; ly < cy1; ++ly) {
        const uint8_t* src =
            pixels.data() +
            (static_cast<size_t>(gy + ly) * static_cast<size_t>(width) + static_cast<size_t>(gx + cx0)) * 4;
        uint8_t* dst = tile.Pixels.data() + static_cast<size_t>(ly) * tile.Stride() + static_cast<size_t>(cx0) * 4;
        // Comparing first is what lets an unchanged tile keep its revision, and with it whatever
        // was cached from it.
        if (std::memcmp(dst, src, bytes) != 0) {
            std::memcpy(dst, src, bytes);
            changed = true;
        }
        // After the copy dst equals src, so either could be scanned; the scans stop at the first
        // visible row.
        if (!visible) visible = AnyAlpha(dst, bytes / 4);
    }
    if (changed) tile.Revision = Tile::NextRevision();
    return visible;
}

void RequireBytes(std::span<const uint8_t> pixels, uint64_t needed) {
    if (pixels.size() < needed) throw ArgumentOutOfRangeError("pixels", "The pixel buffer is shorter than the layer.");
}

}  // namespace

bool Tile::HasAnyContent() const { return AnyAlpha(Pixels.data(), Pixels.size() / 4); }

// The pointer leads into the map. Adding or erasing other tiles leaves it valid; erasing this one
// does not.
const Tile* TiledLayer::Find(int32_t tileX, int32_t tileY) const {
    auto it = Tiles.find(KeyOf(tileX, tileY));
    return it == Tiles.end() ? nullptr : &it->second;
}

TiledLayer TiledLayer::FromDense(std::span<const uint8_t> pixels, int32_t width, int32_t height) {
    TiledLayer mirror;
    mirror.Width = width;
    mirror.Height = height;
    // A layer without area keeps the size it was given and has no tiles.
    if (width <= 0 || height <= 0) return mirror;
    const std::optional<ConstRgbaView> view = ConstRgbaView::Tight(pixels, width, height);
    if (!view) throw ArgumentOutOfRangeError("pixels", "The pixel buffer is shorter than the layer.");
    const size_t stride = view->Stride;
    const int32_t columns = TileCount(width);
    const int64_t count = int64_t{columns} * TileCount(height);
    // The squares in key order (row by row), each made apart; the map is
    // filled afterwards, on this thread.
    std::vector<std::optional<Tile>> squares(static_cast<size_t>(count));
    const auto make = [&](int64_t index) {
        // For a layer 600 wide there are 3 columns, so index 5 is column 2 of row 1: x0 = 512, y0
        // = 256, and w is 600 - 512 = 88.
        const int32_t x0 = static_cast<int32_t>(index % columns) * TileSize;
        const int32_t y0 = static_cast<int32_t>(index / columns) * TileSize;
        const int32_t w = std::min(TileSize, width - x0);
        const int32_t h = std::min(TileSize, height - y0);
        const auto row = [&](int32_t y) {
            return pixels.data() + static_cast<size_t>(y0 + y) * stride + size_t{4} * x0;
        };
        bool visible = false;
        // Visibility is settled before any allocation, so an empty square costs only the scan and
        // leaves its slot unset.
        for (int32_t y = 0; y < h && !visible; ++y) visible = AnyAlpha(row(y), static_cast<size_t>(w));
        if (!visible) return;
        // A fresh tile takes the rows as they are, without being zeroed first.
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> bytes;
        bytes.reserve(rowBytes * static_cast<size_t>(h));
        for (int32_t y = 0; y < h; ++y) bytes.insert(bytes.end(), row(y), row(y) + rowBytes);
        squares[static_cast<size_t>(index)].emplace(w, h, std::move(bytes));
    };
    // Each index writes only its own slot, so the tasks need no lock.
    ParallelFor(0, count, [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) make(i);
    });
    // The row sits in the key's high bits, so ascending indices give ascending keys and the hint
    // at the end of the map is right each time.
    for (int64_t i = 0; i < count; ++i) {
        std::optional<Tile>& square = squares[static_cast<size_t>(i)];
        if (square)
            mirror.Tiles.emplace_hint(mirror.Tiles.end(),
                                      KeyOf(static_cast<int32_t>(i % columns), static_cast<int32_t>(i / columns)),
                                      std::move(*square));
    }
    return mirror;
}

bool TiledLayer::CoversEverySquare(std::span<const uint8_t> pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || !ConstRgbaView::Tight(pixels, width, height)) return false;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y0 = 0; y0 < height; y0 += TileSize) {
        for (int32_t x0 = 0; x0 < width; x0 += TileSize) {
            const int32_t w = std::min(TileSize, width - x0);
            const int32_t h = std::min(TileSize, height - y0);
            bool visible = false;
            for (int32_t y = 0; y < h && !visible; ++y)
                visible = AnyAlpha(pixels.data() + static_cast<size_t>(y0 + y) * stride + size_t{4} * x0,
                                   static_cast<size_t>(w));
            // One empty square settles the answer, so the rest are not scanned.
            if (!visible) return false;
        }
    }
    return true;
}

void TiledLayer::UpdateTilesInRegion(std::span<const uint8_t> pixels, int32_t width, int32_t x0, int32_t y0, int32_t x1,
                                     int32_t y1) {
    if (width <= 0 || Height <= 0) return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    // Clipped to the buffer's row width as well as the mirrored width, so a narrower buffer is not
    // read past the end of its rows.
    const int32_t xr = std::min({Width, width, x1});
    const int32_t yb = std::min(Height, y1);
    if (x0 >= xr || y0 >= yb) return;
    // The last row is needed only up to xr: with width 300, yb 2 and xr 10, (300 + 10) * 4 = 1240
    // bytes are enough.
    RequireBytes(pixels,
                 (static_cast<uint64_t>(yb - 1) * static_cast<uint64_t>(width) + static_cast<uint64_t>(xr)) * 4);
    // The squares are independent: their bytes are compared and copied in
    // parallel, and the map changes afterwards, on this thread.
    struct Cell {
        // Gx and Gy are the square's corner in layer pixels; the Cx and Cy ranges are the part to
        // refresh, counted from that corner, ends exclusive.
        int64_t Key;
        int32_t Gx, Gy, Cx0, Cx1, Cy0, Cy1;
        // Points into the map, which must not lose this tile until the refresh is over.
        Tile* Existing;
        std::optional<Tile> Created;
        bool Keep = false;
    };
    std::vector<Cell> cells;
    for (int32_t ty = y0 / TileSize; ty < TileCount(yb); ++ty) {
        for (int32_t tx = x0 / TileSize; tx < TileCount(xr); ++tx) {
            const int32_t gx = tx * TileSize;
            const int32_t gy = ty * TileSize;
            // For x from 300 to 600, tile 1 (gx 256) refreshes columns 44 to 256 and tile 2 (gx
            // 512) columns 0 to 88.
            const int32_t cx0 = std::max(0, x0 - gx);
            const int32_t cx1 = std::min(TileSize, xr - gx);
            const int32_t cy0 = std::max(0, y0 - gy);
            const int32_t cy1 = std::min(TileSize, yb - gy);
            if (cx0 >= cx1 || cy0 >= cy1) continue;
            const int64_t key = KeyOf(tx, ty);
            auto it = Tiles.find(key);
            cells.push_back({key, gx, gy, cx0, cx1, cy0, cy1, it == Tiles.end() ? nullptr : &it->second, {}});
        }
    }
    const auto refresh = [&](Cell& cell) {
        if (cell.Existing) {
            // Pixels outside the rectangle can still hold the tile, so the whole tile is scanned,
            // but only when the copied part shows nothing.
            cell.Keep =
                CopyIntoTile(*cell.Existing, pixels, width, cell.Gx, cell.Gy, cell.Cx0, cell.Cx1, cell.Cy0, cell.Cy1) ||
                cell.Existing->HasAnyContent();
            return;
        }
        // An empty square gets a tile only when the layer shows something there.
        const size_t count = static_cast<size_t>(cell.Cx1 - cell.Cx0);
        for (int32_t ly = cell.Cy0; ly < cell.Cy1 && !cell.Keep; ++ly) {
            cell.Keep = AnyAlpha(pixels.data() + (static_cast<size_t>(cell.Gy + ly) * static_cast<size_t>(width) +
                                                  static_cast<size_t>(cell.Gx + cell.Cx0)) *
                                                     4,
                                 count);
        }
        if (!cell.Keep) return;
        // The new tile starts zeroed and takes the mirror's full extent of the square, so pixels
        // outside the rectangle keep the zeros that the absent tile stood for.
        cell.Created.emplace(std::min(TileSize, Width - cell.Gx), std::min(TileSize, Height - cell.Gy));
        CopyIntoTile(*cell.Created, pixels, width, cell.Gx, cell.Gy, cell.Cx0, cell.Cx1, cell.Cy0, cell.Cy1);
    };
    const int64_t area = static_cast<int64_t>(xr - x0) * (yb - y0);
    // A single cell cannot be divided among threads, whatever its area.
    if (cells.size() > 1 && area > ParallelPixels) {
        ParallelFor(0, static_cast<int64_t>(cells.size()), [&](int64_t from, int64_t to) {
            for (int64_t i = from; i < to; ++i) refresh(cells[static_cast<size_t>(i)]);
        });
    } else {
        for (Cell& cell : cells) refresh(cell);
    }
    // A cell has either an existing tile or possibly a created one, never both, so at most one of
    // these steps applies to it.
    for (Cell& cell : cells) {
        if (cell.Existing && !cell.Keep) Tiles.erase(cell.Key);
        if (cell.Created) Tiles.emplace(cell.Key, std::move(*cell.Created));
    }
}

}  // namespace zamo
