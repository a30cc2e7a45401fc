/*
 * Reads and writes DDS images, handling the top-level surface only. ParseHeader turns the header
 * into a DdsLayout and proves that the pixel data it describes lies inside the file; ReadHeader
 * and Decode both start there. Decode then takes one of two paths: masked surfaces are unpacked
 * pixel by pixel through channel masks, and block surfaces go through DdsBlocks. The surface
 * decoders do no bounds checks of their own, so they must only be given a layout that ParseHeader
 * returned. Encode writes a single form, uncompressed 32-bit RGBA, which the masked path reads
 * back unchanged.
 */
#include "io/dds/DdsCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/DecodedImage.h"
#include "io/PixelBufferArguments.h"
#include "io/dds/DdsBlocks.h"

namespace zamo::DdsCodec {
namespace {

constexpr size_t HeaderBytes = 128;
// The DX10 extension adds five 32-bit fields after the basic header: 128 + 20 = 148.
constexpr size_t Dx10HeaderEnd = 148;
// Sizes and pitches are held as int32_t in the layout, so larger values are refused before they
// are narrowed.
constexpr uint32_t Int32Max = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

constexpr uint32_t HeaderFlagPitch = 0x8;
constexpr uint32_t PixelAlpha = 0x1;
constexpr uint32_t PixelAlphaOnly = 0x2;
constexpr uint32_t PixelFourCc = 0x4;
constexpr uint32_t PixelRgb = 0x40;
constexpr uint32_t PixelLuminance = 0x20000;
constexpr uint32_t Caps2CubeMap = 0x200;
constexpr uint32_t Caps2Volume = 0x200000;
constexpr uint32_t Dx10MiscCube = 0x4;
constexpr uint32_t Dx10Texture2D = 3;

// Puts the first character in the lowest byte, to match a little-endian load of the same four
// bytes: "DDS " becomes 0x20534444. The array size of 5 counts the terminator.
constexpr uint32_t FourCc(const char (&code)[5]) {
    return uint32_t{static_cast<uint8_t>(code[0])} | (uint32_t{static_cast<uint8_t>(code[1])} << 8) |
           (uint32_t{static_cast<uint8_t>(code[2])} << 16) | (uint32_t{static_cast<uint8_t>(code[3])} << 24);
}

enum class DdsStorage : int32_t { Masked = 0, Bc1 = 1, Bc2 = 2, Bc3 = 3 };

// How the top-level surface is stored, as the header describes it.
struct DdsLayout {
    uint32_t Width = 0;
    uint32_t Height = 0;
    DdsStorage Storage = DdsStorage::Masked;
    // Right for every layout but those with a DX10 extension, which ParseDx10Header moves to 148.
    int32_t PixelDataOffset = static_cast<int32_t>(HeaderBytes);
    // BytesPerPixel and RowPitch are used by masked surfaces only; a block surface leaves them 0
    // and uses BlockBytes instead.
    int32_t BytesPerPixel = 0;
    int32_t RowPitch = 0;
    int32_t BlockBytes = 0;
    // A mask of 0 means that the channel is absent.
    uint32_t RMask = 0, GMask = 0, BMask = 0, AMask = 0;
    bool IsLuminance = false;
    bool IsAlphaOnly = false;
};

// Being noreturn, it can end a function that returns a value, as in ParseFourCc.
[[noreturn]] void Fail(const char* message) { throw ZamoException(message); }

// The header has been checked to hold every field read through this.
uint32_t ReadUInt32(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t value = 0;
    if (!TryLoadU32LE(bytes, offset, value)) throw ArgumentOutOfRangeError("offset");
    return value;
}

// Width and Height stay 0 in this and the masked helper; ParseHeader fills them in once the format
// is known.
DdsLayout BlockLayout(DdsStorage storage) {
    DdsLayout layout;
    layout.Storage = storage;
    layout.BlockBytes = storage == DdsStorage::Bc1 ? 8 : 16;
    return layout;
}

DdsLayout MaskedLayout(int32_t bytesPerPixel, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    DdsLayout layout;
    layout.BytesPerPixel = bytesPerPixel;
    layout.RMask = r;
    layout.GMask = g;
    layout.BMask = b;
    layout.AMask = a;
    return layout;
}

DdsLayout ParseFourCc(uint32_t fourCc) {
    if (fourCc == FourCc("DXT1")) return BlockLayout(DdsStorage::Bc1);
    if (fourCc == FourCc("DXT3")) return BlockLayout(DdsStorage::Bc2);
    if (fourCc == FourCc("DXT5")) return BlockLayout(DdsStorage::Bc3);
    // Named apart from other unknown codes so that the message tells the user why the file is
    // refused.
    if (fourCc == FourCc("DXT2") || fourCc == FourCc("DXT4"))
        Fail("DDS premultiplied-alpha DXT2/DXT4 surfaces are not supported");
    Fail("DDS FourCC format is not supported");
}

// The caller must have checked that the file holds all 148 bytes, since the fields read here end
// there.
DdsLayout ParseDx10Header(std::span<const uint8_t> bytes) {
    if (ReadUInt32(bytes, 132) != Dx10Texture2D) Fail("DDS DX10 surfaces must be 2D textures");
    if (ReadUInt32(bytes, 136) & Dx10MiscCube) Fail("DDS cube-map and volume surfaces are not supported");
    if (ReadUInt32(bytes, 140) != 1) Fail("DDS DX10 texture arrays are not supported");
    DdsLayout layout;
    switch (ReadUInt32(bytes, 128)) {
        case 28: layout = MaskedLayout(4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000); break;
        case 61:
            // The one byte sits in the red mask, and the luminance flag makes the decoder repeat
            // it in green and blue.
            layout = MaskedLayout(1, 0xFF, 0, 0, 0);
            layout.IsLuminance = true;
            break;
        case 65:
            // No masks are needed: the decoder copies the byte straight into alpha.
            layout = MaskedLayout(1, 0, 0, 0, 0);
            layout.IsAlphaOnly = true;
            break;
        case 71: layout = BlockLayout(DdsStorage::Bc1); break;
        case 74: layout = BlockLayout(DdsStorage::Bc2); break;
        case 77: layout = BlockLayout(DdsStorage::Bc3); break;
        case 87: layout = MaskedLayout(4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000); break;
        // The same colour order as the case above but without an alpha mask, so these pixels
        // decode as opaque.
        case 88: layout = MaskedLayout(4, 0xFF0000, 0xFF00, 0xFF, 0); break;
        default: Fail("DDS DX10 DXGI format is not supported");
    }
    // Set after the switch because each case assigns a whole new layout, which would put the
    // offset back to 128.
    layout.PixelDataOffset = static_cast<int32_t>(Dx10HeaderEnd);
    return layout;
}

DdsLayout ParseMaskedFormat(std::span<const uint8_t> bytes, uint32_t pixelFlags) {
    const bool rgb = pixelFlags & PixelRgb;
    const bool luminance = pixelFlags & PixelLuminance;
    // The alpha-only flag counts only when neither colour flag is set; with a colour flag the
    // surface is read through its masks.
    const bool alphaOnly = (pixelFlags & PixelAlphaOnly) && !rgb && !luminance;
    if (!alphaOnly && !rgb && !luminance) Fail("DDS pixel format names no supported color encoding");
    const uint32_t bitCount = ReadUInt32(bytes, 88);
    if (alphaOnly) {
        if (bitCount != 8) Fail("DDS alpha-only surfaces must be 8 bits per pixel");
        DdsLayout layout = MaskedLayout(1, 0, 0, 0, 0);
        layout.IsAlphaOnly = true;
        return layout;
    }
    // Whole bytes only, because the decoder assembles a pixel byte by byte.
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        Fail("DDS pixel bit counts other than 8/16/24/32 are not supported");
    const uint32_t r = ReadUInt32(bytes, 92), g = ReadUInt32(bytes, 96), b = ReadUInt32(bytes, 100);
    // Without the alpha flag the stored mask is ignored and the surface is treated as opaque.
    const uint32_t a = (pixelFlags & PixelAlpha) ? ReadUInt32(bytes, 104) : 0;
    if (luminance && r == 0) Fail("DDS luminance surfaces must name a luminance mask");
    if (rgb && r == 0 && g == 0 && b == 0) Fail("DDS RGB surfaces must name at least one channel mask");
    DdsLayout layout = MaskedLayout(static_cast<int32_t>(bitCount / 8), r, g, b, a);
    // When both colour flags are set, luminance wins and only the red mask is used for colour.
    layout.IsLuminance = luminance;
    return layout;
}

// Gives the distance between rows in bytes. The header's pitch is used only when its flag is set
// and it can hold a full row; otherwise rows are taken as tightly packed. For 3 pixels of 3 bytes,
// the tight row is 9: a pitch of 12 is used, and a pitch of 4 is ignored in favour of 9.
int32_t ResolveRowPitch(std::span<const uint8_t> bytes, const DdsLayout& layout) {
    const uint64_t tight = uint64_t{layout.Width} * static_cast<uint64_t>(layout.BytesPerPixel);
    if (tight > Int32Max) throw OverflowError();
    const uint32_t pitch = ReadUInt32(bytes, 20);
    if ((ReadUInt32(bytes, 8) & HeaderFlagPitch) && pitch >= tight && pitch <= Int32Max)
        return static_cast<int32_t>(pitch);
    return static_cast<int32_t>(tight);
}

DdsLayout ParseHeader(std::span<const uint8_t> bytes) {
    // Comes before any field is read, so a short file gets this message rather than the range
    // error of ReadUInt32.
    if (bytes.size() < HeaderBytes) Fail("DDS file is truncated: the 128-byte header is incomplete");
    if (ReadUInt32(bytes, 0) != FourCc("DDS ")) Fail("Not a DDS image: expected the 'DDS ' signature");
    if (ReadUInt32(bytes, 4) != 124) Fail("DDS header size field must be 124");
    if (ReadUInt32(bytes, 76) != 32) Fail("DDS pixel format size field must be 32");
    const uint32_t height = ReadUInt32(bytes, 12), width = ReadUInt32(bytes, 16);
    if (width == 0 || height == 0) Fail("DDS surfaces must be at least one pixel wide and tall");
    if (width > Int32Max || height > Int32Max) Fail("DDS surface dimensions exceed the supported range");
    if (ReadUInt32(bytes, 112) & (Caps2CubeMap | Caps2Volume))
        Fail("DDS cube-map and volume surfaces are not supported");

    const uint32_t pixelFlags = ReadUInt32(bytes, 80);
    const bool hasFourCc = pixelFlags & PixelFourCc;
    const uint32_t fourCc = ReadUInt32(bytes, 84);
    // Has to precede ParseDx10Header, which reads past the basic header.
    if (hasFourCc && fourCc == FourCc("DX10") && bytes.size() < Dx10HeaderEnd)
        Fail("DDS file is truncated: the DX10 extension header is incomplete");

    // The four-character code is looked at only when its flag is set; otherwise the masks describe
    // the pixels.
    DdsLayout layout = !hasFourCc                 ? ParseMaskedFormat(bytes, pixelFlags)
                       : fourCc == FourCc("DX10") ? ParseDx10Header(bytes)
                                                  : ParseFourCc(fourCc);
    layout.Width = width;
    layout.Height = height;

    // Both products are taken in 64 bits. With sides and pitch limited to the int32_t range they
    // stay below 2^63, so they cannot wrap and slip past the range test.
    uint64_t required = 0;
    if (layout.Storage == DdsStorage::Masked) {
        layout.RowPitch = ResolveRowPitch(bytes, layout);
        // The last row must be present at full pitch too, padding included.
        required = static_cast<uint64_t>(layout.RowPitch) * height;
    } else {
        // Partial blocks at the edges are stored whole: a 5 x 5 BC1 surface has 2 x 2 blocks and
        // needs 32 bytes.
        required =
            ((uint64_t{width} + 3) / 4) * ((uint64_t{height} + 3) / 4) * static_cast<uint64_t>(layout.BlockBytes);
    }
    if (!RangeFits(static_cast<uint64_t>(layout.PixelDataOffset), required, bytes.size()))
        Fail("DDS pixel data is truncated");
    return layout;
}

// A channel of a masked pixel: its bits scaled to 0..255 with rounding.
struct MaskChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint64_t Max = 0;

