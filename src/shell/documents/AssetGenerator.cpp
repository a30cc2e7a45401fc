/*
 * Turns raster layers whose names read as image file names into encoded files inside an "assets"
 * subfolder. Generate walks the layers, TryParse takes base name, extension and scale out of each
 * name, ScaleNearest enlarges the pixels when the scale is above 1, and AtomicWriteFile stores the
 * encoded bytes. The two TrySplit helpers cut the scale out of the name in place, so TryParse runs
 * them before it looks for the extension. A name that does not parse is only counted, while an
 * exception during one layer's export becomes an error line and the loop goes on.
 */
#include "shell/documents/AssetGenerator.h"

#include <filesystem>
#include <set>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "io/ImageCodecs.h"

namespace zamo::AssetGenerator {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Supported[] = {"png", "jpg", "jpeg", "webp", "bmp", "gif", "tif", "tiff",
                                          "tga", "pnm", "pbm",  "pgm",  "ppm", "qoi", "ico"};
// Path separators and the other printable characters Windows forbids in file names; they are
// refused on every platform.
constexpr std::string_view UnsafeStemCharacters = "<>:\"/\\|?*";

}  // namespace

bool IsSupportedExtension(std::string_view extension) {
    for (std::string_view known : Supported)
        if (EqualsIgnoreCase(known, extension)) return true;
    return false;
}

