/*
 * Identifies an image container from its leading bytes and collects what its header declares.
 * Recognise tries the library decoders, then the ICO directory, then a table of signatures, and
 * lastly the TGA extension; the first hit decides. Table and TGA hits go through ReadWith, which
 * turns a decoder's refusal into text on the result, so a damaged header still names its format.
 * Two separate lookups map a format to its display name and its codec extension.
 */
#include "io/inspection/ImageContainer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Unicode.h"
#include "io/ImageHeader.h"
#include "io/avif/AvifCodec.h"
#include "io/dds/DdsCodec.h"
#include "io/exr/ExrCodec.h"
#include "io/hdr/HdrCodec.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/pnm/PnmCodec.h"
#include "io/qoi/QoiCodec.h"
#include "io/tga/TgaCodec.h"
#include "io/tiff/TiffCodec.h"

namespace zamo::ImageContainer {
namespace {

// ftyp boxes longer than this are not searched for the AVIF brands.
constexpr uint32_t MaxFileTypeBox = 4096;

// The length is compared first, so memcmp never reads past the end of short data.
bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool IsTiff(std::span<const uint8_t> bytes) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes in the prefix. As plain C strings these would end at the
    // first zero, and "MM\0*" would match anything that starts with "MM".
    return StartsWith(bytes, "II*\0"sv) || StartsWith(bytes, "MM\0*"sv) || StartsWith(bytes, "II+\0"sv) ||
           StartsWith(bytes, "MM\0+"sv);
}

bool IsQoi(std::span<const uint8_t> bytes) { return StartsWith(bytes, "qoif"); }
bool IsDds(std::span<const uint8_t> bytes) { return StartsWith(bytes, "DDS "); }
bool IsExr(std::span<const uint8_t> bytes) { return StartsWith(bytes, "\x76\x2F\x31\x01"); }
bool IsHdr(std::span<const uint8_t> bytes) { return StartsWith(bytes, "#?RADIANCE") || StartsWith(bytes, "#?RGBE"); }

// "P1" to "P6" and white space or a comment after them.
bool IsPnm(std::span<const uint8_t> bytes) {
    // Three bytes are needed because the one after the digit is also tested; without that test,
    // ordinary text such as "P10" would pass.
    if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') return false;
    const uint8_t next = bytes[2];
    return next == ' ' || next == '#' || (next >= 0x09 && next <= 0x0D);
}

// A file-type box naming "avif" or "avis" as its major or a compatible brand.
bool IsAvif(std::span<const uint8_t> bytes) {
    uint32_t boxSize = 0;
    // The major brand occupies bytes 8 to 11, hence the minimum of 12.
    if (!TryLoadU32BE(bytes, 0, boxSize) || bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0)
        return false;
    // The search stops at the declared box size, the cap or the end of the data, whichever comes
    // first. A box of 32 bytes has brands at 16, 20, 24 and 28; a declared size below 20 leaves
    // just the major brand to test.
    const size_t end = std::min<size_t>({boxSize, MaxFileTypeBox, bytes.size()});
    const auto brand = [&](size_t at) {
        return std::memcmp(bytes.data() + at, "avif", 4) == 0 || std::memcmp(bytes.data() + at, "avis", 4) == 0;
    };
    if (brand(8)) return true;
    // After the major brand's minor version come the compatible brands.
    for (size_t at = 16; at + 4 <= end; at += 4)
        if (brand(at)) return true;
    return false;
}

bool IsTgaExtension(std::string_view extension) { return EqualsIgnoreCase(extension, "tga"); }

// A container known by its signature whose header its decoder reads.
struct SignatureRow {
    // Matches must be cheap and tolerate data of any length, since it runs on unidentified bytes;
    // ReadHeader runs after a match and may throw.
    EncodedImageFormat Format;
    bool (*Matches)(std::span<const uint8_t> bytes);
    ImageHeader (*ReadHeader)(std::span<const uint8_t> bytes);
};

// Scanned from first to last, and the first match wins. A new format with a signature needs a row
// here as well as entries in the two name lookups below.
constexpr SignatureRow Signatures[] = {
    {EncodedImageFormat::Tiff, IsTiff, TiffCodec::ReadHeader}, {EncodedImageFormat::Qoi, IsQoi, QoiCodec::ReadHeader},
    {EncodedImageFormat::Dds, IsDds, DdsCodec::ReadHeader},    {EncodedImageFormat::Exr, IsExr, ExrCodec::ReadHeader},
    {EncodedImageFormat::Hdr, IsHdr, HdrCodec::ReadHeader},    {EncodedImageFormat::Pnm, IsPnm, PnmCodec::ReadHeader},
    {EncodedImageFormat::Avif, IsAvif, AvifCodec::ReadHeader},
};

RecognisedContainer Sized(EncodedImageFormat format, uint32_t width, uint32_t height) {
    RecognisedContainer container;
    container.Format = format;
    container.Width = width;
    container.Height = height;
    return container;
}

// What the decoder reads of the header; a refusal is kept as the fault.
RecognisedContainer ReadWith(EncodedImageFormat format, ImageHeader (*read)(std::span<const uint8_t>),
                             std::span<const uint8_t> bytes) {
    // The sides start at 0 and are set after the read has succeeded, so a refused header leaves
    // them at 0 and the optional fields unset.
    RecognisedContainer container = Sized(format, 0, 0);
    try {
        const ImageHeader header = read(bytes);
        container.Width = header.Width;
        container.Height = header.Height;
        container.BitsPerChannel = header.BitsPerChannel;
        container.Channels = header.Channels;
        container.HasAlpha = header.HasAlpha;
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the header, so it is passed on instead of being
        // recorded as a fault.
        throw;
    } catch (...) {
        container.HeaderFault = DescribeException(std::current_exception());
    }
    return container;
}

// Icons and cursors report their largest image; a side byte of 0 means 256.
std::optional<RecognisedContainer> RecogniseIco(std::span<const uint8_t> bytes) {
    uint16_t reserved = 1, type = 0, count = 0;
    // Type 1 is an icon and 2 a cursor. The whole directory must fit, 6 bytes plus 16 per entry,
    // so two entries need 38 bytes. Refusing a count of 0 also keeps a typical uncompressed TGA,
    // which starts 0, 0, 2, 0, 0, 0, from being taken for a cursor.
    if (!TryLoadU16LE(bytes, 0, reserved) || !TryLoadU16LE(bytes, 2, type) || !TryLoadU16LE(bytes, 4, count) ||
        reserved != 0 || (type != 1 && type != 2) || count == 0 || !RangeFits(6, uint64_t{count} * 16, bytes.size()))
        return std::nullopt;
    RecognisedContainer best = Sized(EncodedImageFormat::Ico, 0, 0);
    for (uint64_t entry = 6; entry < 6 + uint64_t{count} * 16; entry += 16) {
        const uint32_t width = bytes[entry] == 0 ? 256 : bytes[entry];
        const uint32_t height = bytes[entry + 1] == 0 ? 256 : bytes[entry + 1];
        // Compares areas, and the strict comparison keeps the earlier of two equal entries. Sides
        // are at least 1, so the first entry always replaces the initial 0 by 0.
        if (width * height > best.Width * best.Height) {
            best.Width = width;
            best.Height = height;
        }
    }
    return best;
}

EncodedImageFormat FromLibrary(LibraryRasterCodec::LibraryImageFormat format) {
    switch (format) {
        case LibraryRasterCodec::LibraryImageFormat::Png: return EncodedImageFormat::Png;
        case LibraryRasterCodec::LibraryImageFormat::Jpeg: return EncodedImageFormat::Jpeg;
        case LibraryRasterCodec::LibraryImageFormat::Gif: return EncodedImageFormat::Gif;
        case LibraryRasterCodec::LibraryImageFormat::Webp: return EncodedImageFormat::Webp;
        case LibraryRasterCodec::LibraryImageFormat::Bmp: return EncodedImageFormat::Bmp;
    }
    // Reached only by a value outside the enumerators.
    return EncodedImageFormat::Png;
}

}  // namespace