    // Mask 0xF800 gives Shift 11 and Max 31. An empty mask leaves Max at 0, so Expand has to
    // return before it divides.
    explicit MaskChannel(uint32_t mask) : Mask(mask) {
        if (mask == 0) return;
        Shift = std::countr_zero(mask);
        // 64-bit arithmetic, so a 32-bit mask scales like any other.
        Max = (uint64_t{1} << std::popcount(mask)) - 1;
    }

    uint8_t Expand(uint32_t value) const {
        if (Mask == 0) return 0;
        const uint64_t v = (value & Mask) >> Shift;
        // The common 8-bit channel scales to itself.
        if (Max == 255) return static_cast<uint8_t>(v);
        // Adding half of Max rounds to nearest: 16 out of 31 gives (4080 + 15) / 31 = 132.
        return static_cast<uint8_t>((v * 255 + Max / 2) / Max);
    }
};

void DecodeMaskedSurface(std::span<const uint8_t> bytes, const DdsLayout& layout, uint8_t* rgba) {
    const MaskChannel red(layout.RMask), green(layout.GMask), blue(layout.BMask), alpha(layout.AMask);
    const size_t bytesPerPixel = static_cast<size_t>(layout.BytesPerPixel);
    for (uint32_t y = 0; y < layout.Height; ++y) {
        // The offset is computed in size_t, and any padding at the end of a row is skipped by
        // starting each row from its pitch.
        const uint8_t* row = bytes.data() + layout.PixelDataOffset + size_t{y} * static_cast<size_t>(layout.RowPitch);
        for (uint32_t x = 0; x < layout.Width; ++x, rgba += 4) {
            const uint8_t* p = row + x * bytesPerPixel;
            uint32_t value = 0;
            // Builds the pixel as a little-endian number, as the masks expect: bytes 10, 20, 30 in
            // hex become 0x302010.
            for (size_t i = 0; i < bytesPerPixel; ++i) value |= uint32_t{p[i]} << (8 * i);
            if (layout.IsAlphaOnly) {
                rgba[0] = rgba[1] = rgba[2] = 0;
                rgba[3] = static_cast<uint8_t>(value);
                continue;
            }
            rgba[0] = red.Expand(value);
            rgba[1] = layout.IsLuminance ? rgba[0] : green.Expand(value);
            rgba[2] = layout.IsLuminance ? rgba[0] : blue.Expand(value);
            // The test is needed because Expand returns 0 for an empty mask, which would make
            // opaque surfaces fully transparent.
            rgba[3] = layout.AMask != 0 ? alpha.Expand(value) : 255;
        }
    }
}

// Blocks are stored left to right, then top to bottom. Each is decoded into a scratch buffer
// first, because the block decoders always write 16 pixels and an edge block may have fewer inside
// the image.
void DecodeBlockSurface(std::span<const uint8_t> bytes, const DdsLayout& layout, uint8_t* rgba) {
    const size_t blocksWide = (size_t{layout.Width} + 3) / 4, blocksHigh = (size_t{layout.Height} + 3) / 4;
    const size_t blockBytes = static_cast<size_t>(layout.BlockBytes);
    const size_t stride = size_t{layout.Width} * 4;
    std::array<uint8_t, 64> scratch{};
    const uint8_t* block = bytes.data() + layout.PixelDataOffset;
    for (size_t by = 0; by < blocksHigh; ++by) {
        for (size_t bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
            const std::span<const uint8_t> source(block, blockBytes);
            // Masked never arrives here, since Decode sends it elsewhere, so the default stands
            // for BC3.
            switch (layout.Storage) {
                case DdsStorage::Bc1: DdsBlocks::DecodeBc1(source, scratch); break;
                case DdsStorage::Bc2: DdsBlocks::DecodeBc2(source, scratch); break;
                default: DdsBlocks::DecodeBc3(source, scratch); break;
            }
            // Edge blocks keep only their pixels inside the image.
            const size_t columns = std::min<size_t>(4, layout.Width - bx * 4);
            // For a height of 5, the second row of blocks has 5 - 4 = 1 row to copy. The
            // subtraction cannot wrap, because the last block always starts inside the image.
            const size_t rows = std::min<size_t>(4, layout.Height - by * 4);
            for (size_t r = 0; r < rows; ++r)
                std::memcpy(rgba + (by * 4 + r) * stride + bx * 16, scratch.data() + r * 16, columns * 4);
        }
    }
}

}  // namespace

