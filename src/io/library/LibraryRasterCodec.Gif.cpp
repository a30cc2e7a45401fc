#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "io/library/FormatDecoder.h"
#include "io/library/GifMemoryInput.h"

namespace zamo::LibraryRasterCodec {
namespace {

// An LZW code of at least 3 bits stands for at most 4,096 pixels.
constexpr uint64_t MaxPixelsPerByte = 4096 * 8 / 3;

// Decodes the first image of a GIF and places it on the logical screen;
// everything outside it, and its transparent pixels, stay transparent.
class GifDecoder final : public FormatDecoder {
public:
    explicit GifDecoder(std::span<const uint8_t> bytes) : input_(bytes) {}
    ~GifDecoder() override {
        if (gif_) DGifCloseFile(gif_, nullptr);
    }

    bool ReadHeader() override {
        int error = 0;
        gif_ = input_.Open(error);
        if (!gif_) return false;
        canvasWidth_ = static_cast<uint32_t>(std::max(gif_->SWidth, 0));
        canvasHeight_ = static_cast<uint32_t>(std::max(gif_->SHeight, 0));
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        while (DGifGetRecordType(gif_, &type) == GIF_OK && type == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension()) return Ended();
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif_) == GIF_ERROR) return Ended();
        PlaceFrame();
        hasFrame_ = true;
        return true;
    }

    // Palette indices of the frame's colour table, the transparent index
    // (from the control extension before the frame) standing for alpha.
    StoredSamples Samples() const override {
        const ColorMapObject* map = gif_->Image.ColorMap ? gif_->Image.ColorMap : gif_->SColorMap;
        StoredSamples samples;
        if (map && map->BitsPerPixel > 0) samples.BitsPerChannel = map->BitsPerPixel;
        samples.Channels = 1;
        samples.HasAlpha = transparentIndex_ != NO_TRANSPARENT_COLOR;
        return samples;
    }

    uint32_t Width() const override { return canvasWidth_; }
    uint32_t Height() const override { return canvasHeight_; }

    bool DataCanHoldImage() const override {
        return uint64_t{canvasWidth_} * canvasHeight_ <=
               static_cast<uint64_t>(input_.Bytes().size()) * MaxPixelsPerByte;
    }

    CodecResult DecodeInto(uint8_t* rgba) override {
        if (!hasFrame_) return endedWithoutFrame_ ? CodecResult::InvalidInput : CodecResult::IncompleteInput;
        const GifImageDesc& frame = gif_->Image;
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif_->SColorMap;
        const int colors = map ? map->ColorCount : 0;
        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        static constexpr int passStart[] = {0, 4, 2, 1};
        static constexpr int passStep[] = {8, 8, 4, 2};
        int pass = 0, nextRow = 0;
        for (int i = 0; i < frame.Height; ++i) {
            int row = i;
            if (frame.Interlace) {
                while (nextRow >= frame.Height) nextRow = passStart[++pass];
                row = nextRow;
                nextRow += passStep[pass];
            }
            if (DGifGetLine(gif_, line.data(), frame.Width) == GIF_ERROR) {
                rowsDecoded_ = static_cast<uint32_t>(i);
                return input_.RanOut() ? CodecResult::IncompleteInput : CodecResult::ErrorInInput;
            }
            const int64_t y = int64_t{frameTop_} + row;
            if (y >= canvasHeight_) continue;
            uint8_t* out = rgba + (static_cast<size_t>(y) * canvasWidth_ + frameLeft_) * 4;
            const int64_t visible = std::min<int64_t>(frame.Width, int64_t{canvasWidth_} - frameLeft_);
            for (int64_t x = 0; x < visible; ++x, out += 4) {
                const int index = line[static_cast<size_t>(x)];
                if (index == transparentIndex_ || index >= colors) continue;
                const GifColorType& color = map->Colors[index];
                out[0] = color.Red;
                out[1] = color.Green;
                out[2] = color.Blue;
                out[3] = 255;
            }
        }
        return CodecResult::Success;
    }

    uint32_t RowsDecoded() const override { return rowsDecoded_; }

private:
    // The file ended, or broke, before its first image: the screen alone is
    // known, so the header stands when it declares a size.
    bool Ended() {
        endedWithoutFrame_ = !input_.RanOut();
        return canvasWidth_ > 0 && canvasHeight_ > 0;
    }

    // Keeps the transparent index of a graphic control extension.
    bool ReadExtension() {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
        while (block) {
            if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                    transparentIndex_ = control.TransparentColor;
            }
            if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
        }
        return true;
    }

    // A first frame larger than the screen replaces it, as browsers do for
    // such broken files; otherwise the frame is clipped to the screen.
    void PlaceFrame() {
        const GifImageDesc& frame = gif_->Image;
        const auto width = static_cast<uint32_t>(std::max(frame.Width, 0));
        const auto height = static_cast<uint32_t>(std::max(frame.Height, 0));
        if (width > canvasWidth_ || height > canvasHeight_) {
            canvasWidth_ = width;
            canvasHeight_ = height;
            return;
        }
        frameLeft_ = std::min(static_cast<uint32_t>(std::max(frame.Left, 0)), canvasWidth_);
        frameTop_ = std::min(static_cast<uint32_t>(std::max(frame.Top, 0)), canvasHeight_);
    }

    GifMemoryInput input_;
    GifFileType* gif_ = nullptr;
    uint32_t canvasWidth_ = 0;
    uint32_t canvasHeight_ = 0;
    uint32_t frameLeft_ = 0;
    uint32_t frameTop_ = 0;
    int transparentIndex_ = NO_TRANSPARENT_COLOR;
    bool hasFrame_ = false;
    bool endedWithoutFrame_ = false;
    uint32_t rowsDecoded_ = 0;
};

}  // namespace

std::unique_ptr<FormatDecoder> NewGifDecoder(std::span<const uint8_t> bytes) {
    return std::make_unique<GifDecoder>(bytes);
}

}  // namespace zamo::LibraryRasterCodec
