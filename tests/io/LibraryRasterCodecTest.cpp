#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "core/Errors.h"
#include "core/Files.h"
#include "io/IoTestSupport.h"
#include "io/library/LibraryRasterCodec.h"
#include "io/png/PngCodec.h"

namespace zamo {
namespace {

std::string DecodeError(std::span<const uint8_t> bytes) {
    return test::MessageOf([&] { LibraryRasterCodec::Decode(bytes); });
}

int MaxDifference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// Every fixture against what ImageMagick decodes from it. 16-bit files come
// within one step (ImageMagick rounds them to 8 bits its own way), JPEG
// within a small tolerance; everything else is exact.
TEST(LibraryRasterCodec, DecodesLikeImageMagick) {
    struct Case {
        const char* File;
        const char* Expected;
        int Tolerance;
    };
    const Case cases[] = {
        {"rgba8.png", "rgba8.rgba", 0},
        {"palette-trns.png", "palette-trns.rgba", 0},
        {"gray2.png", "gray2.rgba", 0},
        {"rgb-trns.png", "rgb-trns.rgba", 0},
        {"gray-alpha16.png", "gray-alpha16.rgba", 1},
        {"rgb16-adam7.png", "rgb16-adam7.rgba", 1},
        {"transparent.gif", "transparent.rgba", 0},
        {"interlaced.gif", "interlaced.rgba", 0},
        {"animated.gif", "animated-gif.rgba", 0},
        {"lossless.webp", "lossless.rgba", 0},
        {"lossy.webp", "lossy.rgba", 0},
        {"ycc420.jpg", "ycc420.rgba", 2},
        {"gray.jpg", "gray.rgba", 2},
        {"progressive.jpg", "progressive.rgba", 2},
        {"cmyk.jpg", "cmyk.rgba", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const RgbaImage image = LibraryRasterCodec::Decode(test::Fixture(std::string("decode/") + c.File));
        EXPECT_EQ(image.Width, 32);
        EXPECT_EQ(image.Height, 24);
        EXPECT_LE(MaxDifference(image.Rgba, test::Fixture(std::string("decode/") + c.Expected)), c.Tolerance);
        EXPECT_FALSE(image.RowsDecoded);  // a whole file says nothing of an early end
    }
}

// A JPEG opens upright, as its EXIF orientation says and ImageMagick's
// -auto-orient shows it: one picture stored once and tagged with each of the
// eight orientations (the last with its EXIF data little-endian), whole and
// fitted into a box on the sides it opens at; the header gives those sides.
TEST(LibraryRasterCodec, JpegOpensAsItsExifOrientationSays) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::vector<uint8_t> bytes =
            test::Fixture("metadata/orientation-" + std::to_string(orientation) + ".jpg");
        const bool turns = orientation >= 5;
        const RgbaImage image = LibraryRasterCodec::Decode(bytes);
        EXPECT_EQ(image.Width, turns ? 5 : 7);
        EXPECT_EQ(image.Height, turns ? 7 : 5);
        EXPECT_LE(MaxDifference(image.Rgba, test::Fixture("metadata/upright-" + std::to_string(orientation) + ".rgba")),
                  2);
        const std::optional<LibraryRasterCodec::LibraryImageHeader> header = LibraryRasterCodec::ReadHeader(bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Width, uint32_t(image.Width));
        EXPECT_EQ(header->Height, uint32_t(image.Height));
        // A box as tall as the upright picture and about half as wide: what
        // comes out still covers the picture fitted into it (the upright 7 x 5
        // decodes at half its size, 4 x 3; the upright 5 x 7 wants 3 x 5,
        // which half of it, 3 x 4, would not cover).
        const uint32_t boxWidth = uint32_t(image.Width) / 2 + 1, boxHeight = uint32_t(image.Height);
        const RgbaImage fitted = LibraryRasterCodec::DecodeToFit(bytes, boxWidth, boxHeight);
        const double scale = std::min(double(boxWidth) / image.Width, double(boxHeight) / image.Height);
        EXPECT_GE(fitted.Width, std::ceil(scale * image.Width));
        EXPECT_GE(fitted.Height, std::ceil(scale * image.Height));
        EXPECT_EQ(fitted.Width, turns ? 5 : 4);
    }
}

// A JPEG shown inside a box decodes at the smallest eighth, quarter or half
// that still covers the size it fits in; the pixels are the whole image's,
// averaged. Other formats, and boxes the image fits whole, decode whole.
TEST(LibraryRasterCodec, DecodeToFitDecodesJpegAtTheFractionTheBoxNeeds) {
    struct Case {
        const char* File;
        uint32_t BoxWidth, BoxHeight;
        int32_t Width, Height;
    };
    const Case cases[] = {
        {"ycc420.jpg", 4, 3, 4, 3},  // an eighth covers the fit exactly
        {"ycc420.jpg", 5, 5, 8, 6},  // 5 x 4 wanted: an eighth is too small
        {"progressive.jpg", 16, 100, 16, 12},
        {"cmyk.jpg", 9, 7, 16, 12},  // 9 x 7 wanted
        {"gray.jpg", 8, 8, 8, 6},
        {"ycc420.jpg", 32, 24, 32, 24},  // fits whole
        {"ycc420.jpg", 0, 0, 32, 24},    // no box
        {"rgba8.png", 4, 3, 32, 24},     // not a JPEG
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " in " + std::to_string(c.BoxWidth) + " x " + std::to_string(c.BoxHeight));
        const std::vector<uint8_t> bytes = test::Fixture(std::string("decode/") + c.File);
        const RgbaImage reduced = LibraryRasterCodec::DecodeToFit(bytes, c.BoxWidth, c.BoxHeight);
        ASSERT_EQ(reduced.Width, c.Width);
        ASSERT_EQ(reduced.Height, c.Height);
        ASSERT_EQ(reduced.Rgba.size(), size_t(c.Width) * c.Height * 4);
        const RgbaImage whole = LibraryRasterCodec::Decode(bytes);
        const int step = whole.Width / reduced.Width;
        // Each reduced pixel against the mean of the whole image's block under it.
        double difference = 0;
        for (int32_t y = 0; y < reduced.Height; ++y)
            for (int32_t x = 0; x < reduced.Width; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    int sum = 0;
                    for (int dy = 0; dy < step; ++dy)
                        for (int dx = 0; dx < step; ++dx)
                            sum += whole.Rgba[((size_t(y) * step + dy) * whole.Width + size_t(x) * step + dx) * 4 + ch];
                    difference +=
                        std::abs(reduced.Rgba[(size_t(y) * reduced.Width + x) * 4 + ch] - double(sum) / (step * step));
                }
        EXPECT_LE(difference / reduced.Rgba.size(), 4.0);
    }
}

