#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "io/EncoderArguments.h"
#include "io/library/FormatDecoder.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/library/LibraryRasterCodecLimits.h"

namespace zamo::LibraryRasterCodec {
namespace {

// The most RGBA bytes the bytes of a truncated frame are taken to stand for,
// deflate's best case (lossless WebP codes its pixels much like it).
constexpr uint64_t MaxTruncatedRatio = 1032;

// Lossy data codes every 16 x 16 macroblock's luma and chroma prediction
// modes in its first partition, with fixed probabilities whose first
// decisions (145 and 142 in 256) cost more than 0.8 bits each way: no
// macroblock takes less than 1.6 bits there. At one bit each, with the
// bytes the decoder reads past the end, the partition bounds the pixels.
constexpr uint64_t PixelsPerPartitionByte = 8 * 16 * 16;
constexpr uint64_t PartitionReadAhead = 2;

// The most pixels a frame's data can decode to: for lossy data what its
// first partition can describe, for lossless data its whole area (a flat
// image codes in no bits at all, so only decoding tells).
uint64_t FramePixelsJustified(const WebPIterator& frame) {
    const uint64_t area = uint64_t{static_cast<uint32_t>(frame.width)} * static_cast<uint32_t>(frame.height);
    const std::span<const uint8_t> data(frame.fragment.bytes, frame.fragment.size);
    // The frame's chunks: an optional alpha chunk, then the image's.
    uint64_t at = 0;
    uint32_t size = 0;
    for (;;) {
        if (!TryLoadU32LE(data, at + 4, size)) return area;
        if (MatchesAt(data, at, "VP8 ")) break;
        at += 8 + uint64_t{size} + (size & 1);
    }
    // What arrived of the chunk: a cut-off frame's partition counts as far
    // as it goes.
    const std::span<const uint8_t> lossy = data.subspan(at + 8, std::min<uint64_t>(size, data.size() - (at + 8)));
    // The frame tag, the start code and the size come before the partition.
    constexpr uint64_t headerBytes = 10;
    if (lossy.size() < 3) return area;
    const uint32_t partition = (lossy[0] | lossy[1] << 8 | lossy[2] << 16) >> 5;
    const uint64_t held = lossy.size() > headerBytes ? std::min<uint64_t>(partition, lossy.size() - headerBytes) : 0;
    return std::min(area, (held + PartitionReadAhead) * PixelsPerPartitionByte);
}

// Still and animated files go through the demuxer alike: the first frame is
// decoded onto the canvas at its offset, the rest of the canvas stays
// transparent. Onto an empty canvas both blend modes give the frame itself.
class WebpDecoder final : public FormatDecoder {
public:
    explicit WebpDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    ~WebpDecoder() override {
        if (hasFrame_) WebPDemuxReleaseIterator(&frame_);
        WebPDemuxDelete(demux_);
    }

    bool ReadHeader() override {
        const WebPData data{bytes_.data(), bytes_.size()};
        WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
        demux_ = WebPDemuxPartial(&data, &state);
        if (!demux_ || state < WEBP_DEMUX_PARSED_HEADER) return false;
        width_ = WebPDemuxGetI(demux_, WEBP_FF_CANVAS_WIDTH);
        height_ = WebPDemuxGetI(demux_, WEBP_FF_CANVAS_HEIGHT);
        hasFrame_ = WebPDemuxGetFrame(demux_, 1, &frame_) != 0;
        // The canvas is bounded by the frames that are there and what their
        // data can describe: a still image's one frame covers it (the
        // demuxer checks that), and an animation's frames together cover at
        // least its area.
        if (hasFrame_) {
            WebPIterator frame{};
            for (int index = 1; WebPDemuxGetFrame(demux_, index, &frame); ++index) {
                framePixels_ += FramePixelsJustified(frame);
                WebPDemuxReleaseIterator(&frame);
            }
        }
        return true;
    }

    // Eight bits a channel, lossy or lossless; alpha as the first frame has
    // it (an alpha chunk or the lossless header's flag).
    StoredSamples Samples() const override {
        const bool alpha = hasFrame_ && frame_.has_alpha;
        return {8, alpha ? 4 : 3, alpha};
    }

    uint32_t Width() const override { return width_; }
    uint32_t Height() const override { return height_; }

    bool DataCanHoldImage() const override {
        const uint64_t pixels = uint64_t{width_} * height_;
        if (!hasFrame_ || pixels > framePixels_) return false;
        // A cut-off frame gives only the rows its bytes decode to.
        return frame_.complete || pixels * 4 <= uint64_t{frame_.fragment.size} * MaxTruncatedRatio;
    }

