#include "io/ImageCodecs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "io/FileExtension.h"
#include "io/OpaqueAlpha.h"
#include "io/avif/AvifCodec.h"
#include "io/bmp/BmpCodec.h"
#include "io/dds/DdsCodec.h"
#include "io/exr/ExrCodec.h"
#include "io/gif/GifCodec.h"
#include "io/hdr/HdrCodec.h"
#include "io/ico/IcoCodec.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/png/PngCodec.h"
#include "io/pnm/PnmCodec.h"
#include "io/qoi/QoiCodec.h"
#include "io/tga/TgaCodec.h"
#include "io/tiff/TiffCodec.h"

namespace zamo::ImageCodecs {
namespace {

// No raster file the system reads is larger.
constexpr uint64_t MaxFileBytes = uint64_t{4} << 30;

using DecodeFn = RgbaImage (*)(std::span<const uint8_t> bytes);
// A decoder that may decline a file softly; the row's Decode then takes it.
using TryDecodeFn = std::optional<RgbaImage> (*)(std::span<const uint8_t> bytes);
using EncodeFn = std::vector<uint8_t> (*)(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                          const ImageSaveOptions* options);

// One raster codec as the dispatch sees it.
struct CodecRow {
    std::array<std::string_view, 4> Extensions;
    DecodeFn Decode;
    EncodeFn Encode;
    TryDecodeFn TryDecode = nullptr;
};

std::vector<uint8_t> EncodeJpegWithOptions(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                           const ImageSaveOptions* options) {
    const int32_t quality = options ? options->JpegQuality.value_or(92) : 92;
    return LibraryRasterCodec::EncodeJpeg(rgba, width, height, quality, ImageSaveOptions::RecordedPpi(options));
}

std::vector<uint8_t> EncodeWebpWithOptions(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                           const ImageSaveOptions* options) {
    const int32_t quality = options ? options->WebpQuality.value_or(92) : 92;
    const bool lossless = options ? options->WebpLossless.value_or(false) : false;
    return LibraryRasterCodec::EncodeWebp(rgba, width, height, quality, lossless);
}

// The row form of an encoder that reads no save options.
template <std::vector<uint8_t> (*Encode)(std::span<const uint8_t>, int32_t, int32_t)>
std::vector<uint8_t> WithoutOptions(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                    const ImageSaveOptions*) {
    return Encode(rgba, width, height);
}

constexpr CodecRow Codecs[] = {
    {{"png"}, LibraryRasterCodec::Decode, PngCodec::EncodeWithOptions},
    {{"jpg", "jpeg"}, LibraryRasterCodec::Decode, EncodeJpegWithOptions},
    {{"webp"}, LibraryRasterCodec::Decode, EncodeWebpWithOptions},
    {{"gif"}, LibraryRasterCodec::Decode, WithoutOptions<GifCodec::Encode>},
    // BMP variants the system's own reader declines go to the libraries.
    {{"bmp"}, LibraryRasterCodec::Decode, BmpCodec::Encode, BmpCodec::TryDecode},
    {{"ico"}, IcoCodec::Decode, WithoutOptions<IcoCodec::Encode>},
    {{"tga"}, TgaCodec::Decode, TgaCodec::Encode},
    {{"qoi"}, QoiCodec::Decode, WithoutOptions<QoiCodec::Encode>},
    // PnmKind in the options picks the variant, not the extension.
    {{"pnm", "pbm", "pgm", "ppm"}, PnmCodec::Decode, PnmCodec::Encode},
    {{"hdr"}, HdrCodec::Decode, WithoutOptions<HdrCodec::Encode>},
    {{"dds"}, DdsCodec::Decode, WithoutOptions<DdsCodec::Encode>},
    {{"tif", "tiff"}, TiffCodec::Decode, TiffCodec::Encode},
    {{"exr"}, ExrCodec::Decode, WithoutOptions<ExrCodec::Encode>},
    {{"avif"}, AvifCodec::Decode, WithoutOptions<AvifCodec::Encode>},
};

const CodecRow* FindCodec(std::string_view extension) {
    const std::string lower = ToLowerInvariant(extension);
    if (lower.empty()) return nullptr;
    for (const CodecRow& row : Codecs) {
        if (std::find(row.Extensions.begin(), row.Extensions.end(), lower) != row.Extensions.end()) return &row;
    }
    return nullptr;
}

}  // namespace

bool CanEncode(std::string_view extension) { return FindCodec(extension) != nullptr; }

RgbaImage LoadRgba(std::span<const uint8_t> bytes, std::string_view extension) {
    const CodecRow* row = FindCodec(extension);
    if (!row) return LibraryRasterCodec::Decode(bytes);
    if (row->TryDecode) {
        if (std::optional<RgbaImage> image = row->TryDecode(bytes)) return std::move(*image);
    }
    return row->Decode(bytes);
}

RgbaImage LoadRgbaFromPath(const std::filesystem::path& path) { return LoadRgbaToFitFromPath(path, 0, 0); }

RgbaImage LoadRgbaToFitFromPath(const std::filesystem::path& path, int32_t boxWidth, int32_t boxHeight) {
    const std::string extension(TrimLeadingDots(PathExtension(path.native())));
    const CodecRow* row = FindCodec(extension);
    // What the library decoders take alone is read from the file as they
    // decode it, so that a large PNG's compressed bytes are not held whole
    // beside its pixels; they also shrink a JPEG for the box.
    if (!row || (row->Decode == static_cast<DecodeFn>(LibraryRasterCodec::Decode) && !row->TryDecode)) {
        const FileReader file(path);
        if (file.Size() > MaxFileBytes)
            throw IoError("The file '" + path.string() + "' is larger than " + std::to_string(MaxFileBytes) +
                          " bytes.");
        const auto box = [](int32_t side) { return static_cast<uint32_t>(std::max(side, 0)); };
        return LibraryRasterCodec::DecodeToFit(file, box(boxWidth), box(boxHeight));
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(path, MaxFileBytes);
    return LoadRgba(bytes, extension);
}

namespace {

const CodecRow& EncoderOf(std::string_view extension) {
    const CodecRow* row = FindCodec(extension);
    if (!row) throw ZamoException("Unsupported output format: " + std::string(extension));
    return *row;
}

using PixelSource = std::function<SavedPixels()>;

// A file without alpha shows its transparent areas on white, as the
// canvas's checkerboard stands for, rather than in whatever colour (mostly
// black) the transparent pixels happen to hold. The pixels are asked for
// only for such a file.
bool FilledWithWhite(const PixelSource& pixels, std::string_view extension, const ImageSaveOptions* options) {
    if (ImageSaveOptions::KeepsTransparency(extension, options)) return false;
    const SavedPixels saved = pixels();
    return !saved.KnownOpaque && HasTransparency(saved.Rgba);
}

std::vector<uint8_t> Encode(const CodecRow& row, std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options, bool filledWithWhite) {
    if (filledWithWhite) return row.Encode(FlattenOntoWhite(rgba), width, height, options);
    return row.Encode(rgba, width, height, options);
}

// True when every pixel is opaque black or white, or clear (which a file
// without alpha makes white).
bool AllBlackOrWhite(std::span<const uint8_t> rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i + 3] == 0) continue;
        const uint8_t r = rgba[i];
        if (rgba[i + 3] != 255 || (r != 0 && r != 255) || rgba[i + 1] != r || rgba[i + 2] != r) return false;
    }
    return true;
}