TEST(LibraryRasterCodec, AnimatedWebpGivesItsFirstFrameOnATransparentCanvas) {
    const RgbaImage image = LibraryRasterCodec::Decode(test::Fixture("decode/animated.webp"));
    ASSERT_EQ(image.Width, 32);
    ASSERT_EQ(image.Height, 24);
    // The first frame is 14 x 10 at (6, 4); ImageMagick paints the canvas
    // around it black, so only the frame is compared with it.
    const std::vector<uint8_t> expected = test::Fixture("decode/animated-webp.rgba");
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            const size_t at = (static_cast<size_t>(y) * 32 + x) * 4;
            const bool inFrame = x >= 6 && x < 20 && y >= 4 && y < 14;
            for (size_t c = 0; c < 4; ++c) {
                ASSERT_EQ(image.Rgba[at + c], inFrame ? expected[at + c] : 0) << x << "," << y;
            }
        }
    }
}

TEST(LibraryRasterCodec, TruncatedPngKeepsTheRowsThatArrived) {
    const std::vector<uint8_t> input = test::NoiseImage(64, 64, 11);
    const std::vector<uint8_t> file = PngCodec::EncodeWithOptions(input, 64, 64, nullptr);
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
    const RgbaImage image = LibraryRasterCodec::Decode(cut);
    ASSERT_EQ(image.Width, 64);
    ASSERT_EQ(image.Height, 64);
    const size_t row = 64 * 4;
    int complete = 0;
    while (complete < 64 && std::equal(input.begin() + complete * row, input.begin() + (complete + 1) * row,
                                       image.Rgba.begin() + complete * row))
        ++complete;
    EXPECT_GT(complete, 16);
    EXPECT_LT(complete, 48);
    EXPECT_EQ(image.RowsDecoded, complete);
    EXPECT_TRUE(std::all_of(image.Rgba.begin() + complete * row, image.Rgba.end(), [](uint8_t v) { return v == 0; }));
}

