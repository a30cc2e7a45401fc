/*
 * Checks AVIF encoding and decoding against libavif itself. One test encodes through ImageCodecs
 * and inspects the file with libavif's own decoder before reading it back, another does the
 * reverse with a file libavif wrote, and the last pins the error texts. Going through the library
 * on one side keeps an error shared by the project's encoder and decoder from cancelling out.
 */
#include <gtest/gtest.h>

#include <avif/avif.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/avif/AvifCodec.h"
#include "io/avif/AvifNative.h"

namespace zamo {
namespace {

using test::MessageOf;

// Lets unique_ptr release images through libavif, which allocated them.
struct ImageDeleter {
    void operator()(avifImage* image) const { avifImageDestroy(image); }
};
using ImagePtr = std::unique_ptr<avifImage, ImageDeleter>;

// The file as libavif itself reads it.
ImagePtr ReadWithLibavif(const std::vector<uint8_t>& file) {
    ImagePtr image(avifImageCreateEmpty());
    avifDecoder* decoder = avifDecoderCreate();
    // The decoded planes are copied into the image, so it stays valid once the decoder is
    // destroyed.
    const avifResult result = avifDecoderReadMemory(decoder, image.get(), file.data(), file.size());
    avifDecoderDestroy(decoder);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    EXPECT_EQ(result, AVIF_RESULT_OK) << avifResultToString(result);
    return image;
}

std::vector<uint8_t> SemiTransparent(int width, int height) {
    std::vector<uint8_t> rgba = test::NoiseImage(width, height, 7);
    // 37 is odd, so the first 256 pixels take every alpha value once: pixel 7 gets 259 % 256 = 3.
    // The 24 x 16 image has 384 pixels and so tests them all.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = static_cast<uint8_t>((i / 4) * 37 % 256);
    return rgba;
}

TEST(AvifCodec, WritesEightBit420FullRangeSrgbWithAnAlphaPlane) {
    const std::vector<uint8_t> rgba = SemiTransparent(24, 16);
    const std::vector<uint8_t> file = ImageCodecs::EncodeByExtension(rgba, 24, 16, "AVIF", nullptr);
    const ImagePtr image = ReadWithLibavif(file);
    EXPECT_EQ(image->width, 24u);
    EXPECT_EQ(image->height, 16u);
    EXPECT_EQ(image->depth, 8u);
    EXPECT_EQ(image->yuvFormat, AVIF_PIXEL_FORMAT_YUV420);
    EXPECT_EQ(image->yuvRange, AVIF_RANGE_FULL);
    EXPECT_EQ(image->colorPrimaries, AVIF_COLOR_PRIMARIES_BT709);
    EXPECT_EQ(image->transferCharacteristics, AVIF_TRANSFER_CHARACTERISTICS_SRGB);
    EXPECT_EQ(image->matrixCoefficients, AVIF_MATRIX_COEFFICIENTS_BT709);
    EXPECT_NE(image->alphaPlane, nullptr);

    // Alpha at quantizer 0 is lossless; colour is close.
    const RgbaImage back = ImageCodecs::LoadRgba(file, "avif");
    ASSERT_EQ(back.Rgba.size(), rgba.size());
    int64_t colorError = 0;
    for (size_t i = 0; i < rgba.size(); ++i) {
        if (i % 4 == 3) {
            EXPECT_EQ(back.Rgba[i], rgba[i]) << "alpha of pixel " << i / 4;
        } else {
            colorError += std::abs(int{back.Rgba[i]} - int{rgba[i]});
        }
    }
    // The mean is taken over 384 x 3 = 1152 colour samples, so the summed error must stay below
    // 6912.
    EXPECT_LT(colorError / static_cast<int64_t>(rgba.size() / 4 * 3), 6);
}

TEST(AvifCodec, ImagesWithoutAlphaComeBackOpaque) {
    // An opaque 4:4:4 image written by libavif directly, with no alpha plane.
    ImagePtr image(avifImageCreate(5, 3, 8, AVIF_PIXEL_FORMAT_YUV444));
    std::vector<uint8_t> rgb = {200, 10, 10, 10, 200, 10, 10,  10,  200, 90, 90, 90, 250, 250, 250,
                                0,   0,  0,  30, 60,  90, 120, 150, 180, 1,  2,  3,  4,   5,   6,
                                7,   8,  9,  10, 11,  12, 13,  14,  15,  16, 17, 18, 19,  20,  21};
    avifRGBImage description;
    // Has to come before the fields set below, since it fills in the whole description, with an
    // RGBA format among its defaults.
    avifRGBImageSetDefaults(&description, image.get());
    description.format = AVIF_RGB_FORMAT_RGB;
    description.pixels = rgb.data();
    // Five pixels of three bytes, with no padding between rows.
    description.rowBytes = 15;
    ASSERT_EQ(avifImageRGBToYUV(image.get(), &description), AVIF_RESULT_OK);
    ASSERT_EQ(image->alphaPlane, nullptr);
    avifEncoder* encoder = avifEncoderCreate();
    avifRWData output = AVIF_DATA_EMPTY;
    ASSERT_EQ(avifEncoderWrite(encoder, image.get(), &output), AVIF_RESULT_OK);
    avifEncoderDestroy(encoder);
    // Copies the bytes out before the library's buffer is freed.
    const std::vector<uint8_t> file(output.data, output.data + output.size);
    avifRWDataFree(&output);

    const RgbaImage back = AvifCodec::Decode(file);
    EXPECT_EQ(back.Width, 5);
    EXPECT_EQ(back.Height, 3);
    for (size_t i = 3; i < back.Rgba.size(); i += 4) EXPECT_EQ(back.Rgba[i], 255) << "pixel " << i / 4;
}

TEST(AvifCodec, ShortAndDamagedFilesNameTheirFault) {
    EXPECT_EQ(MessageOf([] { AvifCodec::Decode(std::vector<uint8_t>(5)); }),
              "Not a valid AVIF image: input is only 5 bytes, shorter than the 12-byte ftyp box");
    EXPECT_EQ(MessageOf([] { AvifCodec::Decode(std::vector<uint8_t>(11)); }),
              "Not a valid AVIF image: input is only 11 bytes, shorter than the 12-byte ftyp box");
    // Twelve bytes pass the length check, so this message comes from libavif's result code.
    EXPECT_EQ(MessageOf([] { AvifCodec::Decode(std::vector<uint8_t>(12)); }),
              "Not a valid AVIF image: " + AvifNative::ResultDescription(AVIF_RESULT_BMFF_PARSE_FAILED));
    // Pins the wording itself, as the comparison above calls the same function on its expected
    // side and would accept any text.
    EXPECT_EQ(AvifNative::ResultDescription(AVIF_RESULT_BMFF_PARSE_FAILED), "BMFF parsing failed");
}

}  // namespace
}  // namespace zamo
