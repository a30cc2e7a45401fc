#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "core/Errors.h"
#include "core/Files.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/OpaqueAlpha.h"
#include "io/bmp/BmpCodec.h"
#include "io/gif/GifCodec.h"
#include "io/ico/IcoCodec.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/png/PngCodec.h"
#include "io/pnm/PnmCodec.h"
#include "io/qoi/QoiCodec.h"
#include "io/tga/TgaCodec.h"

namespace zamo {
namespace {

using test::MessageOf;

// Save options holding what set sets.
template <typename Set>
ImageSaveOptions With(Set set) {
    ImageSaveOptions options;
    set(options);
    return options;
}

void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageCodecs, EncodesByExtensionInAnyCase) {
    const std::vector<uint8_t> input = test::NoiseImage(12, 8, 1);
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "PNG", nullptr), ImageCodecs::EncodePng(input, 12, 8));
    EXPECT_EQ(ImageCodecs::EncodePng(input, 12, 8), PngCodec::EncodeWithOptions(input, 12, 8, nullptr));

    ImageSaveOptions sixteen;
    sixteen.PngBitDepth = 16;
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "png", &sixteen),
              PngCodec::EncodeWithOptions(input, 12, 8, &sixteen));

    // JPEG defaults to quality 92; other formats' options leave it alone. It
    // stores no alpha, so it gets the pixels laid over white.
    const std::vector<uint8_t> onWhite = FlattenOntoWhite(input);
    const std::vector<uint8_t> jpeg92 = LibraryRasterCodec::EncodeJpeg(onWhite, 12, 8, 92);
    ImageSaveOptions webpOnly;
    webpOnly.WebpQuality = 10;
    webpOnly.PngColorType = 2;
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "JPG", nullptr), jpeg92);
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "jpeg", &webpOnly), jpeg92);
    ImageSaveOptions quality;
    quality.JpegQuality = 40;
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "jpg", &quality),
              LibraryRasterCodec::EncodeJpeg(onWhite, 12, 8, 40));
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "png", &quality), ImageCodecs::EncodePng(input, 12, 8));
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "webp", &quality),
              LibraryRasterCodec::EncodeWebp(input, 12, 8, 92, false));

    // WebP defaults to lossy at 92.
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "WebP", nullptr),
              LibraryRasterCodec::EncodeWebp(input, 12, 8, 92, false));
    ImageSaveOptions lossless;
    lossless.WebpLossless = true;
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "webp", &lossless),
              LibraryRasterCodec::EncodeWebp(input, 12, 8, 92, true));
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 12, 8, "webp", &webpOnly),
              LibraryRasterCodec::EncodeWebp(input, 12, 8, 10, false));
}

TEST(ImageCodecs, UnknownOutputFormatsAreRefusedAsGiven) {
    const std::vector<uint8_t> pixel(4);
    EXPECT_EQ(MessageOf([&] { ImageCodecs::EncodeByExtension(pixel, 1, 1, "SVG", nullptr); }),
              "Unsupported output format: SVG");
    EXPECT_EQ(MessageOf([&] { ImageCodecs::EncodeByExtension(pixel, 1, 1, ".png", nullptr); }),
              "Unsupported output format: .png");
    EXPECT_EQ(MessageOf([&] { ImageCodecs::EncodeByExtension(pixel, 1, 1, "", nullptr); }),
              "Unsupported output format: ");
}

TEST(ImageCodecs, OtherExtensionsDecodeThroughTheLibraries) {
    const std::vector<uint8_t> expected = test::Fixture("decode/rgba8.rgba");
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    // The extension chooses the codec, not the content: PNG bytes named
    // anything the dispatch has no codec of its own for still decode.
    for (const char* extension : {"png", "PNG", "jpg", "webp", "gif", "jpe", "heic", "", ".tga"})
        EXPECT_EQ(ImageCodecs::LoadRgba(png, extension).Rgba, expected) << extension;

    // TGA bytes under a dotted extension reach the library decoders.
    const std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 4};
    EXPECT_EQ(MessageOf([&] { ImageCodecs::LoadRgba(tga, ".tga"); }), "The image format could not be recognised.");
}

