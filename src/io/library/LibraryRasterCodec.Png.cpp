#include <png.h>

#include <cstring>

#include "core/ByteOrder.h"
#include "io/library/FormatDecoder.h"
#include "io/library/LibraryRasterCodecLimits.h"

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

// Reads with libpng's progressive reader, as a stream decoder would: the
// bytes of a truncated file are all used, so every row whose data arrived
// is kept, and only a real error in the data fails the decode.
class PngDecoder final : public FormatDecoder {
public:
    explicit PngDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    ~PngDecoder() override {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }

    bool ReadHeader() override {
        // A declared size beyond the side limit is reported as declared,
        // before libpng sizes its row buffers from it.
        if (bytes_.size() >= IhdrEnd && MatchesAt(bytes_, IhdrTypeOffset, "IHDR")) {
            const uint32_t width = LoadU32BE(bytes_.data() + IhdrWidthOffset);
            const uint32_t height = LoadU32BE(bytes_.data() + IhdrWidthOffset + 4);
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
        png_set_chunk_malloc_max(png_, static_cast<png_alloc_size_t>(bytes_.size() * MaxDeflateRatio));
        png_set_progressive_read_fn(png_, this, OnInfo, OnRow, OnEnd);
        Feed();
        return headerRead_;
    }

    uint32_t Width() const override { return width_; }
    uint32_t Height() const override { return height_; }

    bool DataCanHoldImage() const override {
        const uint64_t pixelBits = static_cast<uint64_t>(width_) * height_ * bitsPerPixel_;
        return (pixelBits + 7) / 8 <= static_cast<uint64_t>(bytes_.size()) * MaxDeflateRatio;
    }

    CodecResult DecodeInto(uint8_t* rgba) override {
        out_ = rgba;
        if (setjmp(png_jmpbuf(png_))) return CodecResult::ErrorInInput;
        Feed();
        return ended_ ? CodecResult::Success : CodecResult::IncompleteInput;
    }

    uint32_t RowsDecoded() const override { return rowsDecoded_; }

private:
    // Hands libpng the bytes not yet consumed. The info callback pauses the
    // reader once the header is known, so that the output can be allocated.
    void Feed() {
        remaining_ = 0;
        png_process_data(png_, info_, const_cast<png_bytep>(bytes_.data() + consumed_), bytes_.size() - consumed_);
        consumed_ = bytes_.size() - remaining_;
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
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(self->width_) * 4) png_error(png, "unexpected row size");
        self->headerRead_ = true;
        self->remaining_ = png_process_data_pause(png, 0);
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

    std::span<const uint8_t> bytes_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    size_t consumed_ = 0;
    size_t remaining_ = 0;
    png_uint_32 width_ = 0;
    png_uint_32 height_ = 0;
    uint32_t bitsPerPixel_ = 0;
    bool interlaced_ = false;
    bool headerRead_ = false;
    bool ended_ = false;
    png_uint_32 rowsDecoded_ = 0;
    uint8_t* out_ = nullptr;
};

}  // namespace

std::unique_ptr<FormatDecoder> NewPngDecoder(std::span<const uint8_t> bytes) {
    return std::make_unique<PngDecoder>(bytes);
}

}  // namespace zamo::LibraryRasterCodec