// The checks of SaveLosses over pixels asked for once, by the first check
// that reads them; filledWithWhite answers the white fill's check when the
// caller has looked already.
std::vector<std::string> LossesOf(const PixelSource& pixels, std::string_view extension,
                                  const ImageSaveOptions* options, std::optional<bool> filledWithWhite) {
    std::optional<SavedPixels> made;
    const PixelSource saved = [&] {
        if (!made) made = pixels();
        return *made;
    };
    const auto rgba = [&] { return saved().Rgba; };
    std::vector<std::string> losses;
    if (filledWithWhite ? *filledWithWhite : FilledWithWhite(saved, extension, options))
        losses.emplace_back("Transparent areas are filled with white: this format stores no transparency.");
    // The grey and the black-and-white variants the save options choose.
    const bool png = EqualsIgnoreCase(extension, "png");
    const bool pnm = EqualsIgnoreCase(extension, "pnm") || EqualsIgnoreCase(extension, "pbm") ||
                     EqualsIgnoreCase(extension, "pgm") || EqualsIgnoreCase(extension, "ppm");
    const int32_t pngType = options ? options->PngColorType.value_or(0) : 0;
    const int32_t pnmKind = options ? options->PnmKind.value_or(0) : 0;
    if (((png && (pngType == 2 || pngType == 3)) || (pnm && pnmKind == 1)) && ShowsColour(rgba()))
        losses.emplace_back("Colours are stored as greys: these save options write one grey channel.");
    if (pnm && pnmKind == 2 && !AllBlackOrWhite(rgba()))
        losses.emplace_back("Colours and greys become black or white: these save options write one bit a pixel.");
    if (EqualsIgnoreCase(extension, "gif")) {
        const GifCodec::PaletteLosses gif = GifCodec::LossesOf(rgba());
        if (gif.PartialAlpha)
            losses.emplace_back(
                "Partly transparent pixels become fully transparent or opaque: this format stores transparency only "
                "as on or off.");
        if (gif.MergedColors)
            losses.emplace_back("Colours are reduced to a palette of at most 256: this format stores no more.");
    }
    return losses;
}

}  // namespace

std::vector<uint8_t> EncodeByExtension(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                                       std::string_view extension, const ImageSaveOptions* options) {
    const CodecRow& row = EncoderOf(extension);
    return Encode(row, rgba, width, height, options,
                  FilledWithWhite([rgba] { return SavedPixels{rgba}; }, extension, options));
}

std::vector<std::string> SaveLosses(std::span<const uint8_t> rgba, std::string_view extension,
                                    const ImageSaveOptions* options) {
    return LossesOf([rgba] { return SavedPixels{rgba}; }, extension, options, std::nullopt);
}

std::vector<std::string> SaveLosses(const PixelSource& pixels, std::string_view extension,
                                    const ImageSaveOptions* options) {
    return LossesOf(pixels, extension, options, std::nullopt);
}

EncodedFile EncodeWithLosses(SavedPixels pixels, int32_t width, int32_t height, std::string_view extension,
                             const ImageSaveOptions* options) {
    const CodecRow& row = EncoderOf(extension);
    const PixelSource source = [pixels] { return pixels; };
    const bool filledWithWhite = FilledWithWhite(source, extension, options);
    EncodedFile file;
    file.Losses = LossesOf(source, extension, options, filledWithWhite);
    file.Bytes = Encode(row, pixels.Rgba, width, height, options, filledWithWhite);
    return file;
}

std::vector<uint8_t> EncodePng(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    return PngCodec::EncodeWithOptions(rgba, width, height, nullptr);
}

}  // namespace zamo::ImageCodecs
