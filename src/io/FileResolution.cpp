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

namespace zamo::FileResolution {
namespace {

// Copies the bytes at an offset; false where the file holds fewer.
using ReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> into)>;

std::optional<double> Valid(double ppi) {
    return std::isfinite(ppi) && ppi > 0 ? std::optional<double>(ppi) : std::nullopt;
}

bool Starts(std::span<const uint8_t> head, std::string_view magic) {
    return head.size() >= magic.size() && std::memcmp(head.data(), magic.data(), magic.size()) == 0;
}

// The chunks before the pixels; pHYs must come before them. A unit byte of
// 1 says metres, 0 only an aspect ratio.
std::optional<double> FromPng(const ReadAt& read) {
    uint64_t at = 8;
    for (int chunk = 0; chunk < 4096; ++chunk) {
        std::array<uint8_t, 8> header{};
        if (!read(at, header)) return std::nullopt;
        const uint32_t length = LoadU32BE(header.data());
        const std::string_view type(reinterpret_cast<const char*>(header.data() + 4), 4);
        if (type == "IDAT" || type == "IEND" || length > INT32_MAX) return std::nullopt;
        if (type == "pHYs" && length == 9) {
            std::array<uint8_t, 9> phys{};
            if (!read(at + 8, phys) || phys[8] != 1) return std::nullopt;
            // Whole pixels per metre hold few whole pixels per inch exactly:
            // within one pixel per metre of a whole number, it is that one.
            const double ppi = LoadU32BE(phys.data()) * 0.0254;
            const double whole = std::round(ppi);
            return Valid(std::abs(ppi - whole) <= 0.0254 ? whole : ppi);
        }
        at += 12 + uint64_t{length};
    }
    return std::nullopt;
}

// The JFIF header of the segments before the scan: units 1 are inches, 2
// centimetres, 0 only an aspect ratio.
std::optional<double> FromJfif(const ReadAt& read) {
    uint64_t at = 2;
    for (int segment = 0; segment < 4096; ++segment) {
        std::array<uint8_t, 4> marker{};
        if (!read(at, marker) || marker[0] != 0xFF) return std::nullopt;
        const uint8_t code = marker[1];
        if (code == 0xDA || code == 0xD9) return std::nullopt;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7) || code == 0xFF) {
            at += code == 0xFF ? 1 : 2;
            continue;
        }
        const uint16_t length = LoadU16BE(marker.data() + 2);
        if (length < 2) return std::nullopt;
        if (code == 0xE0 && length >= 16) {
            std::array<uint8_t, 12> jfif{};
            if (!read(at + 4, jfif) || std::memcmp(jfif.data(), "JFIF\0", 5) != 0) return std::nullopt;
            const double density = LoadU16BE(jfif.data() + 8);
            if (jfif[7] == 1) return Valid(density);
            if (jfif[7] == 2) return Valid(density * 2.54);
            return std::nullopt;
        }
        at += 2 + uint64_t{length};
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

std::optional<double> Declared(const ReadAt& read, const ReadExif& exif) {
    std::array<uint8_t, 12> head{};
    if (!read(0, head)) return std::nullopt;
    const Kind kind = KindOf(head);
    if (kind == Kind::Other) return std::nullopt;
    try {
        // A PNG keeps its resolution in pHYs only.
        if (kind == Kind::Png) return FromPng(read);
        if (kind == Kind::Jpeg)
            if (const auto ppi = FromJfif(read)) return ppi;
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
    const ReadAt read = [bytes](uint64_t offset, std::span<uint8_t> into) {
        if (offset > bytes.size() || into.size() > bytes.size() - offset) return false;
        std::memcpy(into.data(), bytes.data() + offset, into.size());
        return true;
    };
    return Declared(read, [bytes] {
        const auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
        return FromExif(*image);
    });
}

std::optional<double> Read(const std::filesystem::path& path) {
    try {
        const FileReader file(path);
        const ReadAt read = [&file](uint64_t offset, std::span<uint8_t> into) {
            if (offset > file.Size() || into.size() > file.Size() - offset) return false;
            file.ReadAt(offset, into);
            return true;
        };
        return Declared(read, [&path] {
            const auto image = Exiv2::ImageFactory::open(path.string());
            return FromExif(*image);
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zamo::FileResolution
