/*
 * Converts between RGBA pixels and QOI chunk streams. Encoder and decoder walk the pixels in order
 * with matching state: the previous pixel, starting as opaque black, and a 64-slot table of seen
 * colours, starting zeroed. A chunk has meaning only against that state, so a change to the hash,
 * the start values or the table updates must be made on both sides. Decode goes through ReadHeader
 * first and relies on its checks for the size arithmetic that follows.
 */
#include "io/qoi/QoiCodec.h"

#include <array>
#include <cstring>
#include <string>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/DecodedImage.h"
#include "io/EncoderArguments.h"

namespace zamo::QoiCodec {
namespace {

constexpr size_t HeaderSize = 14;
constexpr uint32_t MaxSide = 100'000;
constexpr std::array<uint8_t, 8> EndMarker = {0, 0, 0, 0, 0, 0, 0, 1};
// These two full-byte tags have the same top bits as OpRun, so the decoder must compare them
// before it masks the tag.
constexpr uint8_t OpRgb = 0xFE;
constexpr uint8_t OpRgba = 0xFF;
constexpr uint8_t OpIndex = 0x00;
constexpr uint8_t OpDiff = 0x40;
constexpr uint8_t OpLuma = 0x80;
constexpr uint8_t OpRun = 0xC0;
constexpr uint8_t TagMask = 0xC0;
// A run is stored as its length less one, so 62 gives 0xFD; 63 and 64 would collide with OpRgb and
// OpRgba.
constexpr int MaxRun = 62;

// Equality includes alpha, so two transparent pixels with different colours don't form a run.
struct Pixel {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    bool operator==(const Pixel&) const = default;
};

// Picks the table slot, 0 to 63. Opaque black gives 255 * 11 = 2805, and 2805 % 64 = 53.
inline size_t Hash(const Pixel& p) { return (p.R * 3u + p.G * 5u + p.B * 7u + p.A * 11u) % 64u; }

inline Pixel Load(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }

// Called before payload bytes are read, so a chunk cut off by the end of the input throws instead
// of reading past it.
inline void Require(std::span<const uint8_t> bytes, size_t position, size_t count) {
    if (!RangeFits(position, count, bytes.size())) throw ZamoException("QOI chunk is truncated.");
}

}  // namespace

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    CheckEncoderArguments(rgba, width, height, MaxSide,
                          "QOI dimensions must be positive and within the supported range.");
    const size_t pixels = rgba.size() / 4;
    // Five bytes per pixel is the most any chunk takes.
    std::vector<uint8_t> file(HeaderSize + pixels * 5 + EndMarker.size());
    uint8_t* out = file.data();
    std::memcpy(out, "qoif", 4);
    StoreU32BE(out + 4, static_cast<uint32_t>(width));
    StoreU32BE(out + 8, static_cast<uint32_t>(height));
    out[12] = 4;
    out[13] = 0;
    out += HeaderSize;

    std::array<Pixel, 64> table{};
    Pixel previous{0, 0, 0, 255};
    int run = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const Pixel px = Load(rgba.data() + i * 4);
        if (px == previous) {
            ++run;
            // The last pixel must flush the run, since no later pixel will. An image ending in 70
            // equal pixels closes with 0xFD for 62 and 0xC7 for 8.
            if (run == MaxRun || i + 1 == pixels) {
                *out++ = static_cast<uint8_t>(OpRun | (run - 1));
                run = 0;
            }
            continue;
        }
        // The pending run repeats the pixel before this one, so it has to go out ahead of this
        // pixel's chunk.
        if (run > 0) {
            *out++ = static_cast<uint8_t>(OpRun | (run - 1));
            run = 0;
        }
        const size_t h = Hash(px);
        // The zeroed table can match too: transparent black hashes to slot 0, so its first use
        // after another colour is the single byte 0x00.
        if (table[h] == px) {
            *out++ = static_cast<uint8_t>(OpIndex | h);
        } else {
            // Stored whichever chunk follows, because the decoder records the pixel after each
            // chunk it reads.
            table[h] = px;
            // Only OpRgba carries alpha; the smaller forms leave the decoder's alpha as it was.
            if (px.A == previous.A) {
                // Plain differences, not wrapped to 8 bits: 255 to 0 is -255.
                const int dr = px.R - previous.R, dg = px.G - previous.G, db = px.B - previous.B;
                // Red and blue are stored relative to the green change. From (100, 100, 100) to
                // (110, 112, 109), dg is 12, drg -2 and dbg -3, which gives the bytes 0xAC 0x65.
                const int drg = dr - dg, dbg = db - dg;
                // Each difference is shifted by 2 into two bits: changes of 1, 0 and -1 give 0x40
                // | 3 << 4 | 2 << 2 | 1 = 0x79.
                if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
                    *out++ = static_cast<uint8_t>(OpDiff | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2));
                } else if (dg >= -32 && dg <= 31 && drg >= -8 && drg <= 7 && dbg >= -8 && dbg <= 7) {
                    *out++ = static_cast<uint8_t>(OpLuma | (dg + 32));
                    *out++ = static_cast<uint8_t>((drg + 8) << 4 | (dbg + 8));
                } else {
                    *out++ = OpRgb;
                    *out++ = px.R;
                    *out++ = px.G;
                    *out++ = px.B;
                }
            } else {
                *out++ = OpRgba;
                *out++ = px.R;
                *out++ = px.G;
                *out++ = px.B;
                *out++ = px.A;
            }
        }
        previous = px;
    }
    std::memcpy(out, EndMarker.data(), EndMarker.size());
    out += EndMarker.size();
    // The buffer was sized for the worst case, so the unused tail is cut off here.
    file.resize(static_cast<size_t>(out - file.data()));
    return file;
}

ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    // The size test comes first, so the fixed offsets read below lie inside the buffer.
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), "qoif", 4) != 0)
        throw ZamoException("Not a QOI image: expected the 'qoif' magic.");
    const uint32_t width = LoadU32BE(bytes.data() + 4);
    const uint32_t height = LoadU32BE(bytes.data() + 8);
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
        throw ZamoException("QOI declares an invalid dimension.");
    // The channel count only describes the file. Decode returns four bytes per pixel either way,
    // and alpha stays 255 until a chunk changes it.
    const uint8_t channels = bytes[12];
    if (channels != 3 && channels != 4)
        throw ZamoException("QOI declares an unsupported channel count " + std::to_string(channels) + ".");
    return {width, height, 8, channels, channels == 4};
}

