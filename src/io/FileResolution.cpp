#include "io/FileResolution.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <functional>
#include <string_view>

#include "core/ByteOrder.h"
#include "core/Files.h"
#include "io/Exiv2Setup.h"
#include "io/HeaderSegments.h"

namespace zamo::FileResolution {
namespace {

using HeaderSegments::ByteSource;

std::optional<double> Valid(double ppi) {
    return std::isfinite(ppi) && ppi > 0 ? std::optional<double>(ppi) : std::nullopt;
}

bool Starts(std::span<const uint8_t> head, std::string_view magic) {
    return head.size() >= magic.size() && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
}

// The chunks before the pixels; pHYs must come before them. A unit byte of
// 1 says metres, 0 only an aspect ratio.
std::optional<double> FromPng(const ByteSource& file) {
    for (const HeaderSegments::PngChunk& chunk : HeaderSegments::PngChunks(file)) {
        if (!chunk.Is("pHYs") || chunk.Length != 9) continue;
        std::array<uint8_t, 9> phys{};
        if (!file.Read(chunk.Offset, phys) || phys[8] != 1) return std::nullopt;
        // Whole pixels per metre hold few whole pixels per inch exactly:
        // within one pixel per metre of a whole number, it is that one.
        const double ppi = LoadU32BE(phys.data()) * 0.0254;
        const double whole = std::round(ppi);
        return Valid(std::abs(ppi - whole) <= 0.0254 ? whole : ppi);
    }
    return std::nullopt;
}

// The JFIF header of the segments before the scan: units 1 are inches, 2
// centimetres, 0 only an aspect ratio.
std::optional<double> FromJfif(const ByteSource& file) {
    for (const HeaderSegments::JpegSegment& segment : HeaderSegments::JpegSegments(file)) {
        if (segment.Marker != 0xE0 || segment.Length < 14) continue;
        std::array<uint8_t, 12> jfif{};
        if (!file.Read(segment.Offset, jfif) || std::memcmp(jfif.data(), "JFIF\0", 5) != 0) return std::nullopt;
        const double density = LoadU16BE(jfif.data() + 8);
        if (jfif[7] == 1) return Valid(density);
        if (jfif[7] == 2) return Valid(density * 2.54);
        return std::nullopt;
    }
    return std::nullopt;
}

// IFD0's XResolution, in the unit ResolutionUnit names (2 inches, the
// default; 3 centimetres; 1 none).
std::optional<double> FromExif(Exiv2::Image& image) {
    image.readMetadata();
    const Exiv2::ExifData& exif = image.exifData();
    const auto x = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
    if (x == exif.end() || x->count() == 0) return std::nullopt;
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    const long code = unit == exif.end() || unit->count() == 0 ? 2 : unit->toLong();
    const double value = x->toFloat();
    if (code == 2) return Valid(value);
    if (code == 3) return Valid(value * 2.54);
    return std::nullopt;
}

enum class Kind { Png, Jpeg, Tiff, Webp, Other };

Kind KindOf(std::span<const uint8_t> head) {
    if (Starts(head, std::string_view("\x89PNG\r\n\x1A\n", 8))) return Kind::Png;
    if (Starts(head, "\xFF\xD8\xFF")) return Kind::Jpeg;
    if (Starts(head, std::string_view("II*\0", 4)) || Starts(head, std::string_view("MM\0*", 4))) return Kind::Tiff;
    if (Starts(head, "RIFF") && head.size() >= 12 && std::memcmp(head.data() + 8, "WEBP", 4) == 0) return Kind::Webp;
    return Kind::Other;
}

// The EXIF resolution of the file, opened by exiv2.
using ReadExif = std::function<std::optional<double>()>;

std::optional<double> Declared(const ByteSource& file, const ReadExif& exif) {
    std::array<uint8_t, 12> head{};
    if (!file.Read(0, head)) return std::nullopt;
    const Kind kind = KindOf(head);
    if (kind == Kind::Other) return std::nullopt;
    try {
        // A PNG keeps its resolution in pHYs only.
        if (kind == Kind::Png) return FromPng(file);
        if (kind == Kind::Jpeg)
            if (const auto ppi = FromJfif(file)) return ppi;
        InitialiseExiv2();
        return exif();
    } catch (const std::exception&) {
        // A damaged header declares nothing; the decoder reports the damage.
        return std::nullopt;
    }
}

}  // namespace

std::optional<double> Read(std::span<const uint8_t> bytes) {
    if (bytes.size() > LONG_MAX) return std::nullopt;
    return Declared(ByteSource::Of(bytes), [bytes] {
        const auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
        return FromExif(*image);
    });
}

std::optional<double> Read(const std::filesystem::path& path) {
    try {
        const FileReader file(path);
        const ByteSource source(file.Size(),
                                [&file](uint64_t offset, std::span<uint8_t> into) { file.ReadAt(offset, into); });
        return Declared(source, [&path] {
            const auto image = Exiv2::ImageFactory::open(path.string());
            return FromExif(*image);
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zamo::FileResolution