// A file read from disk as it decodes gives what its bytes in memory give:
// the same pixels, the same count of whole rows where it is cut (also inside
// or at the end of one of the pieces it is read in), the same error where it
// is damaged. The noise image's file spans several pieces.
TEST(LibraryRasterCodec, FilesReadFromDiskDecodeAsTheirBytesDo) {
    const std::vector<uint8_t> pixels = test::NoiseImage(1536, 1536, 3);
    const std::vector<uint8_t> noise = PngCodec::EncodeWithOptions(pixels, 1536, 1536, nullptr);
    ASSERT_GT(noise.size(), size_t{5} << 19);
    ImageSaveOptions sixteen;
    sixteen.PngBitDepth = 16;
    sixteen.PngColorType = 1;
    const std::vector<uint8_t> wide = PngCodec::EncodeWithOptions(test::NoiseImage(300, 500, 9), 300, 500, &sixteen);
    auto cut = [](const std::vector<uint8_t>& file, size_t size) {
        return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    };
    std::vector<uint8_t> damaged = noise;
    damaged[damaged.size() / 2] ^= 0x5A;
    struct Case {
        std::string Name;
        std::vector<uint8_t> Bytes;
    };
    std::vector<Case> cases = {
        {"noise", noise},
        {"noise cut inside the second piece", cut(noise, (size_t{3} << 19))},
        {"noise cut where a piece ends", cut(noise, size_t{2} << 20)},
        {"noise cut in its header", cut(noise, 20)},
        {"noise damaged", damaged},
        {"16-bit rgb", wide},
        {"16-bit rgb cut", cut(wide, wide.size() * 2 / 3)},
    };
    for (const char* fixture : {"rgba8.png", "palette-trns.png", "gray2.png", "rgb-trns.png", "gray-alpha16.png",
                                "rgb16-adam7.png", "ycc420.jpg", "lossless.webp", "transparent.gif"})
        cases.push_back({fixture, test::Fixture(std::string("decode/") + fixture)});
    const std::vector<uint8_t> adam7 = test::Fixture("decode/rgb16-adam7.png");
    cases.push_back({"16-bit adam7 cut", cut(adam7, adam7.size() * 3 / 4)});

    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path path = dir.Path() / "image";
        AtomicWriteFile(path, c.Bytes);
        const FileReader file(path);
        RgbaImage fromBytes, fromFile;
        const std::string bytesError = test::MessageOf([&] { fromBytes = LibraryRasterCodec::Decode(c.Bytes); });
        const std::string fileError = test::MessageOf([&] { fromFile = LibraryRasterCodec::Decode(file); });
        EXPECT_EQ(fileError, bytesError);
        EXPECT_EQ(fromFile.Width, fromBytes.Width);
        EXPECT_EQ(fromFile.Height, fromBytes.Height);
        EXPECT_EQ(fromFile.RowsDecoded, fromBytes.RowsDecoded);
        EXPECT_TRUE(fromFile.Rgba == fromBytes.Rgba);
        if (c.Name == "noise") {
            EXPECT_TRUE(fromFile.Rgba == pixels);
        }
    }
}

