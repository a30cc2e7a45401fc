#include "io/exr/ExrHeaderProbe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/ByteOrder.h"
#include "core/Numerics.h"

namespace zamo {
namespace {

constexpr uint32_t Magic = 20000630;
constexpr uint32_t TiledFlag = 0x200;
// Deep data and multi-part files lay their chunks out differently.
constexpr uint32_t DeepFlag = 0x800;
constexpr uint32_t MultipartFlag = 0x1000;
// Attribute, type and channel names are at most 255 bytes before their NUL.
constexpr size_t MaxNameBytes = 256;

// Scanlines per chunk of each compression code; unknown codes count as the
// largest block of any compression.
uint64_t LinesPerChunk(uint8_t compression) {
    switch (compression) {
        case 0:
        case 1:
        case 2: return 1;  // none, RLE, ZIPS
        case 3:
        case 5: return 16;  // ZIP, PXR24
        case 4:
        case 6:
        case 7:
        case 8: return 32;    // PIZ, B44, B44A, DWAA
        default: return 256;  // DWAB and anything newer
    }
}

// A NUL-terminated name at `offset`, advancing past its NUL.
bool ReadName(std::span<const uint8_t> bytes, uint64_t& offset, std::string_view& name) {
    if (offset >= bytes.size()) return false;
    const size_t limit = static_cast<size_t>(std::min<uint64_t>(MaxNameBytes, bytes.size() - offset));
    const uint8_t* start = bytes.data() + offset;
    const void* nul = std::memchr(start, 0, limit);
    if (!nul) return false;
    name = std::string_view(reinterpret_cast<const char*>(start),
                            static_cast<size_t>(static_cast<const uint8_t*>(nul) - start));
    offset += name.size() + 1;
    return true;
}

struct ChannelBytes {
    uint64_t PerPixel = 0;
    bool Subsampled = false;
    int32_t Count = 0;
    bool HasAlpha = false;
    int32_t MaxBits = 0;
};

// The bytes of one pixel over every channel of a chlist value, ignoring
// subsampling (which only makes channels smaller); none when it does not parse.
std::optional<ChannelBytes> ChannelListBytes(std::span<const uint8_t> list) {
    uint64_t offset = 0;
    ChannelBytes bytes;
    for (;;) {
        std::string_view name;
        if (!ReadName(list, offset, name)) return std::nullopt;
        if (name.empty()) return bytes;
        uint32_t type = 0, xSampling = 0, ySampling = 0;
        if (!TryLoadU32LE(list, offset, type) || !TryLoadU32LE(list, offset + 8, xSampling) ||
            !TryLoadU32LE(list, offset + 12, ySampling))
            return std::nullopt;
        offset += 16;                         // type, linear flag, reserved, x and y sampling
        bytes.PerPixel += type == 1 ? 2 : 4;  // HALF, else UINT or FLOAT
        bytes.MaxBits = std::max(bytes.MaxBits, type == 1 ? 16 : 32);
        bytes.HasAlpha |= name == "A" || name.ends_with(".A");
        bytes.Count = bytes.Count < INT32_MAX ? bytes.Count + 1 : bytes.Count;
        bytes.Subsampled |= xSampling != 1 || ySampling != 1;
    }
}

uint64_t SaturatingProduct(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return CheckedMultiply(a, b, product) ? product : UINT64_MAX;
}

}  // namespace

ExrHeaderProbe::Result ExrHeaderProbe::Read(std::span<const uint8_t> bytes, ExrHeaderProbe& probe) {
    uint32_t magic = 0, version = 0;
    if (!TryLoadU32LE(bytes, 0, magic) || magic != Magic) return Result::NotExr;
    if (!TryLoadU32LE(bytes, 4, version)) return Result::Damaged;

    bool hasWindow = false;
    std::optional<ChannelBytes> pixelBytes;
    uint8_t compression = 0;
    uint64_t tileWidth = 0, tileHeight = 0;
    uint64_t offset = 8;
    for (;;) {
        std::string_view name, type;
        if (!ReadName(bytes, offset, name)) return Result::Damaged;
        if (name.empty()) break;
        uint32_t size = 0;
        if (!ReadName(bytes, offset, type) || !TryLoadU32LE(bytes, offset, size)) return Result::Damaged;
        offset += 4;
        const std::span<const uint8_t> value = SubSpan(bytes, offset, size);
        if (value.size() != size) return Result::Damaged;
        offset += size;
        if (name == "dataWindow" && type == "box2i" && size == 16) {
            probe.XMin = static_cast<int32_t>(LoadU32LE(value.data()));
            probe.YMin = static_cast<int32_t>(LoadU32LE(value.data() + 4));
            probe.XMax = static_cast<int32_t>(LoadU32LE(value.data() + 8));
            probe.YMax = static_cast<int32_t>(LoadU32LE(value.data() + 12));
            hasWindow = true;
        } else if (name == "channels" && type == "chlist") {
            pixelBytes = ChannelListBytes(value);
        } else if (name == "compression" && size == 1) {
            compression = value[0];
        } else if (name == "tiles" && type == "tiledesc" && size == 9) {
            tileWidth = LoadU32LE(value.data());
            tileHeight = LoadU32LE(value.data() + 4);
        }
    }
    if (!hasWindow || !pixelBytes) return Result::Damaged;
    probe.Channels = pixelBytes->Count;
    probe.HasAlpha = pixelBytes->HasAlpha;
    probe.BitsPerChannel = pixelBytes->MaxBits;

    const int64_t width = int64_t{probe.XMax} - probe.XMin + 1, height = int64_t{probe.YMax} - probe.YMin + 1;
    if (width > 0 && height > 0) {
        const auto w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
        const uint64_t pixels = (version & TiledFlag) ? SaturatingProduct(tileWidth, tileHeight)
                                                      : SaturatingProduct(w, std::min(h, LinesPerChunk(compression)));
        probe.ChunkBytes = SaturatingProduct(pixels, pixelBytes->PerPixel);
        if ((version & (TiledFlag | DeepFlag | MultipartFlag)) == 0) {
            probe.Lines = LinesPerChunk(compression);
            probe.ScanlineChunks = (h + probe.Lines - 1) / probe.Lines;
            probe.TableOffset = offset;
            probe.Uncompressed = compression == 0;
            probe.Subsampled = pixelBytes->Subsampled;
            probe.PixelBytes = pixelBytes->PerPixel;
        }
    }
    return Result::Read;
}

std::optional<std::string> ExrHeaderProbe::ChunkTableFault(std::span<const uint8_t> bytes) const {
    const uint64_t tableEnd = TableOffset + ScanlineChunks * 8;
    const auto width = static_cast<uint64_t>(int64_t{XMax} - XMin + 1);
    for (uint64_t i = 0; i < ScanlineChunks; ++i) {
        const std::string chunk = "chunk " + std::to_string(i);
        uint64_t start = 0;
        uint32_t line = 0, dataBytes = 0;
        // Each chunk starts with its first line and its data size.
        if (!TryLoadU64LE(bytes, TableOffset + i * 8, start) || !RangeFits(start, 8, bytes.size()) ||
            !TryLoadU32LE(bytes, start, line) || !TryLoadU32LE(bytes, start + 4, dataBytes) ||
            !RangeFits(start + 8, dataBytes, bytes.size()))
            return chunk + " lies beyond the end of the data";
        if (start < tableEnd) return chunk + " starts inside the header";
        const int64_t first = int64_t{YMin} + static_cast<int64_t>(i * Lines);
        if (static_cast<int32_t>(line) != first)
            return chunk + " holds line " + std::to_string(static_cast<int32_t>(line)) + " instead of " +
                   std::to_string(first);
        // Stored data is never larger than its pixels (the library keeps a
        // chunk raw when compressing would grow it), and raw data is exactly them.
        const uint64_t rows = std::min<uint64_t>(Lines, static_cast<uint64_t>(int64_t{YMax} - first + 1));
        const uint64_t pixelBytes = SaturatingProduct(SaturatingProduct(rows, width), PixelBytes);
        if (dataBytes > pixelBytes || (Uncompressed && !Subsampled && dataBytes != pixelBytes))
            return chunk + " declares " + std::to_string(dataBytes) + " bytes for " + std::to_string(pixelBytes) +
                   " bytes of pixels";
    }
    return std::nullopt;
}

}  // namespace zamo