    // libwebp reads a frame's headers, and for lossless data its transforms
    // and entropy codes, before it asks for the output: offered a buffer of
    // one pixel, it reads them and stops, so data that fails there is
    // refused before the canvas is allocated. A cut-off frame is judged as
    // it decodes.
    CodecResult CheckData() override {
        if (!hasFrame_) return CodecResult::ErrorInInput;
        uint8_t pixel[4] = {};
        WebPDecBuffer output;
        if (!WebPInitDecBuffer(&output)) return CodecResult::InternalError;
        output.colorspace = MODE_RGBA;
        output.is_external_memory = 1;
        output.u.RGBA.rgba = pixel;
        output.u.RGBA.stride = sizeof pixel;
        output.u.RGBA.size = sizeof pixel;
        WebPIDecoder* decoder = WebPINewDecoder(&output);
        if (!decoder) return CodecResult::InternalError;
        const VP8StatusCode status = WebPIUpdate(decoder, frame_.fragment.bytes, frame_.fragment.size);
        WebPIDelete(decoder);
        WebPFreeDecBuffer(&output);
        const bool readable = status == VP8_STATUS_OK || status == VP8_STATUS_INVALID_PARAM ||
                              status == VP8_STATUS_SUSPENDED || status == VP8_STATUS_NOT_ENOUGH_DATA;
        return readable ? CodecResult::Success : CodecResult::ErrorInInput;
    }

    CodecResult DecodeInto(uint8_t* rgba) override {
        if (!hasFrame_) return CodecResult::ErrorInInput;
        const auto left = static_cast<uint32_t>(frame_.x_offset), top = static_cast<uint32_t>(frame_.y_offset);
        const auto width = static_cast<uint32_t>(frame_.width), height = static_cast<uint32_t>(frame_.height);
        if (width == 0 || height == 0 || uint64_t{left} + width > width_ || uint64_t{top} + height > height_)
            return CodecResult::ErrorInInput;

        const size_t stride = static_cast<size_t>(width_) * 4;
        uint8_t* origin = rgba + top * stride + static_cast<size_t>(left) * 4;
        WebPDecBuffer output;
        if (!WebPInitDecBuffer(&output)) return CodecResult::InternalError;
        output.colorspace = MODE_RGBA;
        output.is_external_memory = 1;
        output.u.RGBA.rgba = origin;
        output.u.RGBA.stride = static_cast<int>(stride);
        output.u.RGBA.size = (height - 1) * stride + static_cast<size_t>(width) * 4;
        WebPIDecoder* decoder = WebPINewDecoder(&output);
        if (!decoder) return CodecResult::InternalError;
        const VP8StatusCode status = WebPIUpdate(decoder, frame_.fragment.bytes, frame_.fragment.size);
        int rows = 0;
        if (status == VP8_STATUS_SUSPENDED) WebPIDecGetRGB(decoder, &rows, nullptr, nullptr, nullptr);
        WebPIDelete(decoder);
        WebPFreeDecBuffer(&output);
        if (status == VP8_STATUS_OK) return CodecResult::Success;
        if (status != VP8_STATUS_SUSPENDED && status != VP8_STATUS_NOT_ENOUGH_DATA) return CodecResult::ErrorInInput;
        // Rows past the last finished one may hold partial output.
        const uint32_t finished = std::min(static_cast<uint32_t>(rows < 0 ? 0 : rows), height);
        for (uint32_t y = finished; y < height; ++y)
            std::memset(origin + y * stride, 0, static_cast<size_t>(width) * 4);
        // The canvas rows above the frame hold nothing to decode.
        rowsDecoded_ = top + finished;
        return CodecResult::IncompleteInput;
    }

    uint32_t RowsDecoded() const override { return rowsDecoded_; }

private:
    uint32_t rowsDecoded_ = 0;
    std::span<const uint8_t> bytes_;
    WebPDemuxer* demux_ = nullptr;
    WebPIterator frame_{};
    bool hasFrame_ = false;
    uint64_t framePixels_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

int WriteToVector(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* file = static_cast<std::vector<uint8_t>*>(picture->custom_ptr);
    try {
        file->insert(file->end(), data, data + size);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace

std::unique_ptr<FormatDecoder> NewWebpDecoder(std::span<const uint8_t> bytes) {
    return std::make_unique<WebpDecoder>(bytes);
}

std::vector<uint8_t> EncodeWebp(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t quality,
                                bool lossless) {
    CheckEncoderArguments(rgba, width, height, MaxSide, DimensionMessage);
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture))
        throw ZamoException("Skia refused to encode the image as WebP.");
    config.lossless = lossless ? 1 : 0;
    config.quality = static_cast<float>(ClampQuality(quality));
    // Lossless output keeps the colour under fully transparent pixels.
    config.exact = lossless ? 1 : 0;
    // A second thread for the passes libwebp can overlap; the bytes are the same.
    config.thread_level = 1;
    picture.use_argb = lossless ? 1 : 0;
    picture.width = width;
    picture.height = height;
    std::vector<uint8_t> file;
    picture.writer = WriteToVector;
    picture.custom_ptr = &file;
    const bool encoded = WebPPictureImportRGBA(&picture, rgba.data(), width * 4) && WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    if (!encoded) throw ZamoException("Skia refused to encode the image as WebP.");
    return file;
}

}  // namespace zamo::LibraryRasterCodec