TEST(ImageCodecs, LoadsFromPathsByTheirExtension) {
    test::TempDir dir;
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    WriteFile(dir.Path() / "picture..PNG", png);
    const RgbaImage image = ImageCodecs::LoadRgbaFromPath(dir.Path() / "picture..PNG");
    EXPECT_EQ(image.Width, 32);
    EXPECT_EQ(image.Rgba, test::Fixture("decode/rgba8.rgba"));

    // The leading dot is removed, so the TGA row is found.
    WriteFile(dir.Path() / "picture.TGA", png);
    EXPECT_EQ(MessageOf([&] { ImageCodecs::LoadRgbaFromPath(dir.Path() / "picture.TGA"); }),
              "Palette TGA images are not supported.");
    EXPECT_THROW(ImageCodecs::LoadRgbaFromPath(dir.Path() / "missing.png"), FileNotFoundError);
}

// A picture for a box: JPEG files (by extension, or with none) decode at the
// fraction the box needs, every other codec whole.
TEST(ImageCodecs, LoadsToFitABoxWhereTheCodecCanShrink) {
    test::TempDir dir;
    const std::vector<uint8_t> jpeg = test::Fixture("decode/ycc420.jpg");
    WriteFile(dir.Path() / "photo.JPEG", jpeg);
    WriteFile(dir.Path() / "photo", jpeg);
    WriteFile(dir.Path() / "picture.png", test::Fixture("decode/rgba8.png"));
    for (const char* name : {"photo.JPEG", "photo"}) {
        SCOPED_TRACE(name);
        const RgbaImage image = ImageCodecs::LoadRgbaToFitFromPath(dir.Path() / name, 8, 8);
        EXPECT_EQ(image.Width, 8);
        EXPECT_EQ(image.Height, 6);
    }
    EXPECT_EQ(ImageCodecs::LoadRgbaToFitFromPath(dir.Path() / "picture.png", 8, 8).Width, 32);
    EXPECT_THROW(ImageCodecs::LoadRgbaToFitFromPath(dir.Path() / "missing.jpg", 8, 8), FileNotFoundError);
}

TEST(ImageCodecs, CodecErrorsReachTheCallerUnchanged) {
    std::vector<uint8_t> damaged = test::Fixture("decode/rgba8.png");
    damaged[damaged.size() - 40] ^= 0xFF;
    EXPECT_EQ(MessageOf([&] { ImageCodecs::LoadRgba(damaged, "png"); }),
              "The image could not be decoded (ErrorInInput).");
    const std::vector<uint8_t> short3(3);
    EXPECT_EQ(MessageOf([&] { ImageCodecs::EncodeByExtension(short3, 1, 1, "png", nullptr); }),
              "The RGBA buffer holds 3 bytes but the dimensions need 4.");
}

