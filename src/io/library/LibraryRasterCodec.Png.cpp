#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ByteOrder.h"
#include "core/Files.h"
#include "io/library/FormatDecoder.h"
#include "io/library/LibraryRasterCodecLimits.h"
#include "io/png/PngPlainDecoder.h"

namespace zamo::LibraryRasterCodec {
namespace {

// deflate's best case: one 258-byte match for about two bits of input.
constexpr uint64_t MaxDeflateRatio = 1032;
// The IHDR chunk must come first: its width and height follow the signature,
// the chunk length and the chunk type.
constexpr size_t IhdrTypeOffset = 12;
constexpr size_t IhdrWidthOffset = 16;
constexpr size_t IhdrEnd = 24;
// Adam7's seventh pass fills the odd rows, after the six before it filled
// the even ones.
constexpr int LastInterlacePass = 6;
// What a file read from disk hands libpng at a time: the compressed bytes
// are in memory a piece at a time, never whole.
constexpr size_t FilePieceBytes = size_t{1} << 20;

// The file a decoder reads: its bytes in memory, or a file on disk read a
// piece at a time.
class PngSource {
public:
    explicit PngSource(std::span<const uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
    explicit PngSource(const FileReader& file) : file_(&file), size_(file.Size()) {}

    uint64_t Size() const { return size_; }

    // Up to length bytes from offset on, valid until the next call.
    std::span<const uint8_t> Piece(uint64_t offset, size_t length) {
        length = static_cast<size_t>(std::min<uint64_t>(length, size_ - std::min(offset, size_)));
        if (!file_) return bytes_.subspan(static_cast<size_t>(offset), length);
        piece_.resize(length);
        file_->ReadAt(offset, piece_);
        return piece_;
    }

    // A piece of the file's size when it is in memory, so libpng sees it whole.
    size_t PieceBytes() const { return file_ ? FilePieceBytes : bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    const FileReader* file_ = nullptr;
    uint64_t size_;
    std::vector<uint8_t> piece_;
};

// Reads with libpng's progressive reader, as a stream decoder would: the
// bytes of a truncated file are all used, so every row whose data arrived
// is kept, and only a real error in the data fails the decode.
class PngDecoder final : public FormatDecoder {
public:
    explicit PngDecoder(PngSource source) : source_(std::move(source)) {}
    ~PngDecoder() override {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }

    bool ReadHeader() override {
        // A declared size beyond the side limit is reported as declared,
        // before libpng sizes its row buffers from it.
        const std::vector<uint8_t> head = [&] {
            const std::span<const uint8_t> piece = source_.Piece(0, IhdrEnd);
            return std::vector<uint8_t>(piece.begin(), piece.end());
        }();
        if (head.size() >= IhdrEnd && MatchesAt(head, IhdrTypeOffset, "IHDR")) {
            const uint32_t width = LoadU32BE(head.data() + IhdrWidthOffset);
            const uint32_t height = LoadU32BE(head.data() + IhdrWidthOffset + 4);
            if (width > MaxSide || height > MaxSide) {
                width_ = width;
                height_ = height;
                return true;
            }
        }
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
        if (!png_) return false;
        info_ = png_create_info_struct(png_);
        if (!info_) return false;
        if (setjmp(png_jmpbuf(png_))) return false;
        png_set_user_limits(png_, MaxSide, MaxSide);
        // No chunk of the file can inflate beyond what deflate makes of all its bytes.
        png_set_chunk_malloc_max(png_, static_cast<png_alloc_size_t>(source_.Size() * MaxDeflateRatio));
        png_set_progressive_read_fn(png_, this, OnInfo, OnRow, OnEnd);
        Feed();
        return headerRead_;
    }

    uint32_t Width() const override { return width_; }
    uint32_t Height() const override { return height_; }

    bool DataCanHoldImage() const override {
        const uint64_t pixelBits = static_cast<uint64_t>(width_) * height_ * bitsPerPixel_;
        return (pixelBits + 7) / 8 <= source_.Size() * MaxDeflateRatio;
    }

    CodecResult DecodeInto(uint8_t* rgba) override {
        out_ = rgba;
        // The kinds photographs come in are read without libpng, faster; a
        // file of any other kind, or one of those that is not well formed,
        // is read by libpng from where its header ended.
        if (plainChannels_ != 0) {
            const auto read = [this](uint64_t offset, size_t length) { return source_.Piece(offset, length); };
            if (PngPlainDecoder::Decode(read, source_.Size(), width_, height_, plainChannels_, rgba))
                return CodecResult::Success;
            std::memset(rgba, 0, size_t{width_} * height_ * 4);
        }
        if (setjmp(png_jmpbuf(png_))) return CodecResult::ErrorInInput;
        Feed();
        return ended_ ? CodecResult::Success : CodecResult::IncompleteInput;
    }

    uint32_t RowsDecoded() const override { return rowsDecoded_; }

private:
    // Hands libpng the bytes not yet consumed, a piece at a time. The info
    // callback pauses the reader once the header is known, so that the
    // output can be allocated; the bytes of the piece it left are handed
    // again when reading goes on.
    void Feed() {
        paused_ = false;
        while (consumed_ < source_.Size() && !paused_) {
            const std::span<const uint8_t> piece = source_.Piece(consumed_, source_.PieceBytes());
            remaining_ = 0;
            png_process_data(png_, info_, const_cast<png_bytep>(piece.data()), piece.size());
            consumed_ += piece.size() - remaining_;
        }
    }

    static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void OnWarning(png_structp, png_const_charp) {}

    static void OnInfo(png_structp png, png_infop info) {
        auto* self = static_cast<PngDecoder*>(png_get_progressive_ptr(png));
        int bitDepth = 0, colorType = 0;
        png_get_IHDR(png, info, &self->width_, &self->height_, &bitDepth, &colorType, nullptr, nullptr, nullptr);
        const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        int channels = 1;
        if (colorType == PNG_COLOR_TYPE_RGB)
            channels = 3;
        else if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            channels = 2;
        else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA)
            channels = 4;
        self->bitsPerPixel_ = static_cast<uint32_t>(channels * bitDepth);

        png_set_expand(png);
        // 16-bit samples are rounded to the nearest 8-bit value; v x 257 gives v.
        if (bitDepth == 16) png_set_scale_16(png);
        if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
        if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        self->interlaced_ = png_set_interlace_handling(png) > 1;
        if (PngPlainDecoder::ReadsKind(bitDepth, colorType, self->interlaced_, hasTransparency))
            self->plainChannels_ = channels;
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(self->width_) * 4) png_error(png, "unexpected row size");
        self->headerRead_ = true;
        self->remaining_ = png_process_data_pause(png, 0);
        self->paused_ = true;
    }

