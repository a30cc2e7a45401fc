/*
 * Holds the editor's last copy and prepares pixels for the system clipboard. StoreRaster and Clear
 * replace every field before raising Changed, so a listener reads a complete new state. The
 * ClipboardPixels functions keep no state: they blank hidden colour, fingerprint a picture and
 * build a BMP in memory.
 */
#include "shell/documents/ClipboardBuffer.h"

#include <string>

#include "core/ByteOrder.h"
#include "core/Errors.h"

namespace zamo {

void ClipboardBuffer::StoreRaster(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, float offsetX,
                                  float offsetY, const Guid& token) {
    type_ = ClipboardContentType::Raster;
    pixels_.assign(pixels.begin(), pixels.end());
    width_ = width, height_ = height;
    offsetX_ = offsetX, offsetY_ = offsetY;
    token_ = token;
    Changed();
}

void ClipboardBuffer::Clear() {
    type_ = ClipboardContentType::None;
    pixels_.clear();
    width_ = height_ = 0;
    offsetX_ = offsetY_ = 0;
    token_ = Guid::Empty();
    Changed();
}

namespace ClipboardPixels {

// IsInternalClipboard compares the clipboard's picture with the buffer byte by byte, so colour
// hidden under zero alpha has to be removed from both.
std::vector<uint8_t> Cleaned(std::span<const uint8_t> rgba) {
    std::vector<uint8_t> out(rgba.begin(), rgba.end());
    for (size_t i = 0; i + 3 < out.size(); i += 4)
        if (out[i + 3] == 0) out[i] = out[i + 1] = out[i + 2] = 0;
    return out;
}

uint64_t Hash(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
    constexpr uint64_t Prime = 0x100000001B3ull;
    // Mixing in both sides makes a 2x8 and an 8x2 picture with the same bytes start from different
    // values.
    uint64_t hash = ((uint64_t{width} << 32) | height) ^ 0xCBF29CE484222325ull;
    hash *= Prime;
    // Below 2,048 bytes the step is 1 and every byte is hashed; 10,000 bytes give a step of 9 and
    // 1,112 samples.
    const size_t step = rgba.size() / 1024 > 1 ? rgba.size() / 1024 : 1;
    for (size_t i = 0; i < rgba.size(); i += step) {
        hash ^= rgba[i];
        hash *= Prime;
    }
    return hash;
}

std::vector<uint8_t> EncodeBmp(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) throw ArgumentError("BMP dimensions must be positive.", "width");
    const uint64_t expected = uint64_t(uint32_t(width)) * uint32_t(height) * 4;
    if (rgba.size() != expected)
        throw ArgumentError("Expected " + std::to_string(expected) + " RGBA bytes for " + std::to_string(width) + "x" +
                                std::to_string(height) + ", got " + std::to_string(rgba.size()) + ".",
                            "pixels");
    // The 14-byte file header and the 108-byte version-4 header; the pixels start right after
    // them, at byte 122.
    constexpr uint32_t HeaderBytes = 14 + 108;
    std::vector<uint8_t> bmp(HeaderBytes + expected, 0);
    uint8_t* p = bmp.data();
    p[0] = 'B', p[1] = 'M';
    StoreU32LE(p + 2, static_cast<uint32_t>(HeaderBytes + expected));
    StoreU32LE(p + 10, HeaderBytes);
    StoreU32LE(p + 14, 108);
    StoreU32LE(p + 18, static_cast<uint32_t>(width));
    // A positive height declares bottom-up rows, which the copy loop below has to match.
    StoreU32LE(p + 22, static_cast<uint32_t>(height));
    StoreU16LE(p + 26, 1);
    StoreU16LE(p + 28, 32);
    StoreU32LE(p + 30, 3);  // bit fields
    StoreU32LE(p + 34, static_cast<uint32_t>(expected));
    StoreU32LE(p + 38, 2835);
    StoreU32LE(p + 42, 2835);
    // The masks apply to little-endian 32-bit pixels, so they describe the byte order blue, green,
    // red, alpha that the loop writes.
    StoreU32LE(p + 54, 0x00FF0000u);
    StoreU32LE(p + 58, 0x0000FF00u);
    StoreU32LE(p + 62, 0x000000FFu);
    StoreU32LE(p + 66, 0xFF000000u);
    StoreU32LE(p + 70, 0x73524742u);  // sRGB
    // Four bytes per pixel keep each row a multiple of 4, as BMP requires, so no padding is
    // needed.
    const size_t row = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        // With a height of 3, the first row written is source row 2 and the last is row 0.
        const uint8_t* src = rgba.data() + size_t(height - 1 - y) * row;
        uint8_t* dst = bmp.data() + HeaderBytes + size_t(y) * row;
        for (int32_t x = 0; x < width; ++x) {
            dst[4 * x] = src[4 * x + 2];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x];
            dst[4 * x + 3] = src[4 * x + 3];
        }
    }
    return bmp;
}

}  // namespace ClipboardPixels
}  // namespace zamo