TEST(ImageCodecs, TheSystemsOwnCodecsServeTheirExtensions) {
    const std::vector<uint8_t> input = test::NoiseImage(9, 4, 7);
    ImageSaveOptions options;
    options.BmpBitsPerPixel = 24;
    options.TgaRle = 1;
    options.PnmKind = 1;
    // A 24-bit BMP and a PNM store no alpha: their pixels are laid over white.
    const std::vector<uint8_t> onWhite = FlattenOntoWhite(input);
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 9, 4, "BMP", &options), BmpCodec::Encode(onWhite, 9, 4, &options));
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 9, 4, "tga", &options), TgaCodec::Encode(input, 9, 4, &options));
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 9, 4, "ppm", &options), PnmCodec::Encode(onWhite, 9, 4, &options));
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 9, 4, "gif", &options), GifCodec::Encode(input, 9, 4));
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 9, 4, "QOI", &options), QoiCodec::Encode(input, 9, 4));
    EXPECT_EQ(ImageCodecs::EncodeByExtension(input, 9, 4, "ico", &options), IcoCodec::Encode(input, 9, 4));
    // Without options every PNM extension gets the colour variant.
    for (const char* extension : {"pbm", "pgm", "pnm", "ppm"}) {
        const std::vector<uint8_t> file = ImageCodecs::EncodeByExtension(input, 9, 4, extension, nullptr);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "P6\n") << extension;
    }

    const ImageSaveOptions* none = nullptr;
    struct Case {
        const char* Extension;
        std::vector<uint8_t> File;
        bool KeepsAlpha;
    };
    const Case decoders[] = {{"BMP", BmpCodec::Encode(input, 9, 4, none), true},
                             {"Tga", TgaCodec::Encode(input, 9, 4, none), true},
                             {"qoi", QoiCodec::Encode(input, 9, 4), true},
                             {"ico", IcoCodec::Encode(input, 9, 4), true},
                             {"pgm", PnmCodec::Encode(input, 9, 4, none), false}};
    std::vector<uint8_t> opaque = input;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    for (const Case& c : decoders) {
        const RgbaImage image = ImageCodecs::LoadRgba(c.File, c.Extension);
        EXPECT_EQ(image.Width, 9) << c.Extension;
        EXPECT_EQ(image.Rgba, c.KeepsAlpha ? input : opaque) << c.Extension;
    }
    // A file the BMP reader declines goes on to the library decoders.
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    EXPECT_EQ(ImageCodecs::LoadRgba(png, "bmp").Rgba, test::Fixture("decode/rgba8.rgba"));
}

// A file without alpha shows the canvas's transparent and half-transparent
// areas as they look over white, whatever colour a transparent pixel holds;
// files with alpha keep the pixels as they are. The alpha was dropped, so
// transparent areas came out black (or in the colour they held) and a
// half-transparent red as full red. The codecs' own encoders still drop it.
TEST(ImageCodecs, FilesWithoutAlphaShowTransparencyOverWhite) {
    // Transparent black, transparent green, half-transparent red, opaque blue.
    const std::vector<uint8_t> input = {0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 128, 0, 0, 255, 255};
    const std::vector<uint8_t> onWhite = {255, 255, 255, 255, 255, 255, 255, 255, 255, 127, 127, 255, 0, 0, 255, 255};
    EXPECT_EQ(FlattenOntoWhite(input), onWhite);
    const struct {
        const char* Extension;
        std::optional<ImageSaveOptions> Options;
        std::vector<uint8_t> Expected;
    } cases[] = {
        {"ppm", std::nullopt, onWhite},
        {"bmp", With([](ImageSaveOptions& o) { o.BmpBitsPerPixel = 24; }), onWhite},
        {"tga", With([](ImageSaveOptions& o) { o.TgaBitsPerPixel = 24; }), onWhite},
        {"tif", With([](ImageSaveOptions& o) { o.TiffBitsPerPixel = 24; }), onWhite},
        {"png", With([](ImageSaveOptions& o) { o.PngColorType = 1; }), onWhite},
        {"png", std::nullopt, input},
        {"bmp", std::nullopt, input},
        {"tga", std::nullopt, input},
        {"tif", std::nullopt, input},
        {"qoi", std::nullopt, input},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extension);
        const ImageSaveOptions* options = c.Options ? &*c.Options : nullptr;
        const std::vector<uint8_t> file = ImageCodecs::EncodeByExtension(input, 4, 1, c.Extension, options);
        const RgbaImage image = ImageCodecs::LoadRgba(file, c.Extension);
        EXPECT_EQ(image.Rgba, c.Expected);
    }
    // JPEG blurs colours between neighbours: one colour over a whole block.
    for (const auto& [pixel, expected] :
         {std::pair{std::array<uint8_t, 4>{0, 0, 0, 0}, std::array<int, 3>{255, 255, 255}},
          std::pair{std::array<uint8_t, 4>{255, 0, 0, 128}, std::array<int, 3>{255, 127, 127}}}) {
        std::vector<uint8_t> block;
        for (int i = 0; i < 16 * 16; ++i) block.insert(block.end(), pixel.begin(), pixel.end());
        const RgbaImage image =
            ImageCodecs::LoadRgba(ImageCodecs::EncodeByExtension(block, 16, 16, "jpg", nullptr), "jpg");
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(image.Rgba[c], expected[c], 3) << "channel " << c;
    }
    for (const int32_t kind : {1, 2}) {
        const ImageSaveOptions options = With([kind](ImageSaveOptions& o) { o.PnmKind = kind; });
        const RgbaImage image =
            ImageCodecs::LoadRgba(ImageCodecs::EncodeByExtension(input, 4, 1, "pnm", &options), "pnm");
        EXPECT_EQ(std::vector<uint8_t>(image.Rgba.begin(), image.Rgba.begin() + 8), std::vector<uint8_t>(8, 255))
            << "transparent pixels are white in a grey and a black and white file too, kind " << kind;
    }
    EXPECT_EQ(
        LibraryRasterCodec::Decode(LibraryRasterCodec::EncodeJpeg(std::vector<uint8_t>(64, 0), 4, 4, 100)).Rgba[0], 0)
        << "the JPEG encoder itself drops the alpha";
}

