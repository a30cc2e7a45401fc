/*
 * Writes and reads 24-bit and 32-bit Windows bitmaps, converting between their B, G, R (A) rows
 * and top-down RGBA. Encode computes and bounds all sizes before it allocates, then fills the
 * header and the rows. TryDecode checks the header fields, the data range and the size limit
 * before it allocates, then picks one row decoder for the whole image: a direct byte copy for the
 * usual layout, or Extract for each channel under other masks. Encode reports sizes it cannot
 * write by throwing, while TryDecode declines a file by returning nullopt.
 */
#include "io/bmp/BmpCodec.h"

#include <bit>
#include <cstdlib>
#include <limits>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/DecodedImage.h"
#include "io/EncoderArguments.h"
#include "io/OpaqueAlpha.h"

namespace zamo::BmpCodec {
namespace {

constexpr int64_t FileHeaderSize = 14;
constexpr int64_t InfoHeaderSize = 40;
constexpr int64_t WrittenDataOffset = FileHeaderSize + InfoHeaderSize;
// Also keeps the 64-bit size arithmetic in TryDecode far from overflow: at most 400,000 bytes a
// row times 100,000 rows.
constexpr int64_t MaxDecodeSide = 100'000;
constexpr uint32_t CompressionNone = 0;
constexpr uint32_t CompressionBitFields = 3;
// Offset of the four channel masks, R, G, B and A, right after a 40-byte
// header; the larger header versions hold them at the same place.
constexpr int64_t MaskOffset = 54;
constexpr int64_t MaskBlockEnd = MaskOffset + 16;
constexpr uint32_t PixelsPerMetre = 2835;  // 72 dpi

constexpr uint32_t DefaultRedMask = 0x00FF0000;
constexpr uint32_t DefaultGreenMask = 0x0000FF00;
constexpr uint32_t DefaultBlueMask = 0x000000FF;
constexpr uint32_t DefaultAlphaMask = 0xFF000000;

// Header fields are read as signed, so a value with the top bit set turns negative and fails the
// range checks, or marks a top-down image when it is the height.
int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadU32LE(p)); }

// The defaults match bytes stored as B, G, R and read as a little-endian word. An alpha mask of 0
// means there is no alpha, and pixels then decode as opaque.
struct Masks {
    uint32_t Red = DefaultRedMask;
    uint32_t Green = DefaultGreenMask;
    uint32_t Blue = DefaultBlueMask;
    uint32_t Alpha = 0;
};

// Rows whose masks are the plain byte layout B, G, R (A) copy bytes directly.
void DecodeBytes(const uint8_t* src, uint8_t* dst, int32_t width, int bytesPerPixel, bool hasAlpha) {
    for (int32_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = hasAlpha ? src[3] : 255;
    }
}

void DecodeMasked(const uint8_t* src, uint8_t* dst, int32_t width, int bytesPerPixel, const Masks& masks) {
    for (int32_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
        // Three-byte pixels are assembled byte by byte, because a four-byte load at the last pixel
        // could run past the end of the data.
        const uint32_t word =
            bytesPerPixel == 4 ? LoadU32LE(src) : uint32_t{src[0]} | (uint32_t{src[1]} << 8) | (uint32_t{src[2]} << 16);
        dst[0] = Extract(word, masks.Red);
        dst[1] = Extract(word, masks.Green);
        dst[2] = Extract(word, masks.Blue);
        dst[3] = masks.Alpha != 0 ? Extract(word, masks.Alpha) : 255;
    }
}

}  // namespace

// Shifts the channel down to bit 0 and scales it by the largest value the mask can hold. For mask
// 0x7C00 and pixel 0x4000 the shift is 10, the value 16 and the maximum 31, so (16 * 255 + 15) /
// 31 gives 132. The value cannot exceed the maximum, even for a mask with gaps, so the result fits
// in a byte.
uint8_t Extract(uint32_t pixel, uint32_t mask) {
    // An empty mask would otherwise lead to a shift by 32 and a division by zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    // In 64 bits, so that a mask of all 32 bits neither overflows the
    // rounding sum nor needs a shift by 32.
    const uint64_t max = mask >> shift;
    const uint64_t value = (pixel & mask) >> shift;
    return static_cast<uint8_t>((value * 255 + (max >> 1)) / max);
}

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options) {
    CheckEncoderArguments(rgba, width, height, static_cast<uint32_t>(std::numeric_limits<int32_t>::max()),
                          "BMP dimensions must be positive and fit in a signed 32-bit value.");
    // Null options select 32-bit output.
    const bool rgb = options && options->BmpBitsPerPixel == 24;
    const int64_t bytesPerPixel = rgb ? 3 : 4;
    constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();

    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and are stored
    // in 16. 32-bit rows need no padding.
    const int64_t stride = (int64_t{width} * bytesPerPixel + 3) & ~int64_t{3};
    // Must come before the multiplication by height: an unchecked stride can reach about 2^33, and
    // times a height near 2^31 it would overflow 64 bits.
    if (stride > int32Max) throw OverflowError();
    const int64_t imageSize = stride * height;
    if (imageSize > int32Max) throw OverflowError();
    const int64_t fileSize = imageSize + WrittenDataOffset;
    if (fileSize > int32Max) throw OverflowError();

    // The vector starts zeroed, so row padding and the header fields not stored below are 0
    // without being written.
    std::vector<uint8_t> file(static_cast<size_t>(fileSize));
    uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    StoreU32LE(h + 2, static_cast<uint32_t>(fileSize));
    StoreU32LE(h + 10, static_cast<uint32_t>(WrittenDataOffset));
    StoreU32LE(h + 14, static_cast<uint32_t>(InfoHeaderSize));
    StoreU32LE(h + 18, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, which the row loop below has to match.
    StoreU32LE(h + 22, static_cast<uint32_t>(height));
    StoreU16LE(h + 26, 1);
    StoreU16LE(h + 28, static_cast<uint16_t>(bytesPerPixel * 8));
    StoreU32LE(h + 30, CompressionNone);
    StoreU32LE(h + 34, static_cast<uint32_t>(imageSize));
    StoreU32LE(h + 38, PixelsPerMetre);
    StoreU32LE(h + 42, PixelsPerMetre);

    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t i = 0; i < height; ++i) {
        // The first stored row is the last image row: with height 3, i = 0 copies source row 2.
        const uint8_t* src = rgba.data() + static_cast<size_t>(height - 1 - i) * rowBytes;
        uint8_t* dst = file.data() + WrittenDataOffset + static_cast<size_t>(i) * static_cast<size_t>(stride);
        for (int32_t x = 0; x < width; ++x, src += 4, dst += bytesPerPixel) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (bytesPerPixel == 4) dst[3] = src[3];
        }
    }
    return file;
}

