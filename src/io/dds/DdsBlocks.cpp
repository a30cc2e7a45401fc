/*
 * Expands single compressed 4 x 4 blocks into 64 bytes of RGBA. The span-taking decoders check
 * both sizes first and then share one colour decoder that works on raw pointers. BC2 and BC3 keep
 * alpha in the first 8 bytes and colour in the last 8, so they run the colour pass and then
 * overwrite its alpha.
 */
#include "io/dds/DdsBlocks.h"

#include <array>

#include "core/ByteOrder.h"
#include "core/Errors.h"

namespace zamo::DdsBlocks {
namespace {

constexpr size_t DecodedBlockBytes = 64;

void CheckSpans(std::span<const uint8_t> block, size_t blockBytes, const char* blockMessage,
                std::span<uint8_t> rgbaBlock) {
    if (block.size() < blockBytes) throw ArgumentOutOfRangeError("block", blockMessage);
    if (rgbaBlock.size() < DecodedBlockBytes)
        throw ArgumentOutOfRangeError("rgbaBlock", "A decoded 4x4 RGBA block is 64 bytes");
}

}  // namespace

void ExpandRgb565(uint16_t color, uint8_t* rgb) {
    const unsigned r = (color >> 11) & 0x1F, g = (color >> 5) & 0x3F, b = color & 0x1F;
    // The top bits are repeated in the low ones so that full scale reaches 255: 31 gives 248 | 7 =
    // 255, and 16 gives 128 | 4 = 132.
    rgb[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    rgb[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    rgb[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

// Nothing is checked here: the caller must supply 8 readable and 64 writable bytes.
void DecodeColorBlock(const uint8_t* block, uint8_t* rgba, bool forceFourColors) {
    const uint16_t c0 = LoadU16LE(block), c1 = LoadU16LE(block + 2);
    std::array<std::array<uint8_t, 4>, 4> palette{};
    ExpandRgb565(c0, palette[0].data());
    ExpandRgb565(c1, palette[1].data());
    palette[0][3] = palette[1][3] = 255;
    for (size_t c = 0; c < 3; ++c) {
        const unsigned e0 = palette[0][c], e1 = palette[1][c];
        // The mode depends on the packed 16-bit values, not on the channel being mixed, so it is
        // the same for all three channels.
        if (forceFourColors || c0 > c1) {
            // Integer thirds, rounded down: endpoints 255 and 0 give 170 and 85.
            palette[2][c] = static_cast<uint8_t>((2 * e0 + e1) / 3);
            palette[3][c] = static_cast<uint8_t>((e0 + 2 * e1) / 3);
        } else {
            // Entry 3 is not written in this mode; its black comes from the zero-initialised
            // palette.
            palette[2][c] = static_cast<uint8_t>((e0 + e1) / 2);
        }
    }
    palette[2][3] = 255;
    palette[3][3] = (forceFourColors || c0 > c1) ? 255 : 0;
    const uint32_t indices = LoadU32LE(block + 4);
    for (size_t i = 0; i < 16; ++i) {
        // Pixel 0 takes the lowest two bits and pixel 15 the highest two.
        const auto& entry = palette[(indices >> (2 * i)) & 3];
        for (size_t c = 0; c < 4; ++c) rgba[i * 4 + c] = entry[c];
    }
}

void DecodeBc1(std::span<const uint8_t> block, std::span<uint8_t> rgbaBlock) {
    CheckSpans(block, 8, "A BC1 block is 8 bytes", rgbaBlock);
    DecodeColorBlock(block.data(), rgbaBlock.data(), false);
}

void DecodeBc2(std::span<const uint8_t> block, std::span<uint8_t> rgbaBlock) {
    CheckSpans(block, 16, "A BC2 block is 16 bytes", rgbaBlock);
    DecodeColorBlock(block.data() + 8, rgbaBlock.data(), true);
    const uint64_t alpha = LoadU64LE(block.data());
    // Must follow the colour pass, which sets every alpha to 255. Multiplying by 17 spreads 0..15
    // over 0..255: 8 gives 136 and 15 gives 255.
    for (size_t i = 0; i < 16; ++i) rgbaBlock[i * 4 + 3] = static_cast<uint8_t>(((alpha >> (4 * i)) & 0xF) * 17);
}

void DecodeBc3(std::span<const uint8_t> block, std::span<uint8_t> rgbaBlock) {
    CheckSpans(block, 16, "A BC3 block is 16 bytes", rgbaBlock);
    DecodeColorBlock(block.data() + 8, rgbaBlock.data(), true);
    const unsigned a0 = block[0], a1 = block[1];
    std::array<uint8_t, 8> alphas{static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    // The order of the endpoints selects the ramp. With 200 and 60, six steps lie between them,
    // from 180 down to 80; with 50 and 100, four steps run from 60 to 90 and the last two entries
    // are fixed at 0 and 255.
    if (a0 > a1) {
        for (unsigned k = 2; k < 8; ++k) alphas[k] = static_cast<uint8_t>(((8 - k) * a0 + (k - 1) * a1) / 7);
    } else {
        for (unsigned k = 2; k < 6; ++k) alphas[k] = static_cast<uint8_t>(((6 - k) * a0 + (k - 1) * a1) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // 48 bits of 3-bit indices, little-endian, in bytes 2..7.
    uint64_t indices = 0;
    for (size_t i = 0; i < 6; ++i) indices |= uint64_t{block[2 + i]} << (8 * i);
    for (size_t i = 0; i < 16; ++i) rgbaBlock[i * 4 + 3] = alphas[(indices >> (3 * i)) & 7];
}

}  // namespace zamo::DdsBlocks