// A flat save's file and what it loses come from one look at the pixels,
// and give what encoding and the check give apart. The check alone has the
// pixels made only for a file that can lose some of them (it made a
// photograph's composite for an RGBA PNG too), and once.
TEST(ImageCodecs, SaveChecksMakeThePixelsOnlyWhereAFileCanLoseThem) {
    const std::vector<uint8_t> translucent = test::NoiseImage(12, 8, 1);
    const struct {
        const char* Extension;
        std::optional<ImageSaveOptions> Options;
        bool Reads;
    } cases[] = {
        {"png", std::nullopt, false},
        {"png", With([](ImageSaveOptions& o) { o.PngColorType = 2; }), true},
        {"png", With([](ImageSaveOptions& o) { o.PngColorType = 1; }), true},
        {"tif", std::nullopt, false},
        {"tif", With([](ImageSaveOptions& o) { o.TiffBitsPerPixel = 24; }), true},
        {"webp", std::nullopt, false},
        {"bmp", std::nullopt, false},
        {"qoi", std::nullopt, false},
        {"jpg", std::nullopt, true},
        {"gif", std::nullopt, true},
        {"pnm", With([](ImageSaveOptions& o) { o.PnmKind = 2; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extension);
        const ImageSaveOptions* options = c.Options ? &*c.Options : nullptr;
        const std::vector<std::string> losses = ImageCodecs::SaveLosses(translucent, c.Extension, options);
        int made = 0;
        EXPECT_EQ(ImageCodecs::SaveLosses(
                      [&] {
                          ++made;
                          return ImageCodecs::SavedPixels{translucent};
                      },
                      c.Extension, options),
                  losses);
        EXPECT_EQ(made, c.Reads ? 1 : 0);
        const ImageCodecs::EncodedFile file = ImageCodecs::EncodeWithLosses({translucent}, 12, 8, c.Extension, options);
        EXPECT_EQ(file.Bytes, ImageCodecs::EncodeByExtension(translucent, 12, 8, c.Extension, options));
        EXPECT_EQ(file.Losses, losses);
    }
    // Pixels known to be opaque are taken as such.
    std::vector<uint8_t> opaque = translucent;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    const ImageCodecs::EncodedFile jpeg = ImageCodecs::EncodeWithLosses({opaque, true}, 12, 8, "jpg", nullptr);
    EXPECT_EQ(jpeg.Bytes, ImageCodecs::EncodeByExtension(opaque, 12, 8, "jpg", nullptr));
    EXPECT_TRUE(jpeg.Losses.empty());
}

}  // namespace
}  // namespace zamo
