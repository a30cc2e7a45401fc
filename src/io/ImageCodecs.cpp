#include "io/ImageCodecs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "io/FileExtension.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/png/PngCodec.h"

namespace zamo::ImageCodecs {
namespace {

// No raster file the system reads is larger.
constexpr uint64_t MaxFileBytes = uint64_t{4} << 30;

using DecodeFn = RgbaImage (*)(std::span<const uint8_t> bytes);
// A decoder that may decline a file softly; the row's Decode then takes it.
using TryDecodeFn = std::optional<RgbaImage> (*)(std::span<const uint8_t> bytes);
using EncodeFn = std::vector<uint8_t> (*)(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                          const ImageSaveOptions* options);

// One raster codec as the dispatch sees it. A codec whose entry points are
// still null has not landed yet, and the dispatch says so.
struct CodecRow {
    std::string_view Name;
    std::array<std::string_view, 4> Extensions;
    DecodeFn Decode = nullptr;
    EncodeFn Encode = nullptr;
    TryDecodeFn TryDecode = nullptr;
};

std::vector<uint8_t> EncodeJpegWithOptions(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                           const ImageSaveOptions* options) {
    const int32_t quality = options ? options->JpegQuality.value_or(92) : 92;
    return LibraryRasterCodec::EncodeJpeg(rgba, width, height, quality);
}

std::vector<uint8_t> EncodeWebpWithOptions(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                           const ImageSaveOptions* options) {
    const int32_t quality = options ? options->WebpQuality.value_or(92) : 92;
    const bool lossless = options ? options->WebpLossless.value_or(false) : false;
    return LibraryRasterCodec::EncodeWebp(rgba, width, height, quality, lossless);
}

constexpr CodecRow Codecs[] = {
    {"PNG", {"png"}, LibraryRasterCodec::Decode, PngCodec::EncodeWithOptions},
    {"JPEG", {"jpg", "jpeg"}, LibraryRasterCodec::Decode, EncodeJpegWithOptions},
    {"WebP", {"webp"}, LibraryRasterCodec::Decode, EncodeWebpWithOptions},
    // Encode: GifCodec::Encode (no options).
    {"GIF", {"gif"}, LibraryRasterCodec::Decode, nullptr},
    // TryDecode: BmpCodec::TryDecode, declining to LibraryRasterCodec::Decode;
    // Encode: BmpCodec::Encode (options).
    {"BMP", {"bmp"}},
    // IcoCodec::Decode, IcoCodec::Encode (no options).
    {"ICO", {"ico"}},
    // TgaCodec::Decode, TgaCodec::Encode (options).
    {"TGA", {"tga"}},
    // QoiCodec::Decode, QoiCodec::Encode (no options).
    {"QOI", {"qoi"}},
    // PnmCodec::Decode, PnmCodec::Encode (options; PnmKind picks the variant).
    {"PNM", {"pnm", "pbm", "pgm", "ppm"}},
    // HdrCodec::Decode, HdrCodec::Encode (no options).
    {"HDR", {"hdr"}},
    // DdsCodec::Decode, DdsCodec::Encode (no options).
    {"DDS", {"dds"}},
    // TiffCodec::Decode, TiffCodec::Encode (options).
    {"TIFF", {"tif", "tiff"}},
    // ExrCodec::Decode, ExrCodec::Encode (no options).
    {"EXR", {"exr"}},
    // AvifCodec::Decode, AvifCodec::Encode (no options).
    {"AVIF", {"avif"}},
};

const CodecRow* FindCodec(std::string_view extension) {
    const std::string lower = ToLowerInvariant(extension);
    if (lower.empty()) return nullptr;
    for (const CodecRow& row : Codecs) {
        if (std::find(row.Extensions.begin(), row.Extensions.end(), lower) != row.Extensions.end()) return &row;
    }
    return nullptr;
}

[[noreturn]] void ThrowNotImplemented(const CodecRow& row) {
    throw ZamoException(std::string(row.Name) + " is not implemented yet.");
}

}  // namespace

RgbaImage LoadRgba(std::span<const uint8_t> bytes, std::string_view extension) {
    const CodecRow* row = FindCodec(extension);
    if (!row) return LibraryRasterCodec::Decode(bytes);
    if (row->TryDecode) {
        if (std::optional<RgbaImage> image = row->TryDecode(bytes)) return std::move(*image);
    }
    if (!row->Decode) ThrowNotImplemented(*row);
    return row->Decode(bytes);
}

RgbaImage LoadRgbaFromPath(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path, MaxFileBytes);
    return LoadRgba(bytes, TrimLeadingDots(PathExtension(path.native())));
}

std::vector<uint8_t> EncodeByExtension(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                       std::string_view extension, const ImageSaveOptions* options) {
    const CodecRow* row = FindCodec(extension);
    if (!row) throw ZamoException("Unsupported output format: " + std::string(extension));
    if (!row->Encode) ThrowNotImplemented(*row);
    return row->Encode(rgba, width, height, options);
}

std::vector<uint8_t> EncodePng(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    return PngCodec::EncodeWithOptions(rgba, width, height, nullptr);
}

}  // namespace zamo::ImageCodecs
