/*
 * Turns RGBA pixels into TGA bytes and back, entirely in memory. Encoding sizes one buffer for the
 * worst case, fills in the header, appends the pixels plain or as run-length packets, then trims
 * the buffer. Decoding first has the header parsed into a layout, checks that the data could hold
 * the declared pixels, and only then allocates; packed data is expanded into the stored layout, so
 * one row converter serves both forms. The later steps do their pointer arithmetic on the strength
 * of those early checks, so the checks have to stay ahead of them. Failures on input are thrown as
 * exceptions.
 */
#include "io/tga/TgaCodec.h"

#include <cstring>
#include <string>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/DecodedImage.h"
#include "io/EncoderArguments.h"
#include "io/ImageHeader.h"
#include "io/OpaqueAlpha.h"

namespace zamo::TgaCodec {
namespace {

constexpr size_t HeaderSize = 18;
constexpr uint8_t TypeTrueColor = 2;
constexpr uint8_t TypeGrey = 3;
constexpr uint8_t TypeRleTrueColor = 10;
constexpr uint8_t TypeRleGrey = 11;
constexpr uint8_t DescriptorTopDown = 0x20;
constexpr uint8_t DescriptorAlphaBits = 0x0F;
// The packet header keeps the count minus one in seven bits, so 127 there means 128 pixels.
constexpr size_t MaxPacket = 128;

// A pixel in its stored order B, G, R, A packed into one word; at 24 bits
// alpha is left out so that pixels differing only in alpha compare equal.
inline uint32_t StoredWord(const uint8_t* px, int bytesPerPixel) {
    const uint32_t a = bytesPerPixel == 4 ? uint32_t{px[3]} << 24 : 0;
    // Red 0x11, green 0x22, blue 0x33, alpha 0x44 give 0x44112233, which WriteStored emits low
    // byte first as 33 22 11 44, whatever the machine's byte order.
    return uint32_t{px[2]} | (uint32_t{px[1]} << 8) | (uint32_t{px[0]} << 16) | a;
}

inline uint8_t* WriteStored(uint8_t* out, uint32_t word, int bytesPerPixel) {
    for (int i = 0; i < bytesPerPixel; ++i) *out++ = static_cast<uint8_t>(word >> (8 * i));
    return out;
}

// Writes the pixels as packets; a run needs at least two equal pixels, and
// everything else gathers in raw packets of up to 128 pixels.
uint8_t* WriteRle(std::span<const uint8_t> rgba, int bytesPerPixel, uint8_t* out) {
    const size_t count = rgba.size() / 4;
    const uint8_t* px = rgba.data();
    size_t rawStart = 0, rawCount = 0;
    // Does nothing when no raw pixels are pending, so it can be called before a run and once more
    // at the end. The count is at most 128 here, which keeps the header's top bit clear and marks
    // the packet as raw.
    const auto flushRaw = [&] {
        if (rawCount == 0) return;
        *out++ = static_cast<uint8_t>(rawCount - 1);
        for (size_t j = rawStart; j < rawStart + rawCount; ++j)
            out = WriteStored(out, StoredWord(px + j * 4, bytesPerPixel), bytesPerPixel);
        rawCount = 0;
    };
    for (size_t i = 0; i < count;) {
        const uint32_t word = StoredWord(px + i * 4, bytesPerPixel);
        size_t run = 1;
        while (run < MaxPacket && i + run < count && StoredWord(px + (i + run) * 4, bytesPerPixel) == word) ++run;
        if (run >= 2) {
            // The pending pixels come before the run in the image, so their packet has to be
            // written first. With 24-bit pixels, A A B C C C becomes 81 A, 00 B, 82 C: 12 bytes
            // instead of 18.
            flushRaw();
            *out++ = static_cast<uint8_t>((run - 1) | 0x80);
            out = WriteStored(out, word, bytesPerPixel);
            i += run;
        } else {
            if (rawCount == 0) rawStart = i;
            ++rawCount;
            ++i;
            // One more pixel would carry the count into the bit that marks a run.
            if (rawCount == MaxPacket) flushRaw();
        }
    }
    flushRaw();
    return out;
}

// Expands run-length packets into `stored`, which holds exactly the image's
// pixels in their stored layout.
void DecodeRle(std::span<const uint8_t> bytes, size_t start, std::span<uint8_t> stored, size_t bytesPerPixel) {
    size_t pos = start;
    size_t written = 0;
    // Stops once the image is full, so bytes after the last packet are ignored. A packet covers at
    // least one pixel, so every pass makes progress.
    while (written < stored.size()) {
        if (pos >= bytes.size()) throw ZamoException("TGA RLE stream ended before every pixel was written.");
        const uint8_t header = bytes[pos++];
        // Both 0x03 and 0x83 give four pixels; the top bit only tells whether four stored pixels
        // follow or one to repeat.
        const size_t count = (header & 0x7F) + 1u;
        const size_t length = count * bytesPerPixel;
        // The loop condition keeps written below the size, so the subtraction cannot wrap, and
        // nothing is copied before this check.
        if (length > stored.size() - written) throw ZamoException("TGA RLE packet overruns the declared dimensions.");
        uint8_t* dst = stored.data() + written;
        if (header & 0x80) {
            if (!RangeFits(pos, bytesPerPixel, bytes.size())) throw ZamoException("TGA RLE packet is truncated.");
            for (size_t i = 0; i < count; ++i) std::memcpy(dst + i * bytesPerPixel, bytes.data() + pos, bytesPerPixel);
            pos += bytesPerPixel;
        } else {
            if (!RangeFits(pos, length, bytes.size())) throw ZamoException("TGA raw packet is truncated.");
            std::memcpy(dst, bytes.data() + pos, length);
            pos += length;
        }
        written += length;
    }
}

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 255, 16
// becomes 132 and 0 stays 0.
inline uint8_t Expand5(uint32_t c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }

// Converts `width` stored pixels to RGBA. Alpha comes from the data only
// when the descriptor declares alpha bits.
void ConvertRow(const uint8_t* src, uint8_t* dst, size_t width, int depth, bool useAlpha) {
    for (size_t x = 0; x < width; ++x, dst += 4) {
        switch (depth) {
            case 8:
                dst[0] = dst[1] = dst[2] = src[0];
                dst[3] = 255;
                src += 1;
                break;
            case 16: {
                const uint32_t w = LoadU16LE(src);
                dst[0] = Expand5((w >> 10) & 0x1F);
                dst[1] = Expand5((w >> 5) & 0x1F);
                dst[2] = Expand5(w & 0x1F);
                // The top bit is the whole alpha: opaque or fully transparent, and ignored when no
                // alpha is declared.
                dst[3] = !useAlpha || (w & 0x8000) ? 255 : 0;
                src += 2;
                break;
            }
            case 24:
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = 255;
                src += 3;
                break;
            // Only 32 bits arrive here, since ParseHeader refuses other depths.
            default:
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = useAlpha ? src[3] : 255;
                src += 4;
                break;
        }
    }
}

// The layout a header declares, checked against the data before anything
// is allocated for its pixels.
struct TgaLayout {
    ImageHeader Header;
    // Offset of the pixel data, at most the size of the input once ParseHeader has returned.
    uint64_t Start = 0;
    uint8_t Type = 0;
    uint8_t Depth = 0;
    uint8_t Descriptor = 0;
};

TgaLayout ParseHeader(std::span<const uint8_t> bytes) {
    if (bytes.size() < HeaderSize) throw ZamoException("TGA is shorter than its 18-byte header.");
    const uint8_t* h = bytes.data();
    if (h[1] != 0) throw ZamoException("Palette TGA images are not supported.");
    const uint8_t type = h[2];
    if (type != TypeTrueColor && type != TypeGrey && type != TypeRleTrueColor && type != TypeRleGrey)
        throw ZamoException("Unsupported TGA image type " + std::to_string(type) + ".");
    const uint16_t width = LoadU16LE(h + 12);
    const uint16_t height = LoadU16LE(h + 14);
    if (width == 0 || height == 0) throw ZamoException("TGA declares a zero dimension.");
    const uint8_t depth = h[16];
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        throw ZamoException("Unsupported TGA pixel depth " + std::to_string(depth) + ".");
    // The sum is 64-bit, so header values cannot overflow it. Ten identification bytes and no map
    // entries give 18 + 10 = 28; entry sizes round up to whole bytes, so 15 bits count as 2.
    const uint64_t start = HeaderSize + uint64_t{h[0]} + uint64_t{LoadU16LE(h + 5)} * ((h[7] + 7u) / 8u);
    // Decode subtracts the start from the size without another check and relies on this one.
    if (start > bytes.size()) throw ZamoException("TGA header points past the end of the file.");

    TgaLayout layout{{width, height, std::nullopt, std::nullopt, false}, start, type, depth, h[17]};
    // Files that declare no alpha bits carry none, whatever the bytes hold.
    const bool alpha = (h[17] & DescriptorAlphaBits) != 0 && (depth == 16 || depth == 32);
    layout.Header.HasAlpha = alpha;
    layout.Header.Channels = depth == 8 ? 1 : (alpha ? 4 : 3);
    layout.Header.BitsPerChannel = depth == 16 ? 5 : 8;
    return layout;
}

}  // namespace

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height,
                            const ImageSaveOptions* options) {
    // The upper limit also makes the casts to 16 bits below lossless.
    CheckEncoderArguments(rgba, width, height, 65'535, "TGA dimensions must be between 1 and 65535.");
    const int bytesPerPixel = options && options->TgaBitsPerPixel == 24 ? 3 : 4;
    const bool rle = options && options->TgaRle == 1;
    const size_t pixels = rgba.size() / 4;
    // Raw packets add one header byte per 128 pixels in the worst case.
    const size_t capacity = HeaderSize + pixels * bytesPerPixel + (rle ? (pixels + MaxPacket - 1) / MaxPacket : 0);

    // The vector starts zeroed, so header fields not set below stay 0, among them the
    // identification length and the map fields.
    std::vector<uint8_t> file(capacity);
    uint8_t* h = file.data();
    h[2] = rle ? TypeRleTrueColor : TypeTrueColor;
    StoreU16LE(h + 12, static_cast<uint16_t>(width));
    StoreU16LE(h + 14, static_cast<uint16_t>(height));
    h[16] = static_cast<uint8_t>(bytesPerPixel * 8);
    h[17] = bytesPerPixel == 4 ? DescriptorTopDown | 8 : DescriptorTopDown;

    uint8_t* out = h + HeaderSize;
    if (rle) {
        out = WriteRle(rgba, bytesPerPixel, out);
    } else {
        for (size_t i = 0; i < pixels; ++i)
            out = WriteStored(out, StoredWord(rgba.data() + i * 4, bytesPerPixel), bytesPerPixel);
    }
    // Runs usually leave the packed form shorter than the capacity; a plain file already has its
    // exact size.
    file.resize(static_cast<size_t>(out - file.data()));
    return file;
}

// Pixel data is not examined, so a file cut short after its header passes here and fails in
// Decode.
ImageHeader ReadHeader(std::span<const uint8_t> bytes) { return ParseHeader(bytes).Header; }

RgbaImage Decode(std::span<const uint8_t> bytes) {
    const TgaLayout layout = ParseHeader(bytes);
    const uint32_t width = layout.Header.Width, height = layout.Header.Height;
    const uint8_t type = layout.Type, depth = layout.Depth;
    const uint64_t start = layout.Start;
    const bool rle = type == TypeRleTrueColor || type == TypeRleGrey;
    const size_t bytesPerPixel = depth / 8u;
    const uint64_t pixels = uint64_t{width} * height;
    const uint64_t storedSize = pixels * bytesPerPixel;
    const uint64_t available = bytes.size() - start;
    // The data must be able to hold the declared pixels before anything is
    // allocated: a packet covers at most 128 pixels.
    if (rle && available < (pixels + MaxPacket - 1) / MaxPacket * (1 + bytesPerPixel))
        throw ZamoException("TGA RLE stream ended before every pixel was written.");
    if (!rle && available < storedSize) throw ZamoException("TGA pixel data is truncated.");
    RgbaImage image = AllocateDecodedImage(width, height);
    std::vector<uint8_t> expanded;
    // Plain pixels are read straight from the input; packed ones are redirected to the expanded
    // buffer, which has to outlive the row loop.
    const uint8_t* stored = bytes.data() + start;
    if (rle) {
        expanded.resize(static_cast<size_t>(storedSize));
        DecodeRle(bytes, static_cast<size_t>(start), expanded, bytesPerPixel);
        stored = expanded.data();
    }

    const bool topDown = (layout.Descriptor & DescriptorTopDown) != 0;
    const bool useAlpha = layout.Header.HasAlpha;
    const size_t storedRow = size_t{width} * bytesPerPixel;
    for (size_t y = 0; y < height; ++y) {
        // In a bottom-up file of 3 rows, output row 0 comes from stored row 2.
        const size_t sourceRow = topDown ? y : height - 1 - y;
        ConvertRow(stored + sourceRow * storedRow, image.Rgba.data() + y * width * 4, width, depth, useAlpha);
    }
    // 16-bit images are left out, so one whose alpha bits are all clear stays transparent.
    if (depth == 32 && useAlpha) MakeOpaqueIfAlphaAllZero(image.Rgba);
    return image;
}

}  // namespace zamo::TgaCodec
