#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where the pixels of an <image> (and of feImage) come from. The library
// reads no files and links no raster codec of its own: the layer above that
// has both installs a loader, and without one only embedded SVG images draw.
// References are confined here: a data: URI, or a path relative to the
// document's folder that stays inside it. Absolute paths, paths climbing
// above the folder and network addresses are never handed to the loader.
namespace zamo::svg {

// Straight-alpha RGBA8, rows top to bottom.
struct SvgRasterImage {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;
};

class ISvgImageLoader {
public:
    virtual ~ISvgImageLoader() = default;
    // PNG, JPEG, WebP or GIF bytes, told apart by their signature; nothing
    // when they are none of these or do not decode.
    virtual std::optional<SvgRasterImage> DecodeRaster(std::span<const uint8_t> bytes) const = 0;
    // The bytes of a file inside the folder (relative already checked not to
    // climb out of it); nothing when it is missing, unreadable, too large,
    // or leaves the folder through a link.
    virtual std::optional<std::vector<uint8_t>> ReadBeside(const std::filesystem::path& folder,
                                                           const std::filesystem::path& relative) const = 0;
};

namespace SvgImageSource {

// Files and data URIs larger than this are not read.
inline constexpr uint64_t MaxImageBytes = uint64_t{64} << 20;
// Decoded images of more pixels than this are not drawn.
inline constexpr int64_t MaxImagePixels = int64_t{1} << 26;

void SetLoader(std::shared_ptr<const ISvgImageLoader> loader);
std::shared_ptr<const ISvgImageLoader> Loader();

enum class HrefKind : uint8_t { Data, Relative, Absolute, AboveFolder, Network, Empty };
HrefKind Classify(std::string_view href);
// Why a reference is never read, as a capability note's reason; nothing
// for data URIs and relative paths.
std::optional<std::string> RefusalReason(std::string_view href);

struct DataUri {
    std::string MediaType;  // lower case, without parameters; may be empty
    std::vector<uint8_t> Bytes;
};
// A data: URI's bytes (base64 with white space allowed, or percent-escaped
// text); nothing when it is malformed or larger than MaxImageBytes.
std::optional<DataUri> DecodeDataUri(std::string_view href);

// Bytes inflated when they are a gzip stream (an SVG font's documents may
// be), else as they are; nothing when the stream does not inflate.
std::optional<std::vector<uint8_t>> InflateIfCompressed(std::span<const uint8_t> bytes);

// What a reference holds once fetched: raster pixels or SVG markup (a
// gzip-compressed SVG already inflated).
struct FetchedImage {
    std::shared_ptr<const SvgRasterImage> Raster;
    std::optional<std::string> Markup;
};
struct FetchResult {
    std::optional<FetchedImage> Image;
    std::string Failure;  // why nothing came, when Image is empty
};
// Resolves and decodes the reference; a relative path needs the folder.
FetchResult Fetch(std::string_view href, const std::optional<std::filesystem::path>& folder);

}  // namespace SvgImageSource
}  // namespace zamo::svg