std::optional<RecognisedContainer> Recognise(std::span<const uint8_t> bytes, std::string_view extension) {
    if (const auto header = LibraryRasterCodec::ReadHeader(bytes)) {
        RecognisedContainer container = Sized(FromLibrary(header->Format), header->Width, header->Height);
        container.BitsPerChannel = header->BitsPerChannel;
        container.Channels = header->Channels;
        // Without a channel count HasAlpha stays unset, meaning unknown rather than false.
        if (header->Channels) container.HasAlpha = header->HasAlpha;
        return container;
    }
    // The ICO test has little to go on, mostly small numbers, so it comes after the library
    // decoders.
    if (auto ico = RecogniseIco(bytes)) return ico;
    for (const SignatureRow& row : Signatures)
        if (row.Matches(bytes)) return ReadWith(row.Format, row.ReadHeader, bytes);
    // Must stay last, because the extension is the only evidence. Data the TGA decoder refuses
    // still returns a TGA container with its fault, not nullopt.
    if (IsTgaExtension(extension)) return ReadWith(EncodedImageFormat::Tga, TgaCodec::ReadHeader, bytes);
    return std::nullopt;
}

// The switch has no default, so compilers can warn when a new enumerator lacks a name.
std::string FormatDisplayName(EncodedImageFormat format) {
    switch (format) {
        case EncodedImageFormat::Avif: return "AVIF";
        case EncodedImageFormat::Bmp: return "BMP";
        case EncodedImageFormat::Dds: return "DDS";
        case EncodedImageFormat::Exr: return "EXR";
        case EncodedImageFormat::Gif: return "GIF";
        case EncodedImageFormat::Hdr: return "HDR";
        case EncodedImageFormat::Ico: return "ICO";
        case EncodedImageFormat::Jpeg: return "JPEG";
        case EncodedImageFormat::Png: return "PNG";
        case EncodedImageFormat::Pnm: return "PNM";
        case EncodedImageFormat::Qoi: return "QOI";
        case EncodedImageFormat::Tga: return "TGA";
        case EncodedImageFormat::Tiff: return "TIFF";
        case EncodedImageFormat::Webp: return "WebP";
    }
    return "";
}

// Not simply the display name in lower case: JPEG gives "jpg" and TIFF gives "tif".
std::string_view CodecExtension(EncodedImageFormat format) {
    switch (format) {
        case EncodedImageFormat::Avif: return "avif";
        case EncodedImageFormat::Bmp: return "bmp";
        case EncodedImageFormat::Dds: return "dds";
        case EncodedImageFormat::Exr: return "exr";
        case EncodedImageFormat::Gif: return "gif";
        case EncodedImageFormat::Hdr: return "hdr";
        case EncodedImageFormat::Ico: return "ico";
        case EncodedImageFormat::Jpeg: return "jpg";
        case EncodedImageFormat::Png: return "png";
        case EncodedImageFormat::Pnm: return "pnm";
        case EncodedImageFormat::Qoi: return "qoi";
        case EncodedImageFormat::Tga: return "tga";
        case EncodedImageFormat::Tiff: return "tif";
        case EncodedImageFormat::Webp: return "webp";
    }
    return "";
}

}  // namespace zamo::ImageContainer