// A cut file says how many rows it decoded in full. Where rows arrive from
// the top (and a cut at two thirds leaves some), those rows are the whole
// file's own; a progressive JPEG is read whole before its first row, so none
// of its rows is complete.
TEST(LibraryRasterCodec, TruncatedFilesOfTheOtherFormatsDecodeAndCountTheirWholeRows) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Whole;
        int32_t Width, Height;
        bool FromTheTop;
    };
    const std::vector<uint8_t> noise = test::NoiseImage(64, 128, 5);
    const Case cases[] = {
        {"interlaced.gif", test::Fixture("decode/interlaced.gif"), 32, 24, false},
        {"lossless.webp", test::Fixture("decode/lossless.webp"), 32, 24, false},
        {"progressive.jpg", test::Fixture("decode/progressive.jpg"), 32, 24, false},
        {"ycc420.jpg", test::Fixture("decode/ycc420.jpg"), 32, 24, false},
        {"noise.jpg", LibraryRasterCodec::EncodeJpeg(noise, 64, 128, 90), 64, 128, true},
        {"rgb16-adam7.png", test::Fixture("decode/rgb16-adam7.png"), 32, 24, true},
        {"rgba8.png", test::Fixture("decode/rgba8.png"), 32, 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> cut(c.Whole.begin(),
                                       c.Whole.begin() + static_cast<std::ptrdiff_t>(c.Whole.size() * 2 / 3));
        const RgbaImage image = LibraryRasterCodec::Decode(cut);
        EXPECT_EQ(image.Width, c.Width);
        EXPECT_EQ(image.Height, c.Height);
        ASSERT_TRUE(image.RowsDecoded);
        EXPECT_LT(*image.RowsDecoded, c.Height);
        if (!c.FromTheTop) continue;
        EXPECT_GT(*image.RowsDecoded, 0);
        const std::vector<uint8_t> full = LibraryRasterCodec::Decode(c.Whole).Rgba;
        const auto kept = static_cast<std::ptrdiff_t>(*image.RowsDecoded) * c.Width * 4;
        EXPECT_TRUE(std::equal(full.begin(), full.begin() + kept, image.Rgba.begin()));
    }
    std::vector<uint8_t> progressive = test::Fixture("decode/progressive.jpg");
    progressive.resize(progressive.size() * 2 / 3);
    EXPECT_EQ(LibraryRasterCodec::Decode(progressive).RowsDecoded, 0);
    // The GIF rows before the cut are the real ones.
    std::vector<uint8_t> gif = test::Fixture("decode/transparent.gif");
    gif.resize(gif.size() - 100);
    const RgbaImage image = LibraryRasterCodec::Decode(gif);
    const std::vector<uint8_t> expected = test::Fixture("decode/transparent.rgba");
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 4 * 32 * 4, image.Rgba.begin()));
}

TEST(LibraryRasterCodec, DamagedAndUnknownDataFailWithTheirMessages) {
    const std::string unknown = "The image format could not be recognised.";
    // TGA: an 18-byte header for 1 x 1 at 32 bits, then the pixel.
    const std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 4};
    // QOI: header for 1 x 1 RGBA, one RGBA chunk, the end marker.
    const std::vector<uint8_t> qoi = {'q',  'o', 'i', 'f', 0, 0, 0, 1, 0, 0, 0, 1, 4, 0,
                                      0xFF, 1,   2,   3,   4, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(DecodeError(tga), unknown);
    EXPECT_EQ(DecodeError(qoi), unknown);
    EXPECT_EQ(DecodeError({}), unknown);
    // A PNG signature alone, and a GIF header whose screen has no size.
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    EXPECT_EQ(DecodeError(std::span(png).first(8)), unknown);
    const std::vector<uint8_t> emptyGif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, ';'};
    EXPECT_EQ(DecodeError(emptyGif), unknown);

    // A damaged data chunk fails its CRC.
    std::vector<uint8_t> damaged = png;
    damaged[damaged.size() - 40] ^= 0xFF;
    EXPECT_EQ(DecodeError(damaged), "The image could not be decoded (ErrorInInput).");
}

