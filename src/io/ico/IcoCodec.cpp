/*
 * Wraps one PNG in a single-entry icon, and reads an icon by picking one PNG stream out of it.
 * Encode has PngCodec compress the pixels and puts the header and directory entry in front of the
 * result. Decode takes the first entry when it holds a PNG, otherwise the largest PNG entry, and
 * passes those bytes to LibraryRasterCodec. Until then images travel as spans into the caller's
 * buffer, so that buffer must outlive the call.
 */
#include "io/ico/IcoCodec.h"

#include <algorithm>
#include <optional>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/EncoderArguments.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/png/PngCodec.h"

namespace zamo::IcoCodec {
namespace {

constexpr size_t HeaderSize = 6;
constexpr size_t EntrySize = 16;
constexpr size_t FirstImageOffset = HeaderSize + EntrySize;
constexpr uint16_t TypeIcon = 1;
// The PNG signature, then the IHDR chunk's length and type, then its width
// and height.
constexpr size_t PngWidthOffset = 16;
constexpr size_t PngHeaderEnd = 24;

// The image of a directory entry, when the entry lies inside the file.
std::optional<std::span<const uint8_t>> EntryImage(std::span<const uint8_t> bytes, size_t entry) {
    const uint8_t* e = bytes.data() + entry;
    // Values of 2^31 and above turn negative here, so the check below rejects them together with a
    // zero size and an offset inside the header or first entry.
    const auto size = static_cast<int32_t>(LoadU32LE(e + 8));
    const auto offset = static_cast<int32_t>(LoadU32LE(e + 12));
    if (size <= 0 || offset < static_cast<int32_t>(FirstImageOffset) ||
        !RangeFits(static_cast<uint64_t>(offset), static_cast<uint64_t>(size), bytes.size()))
        return std::nullopt;
    return bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
}

bool IsPng(std::span<const uint8_t> image) { return MatchesAt(image, 0, PngCodec::Signature); }

// The pixel count a PNG entry declares: its IHDR size where present, else the
// directory's (a stored 0 meaning 256).
uint64_t DeclaredArea(std::span<const uint8_t> bytes, size_t entry, std::span<const uint8_t> image) {
    // One side is widened first because the product of two 32-bit sides can overflow 32 bits.
    if (image.size() >= PngHeaderEnd)
        return uint64_t{LoadU32BE(image.data() + PngWidthOffset)} * LoadU32BE(image.data() + PngWidthOffset + 4);
    const auto side = [](uint8_t stored) { return stored == 0 ? uint64_t{256} : uint64_t{stored}; };
    return side(bytes[entry]) * side(bytes[entry + 1]);
}

// Most icons put small classic bitmaps first and their large image, often a
// PNG, last; the largest PNG entry is then the icon's best image.
std::optional<std::span<const uint8_t>> LargestPngEntry(std::span<const uint8_t> bytes, size_t count) {
    std::optional<std::span<const uint8_t>> best;
    uint64_t bestArea = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = HeaderSize + i * EntrySize;
        // The count is only the file's claim; entries lie at rising offsets, so once one does not
        // fit, no later one can.
        if (!RangeFits(entry, EntrySize, bytes.size())) break;
        const std::optional<std::span<const uint8_t>> image = EntryImage(bytes, entry);
        if (!image || !IsPng(*image)) continue;
        const uint64_t area = DeclaredArea(bytes, entry, *image);
        // The strict comparison keeps the earlier of two equal areas, and the test on best admits
        // a first PNG whose area is 0.
        if (!best || area > bestArea) {
            best = image;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    CheckEncoderArguments(rgba, width, height, 256, "ICO output supports images up to 256x256 per icon entry.");
    const std::vector<uint8_t> png = PngCodec::EncodeWithOptions(rgba, width, height, nullptr);

    // The buffer starts zeroed, so header and entry fields not stored below remain 0.
    std::vector<uint8_t> file(FirstImageOffset + png.size());
    uint8_t* h = file.data();
    StoreU16LE(h + 2, TypeIcon);
    StoreU16LE(h + 4, 1);
    uint8_t* e = h + HeaderSize;
    e[0] = static_cast<uint8_t>(width == 256 ? 0 : width);
    e[1] = static_cast<uint8_t>(height == 256 ? 0 : height);
    StoreU16LE(e + 6, 32);
    StoreU32LE(e + 8, static_cast<uint32_t>(png.size()));
    StoreU32LE(e + 12, static_cast<uint32_t>(FirstImageOffset));
    std::copy(png.begin(), png.end(), file.begin() + FirstImageOffset);
    return file;
}

RgbaImage Decode(std::span<const uint8_t> bytes) {
    // The size test comes first: it covers the header and first entry, which the reads here and
    // EntryImage below rely on.
    if (bytes.size() < FirstImageOffset || bytes[0] != 0 || bytes[1] != 0 || LoadU16LE(bytes.data() + 2) != TypeIcon)
        throw ZamoException("Invalid ICO file header.");
    const uint16_t count = LoadU16LE(bytes.data() + 4);
    if (count == 0) throw ZamoException("ICO file contains no images.");
    std::optional<std::span<const uint8_t>> image = EntryImage(bytes, HeaderSize);
    // A first entry out of range fails the whole file, whereas LargestPngEntry merely skips such
    // entries.
    if (!image) throw ZamoException("ICO image data lies outside the file buffer.");
    if (!IsPng(*image)) {
        image = LargestPngEntry(bytes, count);
        if (!image) throw ZamoException("Legacy BMP-compressed ICO entries are not supported.");
    }
    return LibraryRasterCodec::Decode(*image);
}

}  // namespace zamo::IcoCodec
