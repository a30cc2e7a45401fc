/*
 * Reads and writes tile files, which hold a layer's pixels as text-headed records of planar tiles.
 * A reader takes the header from ParseTileHeader and a layout from LayoutFor, then hands both to
 * ParseVersTiles, which lists the records in file order before unpacking them in parallel onto one
 * canvas-size buffer. EncodeTiles goes the other way, asking a callback for each cell and joining
 * the packed tiles in row order. Both directions share the plane order and the flag byte that
 * opens an LZF record, so a change to either must be made on both sides.
 */
#include "io/kra/KraTiles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/LargeBuffer.h"
#include "core/Parallel.h"
#include "core/Unicode.h"
#include "io/LzfCodec.h"
#include "io/kra/KraText.h"

namespace zamo::kra {
namespace {

using KraText::ParseInteger;

// Only this many leading bytes are searched for the DATA mark and the header lines, so a large
// file without the mark is refused quickly.
constexpr size_t HeaderWindow = 2048;
// With the largest accepted pixel size, 20, this holds one unpacked tile to 1024 x 1024 x 20
// bytes, or 20 MiB for each scratch buffer.
constexpr int32_t MaxTileEdge = 1024;

// Accepts more sizes than LayoutFor can turn into pixels: 5, 10, 16 and 20 pass here, yet their
// tiles are only checked for damage and not drawn.
bool IsFormatPixelSize(int64_t size) {
    for (const int64_t known : {1, 2, 4, 5, 8, 10, 16, 20})
        if (size == known) return true;
    return false;
}

int32_t OutputChannels(KraTileLayout layout) { return layout == KraTileLayout::Single8 ? 1 : 4; }

// Writes one cell of a raw planar tile as an output pixel.
void ConvertCell(KraTileLayout layout, const uint8_t* tile, size_t plane, size_t cell, uint8_t* out) {
    // Byte p of all cells lies together in plane p. In a 64 x 64 tile a plane is 4096 bytes, so
    // byte 2 of cell 10 is at 2 * 4096 + 10 = 8202.
    const auto at = [&](size_t p) { return tile[p * plane + cell]; };
    switch (layout) {
        case KraTileLayout::Bgra8: out[0] = at(2), out[1] = at(1), out[2] = at(0), out[3] = at(3); break;
        // The high byte of a little-endian 16-bit value sits in the odd plane. Taking it alone
        // narrows to 8 bits by truncation, so 0x80FF becomes 0x80.
        case KraTileLayout::Bgra16: out[0] = at(5), out[1] = at(3), out[2] = at(1), out[3] = at(7); break;
        case KraTileLayout::GrayA8: out[0] = out[1] = out[2] = at(0), out[3] = at(1); break;
        case KraTileLayout::GrayA16: out[0] = out[1] = out[2] = at(1), out[3] = at(3); break;
        case KraTileLayout::Single8: out[0] = at(0); break;
        case KraTileLayout::Unsupported: break;
    }
}

void FillDefault(std::vector<uint8_t>& pixels, int32_t pixelSize, KraTileLayout layout,
                 std::span<const uint8_t> value) {
    if (layout == KraTileLayout::Single8) {
        std::fill(pixels.begin(), pixels.end(), value.empty() ? 0 : value[0]);
        return;
    }
    std::array<uint8_t, 4> rgba{};
    if (pixelSize == 2 && value.size() >= 2) {
        rgba = {value[0], value[0], value[0], value[1]};
    } else if (value.size() >= 4) {
        rgba = {value[2], value[1], value[0], value[3]};
    } else {
        // A value too short to give four channels leaves the buffer as it was.
        return;
    }
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::memcpy(pixels.data() + i, rgba.data(), 4);
}

}  // namespace

std::optional<KraTileHeader> ParseTileHeader(std::span<const uint8_t> bytes) {
    const std::string_view window(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), HeaderWindow));
    const size_t data = window.find("DATA");
    if (data == std::string_view::npos) return std::nullopt;
    KraTileHeader header;
    size_t lineStart = 0;
    // Runs through the line that holds DATA, so the keys may stand in any order before it. When a
    // key is repeated, the last one counts.
    while (lineStart <= data) {
        size_t lineEnd = window.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = window.size();
        const std::vector<std::string_view> pieces = KraText::Words(window.substr(lineStart, lineEnd - lineStart));
        if (pieces.size() >= 2) {
            const std::optional<int64_t> value = ParseInteger(pieces[1]);
            // The clamp keeps an out-of-range number out of range when it is narrowed to 32 bits:
            // 4294967360 would wrap to a valid 64, but becomes 1025 and is refused below. A value
            // that does not parse takes the default.
            if (pieces[0] == "TILEWIDTH")
                header.TileWidth = value ? static_cast<int32_t>(std::clamp<int64_t>(*value, -1, MaxTileEdge + 1)) : 64;
            if (pieces[0] == "TILEHEIGHT")
                header.TileHeight = value ? static_cast<int32_t>(std::clamp<int64_t>(*value, -1, MaxTileEdge + 1)) : 64;
            if (pieces[0] == "PIXELSIZE")
                header.PixelSize = value ? static_cast<int32_t>(std::clamp<int64_t>(*value, -1, 64)) : 4;
        }
        lineStart = lineEnd + 1;
    }
    if (header.TileWidth < 1 || header.TileWidth > MaxTileEdge || header.TileHeight < 1 ||
        header.TileHeight > MaxTileEdge || !IsFormatPixelSize(header.PixelSize))
        return std::nullopt;
    // The records start after the line feed that ends the DATA line. A short file that stops on
    // that line gets its own end as the start, and so has no records.
    const size_t lineFeed = window.find('\n', data);
    header.DataStart = lineFeed == std::string_view::npos ? window.size() : lineFeed + 1;
    return header;
}

