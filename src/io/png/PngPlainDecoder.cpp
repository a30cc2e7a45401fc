#include "io/png/PngPlainDecoder.h"

#include <emmintrin.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/ByteOrder.h"

namespace zamo::PngPlainDecoder {
namespace {

constexpr uint64_t SignatureBytes = 8;
constexpr uint32_t MaxChunkLength = 0x7FFF'FFFF;
// What is read of the file and inflated at a time.
constexpr size_t PieceBytes = size_t{1} << 20;
constexpr int ColorTypeRgb = 2;
constexpr int ColorTypeRgba = 6;

struct Chunk {
    uint64_t Offset = 0;  // of its length field
    uint32_t Length = 0;
    char Type[4] = {};

    bool Is(const char* type) const { return std::memcmp(Type, type, 4) == 0; }
    uint64_t DataOffset() const { return Offset + 8; }
    uint64_t End() const { return Offset + 12 + Length; }
};

std::optional<Chunk> ChunkAt(const ReadPiece& read, uint64_t offset, uint64_t fileSize) {
    if (offset + 12 > fileSize) return std::nullopt;
    const std::span<const uint8_t> head = read(offset, 8);
    if (head.size() < 8) return std::nullopt;
    Chunk chunk;
    chunk.Offset = offset;
    chunk.Length = LoadU32BE(head.data());
    std::memcpy(chunk.Type, head.data() + 4, 4);
    if (chunk.Length > MaxChunkLength || chunk.End() > fileSize) return std::nullopt;
    return chunk;
}

bool StoredCrcIs(const ReadPiece& read, const Chunk& chunk, uint32_t crc) {
    const std::span<const uint8_t> stored = read(chunk.DataOffset() + chunk.Length, 4);
    return stored.size() == 4 && LoadU32BE(stored.data()) == crc;
}

// The CRC of a chunk's type and data read whole, against the one stored after them.
bool CrcMatches(const ReadPiece& read, const Chunk& chunk) {
    uint32_t crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(chunk.Type), 4);
    for (uint64_t done = 0; done < chunk.Length;) {
        const std::span<const uint8_t> piece =
            read(chunk.DataOffset() + done, static_cast<size_t>(std::min<uint64_t>(chunk.Length - done, PieceBytes)));
        if (piece.empty()) return false;
        crc = crc32_gzip_refl(crc, piece.data(), piece.size());
        done += piece.size();
    }
    return StoredCrcIs(read, chunk, crc);
}

__m128i LoadPixel(const uint8_t* p, size_t bpp) {
    uint32_t v = 0;
    std::memcpy(&v, p, bpp);
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

void StorePixel(uint8_t* p, __m128i v, size_t bpp) {
    const auto bits = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    std::memcpy(p, &bits, bpp);
}

// One row's bytes from its filtered ones, a pixel at a time in a vector
// register (a pixel's prediction needs the one before it); prior is the row
// above, zeros for the first.
template <size_t Bpp>
void Unfilter(uint8_t filter, const uint8_t* src, const uint8_t* prior, uint8_t* dst, size_t rowBytes) {
    switch (filter) {
        case 0: std::memcpy(dst, src, rowBytes); return;
        case 2:
            for (size_t i = 0; i < rowBytes; ++i) dst[i] = static_cast<uint8_t>(src[i] + prior[i]);
            return;
        default: break;
    }
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero, upLeft = zero;
    for (size_t i = 0; i < rowBytes; i += Bpp) {
        const __m128i x = LoadPixel(src + i, Bpp);
        const __m128i up = LoadPixel(prior + i, Bpp);
        __m128i predicted;
        if (filter == 1) {
            predicted = left;
        } else if (filter == 3) {
            // floor((left + up) / 2): the rounded-up mean less the odd bit.
            predicted = _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), ones));
        } else {
            // Paeth, in 16 bits: the neighbour nearest left + up - upLeft,
            // left before up before upLeft on a tie.
            const __m128i a = _mm_unpacklo_epi8(left, zero);
            const __m128i b = _mm_unpacklo_epi8(up, zero);
            const __m128i c = _mm_unpacklo_epi8(upLeft, zero);
            const __m128i bc = _mm_sub_epi16(b, c);
            const __m128i ac = _mm_sub_epi16(a, c);
            const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
            const __m128i pa = abs16(bc);
            const __m128i pb = abs16(ac);
            const __m128i pc = abs16(_mm_add_epi16(bc, ac));
            const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            const __m128i notB = _mm_cmpgt_epi16(pb, pc);
            const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
            predicted = _mm_packus_epi16(_mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC)), zero);
        }
        left = _mm_add_epi8(x, predicted);
        upLeft = up;
        StorePixel(dst + i, left, Bpp);
    }
}

void UnfilterRow(uint8_t filter, const uint8_t* src, const uint8_t* prior, uint8_t* dst, size_t rowBytes,
                 int channels) {
    if (channels == 4)
        Unfilter<4>(filter, src, prior, dst, rowBytes);
    else
        Unfilter<3>(filter, src, prior, dst, rowBytes);
}