TEST(LibraryRasterCodec, DeclaredSizesAreCheckedBeforeAnythingIsAllocated) {
    const std::vector<uint8_t> png = test::Fixture("decode/rgba8.png");
    EXPECT_EQ(DecodeError(test::WithPngSize(png, 100'001, 24)), "The image declares an invalid dimension.");
    EXPECT_EQ(DecodeError(test::WithPngSize(png, 100'000, 100'000)),
              "The image is too large to decode: it declares 100000 x 100000 pixels.");
    EXPECT_EQ(DecodeError(test::WithPngSize(png, 40'000, 40'000)),
              "The image is too large to decode: it declares 40000 x 40000 pixels.");
    // 1.6 GB of pixels from 2 KB: more than any zlib stream of that size holds.
    const std::string tooSmall = "The image declares more pixels than its data can hold.";
    EXPECT_EQ(DecodeError(test::WithPngSize(png, 20'000, 20'000)), tooSmall);

    // A GIF screen of 20,000 x 20,000 in 30 bytes.
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0x20, 0x4E, 0x20, 0x4E, 0,    0, 0, ',', 0,
                                0,   0,   0,   1,   0,   1,   0,    0,    2,    2,    0x4C, 1, 0, ';'};
    EXPECT_EQ(DecodeError(gif), tooSmall);

    // A baseline JPEG whose frame header claims 20,000 x 20,000.
    std::vector<uint8_t> jpeg = test::Fixture("decode/ycc420.jpg");
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0x4E;
            jpeg[i + 6] = 0x20;
            jpeg[i + 7] = 0x4E;
            jpeg[i + 8] = 0x20;
            break;
        }
    }
    EXPECT_EQ(DecodeError(jpeg), tooSmall);
}