std::optional<RgbaImage> TryDecode(std::span<const uint8_t> bytes) {
    const auto length = static_cast<int64_t>(bytes.size());
    // The length test comes first because it covers all the fixed-offset reads below, up to the
    // compression field that ends at byte 34.
    if (length < WrittenDataOffset || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const uint8_t* p = bytes.data();
    const int64_t headerSize = LoadI32(p + 14);
    if (headerSize < InfoHeaderSize || length < FileHeaderSize + headerSize) return std::nullopt;

    const int64_t width = LoadI32(p + 18);
    const int64_t signedHeight = LoadI32(p + 22);
    // Taken in 64 bits, since the lowest 32-bit height has no positive 32-bit counterpart.
    const int64_t height = std::abs(signedHeight);
    const int bitsPerPixel = static_cast<int16_t>(LoadU16LE(p + 28));
    const uint32_t compression = LoadU32LE(p + 30);
    if (width < 1 || signedHeight == 0 || width > MaxDecodeSide || height > MaxDecodeSide) return std::nullopt;
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return std::nullopt;
    if (compression != CompressionNone && compression != CompressionBitFields) return std::nullopt;

    const int64_t dataOffset = LoadI32(p + 10);
    // The same 4-byte row padding as in Encode: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16.
    const int64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
    // The first test also refuses negative offsets, so the subtraction cannot overflow. The last
    // row must be present with its padding.
    if (dataOffset < FileHeaderSize + headerSize || length - dataOffset < stride * height) return std::nullopt;
    if (!FitsDecodedImageLimit(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) return std::nullopt;

    const int bytesPerPixel = bitsPerPixel / 8;
    Masks masks;
    if (bitsPerPixel == 32) masks.Alpha = DefaultAlphaMask;
    // Bit-field masks apply to 32-bit pixels only; a 24-bit file keeps the default masks whatever
    // its compression field says.
    if (compression == CompressionBitFields && bitsPerPixel == 32) {
        // All 70 bytes are required before any mask is read, even when the fourth word turns out
        // not to be a mask.
        if (length < MaskBlockEnd) return std::nullopt;
        masks.Red = LoadU32LE(p + MaskOffset);
        masks.Green = LoadU32LE(p + MaskOffset + 4);
        masks.Blue = LoadU32LE(p + MaskOffset + 8);
        // A 40-byte header is followed by three masks only; the fourth word
        // is an alpha mask when a larger header holds it or when the pixels
        // start after it, and otherwise the first pixel.
        const bool alphaMaskPresent = FileHeaderSize + headerSize >= MaskBlockEnd || dataOffset >= MaskBlockEnd;
        // With a 40-byte header, pixels at offset 66 leave no room for an alpha mask, so the image
        // is opaque; pixels at 70 do. A 56-byte header ends at exactly 70 and always holds one.
        masks.Alpha = alphaMaskPresent ? LoadU32LE(p + MaskOffset + 12) : 0;
    }
    const bool plainBytes = masks.Red == DefaultRedMask && masks.Green == DefaultGreenMask &&
                            masks.Blue == DefaultBlueMask && (masks.Alpha == 0 || masks.Alpha == DefaultAlphaMask);

    RgbaImage image = AllocateDecodedImage(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
    for (int64_t y = 0; y < height; ++y) {
        // A negative height means the rows are already top-down. With height 3, output row 0 reads
        // stored row 0 in that case and stored row 2 otherwise.
        const int64_t sourceRow = signedHeight < 0 ? y : height - 1 - y;
        const uint8_t* src = p + dataOffset + sourceRow * stride;
        uint8_t* dst = image.Rgba.data() + y * width * 4;
        if (plainBytes)
            DecodeBytes(src, dst, image.Width, bytesPerPixel, masks.Alpha != 0);
        else
            DecodeMasked(src, dst, image.Width, bytesPerPixel, masks);
    }
    // Uncompressed 32-bit files conventionally leave the fourth byte unused.
    if (compression == CompressionNone && bitsPerPixel == 32) MakeOpaqueIfAlphaAllZero(image.Rgba);
    return image;
}

}  // namespace zamo::BmpCodec
