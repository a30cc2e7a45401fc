#include "io/avif/AvifNative.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include <avif/avif.h>

#include "core/Errors.h"
#include "core/Parallel.h"
#include "io/library/LibraryRasterCodecLimits.h"

namespace zamo::AvifNative {
namespace {

// An AVIF file starts with a 12-byte file-type box.
constexpr size_t MinFileBytes = 12;
constexpr uint64_t Int32Max = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
using LibraryRasterCodec::MaxSide;
// libavif 0.11 declines to raise its pixel limit above its default (16384^2,
// within our 2^31-byte buffers), so that default is the pixel limit here.
constexpr uint32_t MaxPixels = AVIF_DEFAULT_IMAGE_SIZE_LIMIT;
// AV1 codes a flat block in a fraction of a bit: a flat 4096 x 4096 frame
// takes 194 bytes (86,000 pixels a byte). No real image comes near 2^18.
constexpr uint64_t MaxPixelsPerItemByte = uint64_t{1} << 18;

constexpr int EncoderSpeed = 8;
// libavif 0.11 has no quality settings, only quantizers (0 best .. 63 worst).
// Quality q maps to quantizer ((100 - q) x 63 + 50) / 100, the mapping later
// libavif versions apply to their own quality fields: colour quality 90 is
// quantizer 6, alpha quality 100 is quantizer 0, which is lossless.
constexpr int QuantizerForQuality(int quality) { return ((100 - quality) * 63 + 50) / 100; }
constexpr int ColorQuantizer = QuantizerForQuality(90);
constexpr int AlphaQuantizer = QuantizerForQuality(100);
static_assert(ColorQuantizer == 6 && AlphaQuantizer == AVIF_QUANTIZER_LOSSLESS);

struct ImageDeleter {
    void operator()(avifImage* image) const { avifImageDestroy(image); }
};
struct EncoderDeleter {
    void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};
struct DecoderDeleter {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using ImagePtr = std::unique_ptr<avifImage, ImageDeleter>;
using DecoderPtr = std::unique_ptr<avifDecoder, DecoderDeleter>;

struct OutputBlock {
    avifRWData Data = AVIF_DATA_EMPTY;
    ~OutputBlock() { avifRWDataFree(&Data); }
};

[[noreturn]] void Fail(const std::string& message) { throw ZamoException(message); }

// An RGBA description of `pixels` for the image, rows width x 4 bytes apart.
avifRGBImage RgbaOver(const avifImage* image, uint8_t* pixels) {
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.pixels = pixels;
    rgb.rowBytes = image->width * 4;
    return rgb;
}

// A decoder that has parsed the data and checked the declared size against
// the item data, before anything is allocated for the pixels.
DecoderPtr ParsedDecoder(std::span<const uint8_t> bytes) {
    if (bytes.size() < MinFileBytes)
        Fail("Not a valid AVIF image: input is only " + std::to_string(bytes.size()) +
             " bytes, shorter than the 12-byte ftyp box");
    DecoderPtr decoder(avifDecoderCreate());
    if (!decoder) Fail("AVIF decode failed: avifDecoderCreate returned null (out of memory)");
    // libavif refuses larger images itself, before its AV1 decoder sizes frames from them.
    decoder->imageSizeLimit = MaxPixels;
    decoder->imageDimensionLimit = MaxSide;
    avifResult result = avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size());
    if (result == AVIF_RESULT_OK) result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) Fail("Not a valid AVIF image: " + ResultDescription(result));

    // The declared size (libavif scales a smaller AV1 frame up to it) is
    // checked against the item data before anything is allocated for it.
    const uint32_t width = decoder->image->width, height = decoder->image->height;
    const std::string dimensions = std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0 || uint64_t{width} * height * 4 > Int32Max)
        Fail("AVIF image has invalid dimensions " + dimensions);
    const uint64_t itemBytes = uint64_t{decoder->ioStats.colorOBUSize} + decoder->ioStats.alphaOBUSize;
    if (uint64_t{width} * height > itemBytes * MaxPixelsPerItemByte)
        Fail("AVIF decode failed: " + std::to_string(itemBytes) + " bytes of image data cannot hold " + dimensions +
             " pixels");
    return decoder;
}

}  // namespace

std::string ResultDescription(int32_t result) {
    const char* text = avifResultToString(static_cast<avifResult>(result));
    if (!text || !*text) return "libavif error " + std::to_string(result);
    return text;
}

ImageHeader ReadHeader(std::span<const uint8_t> bytes) {
    const DecoderPtr decoder = ParsedDecoder(bytes);
    const avifImage* image = decoder->image;
    const int32_t colors = image->yuvFormat == AVIF_PIXEL_FORMAT_YUV400 ? 1 : 3;
    const bool alpha = decoder->alphaPresent != AVIF_FALSE;
    return {image->width, image->height, static_cast<int32_t>(image->depth), colors + (alpha ? 1 : 0), alpha};
}

RgbaImage Decode(std::span<const uint8_t> bytes) {
    const DecoderPtr decoder = ParsedDecoder(bytes);
    const uint32_t width = decoder->image->width, height = decoder->image->height;
    const avifResult result = avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK) Fail("Not a valid AVIF image: " + ResultDescription(result));
    const avifImage* image = decoder->image;
    if (image->width != width || image->height != height)
        Fail("AVIF image has invalid dimensions " + std::to_string(image->width) + "x" + std::to_string(image->height));
    RgbaImage decoded;
    // Opaque unless the conversion finds an alpha plane.
    decoded.Rgba.assign(size_t{width} * height * 4, 255);
    avifRGBImage rgb = RgbaOver(image, decoded.Rgba.data());
    const avifResult converted = avifImageYUVToRGB(image, &rgb);
    if (converted != AVIF_RESULT_OK)
        Fail("AVIF decode failed: YUV-to-RGB conversion returned " + ResultDescription(converted));
    decoded.Width = static_cast<int32_t>(width);
    decoded.Height = static_cast<int32_t>(height);
    return decoded;
}

std::vector<uint8_t> Encode(std::span<const uint8_t> rgba, int32_t width, int32_t height) {
    const ImagePtr image(
        avifImageCreate(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!image) Fail("AVIF encode failed: avifImageCreate returned null (out of memory)");
    image->yuvRange = AVIF_RANGE_FULL;
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT709;

    // libavif only reads the pixels of an RGB-to-YUV conversion.
    const avifRGBImage rgb = RgbaOver(image.get(), const_cast<uint8_t*>(rgba.data()));
    const avifResult converted = avifImageRGBToYUV(image.get(), &rgb);
    if (converted != AVIF_RESULT_OK)
        Fail("AVIF encode failed: RGB-to-YUV conversion returned " + ResultDescription(converted));

    const std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder) Fail("AVIF encode failed: avifEncoderCreate returned null (out of memory)");
    // The encoder's threads: one writes other bytes than two or more, which
    // all write the same, so never fewer than two whatever the machine has.
    encoder->maxThreads = std::max(2, PoolThreads());
    encoder->speed = EncoderSpeed;
    encoder->minQuantizer = encoder->maxQuantizer = ColorQuantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AlphaQuantizer;
    OutputBlock output;
    const avifResult written = avifEncoderWrite(encoder.get(), image.get(), &output.Data);
    if (written != AVIF_RESULT_OK) Fail("AVIF encode failed: " + ResultDescription(written));
    if (output.Data.size > Int32Max)
        Fail("AVIF encode produced an oversized payload of " + std::to_string(output.Data.size) + " bytes");
    return std::vector<uint8_t>(output.Data.data, output.Data.data + output.Data.size);
}

}  // namespace zamo::AvifNative