std::optional<int32_t> TryParseScale(std::string_view token) {
    if (token.size() < 2 || token.back() != 'x') return std::nullopt;
    int32_t value = 0;
    for (const char c : token.substr(0, token.size() - 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so a long run of digits cannot overflow: value is at most 8
        // before the next one and never gets past 89.
        if (value > MaxScale) return std::nullopt;
    }
    // "0x" passes the digit loop and is refused here; leading zeros are accepted, so "02x" gives
    // 2.
    if (value < 1) return std::nullopt;
    return value;
}

std::optional<int32_t> TrySplitTrailingScale(std::string& name) {
    const size_t at = name.rfind('@');
    if (at == std::string::npos) return std::nullopt;
    const std::optional<int32_t> scale = TryParseScale(std::string_view(name).substr(at + 1));
    // The name changes only when the token is a valid scale, so after a failure the caller can try
    // the inline form on the same string.
    if (scale) name.erase(at);
    return scale;
}

std::optional<int32_t> TrySplitInlineScale(std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    const size_t at = name.rfind('@', dot);
    if (at == std::string::npos) return std::nullopt;
    const std::optional<int32_t> scale = TryParseScale(std::string_view(name).substr(at + 1, dot - at - 1));
    if (scale) name.erase(at, dot - at);
    return scale;
}

bool IsSafeStem(std::string_view stem) {
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "..".
    if (Trim(stem).empty() || stem == "." || stem == ".." || stem.find("..") != std::string_view::npos) return false;
    // The bytes must be unsigned: where char is signed, UTF-8 bytes above 0x7F would be negative
    // and fail the control character test.
    for (const unsigned char c : stem)
        if (c < 0x20 || UnsafeStemCharacters.find(static_cast<char>(c)) != std::string_view::npos) return false;
    return true;
}

std::optional<AssetSpec> TryParse(std::string_view layerName) {
    if (Trim(layerName).empty()) return std::nullopt;
    std::string name(Trim(layerName));
    std::optional<int32_t> scale = TrySplitTrailingScale(name);
    if (!scale) scale = TrySplitInlineScale(name);
    if (!scale && name.find('@') != std::string::npos) return std::nullopt;
    const size_t dot = name.rfind('.');
    // Both sides of the dot must hold something: ".png" and "logo." are refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    AssetSpec spec{name.substr(0, dot), ToLowerInvariant(name.substr(dot + 1)), scale.value_or(1)};
    if (!IsSupportedExtension(spec.Extension) || !IsSafeStem(spec.BaseName)) return std::nullopt;
    return spec;
}

Scaled ScaleNearest(std::span<const uint8_t> source, uint32_t width, uint32_t height, int32_t scale) {
    if (scale <= 0) throw ArgumentOutOfRangeError("scale", "Scale must be at least 1.");
    const uint64_t scaledWidth = static_cast<uint64_t>(width) * static_cast<uint64_t>(scale);
    const uint64_t scaledHeight = static_cast<uint64_t>(height) * static_cast<uint64_t>(scale);
    // With both sides at most INT32_MAX, width times height times 4 stays below 2^64, so the next
    // check cannot wrap.
    if (scaledWidth > INT32_MAX || scaledHeight > INT32_MAX) throw OverflowError();
    // The whole buffer, not only each side, must fit a layer.
    if (scaledWidth * scaledHeight * 4 > Layer::MaxPixelBytes) throw OverflowError();
    if (source.size() < static_cast<uint64_t>(width) * height * 4)
        throw ArgumentError("Source buffer is shorter than its dimensions require.", "source");
    Scaled out{std::vector<uint8_t>(scaledWidth * scaledHeight * 4), static_cast<uint32_t>(scaledWidth),
               static_cast<uint32_t>(scaledHeight)};
    for (uint32_t y = 0; y < out.Height; ++y) {
        // Integer division repeats source rows: at scale 2, target rows 0 and 1 read row 0, and
        // rows 2 and 3 read row 1. The columns below work the same way.
        const uint8_t* row = source.data() + static_cast<size_t>(y / scale) * width * 4;
        uint8_t* target = out.Pixels.data() + static_cast<size_t>(y) * out.Width * 4;
        for (uint32_t x = 0; x < out.Width; ++x)
            std::copy_n(row + static_cast<size_t>(x / scale) * 4, 4, target + x * 4);
    }
    return out;
}

AssetGenerationResult Generate(const LayerList& layers, const std::string& outputDirectory) {
    if (Trim(outputDirectory).empty()) throw ArgumentError("An output directory is required.", "outputDirectory");
    const fs::path folder = fs::path(outputDirectory) / "assets";
    AssetGenerationResult result;
    // Two layers of one asset name would silently overwrite each other; the
    // second is reported instead.
    std::set<std::string> written;
    for (const auto& layer : layers) {
        // These layers are passed over without being counted, so Skipped holds only raster layers
        // with a size whose names did not parse.
        if (!layer || layer->Type != LayerType::Raster || layer->Width == 0 || layer->Height == 0) continue;
        const std::optional<AssetSpec> spec = TryParse(layer->Name);
        if (!spec) {
            ++result.Skipped;
            continue;
        }
        ++result.Matched;
        try {
            const std::string file = spec->Scale == 1
                                         ? spec->BaseName + "." + spec->Extension
                                         : spec->BaseName + "@" + std::to_string(spec->Scale) + "x." + spec->Extension;
            // Compared in lower case, since "Logo.png" and "logo.png" are one file on a
            // case-insensitive file system. The name is taken before the write, so it stays taken
            // even if that write fails.
            if (!written.insert(ToLowerInvariant(file)).second)
                throw InvalidOperationError("another layer already wrote " + file);
            Scaled pixels{layer->Pixels, layer->Width, layer->Height};
            if (spec->Scale > 1) pixels = ScaleNearest(layer->Pixels, layer->Width, layer->Height, spec->Scale);
            // Created only when a layer gets this far, so a run without matches leaves no empty
            // folder.
            fs::create_directories(folder);
            AtomicWriteFile(folder / file, ImageCodecs::EncodeByExtension(
                                               pixels.Pixels, static_cast<int32_t>(pixels.Width),
                                               static_cast<int32_t>(pixels.Height), spec->Extension, nullptr));
            ++result.Written;
        } catch (const std::exception& error) {
            result.Errors.push_back(layer->Name + ": " + error.what());
        }
    }
    return result;
}

}  // namespace zamo::AssetGenerator