// Damaged files either decode or fail with the system's own errors; under
// the sanitizers this also shows that no decoder reads or writes out of
// bounds.
TEST(LibraryRasterCodec, DamagedFilesNeverCrash) {
    std::mt19937 random(2024);
    int decoded = 0, refused = 0;
    for (const char* name :
         {"rgba8.png", "palette-trns.png", "rgb16-adam7.png", "gray2.png", "ycc420.jpg", "progressive.jpg", "cmyk.jpg",
          "lossless.webp", "lossy.webp", "animated.webp", "interlaced.gif", "animated.gif"}) {
        const std::vector<uint8_t> original = test::Fixture(std::string("decode/") + name);
        for (int attempt = 0; attempt < 150; ++attempt) {
            std::vector<uint8_t> file = original;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i) file[random() % file.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            if (attempt % 3 == 0) file.resize(random() % file.size());
            try {
                const RgbaImage image = LibraryRasterCodec::Decode(file);
                EXPECT_EQ(image.Rgba.size(), static_cast<size_t>(image.Width) * image.Height * 4);
                ++decoded;
            } catch (const Exception&) {
                ++refused;
            }
        }
    }
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

// The luminance quantisation table libjpeg derives from a quality.
std::vector<int> LuminanceTable(int quality) {
    static const int base[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    std::vector<int> table;
    for (int v : base) table.push_back(std::clamp((v * scale + 50) / 100, 1, 255));
    return table;
}

// The first quantisation table of a JPEG file, in natural order.
std::vector<int> FirstQuantTable(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    std::vector<int> table;
    for (int i = 0; i < 64; ++i) table.push_back(info.quant_tbl_ptrs[0]->quantval[i]);
    jpeg_destroy_decompress(&info);
    return table;
}

TEST(LibraryRasterCodec, JpegQualityIsClampedToOneToHundred) {
    const std::vector<uint8_t> input = test::NoiseImage(24, 16, 5);
    EXPECT_EQ(FirstQuantTable(LibraryRasterCodec::EncodeJpeg(input, 24, 16, 92)), LuminanceTable(92));
    EXPECT_EQ(FirstQuantTable(LibraryRasterCodec::EncodeJpeg(input, 24, 16, 10)), LuminanceTable(10));
    EXPECT_EQ(LibraryRasterCodec::EncodeJpeg(input, 24, 16, 0), LibraryRasterCodec::EncodeJpeg(input, 24, 16, 1));
    EXPECT_EQ(LibraryRasterCodec::EncodeJpeg(input, 24, 16, 250), LibraryRasterCodec::EncodeJpeg(input, 24, 16, 100));
    EXPECT_NE(LibraryRasterCodec::EncodeJpeg(input, 24, 16, 1), LibraryRasterCodec::EncodeJpeg(input, 24, 16, 2));

    // Alpha is dropped, not composited: the colours come back.
    const RgbaImage back = LibraryRasterCodec::Decode(LibraryRasterCodec::EncodeJpeg(input, 24, 16, 100));
    std::vector<uint8_t> opaque = input;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    EXPECT_LE(MaxDifference(back.Rgba, opaque), 12);
}

TEST(LibraryRasterCodec, WebpEncodesLosslessOrLossy) {
    std::vector<uint8_t> input = test::NoiseImage(24, 16, 9);
    // A fully transparent pixel that still holds a colour.
    input[0] = 200;
    input[1] = 10;
    input[2] = 99;
    input[3] = 0;
    const std::vector<uint8_t> lossless = LibraryRasterCodec::EncodeWebp(input, 24, 16, 50, true);
    EXPECT_EQ(std::string(lossless.begin() + 12, lossless.begin() + 16), "VP8L");
    EXPECT_EQ(LibraryRasterCodec::Decode(lossless).Rgba, input);

    const std::vector<uint8_t> lossy = LibraryRasterCodec::EncodeWebp(input, 24, 16, 92, false);
    EXPECT_EQ(std::string(lossy.begin() + 12, lossy.begin() + 16), "VP8X");
    const RgbaImage back = LibraryRasterCodec::Decode(lossy);
    ASSERT_EQ(back.Rgba.size(), input.size());
    EXPECT_EQ(back.Rgba[3], 0);
    EXPECT_EQ(LibraryRasterCodec::EncodeWebp(input, 24, 16, -5, false),
              LibraryRasterCodec::EncodeWebp(input, 24, 16, 1, false));
    EXPECT_EQ(LibraryRasterCodec::EncodeWebp(input, 24, 16, 101, false),
              LibraryRasterCodec::EncodeWebp(input, 24, 16, 100, false));
}

TEST(LibraryRasterCodec, EncodersCheckTheirArgumentsFirst) {
    auto messageOf = [](auto&& encode) -> std::string {
        try {
            encode();
        } catch (const ArgumentError& e) {
            return e.Message() + "|" + e.ParamName();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "no error";
    };
    const std::string dimensions = "Raster dimensions must be positive and within the supported range.|";
    const std::vector<uint8_t> pixels(16 * 4, 128);
    EXPECT_EQ(messageOf([&] { LibraryRasterCodec::EncodeJpeg(std::span(pixels).first(63), 4, 4, 92); }),
              "The RGBA buffer holds 63 bytes but the dimensions need 64.|rgba");
    EXPECT_EQ(messageOf([&] { LibraryRasterCodec::EncodeWebp(pixels, 0, 4, 92, true); }), dimensions);
    EXPECT_EQ(messageOf([&] { LibraryRasterCodec::EncodeWebp(pixels, 4, -4, 92, true); }), dimensions);
    EXPECT_EQ(messageOf([&] { LibraryRasterCodec::EncodeJpeg(pixels, 100'001, 1, 92); }), dimensions);
    // Within the range here, but beyond what the libraries write.
    const std::vector<uint8_t> wide(70'000 * 4, 128);
    EXPECT_EQ(messageOf([&] { LibraryRasterCodec::EncodeJpeg(wide, 70'000, 1, 92); }),
              "Skia refused to encode the image as JPEG.");
    EXPECT_EQ(messageOf([&] { LibraryRasterCodec::EncodeWebp(wide, 20'000, 1, 92, false); }),
              "The RGBA buffer holds 280000 bytes but the dimensions need 80000.|rgba");
    EXPECT_EQ(messageOf([&] { LibraryRasterCodec::EncodeWebp(std::span(wide).first(80'000), 20'000, 1, 92, false); }),
              "Skia refused to encode the image as WebP.");
}

}  // namespace
}  // namespace zamo
