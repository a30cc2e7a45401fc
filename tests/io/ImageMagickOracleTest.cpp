/*
 * Encodes one noisy RGBA image with the project's own writers and compares what ImageMagick
 * decodes from it, pixel by pixel. Where a format drops alpha or colour, Mapped first applies the
 * same loss to the input to get the expected pixels. The GIF is instead compared with a second
 * decoder, since its palette changes the colours. The fixture skips the tests when ImageMagick is
 * absent.
 */
#include <gtest/gtest.h>

#include <functional>

#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/bmp/BmpCodec.h"
#include "io/gif/GifCodec.h"
#include "io/ico/IcoCodec.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/pnm/PnmCodec.h"
#include "io/tga/TgaCodec.h"

namespace zamo {
namespace {

// The odd width exercises row padding: 23 pixels of 3 bytes are 69, which BMP pads to 72, and 23
// one-bit pixels leave one spare bit in 3 bytes.
constexpr int W = 23, H = 7;

// The test image: smooth colours with noise, alpha from 0 to 255.
std::vector<uint8_t> Input() {
    std::vector<uint8_t> rgba = test::NoiseImage(W, H, 21);
    // Alpha grows by 28 per pixel and wraps at 256: 0, 28, ... 252, 24. Both 124 and 128 occur,
    // the values on either side of the GIF transparency limit.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 3] = static_cast<uint8_t>(i * 7);
    return rgba;
}

// Takes the pixels by value, so the caller's image stays as it was.
std::vector<uint8_t> Mapped(std::vector<uint8_t> rgba, const std::function<void(uint8_t*)>& f) {
    for (size_t i = 0; i < rgba.size(); i += 4) f(&rgba[i]);
    return rgba;
}

void Opaque(uint8_t* p) { p[3] = 255; }

// The weights add up to 1000 and the 500 rounds to nearest: pure red gives (299 * 255 + 500) /
// 1000 = 76.
uint8_t Luma(const uint8_t* p) { return static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000); }

class ImageMagickOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::ImageMagickAvailable()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    }

    static void ExpectDecodes(const std::vector<uint8_t>& file, const std::string& format,
                              const std::vector<uint8_t>& expected, const std::string& what) {
        const std::optional<std::vector<uint8_t>> decoded = test::DecodeWithImageMagick(file, format);
        // Leaves only this helper, before the empty optional would be read; the calling test
        // continues.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, expected) << what;
    }
};

TEST_F(ImageMagickOracle, ReadsWhatTheBmpAndTgaWritersWrite) {
    const std::vector<uint8_t> input = Input();
    const std::vector<uint8_t> opaque = Mapped(input, Opaque);
    // An unset depth must keep alpha, while 24 bits have no room for it and read back as 255.
    for (const std::optional<int32_t> bits : {std::optional<int32_t>{}, std::optional<int32_t>{24}}) {
        ImageSaveOptions bmp;
        bmp.BmpBitsPerPixel = bits;
        ExpectDecodes(BmpCodec::Encode(input, W, H, &bmp), "BMP", bits ? opaque : input, "BMP");
        // Run-length coding changes only the storage, so the expected pixels do not depend on it.
        for (const std::optional<int32_t> rle : {std::optional<int32_t>{}, std::optional<int32_t>{1}}) {
            ImageSaveOptions tga;
            tga.TgaBitsPerPixel = bits;
            tga.TgaRle = rle;
            ExpectDecodes(TgaCodec::Encode(input, W, H, &tga), "TGA", bits ? opaque : input,
                          "TGA" + std::string(bits ? " 24" : " 32") + (rle ? " RLE" : ""));
        }
    }
}

TEST_F(ImageMagickOracle, ReadsWhatThePnmWriterWrites) {
    const std::vector<uint8_t> input = Input();
    ImageSaveOptions options;
    ExpectDecodes(PnmCodec::Encode(input, W, H, nullptr), "PNM", Mapped(input, Opaque), "P6");
    options.PnmKind = 1;
    ExpectDecodes(PnmCodec::Encode(input, W, H, &options), "PNM",
                  Mapped(input,
                         [](uint8_t* p) {
                             p[0] = p[1] = p[2] = Luma(p);
                             p[3] = 255;
                         }),
                  "P5");
    options.PnmKind = 2;
    ExpectDecodes(PnmCodec::Encode(input, W, H, &options), "PNM",
                  Mapped(input,
                         [](uint8_t* p) {
                             // The cut lies between 127, which becomes black, and 128, which
                             // becomes white.
                             p[0] = p[1] = p[2] = Luma(p) < 128 ? 0 : 255;
                             p[3] = 255;
                         }),
                  "P4");
}

TEST_F(ImageMagickOracle, ReadsWhatTheIcoAndGifWritersWrite) {
    const std::vector<uint8_t> input = Input();
    ExpectDecodes(IcoCodec::Encode(input, W, H), "ICO", input, "ICO");

    // The GIF reads back the same in ImageMagick and in giflib: each pixel
    // its palette colour, or transparent.
    const std::vector<uint8_t> gif = GifCodec::Encode(input, W, H);
    const std::vector<uint8_t> library = LibraryRasterCodec::Decode(gif).Rgba;
    const std::optional<std::vector<uint8_t>> magick = test::DecodeWithImageMagick(gif, "GIF");
    ASSERT_TRUE(magick.has_value());
    // The loop indexes both buffers with one counter, so their sizes must agree first.
    ASSERT_EQ(magick->size(), library.size());
    for (size_t i = 0; i < library.size(); i += 4) {
        ASSERT_EQ((*magick)[i + 3], library[i + 3]) << i / 4;
        // Input alpha below 128 must become transparent. Colours are compared only for visible
        // pixels.
        ASSERT_EQ(library[i + 3] == 0, input[i + 3] < 128) << i / 4;
        if (library[i + 3] != 0) {
            ASSERT_EQ(std::vector<uint8_t>(magick->begin() + i, magick->begin() + i + 3),
                      std::vector<uint8_t>(library.begin() + i, library.begin() + i + 3))
                << i / 4;
        }
    }
}

}  // namespace
}  // namespace zamo