RgbaImage Decode(std::span<const uint8_t> bytes) {
    const ImageHeader header = ReadHeader(bytes);
    const uint32_t width = header.Width, height = header.Height;

    // Widened before multiplying: 100,000 squared is 10,000,000,000, beyond 32 bits.
    const uint64_t pixels = uint64_t{width} * height;
    // A chunk is at least one byte and covers at most 62 pixels, so a stream
    // too short for the declared pixels is refused before allocating.
    if (bytes.size() - HeaderSize < (pixels + MaxRun - 1) / MaxRun)
        throw ZamoException("QOI chunk stream ended before every pixel was written.");
    RgbaImage image = AllocateDecodedImage(width, height);
    uint8_t* out = image.Rgba.data();
    const uint8_t* const end = out + image.Rgba.size();

    std::array<Pixel, 64> table{};
    Pixel px{0, 0, 0, 255};
    size_t pos = HeaderSize;
    while (out < end) {
        if (pos >= bytes.size()) throw ZamoException("QOI chunk stream ended before every pixel was written.");
        const uint8_t tag = bytes[pos++];
        size_t run = 1;
        if (tag == OpRgb) {
            Require(bytes, pos, 3);
            px.R = bytes[pos];
            px.G = bytes[pos + 1];
            px.B = bytes[pos + 2];
            pos += 3;
        } else if (tag == OpRgba) {
            Require(bytes, pos, 4);
            px = Load(bytes.data() + pos);
            pos += 4;
        } else {
            switch (tag & TagMask) {
                // The top two bits are zero here, so the tag itself is the slot number, 0 to 63.
                case OpIndex: px = table[tag]; break;
                case OpDiff:
                    // The casts wrap modulo 256, so a file may step from 255 to 0 with a
                    // difference of 1, although Encode doesn't write such steps.
                    px.R = static_cast<uint8_t>(px.R + ((tag >> 4) & 3) - 2);
                    px.G = static_cast<uint8_t>(px.G + ((tag >> 2) & 3) - 2);
                    px.B = static_cast<uint8_t>(px.B + (tag & 3) - 2);
                    break;
                case OpLuma: {
                    Require(bytes, pos, 1);
                    // Reverses the encoder's bias: 0xAC gives 44 - 32 = 12, and a next byte of
                    // 0x65 then adds 6 - 8 to red and 5 - 8 to blue.
                    const int dg = (tag & 0x3F) - 32;
                    const uint8_t next = bytes[pos++];
                    px.R = static_cast<uint8_t>(px.R + dg + (next >> 4) - 8);
                    px.G = static_cast<uint8_t>(px.G + dg);
                    px.B = static_cast<uint8_t>(px.B + dg + (next & 0x0F) - 8);
                    break;
                }
                default: run = (tag & 0x3F) + 1u; break;
            }
        }
        // Runs and index chunks pass through here as well; they store the current pixel in its
        // slot again.
        table[Hash(px)] = px;
        // The test against end keeps an overlong run inside the image.
        for (; run > 0 && out < end; --run, out += 4) {
            out[0] = px.R;
            out[1] = px.G;
            out[2] = px.B;
            out[3] = px.A;
        }
    }
    return image;
}

}  // namespace zamo::QoiCodec