// The rows of the inflated stream as they arrive: each unfiltered into the
// output (RGB through a row of its own, then given its alpha).
class RowSink {
public:
    RowSink(uint32_t width, uint32_t height, int channels, uint8_t* rgba)
        : width_(width),
          height_(height),
          channels_(channels),
          rowBytes_(size_t{width} * static_cast<size_t>(channels)),
          rgba_(rgba),
          zeros_(rowBytes_),
          // A piece's worth, no more than the stream holds, and a row more
          // than one row, so that a row that spans the buffer's end fits.
          buffer_(std::max(rowBytes_ + 2, std::min<size_t>(PieceBytes, size_t{height} * (rowBytes_ + 1) + 1))) {
        if (channels_ == 3) {
            current_.resize(rowBytes_);
            previous_.resize(rowBytes_);
        }
    }

    uint8_t* Free() { return buffer_.data() + filled_; }
    size_t FreeBytes() const { return buffer_.size() - filled_; }
    bool Done() const { return rows_ == height_; }

    // Takes the whole rows among the bytes just inflated; false when the
    // stream holds more rows than the image or a filter it does not know.
    bool Take(size_t inflated) {
        filled_ += inflated;
        const size_t stride = rowBytes_ + 1;
        size_t at = 0;
        for (; filled_ - at >= stride; at += stride) {
            const uint8_t* filtered = buffer_.data() + at;
            if (rows_ == height_ || filtered[0] > 4) return false;
            const size_t outStride = size_t{width_} * 4;
            uint8_t* out = rgba_ + rows_ * outStride;
            if (channels_ == 4) {
                UnfilterRow(filtered[0], filtered + 1, rows_ ? out - outStride : zeros_.data(), out, rowBytes_, 4);
            } else {
                UnfilterRow(filtered[0], filtered + 1, rows_ ? previous_.data() : zeros_.data(), current_.data(),
                            rowBytes_, 3);
                for (uint32_t x = 0; x < width_; ++x) {
                    std::memcpy(out + size_t{x} * 4, current_.data() + size_t{x} * 3, 3);
                    out[size_t{x} * 4 + 3] = 0xFF;
                }
                current_.swap(previous_);
            }
            ++rows_;
        }
        std::memmove(buffer_.data(), buffer_.data() + at, filled_ - at);
        filled_ -= at;
        return true;
    }

    bool Whole() const { return rows_ == height_ && filled_ == 0; }

private:
    uint32_t width_, height_;
    int channels_;
    size_t rowBytes_;
    uint8_t* rgba_;
    size_t rows_ = 0;
    std::vector<uint8_t> zeros_;
    std::vector<uint8_t> buffer_;
    size_t filled_ = 0;
    std::vector<uint8_t> current_, previous_;
};

}  // namespace

bool ReadsKind(int bitDepth, int colorType, bool interlaced, bool transparentColor) {
    return bitDepth == 8 && !interlaced &&
           (colorType == ColorTypeRgba || (colorType == ColorTypeRgb && !transparentColor));
}

bool Decode(const ReadPiece& read, uint64_t fileSize, uint32_t width, uint32_t height, int channels, uint8_t* rgba) {
    if ((channels != 3 && channels != 4) || width == 0 || height == 0) return false;
    // The chunks before the image data were read by libpng for the header.
    std::optional<Chunk> chunk = ChunkAt(read, SignatureBytes, fileSize);
    while (chunk && !chunk->Is("IDAT")) chunk = ChunkAt(read, chunk->End(), fileSize);
    if (!chunk) return false;

    RowSink rows(width, height, channels, rgba);
    inflate_state stream;
    isal_inflate_init(&stream);
    stream.crc_flag = ISAL_ZLIB;
    bool ended = false;
    for (; chunk && chunk->Is("IDAT"); chunk = ChunkAt(read, chunk->End(), fileSize)) {
        uint32_t crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(chunk->Type), 4);
        for (uint64_t done = 0; done < chunk->Length;) {
            const std::span<const uint8_t> piece = read(
                chunk->DataOffset() + done, static_cast<size_t>(std::min<uint64_t>(chunk->Length - done, PieceBytes)));
            // Data after the end of the stream is libpng's to judge.
            if (piece.empty() || ended) return false;
            crc = crc32_gzip_refl(crc, piece.data(), piece.size());
            done += piece.size();
            stream.next_in = const_cast<uint8_t*>(piece.data());
            stream.avail_in = static_cast<uint32_t>(piece.size());
            do {
                stream.next_out = rows.Free();
                stream.avail_out = static_cast<uint32_t>(rows.FreeBytes());
                const int result = isal_inflate(&stream);
                if (result < 0 || result == ISAL_NEED_DICT) return false;
                if (!rows.Take(rows.FreeBytes() - stream.avail_out)) return false;
                ended = stream.block_state == ISAL_BLOCK_FINISH;
            } while (stream.avail_in > 0 && !ended);
            if (stream.avail_in > 0) return false;
        }
        if (!StoredCrcIs(read, *chunk, crc)) return false;
    }
    if (!ended || !rows.Whole()) return false;
    // What follows the image: ancillary chunks, each whole, up to IEND.
    for (; chunk; chunk = ChunkAt(read, chunk->End(), fileSize)) {
        if (chunk->Is("IEND")) return chunk->Length == 0 && CrcMatches(read, *chunk);
        const bool critical = (chunk->Type[0] & 0x20) == 0;
        if (critical || !CrcMatches(read, *chunk)) return false;
    }
    return false;
}

}  // namespace zamo::PngPlainDecoder