// Decodes no pixels but runs the same checks as Decode, so a file with truncated pixel data fails
// here as well.
ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    const DdsLayout layout = ParseHeader(bytes);
    ImageHeader header{layout.Width, layout.Height, std::nullopt, std::nullopt, false};
    // Bits per channel are left unset for block formats, which store no fixed number of bits for a
    // channel.
    if (layout.Storage != DdsStorage::Masked) {
        // BC1 keeps one bit of alpha in its blocks; BC2 and BC3 a full channel.
        header.Channels = 4;
        header.HasAlpha = true;
        return header;
    }
    header.HasAlpha = layout.IsAlphaOnly || layout.AMask != 0;
    if (layout.IsAlphaOnly) {
        header.Channels = 1;
        header.BitsPerChannel = 8;
        return header;
    }
    // Counts the colour masks that are present; luminance is one channel although it decodes to
    // three equal ones.
    const int32_t colors = layout.IsLuminance ? 1 : (layout.RMask != 0) + (layout.GMask != 0) + (layout.BMask != 0);
    // A 5:6:5 surface without alpha thus reports 3 channels and, from its green mask, 6 bits.
    header.Channels = colors + (header.HasAlpha ? 1 : 0);
    // The widest colour mask; the alpha of 16-bit surfaces may be narrower.
    header.BitsPerChannel =
        std::max({std::popcount(layout.RMask), std::popcount(layout.GMask), std::popcount(layout.BMask)});
    return header;
}