// Expects a header that ParseTileHeader accepted, since its tile sizes are used as divisors and
// for the scratch size, and canvas sizes that are not negative. Damage does not discard the image:
// the flag is set and the tiles read up to then are still drawn.
std::optional<KraTileImage> ParseVersTiles(std::span<const uint8_t> bytes, const KraTileHeader& header,
                                           KraTileLayout layout, int32_t canvasWidth, int32_t canvasHeight, int32_t x,
                                           int32_t y, std::optional<std::span<const uint8_t>> defaultPixel) {
    KraTileImage image;
    const int32_t channels = OutputChannels(layout);
    // A canvas of layer size takes its pages on all cores (in huge pages
    // where the system gives them) rather than a fault at a time.
    image.Pixels = NewLargeBuffer(static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight) * channels);
    // Must come before the tiles are laid down, as they overwrite it where they fall.
    if (defaultPixel) FillDefault(image.Pixels, header.PixelSize, layout, *defaultPixel);

    const size_t plane = static_cast<size_t>(header.TileWidth) * static_cast<size_t>(header.TileHeight);
    const size_t tileBytes = plane * static_cast<size_t>(header.PixelSize);
    // The records are read in order first, which decides what is damaged and
    // what the budget lets through; their tiles are then unpacked on the
    // thread pool, in order where two records fall on the same tile.
    struct Record {
        int64_t X, Y;
        std::span<const uint8_t> Body;
        bool Lzf;
    };
    std::vector<Record> records;
    // Every record costs a clear of the scratch tile; a file of many tiny
    // records may not buy more of that than the canvas could ever need.
    uint64_t budget = static_cast<uint64_t>(image.Pixels.size()) * 8 + (uint64_t{64} << 20);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t position = header.DataStart;
    while (position < bytes.size()) {
        const size_t lineFeed = text.find('\n', position);
        if (lineFeed == std::string_view::npos) break;
        const std::string_view line = Trim(text.substr(position, lineFeed - position));
        const size_t next = lineFeed + 1;
        std::vector<std::string_view> pieces;
        // Unlike Words, this split keeps empty pieces so that each field holds its place: in
        // "0,,LZF,9" the length is still the fourth piece, and the empty second one reads as 0.
        for (size_t start = 0;;) {
            const size_t comma = line.find(',', start);
            pieces.push_back(
                line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (line.empty() || pieces.size() < 4) {
            position = next;
            continue;
        }
        const int64_t tileX = ParseInteger(pieces[0]).value_or(0);
        const int64_t tileY = ParseInteger(pieces[1]).value_or(0);
        const std::string_view compression = Trim(pieces[2]);
        const int64_t length = std::max<int64_t>(ParseInteger(pieces[3]).value_or(0), 0);
        // next is at most bytes.size(), so the subtraction cannot wrap.
        if (static_cast<uint64_t>(length) > bytes.size() - next) {
            image.Damaged = true;
            break;
        }
        const std::span<const uint8_t> body = bytes.subspan(next, static_cast<size_t>(length));
        // The body is skipped by its length and not searched, since packed data may itself contain
        // line feeds.
        position = next + static_cast<size_t>(length);
        // The unpacking below reads the first byte of an LZF body, so an empty one must not reach
        // the list. Its place keeps the default pixel.
        if (compression == "LZF" && body.empty()) continue;
        // For a 1000 x 1000 canvas of 4 channels the budget is 32,000,000 + 67,108,864 =
        // 99,108,864 bytes, which lets through 6,049 tiles of 16,384 bytes.
        if (budget < tileBytes) {
            image.Damaged = true;
            break;
        }
        budget -= tileBytes;
        records.push_back({tileX, tileY, body, compression == "LZF"});
    }

    // Unpacks one record's tile into the scratch and lays the part of it that
    // falls on the canvas; false when its data came out short.
    const auto unpack = [&](const Record& record, std::vector<uint8_t>& tile) {
        // The scratch is reused from record to record, so without the clear a short record would
        // show the tile before it.
        std::fill(tile.begin(), tile.end(), 0);
        bool whole = true;
        // The first byte of an LZF record is 1 when the rest is compressed; with another value the
        // rest is taken as raw planes.
        if (record.Lzf && record.Body[0] == 1) {
            whole = LzfCodec::Decompress(record.Body.subspan(1), tile) >= tileBytes;
        } else {
            const std::span<const uint8_t> raw = record.Lzf ? record.Body.subspan(1) : record.Body;
            std::copy_n(raw.begin(), std::min(raw.size(), tileBytes), tile.begin());
        }
        // Comes after the decompression on purpose, so that a layout that cannot be drawn still
        // reports short data.
        if (layout == KraTileLayout::Unsupported) return whole;
        const int64_t originX = int64_t{x} + record.X;
        const int64_t originY = int64_t{y} + record.Y;
        // Clips the tile to the canvas. On a canvas 100 wide, a 64-wide tile at -10 gives columns
        // 10 to 63, and one at 64 gives columns 0 to 35.
        const int64_t firstColumn = std::max<int64_t>(0, -originX);
        const int64_t endColumn = std::min<int64_t>(header.TileWidth, int64_t{canvasWidth} - originX);
        const int64_t firstRow = std::max<int64_t>(0, -originY);
        const int64_t endRow = std::min<int64_t>(header.TileHeight, int64_t{canvasHeight} - originY);
        for (int64_t j = firstRow; j < endRow; ++j)
            for (int64_t k = firstColumn; k < endColumn; ++k) {
                const size_t cell = static_cast<size_t>(k + j * header.TileWidth);
                const size_t pixel =
                    static_cast<size_t>((originY + j) * canvasWidth + originX + k) * static_cast<size_t>(channels);
                ConvertCell(layout, tile.data(), plane, cell, image.Pixels.data() + pixel);
            }
        return whole;
    };
    // Tiles on the grid of their own size never share a pixel unless two
    // records name the same place; such files are unpacked in order.
    std::set<std::pair<int64_t, int64_t>> places;
    // With 64 x 64 tiles, records at (0, 0) and (64, 0) are apart, while one at (32, 0) would
    // overlap both. The first such record, or a repeated place, settles the answer.
    bool apart = true;
    for (const Record& record : records) {
        apart = apart && record.X % header.TileWidth == 0 && record.Y % header.TileHeight == 0 &&
                places.insert({record.X, record.Y}).second;
        if (!apart) break;
    }
    std::atomic<bool> short_{false};
    // When records may overlap, the last argument is the full record count, which keeps them in
    // one range so that later records overwrite earlier ones. It is at least 1 even with no
    // records.
    ParallelFor(
        0, static_cast<int64_t>(records.size()),
        [&](int64_t begin, int64_t end) {
            // One scratch tile per range, so that threads never unpack into the same buffer.
            std::vector<uint8_t> tile(tileBytes);
            for (int64_t i = begin; i < end; ++i)
                if (!unpack(records[static_cast<size_t>(i)], tile)) short_.store(true, std::memory_order_relaxed);
        },
        apart ? 8 : std::max<int64_t>(1, static_cast<int64_t>(records.size())));
    if (short_.load()) image.Damaged = true;
    return image;
}

std::vector<uint8_t> EncodeTiles(int32_t pixelSize, int64_t left, int64_t top, int64_t right, int64_t bottom,
                                 const std::function<void(int64_t, int64_t, uint8_t*)>& cell,
                                 std::span<const uint8_t> omitted) {
    constexpr int64_t Edge = 64;
    constexpr size_t Plane = Edge * Edge;
    // Rounds down to a multiple of 64 for negative positions too: 63 gives 0 and -1 gives -64.
    // Plain division would send -1 to tile 0 and lose the cells left of or above the origin.
    const auto floorTile = [](int64_t v) { return (v >= 0 ? v / Edge : -((-v + Edge - 1) / Edge)) * Edge; };
    // When omitted is not exactly one cell long, nothing compares equal, so a tile with at least
    // one cell inside the rectangle is written.
    const bool comparable = omitted.size() == static_cast<size_t>(pixelSize);
    // Each row of tiles is encoded on the thread pool into records of its
    // own, which are joined in order.
    const int64_t firstRow = floorTile(top);
    // With top -1 and bottom 65, firstRow is -64 and (129 + 63) / 64 gives 3 rows, at -64, 0 and
    // 64. An empty span gives none, and the file is then just a header.
    const int64_t rows = bottom > firstRow ? (bottom - firstRow + Edge - 1) / Edge : 0;
    std::vector<std::string> records(static_cast<size_t>(rows));
    std::vector<size_t> counts(static_cast<size_t>(rows), 0);
    ParallelFor(0, rows, [&](int64_t begin, int64_t end) {
        std::vector<uint8_t> tile(Plane * static_cast<size_t>(pixelSize));
        std::vector<uint8_t> value(static_cast<size_t>(pixelSize));
        for (int64_t row = begin; row < end; ++row) {
            const int64_t ty = firstRow + row * Edge;
            std::string& out = records[static_cast<size_t>(row)];
            for (int64_t tx = floorTile(left); tx < right; tx += Edge) {
                // Cells of an edge tile that lie outside the rectangle are never asked for and
                // stay zero.
                std::fill(tile.begin(), tile.end(), 0);
                bool content = false;
                for (int64_t r = 0; r < Edge; ++r) {
                    const int64_t cy = ty + r;
                    if (cy < top || cy >= bottom) continue;
                    for (int64_t c = 0; c < Edge; ++c) {
                        const int64_t cx = tx + c;
                        if (cx < left || cx >= right) continue;
                        cell(cx, cy, value.data());
                        const size_t at = static_cast<size_t>(r * Edge + c);
                        bool same = comparable;
                        for (int32_t p = 0; p < pixelSize; ++p) {
                            tile[static_cast<size_t>(p) * Plane + at] = value[p];
                            same = same && value[p] == omitted[static_cast<size_t>(p)];
                        }
                        content = content || !same;
                    }
                }
                // A reader shows the default pixel where no tile is stored, so omitted has to
                // match the default the layer is read with.
                if (!content) continue;
                const std::vector<uint8_t> packed = LzfCodec::Compress(tile);
                // The length counts the flag byte as well: 500 packed bytes at tile (0, 64) give
                // the line "0,64,LZF,501".
                out +=
                    std::to_string(tx) + "," + std::to_string(ty) + ",LZF," + std::to_string(packed.size() + 1) + "\n";
                out += '\1';
                out.append(reinterpret_cast<const char*>(packed.data()), packed.size());
                ++counts[static_cast<size_t>(row)];
            }
        }
    });
    // The DATA line carries the number of records, which is known only once all rows are encoded,
    // so the head is built last.
    size_t count = 0;
    size_t bytes = 0;
    for (size_t row = 0; row < records.size(); ++row) {
        count += counts[row];
        bytes += records[row].size();
    }
    const std::string head = "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE " + std::to_string(pixelSize) +
                             "\nDATA " + std::to_string(count) + "\n";
    std::vector<uint8_t> file(head.begin(), head.end());
    file.reserve(head.size() + bytes);
    for (const std::string& row : records) file.insert(file.end(), row.begin(), row.end());
    return file;
}

}  // namespace zamo::kra

namespace zamo::kra {

KraTileLayout LayoutFor(int32_t pixelSize, std::string_view colorSpace) {
    const bool gray = StartsWithIgnoreCase(colorSpace, "GRAY");
    // An F marks a floating-point space unless the name begins with one: "RGBAF16" at 8 bytes
    // gives Unsupported, while "RGBA16" gives Bgra16. Sizes 1 and 2 are settled without the name.
    const bool floating = colorSpace.find('F') != std::string_view::npos && !StartsWithIgnoreCase(colorSpace, "F");
    switch (pixelSize) {
        case 1: return KraTileLayout::Single8;
        case 2: return KraTileLayout::GrayA8;
        case 4:
            if (gray) return floating ? KraTileLayout::Unsupported : KraTileLayout::GrayA16;
            return KraTileLayout::Bgra8;
        case 8: return gray || floating ? KraTileLayout::Unsupported : KraTileLayout::Bgra16;
        default: return KraTileLayout::Unsupported;
    }
}

}  // namespace zamo::kra