    static void OnRow(png_structp png, png_bytep row, png_uint_32 y, int pass) {
        auto* self = static_cast<PngDecoder*>(png_get_progressive_ptr(png));
        if (y >= self->height_) return;
        // A row is whole once the last pass has reached it; before the last
        // pass of an interlaced image no row is.
        if (pass == (self->interlaced_ ? LastInterlacePass : 0)) self->rowsDecoded_ = y + 1;
        if (!row) return;
        uint8_t* target = self->out_ + static_cast<size_t>(y) * self->width_ * 4;
        if (self->interlaced_)
            png_progressive_combine_row(png, target, row);
        else
            std::memcpy(target, row, static_cast<size_t>(self->width_) * 4);
    }

    static void OnEnd(png_structp png, png_infop) {
        static_cast<PngDecoder*>(png_get_progressive_ptr(png))->ended_ = true;
    }

    PngSource source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    uint64_t consumed_ = 0;
    size_t remaining_ = 0;
    bool paused_ = false;
    png_uint_32 width_ = 0;
    png_uint_32 height_ = 0;
    uint32_t bitsPerPixel_ = 0;
    bool interlaced_ = false;
    int plainChannels_ = 0;
    bool headerRead_ = false;
    bool ended_ = false;
    png_uint_32 rowsDecoded_ = 0;
    uint8_t* out_ = nullptr;
};

}  // namespace

std::unique_ptr<FormatDecoder> NewPngDecoder(std::span<const uint8_t> bytes) {
    return std::make_unique<PngDecoder>(PngSource(bytes));
}

std::unique_ptr<FormatDecoder> NewPngDecoder(const FileReader& file) {
    return std::make_unique<PngDecoder>(PngSource(file));
}

}  // namespace zamo::LibraryRasterCodec
