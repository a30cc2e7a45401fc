#include "engine/SvgImageLoader.h"

#include <algorithm>

#include "core/Files.h"
#include "io/library/LibraryRasterCodec.h"

namespace zamo {

void SvgImageLoader::Install() { svg::SvgImageSource::SetLoader(std::make_shared<const SvgImageLoader>()); }

std::optional<svg::SvgRasterImage> SvgImageLoader::DecodeRaster(std::span<const uint8_t> bytes) const {
    // The formats an SVG image takes (PNG, JPEG, GIF, WebP; BMP besides),
    // chosen by the data's signature: the editor's other codecs stay out of
    // a program that draws SVG alone.
    try {
        RgbaImage image = LibraryRasterCodec::Decode(bytes);
        return svg::SvgRasterImage{image.Width, image.Height, std::move(image.Rgba)};
    } catch (const std::exception&) {
        // An image that does not decode is drawn as nothing, with a note.
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> SvgImageLoader::ReadBeside(const std::filesystem::path& folder,
                                                               const std::filesystem::path& relative) const {
    namespace fs = std::filesystem;
    if (relative.is_absolute() || relative.has_root_name()) return std::nullopt;
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) return std::nullopt;
    const fs::path target = fs::canonical(root / relative, error);
    if (error || !fs::is_regular_file(target, error)) return std::nullopt;
    // A link may lead out of the folder; the real path decides.
    const auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (rootEnd != root.end() || targetAt == target.end()) return std::nullopt;
    try {
        return ReadFileBytes(target, svg::SvgImageSource::MaxImageBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zamo
