/*
 * Decodes Windows and OS/2 bitmaps held in memory into RGBA rows, top row first. ReadHeader must
 * succeed before anything else: it checks the sizes, settles the pixel layout and fills either the
 * palette or the channel masks, and the later calls use those fields as they are. DataCanHoldImage
 * then weighs the declared size against the bytes present and must hold before DecodeInto, whose
 * uncompressed path reads whole rows without bounds checks. A non-empty palette selects index
 * decoding; otherwise the masks drive it. Run-length data takes its own path, which checks its
 * input as it goes and can report an incomplete image.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

#include "core/ByteOrder.h"
#include "io/OpaqueAlpha.h"
#include "io/bmp/BmpCodec.h"
#include "io/library/FormatDecoder.h"

namespace zamo::LibraryRasterCodec {
namespace {

constexpr uint32_t CompressionRgb = 0, CompressionRle8 = 1, CompressionRle4 = 2, CompressionBitFields = 3,
                   CompressionAlphaBitFields = 6;
constexpr int64_t FileHeaderSize = 14;
constexpr int64_t CoreHeaderSize = 12;
// A run-length file can skip pixels with delta escapes: cap how many pixels
// one byte of compressed data may stand for, so a few bytes never declare a
// giant canvas.
constexpr uint64_t MaxRlePixelsPerByte = 16384;

// Every Windows and OS/2 bitmap the system's own BMP codec does not read:
// palette images of 1, 2, 4 and 8 bits, run-length RLE4 and RLE8, 16-bit
// pixels (5-5-5 or bit fields), OS/2 core headers, and the 24- and 32-bit
// layouts as well so that bitmap data under any extension decodes.
class BmpDecoder final : public FormatDecoder {
public:
    explicit BmpDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool ReadHeader() override {
        const uint8_t* p = bytes_.data();
        const auto length = static_cast<int64_t>(bytes_.size());
        if (length < FileHeaderSize + CoreHeaderSize) return false;
        // The size field tells the header's kind: 12 is the OS/2 core header, anything larger is
        // read with the Windows field layout. Fields are read below only where the size accepted
        // here covers them.
        headerSize_ = LoadU32LE(p + 14);
        if (headerSize_ < CoreHeaderSize || static_cast<uint64_t>(length) < FileHeaderSize + headerSize_) return false;
        int64_t width, height;
        if (headerSize_ == CoreHeaderSize) {
            width = LoadU16LE(p + 18);
            // The core header's height is read as signed 16-bit, so 0xFFFF means -1: one row,
            // stored top-down.
            height = static_cast<int16_t>(LoadU16LE(p + 20));
            bitsPerPixel_ = LoadU16LE(p + 24);
            compression_ = CompressionRgb;
            paletteEntrySize_ = 3;
        } else {
            // Sixteen bytes just cover the bit count. The compression field needs 20 and the
            // palette count 36, so shorter headers fall back to uncompressed pixels and a full
            // palette.
            if (headerSize_ < 16) return false;
            width = static_cast<int32_t>(LoadU32LE(p + 18));
            height = static_cast<int32_t>(LoadU32LE(p + 22));
            bitsPerPixel_ = LoadU16LE(p + 28);
            compression_ = headerSize_ >= 20 ? LoadU32LE(p + 30) : CompressionRgb;
            paletteEntrySize_ = 4;
        }
        if (width < 1 || height == 0) return false;
        topDown_ = height < 0;
        width_ = static_cast<uint32_t>(std::min<int64_t>(width, UINT32_MAX));
        // The absolute value is taken in 64 bits, so a height of -2147483648 becomes 2147483648
        // instead of overflowing.
        height_ = static_cast<uint32_t>(std::min<int64_t>(std::abs(height), UINT32_MAX));
        dataOffset_ = LoadU32LE(p + 10);

        const bool palette = bitsPerPixel_ == 1 || bitsPerPixel_ == 2 || bitsPerPixel_ == 4 || bitsPerPixel_ == 8;
        switch (compression_) {
            case CompressionRgb:
                if (!palette && bitsPerPixel_ != 16 && bitsPerPixel_ != 24 && bitsPerPixel_ != 32) return false;
                break;
            case CompressionRle8:
                // DecodeRle has no top-down case, so a negative height is refused here.
                if (bitsPerPixel_ != 8 || topDown_) return false;
                break;
            case CompressionRle4:
                if (bitsPerPixel_ != 4 || topDown_) return false;
                break;
            case CompressionBitFields:
            case CompressionAlphaBitFields:
                if (bitsPerPixel_ != 16 && bitsPerPixel_ != 32) return false;
                if (!ReadMasks()) return false;
                break;
            default: return false;  // embedded JPEG or PNG, or unknown
        }
        if (compression_ == CompressionRgb && bitsPerPixel_ == 16) {
            // Five bits each, red in bits 10 to 14. The top bit is not treated as alpha, so
            // DecodeRow writes 255.
            masks_ = {0x7C00, 0x03E0, 0x001F, 0};
        } else if (compression_ == CompressionRgb && bitsPerPixel_ >= 24) {
            masks_ = {0x00FF0000, 0x0000FF00, 0x000000FF, bitsPerPixel_ == 32 ? 0xFF000000u : 0u};
        }
        if (palette && !ReadPalette()) return false;
        // DataCanHoldImage subtracts this offset from the file size, which would wrap round if the
        // offset lay past the end. An offset equal to the size passes and leaves zero bytes of
        // pixel data.
        return dataOffset_ <= static_cast<uint64_t>(length);
    }

    // Palette indices of 1 to 8 bits, or channels in the pixel masks: their
    // width where red, green and blue share one, the alpha mask a fourth.
    StoredSamples Samples() const override {
        if (!palette_.empty()) return {static_cast<int32_t>(bitsPerPixel_), 1, false};
        StoredSamples samples;
        const int red = std::popcount(masks_.Red);
        // Masks of 5-5-5 give 5; with 5-6-5 the counts differ and BitsPerChannel keeps its
        // default.
        if (red > 0 && red == std::popcount(masks_.Green) && red == std::popcount(masks_.Blue))
            samples.BitsPerChannel = red;
        samples.HasAlpha = masks_.Alpha != 0;
        samples.Channels = samples.HasAlpha ? 4 : 3;
        return samples;
    }

    uint32_t Width() const override { return width_; }
    uint32_t Height() const override { return height_; }

    // The products fit in 64 bits: width is at most 2147483647 and height at most 2147483648, so
    // even 32-bit rows total just under the 64-bit limit. Uncompressed rows must be present in
    // full, padding included.
    bool DataCanHoldImage() const override {
        const uint64_t available = bytes_.size() - dataOffset_;
        if (compression_ == CompressionRle8 || compression_ == CompressionRle4)
            return uint64_t{width_} * height_ <= std::max<uint64_t>(available, 1) * MaxRlePixelsPerByte;
        return RowStride() * height_ <= available;
    }

    CodecResult DecodeInto(uint8_t* rgba) override {
        if (compression_ == CompressionRle8 || compression_ == CompressionRle4) return DecodeRle(rgba);
        const uint64_t stride = RowStride();
        const uint8_t* data = bytes_.data() + dataOffset_;
        for (uint32_t y = 0; y < height_; ++y) {
            // Rows are normally stored bottom-up: with a height of 3, output row 0 reads stored
            // row 2.
            const uint32_t row = topDown_ ? y : height_ - 1 - y;
            DecodeRow(data + uint64_t{row} * stride, rgba + uint64_t{y} * width_ * 4);
        }
        // Many writers leave the fourth byte of such pixels at zero without meaning transparency.
        // Bit-field files are left alone because they name their alpha mask themselves.
        if (compression_ == CompressionRgb && bitsPerPixel_ == 32)
            MakeOpaqueIfAlphaAllZero(std::span(rgba, uint64_t{width_} * height_ * 4));
        return CodecResult::Success;
    }

    // Set only when run-length data stops early, and then counted from the bottom of the picture;
    // otherwise 0.
    uint32_t RowsDecoded() const override { return rowsDecoded_; }

private:
    struct Masks {
        uint32_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
    };

    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which round up to 3 words, or
    // 12 bytes.
    uint64_t RowStride() const { return (uint64_t{width_} * bitsPerPixel_ + 31) / 32 * 4; }

    bool ReadMasks() {
        // The masks follow a 40-byte header, or sit inside a larger one;
        // an alpha mask exists only where a fourth word is present.
        const uint64_t at = FileHeaderSize + 40;
        // A 56-byte header has room for the fourth mask at file offset 66. With three words the
        // alpha mask stays 0, which DecodeRow takes as opaque.
        const uint64_t words = headerSize_ >= 56 || compression_ == CompressionAlphaBitFields ? 4 : 3;
        uint32_t m[4] = {0, 0, 0, 0};
        for (uint64_t i = 0; i < words; ++i)
            if (!TryLoadU32LE(bytes_, at + 4 * i, m[i])) return false;
        masks_ = {m[0], m[1], m[2], m[3]};
        return true;
    }

    // The table always gets a slot for each index the bit depth can form, whatever count the
    // header gives, so pixel data cannot index past it. Entries are stored blue, green, red, with
    // a fourth unread byte outside core headers.
    bool ReadPalette() {
        uint64_t count = headerSize_ >= 36 ? LoadU32LE(bytes_.data() + 46) : 0;
        const uint64_t full = uint64_t{1} << bitsPerPixel_;
        if (count == 0 || count > full) count = full;
        uint64_t at = FileHeaderSize + headerSize_;
        if (compression_ == CompressionBitFields && headerSize_ == 40) at += 12;
        // Keep the entries the file holds; a short table leaves the rest black.
        palette_.assign(full, {0, 0, 0, 255});
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t entry = at + i * paletteEntrySize_;
            // A table may not run into the pixel data. With a 40-byte header, 8 bits and data at
            // offset 118, the table starts at 54 and 16 entries fit; the 17th would end at 121, so
            // reading stops.
            if (!RangeFits(entry, 3, bytes_.size()) || entry + 3 > dataOffset_) break;
            palette_[i] = {bytes_[entry + 2], bytes_[entry + 1], bytes_[entry], 255};
        }
        return true;
    }

    void PutIndex(uint8_t* out, uint32_t index) const {
        const auto& c = palette_[index < palette_.size() ? index : 0];
        std::copy(c.begin(), c.end(), out);
    }

    void DecodeRow(const uint8_t* src, uint8_t* dst) const {
        if (!palette_.empty()) {
            const uint32_t perByte = 8 / bitsPerPixel_, mask = (1u << bitsPerPixel_) - 1;
            for (uint32_t x = 0; x < width_; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const uint32_t shift = 8 - bitsPerPixel_ * (x % perByte + 1);
                PutIndex(dst + uint64_t{x} * 4, (src[x / perByte] >> shift) & mask);
            }
            return;
        }
        const uint32_t bytesPerPixel = bitsPerPixel_ / 8;
        for (uint32_t x = 0; x < width_; ++x, src += bytesPerPixel, dst += 4) {
            uint32_t word = 0;
            // Bytes are joined lowest first, so a 24-bit pixel stored as 10 20 30 (hex) becomes
            // 0x302010 and its red is 0x30.
            for (uint32_t b = 0; b < bytesPerPixel; ++b) word |= uint32_t{src[b]} << (8 * b);
            dst[0] = BmpCodec::Extract(word, masks_.Red);
            dst[1] = BmpCodec::Extract(word, masks_.Green);
            dst[2] = BmpCodec::Extract(word, masks_.Blue);
            dst[3] = masks_.Alpha ? BmpCodec::Extract(word, masks_.Alpha) : 255;
        }
    }

    // The rows below the one the stream stopped in were finished.
    CodecResult Incomplete(uint64_t row) {
        rowsDecoded_ = static_cast<uint32_t>(std::min<uint64_t>(row, height_));
        return CodecResult::IncompleteInput;
    }

    // RLE rows are stored bottom-up; pixels the stream skips stay transparent.
    CodecResult DecodeRle(uint8_t* rgba) {
        const uint8_t* p = bytes_.data() + dataOffset_;
        const uint8_t* end = bytes_.data() + bytes_.size();
        uint64_t x = 0, row = 0;  // row counts from the bottom
        // Pixels beyond the row or the canvas are dropped, not wrapped onto the next row, but x
        // still advances. Only an end-of-line escape sets it back to 0.
        auto put = [&](uint32_t index) {
            if (x < width_ && row < height_) PutIndex(rgba + ((height_ - 1 - row) * uint64_t{width_} + x) * 4, index);
            ++x;
        };
        const bool four = compression_ == CompressionRle4;
        // Reaching the top row's end finishes the image even without an end-of-bitmap escape.
        while (row < height_) {
            if (end - p < 2) return Incomplete(row);
            const uint8_t count = p[0], value = p[1];
            p += 2;
            if (count > 0) {
                // RLE4 alternates the two halves of the value byte: count 5 with value 0x12 gives
                // 1, 2, 1, 2, 1.
                for (uint32_t i = 0; i < count; ++i) put(four ? (i % 2 ? value & 15 : value >> 4) : value);
                continue;
            }
            if (value == 0) {  // end of line
                x = 0;
                ++row;
            } else if (value == 1) {  // end of bitmap
                return CodecResult::Success;
            } else if (value == 2) {  // delta
                if (end - p < 2) return Incomplete(row);
                // The offsets are relative to the current position, and the row offset moves up
                // the picture.
                x += p[0];
                row += p[1];
                p += 2;
            } else {  // absolute run of `value` pixels, padded to 16 bits
                // An RLE4 run of 5 pixels takes 3 bytes and is padded to 4. The whole padded run
                // must be present before a pixel of it is read.
                const uint64_t bytes = four ? (value + 1) / 2 : value;
                const uint64_t padded = (bytes + 1) & ~uint64_t{1};
                if (static_cast<uint64_t>(end - p) < padded) return Incomplete(row);
                for (uint32_t i = 0; i < value; ++i) put(four ? (i % 2 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
                p += padded;
            }
        }
        return CodecResult::Success;
    }

    // A view, not a copy: the caller's bytes must outlive the decoder.
    std::span<const uint8_t> bytes_;
    uint64_t headerSize_ = 0, dataOffset_ = 0;
    uint32_t width_ = 0, height_ = 0, bitsPerPixel_ = 0, compression_ = 0, paletteEntrySize_ = 4;
    bool topDown_ = false;
    uint32_t rowsDecoded_ = 0;
    Masks masks_;
    std::vector<std::array<uint8_t, 4>> palette_;
};

}  // namespace

std::unique_ptr<FormatDecoder> NewBmpDecoder(std::span<const uint8_t> bytes) {
    return std::make_unique<BmpDecoder>(bytes);
}

}  // namespace zamo::LibraryRasterCodec