// The header is parsed before the image is allocated, so a file too short for its stated size
// fails without reserving memory for it.
RgbaImage Decode(std::span<const uint8_t> bytes) {
    const DdsLayout layout = ParseHeader(bytes);
    RgbaImage image = AllocateDecodedImage(layout.Width, layout.Height);
    if (layout.Storage == DdsStorage::Masked) {
        DecodeMaskedSurface(bytes, layout, image.Rgba.data());
    } else {
        DecodeBlockSurface(bytes, layout, image.Rgba.data());
    }
    return image;
}

// Takes tightly packed RGBA rows and stores them as they are, always with an alpha mask even if
// every pixel is opaque.
std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    CheckPixelBufferArguments(rgba, width, height, "DDS surfaces", NegativeSide::Overflows);
    // The vector starts zeroed, so header fields not stored below are 0, among them the
    // four-character code and the cube-map and volume flags.
    std::vector<uint8_t> file(HeaderBytes + rgba.size());
    uint8_t* h = file.data();
    StoreU32LE(h + 0, FourCc("DDS "));
    StoreU32LE(h + 4, 124);
    // Includes the pitch flag, so ResolveRowPitch will take the pitch stored at offset 20.
    StoreU32LE(h + 8, 0x100F);  // caps, height, width, pitch, pixel format
    StoreU32LE(h + 12, static_cast<uint32_t>(height));
    StoreU32LE(h + 16, static_cast<uint32_t>(width));
    StoreU32LE(h + 20, static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(width)} * 4));
    StoreU32LE(h + 76, 32);
    StoreU32LE(h + 80, PixelAlpha | PixelRgb);
    StoreU32LE(h + 88, 32);
    // The masks put red in the lowest byte, which matches the byte order of the input, so the
    // pixels need no reordering.
    StoreU32LE(h + 92, 0x000000FF);
    StoreU32LE(h + 96, 0x0000FF00);
    StoreU32LE(h + 100, 0x00FF0000);
    StoreU32LE(h + 104, 0xFF000000);
    StoreU32LE(h + 108, 0x1000);  // texture
    // One copy is enough because the stored pitch is exactly width * 4, with no padding between
    // rows.
    std::memcpy(file.data() + HeaderBytes, rgba.data(), rgba.size());
    return file;
}

}  // namespace zamo::DdsCodec
