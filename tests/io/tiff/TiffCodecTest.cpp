/*
 * Tests the TIFF codec by its tags, its pixels and its error messages. Input files come from the
 * codec itself, from headers built by hand, from stored fixtures and from ImageMagick's convert,
 * and the helpers hand them on as plain byte vectors. Encoded files are either opened again with
 * libtiff to read their tags, compared with a file libtiff wrote itself, or decoded and compared
 * with the source pixels. For threading, one file is decoded twice, first with serial work forced
 * and then without, and both outcomes must agree. The ImageMagick parts come last in their tests,
 * so a machine without it still runs what stands before them.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Parallel.h"
#include "io/AllocationProbe.h"
#include "io/CodecTestSupport.h"
#include "io/ImageCodecs.h"
#include "io/IoTestSupport.h"
#include "io/tiff/TiffCodec.h"
#include "io/tiff/TiffMemoryFile.h"

namespace zamo {
namespace {

using test::MessageOf;

// The tags of the first directory as libtiff reads them.
struct Tags {
    // The widths matter: TIFFGetField is variadic and writes through the pointer it is given, 16
    // bits for these tags and 32 for RowsPerStrip. The zeros stay when a tag is absent, since
    // libtiff then leaves the variable alone.
    uint16_t Compression = 0, Photometric = 0, Samples = 0, Bits = 0, Orientation = 0, Planar = 0;
    // Tells whether the tag is set, whatever its value; a file that spells out "no prediction"
    // would still give true.
    bool HasPredictor = false;
    uint32_t RowsPerStrip = 0, Strips = 0;
    std::vector<uint16_t> ExtraSamples;
};

Tags ReadTags(const std::vector<uint8_t>& file) {
    TiffMemoryFile tiff(file, "test");
    TIFF* t = tiff.Tiff();
    Tags tags;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &tags.Compression);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &tags.Photometric);
    TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &tags.Samples);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &tags.Bits);
    TIFFGetField(t, TIFFTAG_ORIENTATION, &tags.Orientation);
    TIFFGetField(t, TIFFTAG_PLANARCONFIG, &tags.Planar);
    uint16_t predictor = 0;
    tags.HasPredictor = TIFFGetField(t, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &tags.RowsPerStrip);
    // Derived by libtiff from the height and the rows per strip, not a tag of its own.
    tags.Strips = TIFFNumberOfStrips(t);
    uint16_t count = 0;
    uint16_t* extras = nullptr;
    // The array belongs to libtiff and goes with the handle, so it is copied out before the
    // function ends. Without the tag the vector stays empty, which the test of three-sample files
    // relies on.
    if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &count, &extras)) tags.ExtraSamples.assign(extras, extras + count);
    return tags;
}

// A classic little-endian TIFF with one directory of LONG entries and the
// given pixel data after it.
std::vector<uint8_t> HandMadeTiff(std::vector<std::pair<uint16_t, uint32_t>> entries,
                                  const std::vector<uint8_t>& data = {}) {
    // The data starts after the 8-byte header, the 2-byte entry count, 12 bytes per entry and the
    // 4-byte offset of the next directory. The nine entries of RgbTiff give 8 + 2 + 108 + 4 = 122.
    const uint32_t dataOffset = static_cast<uint32_t>(8 + 2 + entries.size() * 12 + 4);
    // Byte order mark, the number 42, and 8 as the offset of the first directory, which follows
    // the header directly.
    std::vector<uint8_t> file = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // Growing the vector fills it with zeros, so the offset of the next directory reads as 0 and
    // the chain ends after this one.
    file.resize(dataOffset);
    StoreU16LE(&file[8], static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = &file[10 + i * 12];
        StoreU16LE(e, entries[i].first);
        // One LONG fits in the entry's own value field, so no value has to be stored elsewhere in
        // the file.
        StoreU16LE(e + 2, 4);  // LONG
        StoreU32LE(e + 4, 1);
        // The strip offset depends on the number of entries, so the caller's value for it is
        // ignored and the computed one is put in.
        StoreU32LE(e + 8, entries[i].first == TIFFTAG_STRIPOFFSETS ? dataOffset : entries[i].second);
    }
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// declaredBytes goes into the directory without being compared with data, so a test can promise
// more bytes than the file has.
std::vector<uint8_t> RgbTiff(uint32_t width, uint32_t height, uint32_t declaredBytes,
                             const std::vector<uint8_t>& data) {
    // HandMadeTiff keeps the order it is given, and TIFF wants the entries in ascending tag order:
    // a new one belongs at its numeric place. RowsPerStrip equal to the height makes the picture a
    // single strip.
    return HandMadeTiff({{TIFFTAG_IMAGEWIDTH, width},
                         {TIFFTAG_IMAGELENGTH, height},
                         {TIFFTAG_BITSPERSAMPLE, 8},
                         {TIFFTAG_COMPRESSION, COMPRESSION_NONE},
                         {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB},
                         {TIFFTAG_STRIPOFFSETS, 0},
                         {TIFFTAG_SAMPLESPERPIXEL, 3},
                         {TIFFTAG_ROWSPERSTRIP, height},
                         {TIFFTAG_STRIPBYTECOUNTS, declaredBytes}},
                        data);
}

// Works on its own copy. It serves both to make input that survives a 24-bit file and to state
// what dropping the alpha should give.
std::vector<uint8_t> Opaque(std::vector<uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// An absent compression and the unknown number 9 both come out as LZW, and an absent depth as four
// samples.
TEST(TiffCodec, WrittenFilesCarryTheChosenSettings) {
    struct Case {
        std::optional<int32_t> Compression;
        std::optional<int32_t> BitsPerPixel;
        uint16_t ExpectedCompression;
        uint16_t ExpectedSamples;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, COMPRESSION_LZW, 4},
        {0, std::nullopt, COMPRESSION_NONE, 4},
        {1, std::nullopt, COMPRESSION_LZW, 4},
        {2, std::nullopt, COMPRESSION_ADOBE_DEFLATE, 4},
        {3, 32, COMPRESSION_PACKBITS, 4},
        {9, std::nullopt, COMPRESSION_LZW, 4},
        {std::nullopt, 24, COMPRESSION_LZW, 3},
    };
    // 130 rows at 64 per strip give strips of 64, 64 and 2 rows, so the count of three below also
    // covers a short last strip.
    const std::vector<uint8_t> rgba = test::NoiseImage(9, 130, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ExpectedCompression);
        ImageSaveOptions options;
        options.TiffCompression = c.Compression;
        options.TiffBitsPerPixel = c.BitsPerPixel;
        const Tags tags = ReadTags(TiffCodec::Encode(rgba, 9, 130, &options));
        EXPECT_EQ(tags.Compression, c.ExpectedCompression);
        EXPECT_EQ(tags.Samples, c.ExpectedSamples);
        // Four samples must declare the last one as unassociated alpha; three samples must carry
        // no such tag at all.
        EXPECT_EQ(tags.ExtraSamples,
                  c.ExpectedSamples == 4 ? std::vector<uint16_t>{EXTRASAMPLE_UNASSALPHA} : std::vector<uint16_t>{});
        EXPECT_EQ(tags.Photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(tags.Bits, 8);
        EXPECT_EQ(tags.Orientation, ORIENTATION_TOPLEFT);
        EXPECT_EQ(tags.Planar, PLANARCONFIG_CONTIG);
        EXPECT_FALSE(tags.HasPredictor);
        EXPECT_EQ(tags.RowsPerStrip, 64u);
        EXPECT_EQ(tags.Strips, 3u);
    }
    // Without options: LZW with alpha.
    EXPECT_EQ(ReadTags(TiffCodec::Encode(rgba, 9, 130, nullptr)).Compression, COMPRESSION_LZW);
}

TEST(TiffCodec, OpaqueImagesRoundTripExactlyForEveryCompression) {
    // The alpha has to be 255 beforehand, because a 24-bit file has no place for it and decodes as
    // opaque. 131 rows leave a last strip of three.
    const std::vector<uint8_t> opaque = Opaque(test::NoiseImage(67, 131, 2));
    for (int32_t compression : {0, 1, 2, 3}) {
        for (int32_t bits : {24, 32}) {
            SCOPED_TRACE(std::to_string(compression) + " " + std::to_string(bits));
            ImageSaveOptions options;
            options.TiffCompression = compression;
            options.TiffBitsPerPixel = bits;
            const RgbaImage back = TiffCodec::Decode(TiffCodec::Encode(opaque, 67, 131, &options));
            EXPECT_EQ(back.Width, 67);
            EXPECT_EQ(back.Height, 131);
            EXPECT_EQ(back.Rgba, opaque);
        }
    }
}

// The file libtiff writes when it compresses the strips one after another
// itself, with the writer's tags.
std::vector<uint8_t> WrittenStripByStrip(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h, uint16_t compression,
                                         bool alpha) {
    const uint16_t samples = alpha ? 4 : 3;
    TiffMemoryFile file("test");
    TIFF* t = file.Tiff();
    // The tags have to be set before the first strip is written, as libtiff refuses to change the
    // layout once image data has gone out.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64u);
    // A fourth sample beyond the three of RGB needs to be declared; with three samples the tag
    // would be wrong.
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // first counts rows and index counts strips. A height of 700 gives ten strips of 64 rows and
    // an eleventh of 60, cut short by the min below. The size_t factors keep the products out of
    // 32-bit arithmetic.
    for (uint32_t first = 0, index = 0; first < h; first += 64, ++index) {
        const size_t pixels = size_t{w} * std::min(64u, h - first);
        std::vector<uint8_t> strip;
        for (size_t p = 0; p < pixels; ++p) {
            // The source has four bytes per pixel in either case, so the step is 4, while the copy
            // takes samples bytes and so leaves the alpha behind when there are three.
            const uint8_t* px = &rgba[(size_t{first} * w + p) * 4];
            strip.insert(strip.end(), px, px + samples);
        }
        // libtiff returns the number of bytes written, or -1 on failure.
        EXPECT_GE(TIFFWriteEncodedStrip(t, index, strip.data(), static_cast<tmsize_t>(strip.size())), 0);
    }
    return file.Finish();
}

// The strips are compressed apart on the thread pool and joined: the same
// file, byte for byte, as libtiff compressing them in turn.
TEST(TiffCodec, StripsCompressedApartGiveLibtiffsOwnFile) {
    const std::vector<uint8_t> rgba = test::NoiseImage(301, 700, 5);
    // Pairs the number used in the save options with the libtiff constant it must lead to, since
    // the reference writer takes the latter.
    const struct {
        int32_t Option;
        uint16_t Compression;
    } cases[] = {
        {0, COMPRESSION_NONE}, {1, COMPRESSION_LZW}, {2, COMPRESSION_ADOBE_DEFLATE}, {3, COMPRESSION_PACKBITS}};
    for (const auto& c : cases) {
        for (const bool alpha : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Compression << (alpha ? " with alpha" : " without"));
            ImageSaveOptions options;
            options.TiffCompression = c.Option;
            options.TiffBitsPerPixel = alpha ? 32 : 24;
            EXPECT_EQ(TiffCodec::Encode(rgba, 301, 700, &options),
                      WrittenStripByStrip(rgba, 301, 700, c.Compression, alpha));
        }
    }
}

TEST(TiffCodec, AlphaIsKeptStraightOrDroppedWithoutCompositing) {
    // The second pixel has colour under an alpha of 0 and the third has full white under an alpha
    // of 1. Premultiplying anywhere on the way would wipe out or coarsen such colours, so an exact
    // match shows that it does not happen.
    const std::vector<uint8_t> translucent = {200, 100, 50, 60, 7, 8, 9, 0, 255, 255, 255, 1, 10, 20, 30, 255};
    EXPECT_EQ(TiffCodec::Decode(TiffCodec::Encode(translucent, 2, 2, nullptr)).Rgba, translucent);
    ImageSaveOptions rgb;
    rgb.TiffBitsPerPixel = 24;
    // The colours must come back as they went in, not blended with a background; the alpha alone
    // turns into 255.
    EXPECT_EQ(TiffCodec::Decode(TiffCodec::Encode(translucent, 2, 2, &rgb)).Rgba, Opaque(translucent));
}

// Files ImageMagick wrote, with the bytes it was given.
TEST(TiffCodec, ImageMagickFilesDecodeWithStraightAlpha) {
    const std::vector<uint8_t> small = test::Fixture("tiff/rgba-8x6.rgba");
    const std::vector<uint8_t> large = test::Fixture("tiff/rgba-20x18.rgba");
    // 8-bit and 16-bit unassociated alpha, read scanline by scanline.
    EXPECT_EQ(TiffCodec::Decode(test::Fixture("tiff/im-rgba-8x6.tif")).Rgba, small);
    // The 16-bit samples must come down to exactly the 8-bit values they were made from.
    EXPECT_EQ(TiffCodec::Decode(test::Fixture("tiff/im-rgba16-20x18.tif")).Rgba, large);
    // Of two pages, the first.
    const RgbaImage first = TiffCodec::Decode(test::Fixture("tiff/im-twopage.tif"));
    EXPECT_EQ(first.Width, 8);
    EXPECT_EQ(first.Rgba, small);
    // A 4-bit palette through libtiff's RGBA reader, against ImageMagick's
    // reading: the two round the 16-bit colour map to bytes a step apart.
    const std::vector<uint8_t> palette = TiffCodec::Decode(test::Fixture("tiff/im-palette-20x18.tif")).Rgba;
    const std::vector<uint8_t> expected = test::Fixture("tiff/expected-palette-20x18.rgba");
    // A fatal check, because the loop indexes both buffers by the expected size.
    ASSERT_EQ(palette.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_LE(std::abs(int{palette[i]} - int{expected[i]}), 1) << i;
}

TEST(TiffCodec, LibtiffsRgbaReaderHasItsPremultiplicationUndone) {
    // 16 x 16 tiles over 20 x 18 pixels: the RGBA reader premultiplies the
    // unassociated alpha, and dividing it out again is exact up to that rounding.
    const std::vector<uint8_t> source = test::Fixture("tiff/rgba-20x18.rgba");
    const RgbaImage tiled = TiffCodec::Decode(test::Fixture("tiff/im-tiled-20x18.tif"));
    ASSERT_EQ(tiled.Width, 20);
    ASSERT_EQ(tiled.Height, 18);
    ASSERT_EQ(tiled.Rgba.size(), source.size());
    // Premultiplying rounds by up to half a step, and dividing by alpha / 255 enlarges that to 255
    // / (2 * alpha); the 1 covers the second rounding. Alpha 255 allows a difference of 1, alpha
    // 10 allows 12 + 1 = 13. The alpha itself takes no part in this and must match exactly. The
    // formula needs source pixels with an alpha above 0.
    for (size_t p = 0; p < source.size(); p += 4) {
        const int alpha = source[p + 3];
        EXPECT_EQ(tiled.Rgba[p + 3], alpha);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int{tiled.Rgba[p + c]} - int{source[p + c]}), 255 / (2 * alpha) + 1) << "byte " << p + c;
    }
    // Stored bottom row first, in strips of four rows: the image comes out upright.
    const RgbaImage bottomUp = TiffCodec::Decode(test::Fixture("tiff/im-botleft-20x18.tif"));
    for (size_t y = 0; y < 18; ++y) {
        // A row is 20 * 4 = 80 bytes. Output row 0 is compared with source row 17, at byte 1360,
        // and output row 17 with source row 0.
        const auto row = source.begin() + static_cast<std::ptrdiff_t>((17 - y) * 80);
        const auto out = bottomUp.Rgba.begin() + static_cast<std::ptrdiff_t>(y * 80);
        for (size_t i = 0; i < 80; ++i) {
            // Setting the two low bits gives the index of the alpha byte of the same pixel: bytes
            // 4 to 7 all lead to byte 7.
            const int alpha = row[static_cast<std::ptrdiff_t>(i | 3)];
            EXPECT_LE(std::abs(int{out[static_cast<std::ptrdiff_t>(i)]} - int{row[static_cast<std::ptrdiff_t>(i)]}),
                      255 / (2 * alpha) + 1)
                << "row " << y << " byte " << i;
        }
    }
}

// Every orientation the tag can give comes out upright, as ImageMagick shows
// it: the four whose rows are the picture's columns turn and swap width and
// height rather than coming out mirrored about a diagonal.
TEST(TiffCodec, EveryOrientationComesOutUpright) {
    // The size expected after turning, not the size as stored.
    struct Case {
        const char* Name;
        int Width, Height;
    };
    const Case cases[] = {{"top-right", 20, 18}, {"bottom-right", 20, 18}, {"left-top", 18, 20},
                          {"right-top", 18, 20}, {"right-bottom", 18, 20}, {"left-bottom", 18, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const RgbaImage image = TiffCodec::Decode(test::Fixture(std::string("tiff/im-") + c.Name + "-20x18.tif"));
        const std::vector<uint8_t> expected = test::Fixture(std::string("tiff/expected-") + c.Name + "-20x18.rgba");
        EXPECT_EQ(image.Width, c.Width);
        EXPECT_EQ(image.Height, c.Height);
        ASSERT_EQ(image.Rgba.size(), expected.size());
        // Within the RGBA reader's premultiplication round trip.
        int far = 0;
        // The bytes out of range are counted and checked once, so a wrongly turned image gives one
        // failure instead of up to 1440.
        for (size_t i = 0; i < expected.size(); ++i) {
            const int alpha = expected[i | 3];
            if (std::abs(int{image.Rgba[i]} - int{expected[i]}) > 255 / (2 * alpha) + 1) ++far;
        }
        EXPECT_EQ(far, 0);
    }
}

TEST(TiffCodec, DimensionsAreCheckedOnBothSides) {
    // 100,000 is the longest side accepted and 100,001 the first refused, so the two calls pin the
    // limit from both sides.
    const std::vector<uint8_t> wide(100'000 * 4, 255);
    EXPECT_EQ(TiffCodec::Decode(TiffCodec::Encode(wide, 100'000, 1, nullptr)).Width, 100'000);
    try {
        // The buffer has the right size for these dimensions, so the dimensions are the sole
        // reason to refuse it. FAIL is reached when nothing is thrown.
        TiffCodec::Encode(std::vector<uint8_t>(100'001 * 4), 100'001, 1, nullptr);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.Message(), "TIFF dimensions must be positive and within the supported range.");
    }
    EXPECT_EQ(MessageOf([] { TiffCodec::Encode(std::vector<uint8_t>(4), -1, 1, nullptr); }),
              "TIFF dimensions must be positive and within the supported range.");
    try {
        // 2 x 2 pixels need 16 bytes; one is missing. The parameter name is checked as well as the
        // message.
        TiffCodec::Encode(std::vector<uint8_t>(15), 2, 2, nullptr);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "rgba");
        EXPECT_EQ(e.Message(), "The RGBA buffer holds 15 bytes but the dimensions need 16.");
    }

    // The declared 300,003 bytes are 100,001 * 3, so the header agrees with itself and the side
    // length is what fails.
    EXPECT_EQ(MessageOf([] { TiffCodec::Decode(RgbTiff(100'001, 1, 300'003, {})); }),
              "TIFF image dimension exceeds the supported range.");
    EXPECT_EQ(MessageOf([] { TiffCodec::Decode(RgbTiff(1, 100'001, 300'003, {})); }),
              "TIFF image dimension exceeds the supported range.");
    // Within the side limit, but beyond 2^31 - 1 RGBA bytes.
    EXPECT_EQ(MessageOf([] { TiffCodec::Decode(RgbTiff(100'000, 100'000, 1, {})); }),
              "TIFF image dimension exceeds the supported range.");
    EXPECT_EQ(MessageOf([] {
                  TiffCodec::Decode(RgbTiff(0, 1, 3, {1, 2, 3}));
              }),
              "TIFF image directory declares an invalid dimension.");
    // Here the header does point at a directory, but one with an entry count of zero, and that is
    // reported as having none.
    EXPECT_EQ(MessageOf([] { TiffCodec::Decode(HandMadeTiff({})); }), "TIFF contains no image directory.");
}

TEST(TiffCodec, DamagedFilesFailWithLibtiffsReason) {
    // A sound file from the same builder comes first, so the failures below can be put down to the
    // damage and not to the way the file is built.
    EXPECT_EQ(TiffCodec::Decode(RgbTiff(1, 1, 3, {1, 2, 3})).Rgba, (std::vector<uint8_t>{1, 2, 3, 255}));
    // One has no TIFF signature at all; the other declares 4 * 4 * 3 = 48 bytes and holds three.
    for (const std::vector<uint8_t>& file :
         {std::vector<uint8_t>{'n', 'o', 't', ' ', 't', 'i', 'f', 'f'}, RgbTiff(4, 4, 48, {1, 2, 3})}) {
        const std::string message = MessageOf([&] { TiffCodec::Decode(file); });
        // rfind with position 0 asks whether the message starts with the prefix. What follows is
        // libtiff's own wording and is left open.
        EXPECT_EQ(message.rfind("TIFF decode failed: ", 0), 0u) << message;
    }
}

TEST(TiffCodec, HeadersThatPromiseMoreThanTheDataFailBeforeTheImageIsAllocated) {
    // Set up ahead of the decode it measures. The 2,000,000,000 bytes of RGBA are still below 2^31
    // - 1, so the dimension check lets the file pass and the refusal has to come from comparing it
    // with its data.
    test::AllocationProbe probe;
    // 50,000 x 10,000 would be 2 GB of RGBA; the file holds three bytes.
    const std::string message = MessageOf([] { TiffCodec::Decode(RgbTiff(50'000, 10'000, 1'500'000'000, {1, 2, 3})); });
    EXPECT_EQ(message.rfind("TIFF decode failed: ", 0), 0u) << message;
    EXPECT_LT(probe.Largest(), size_t{1} << 20);
}

// No compression is asked for because it differs from the default LZW: if the options were lost on
// the way, the tag would show it. The two spellings of the extension, "TIF" and "tiff", must both
// lead to this codec.
TEST(TiffCodec, TheDispatchPassesTheSaveOptions) {
    const std::vector<uint8_t> rgba = Opaque(test::NoiseImage(3, 2, 4));
    ImageSaveOptions options;
    options.TiffCompression = 0;
    const std::vector<uint8_t> file = ImageCodecs::EncodeByExtension(rgba, 3, 2, "TIF", &options);
    EXPECT_EQ(ReadTags(file).Compression, COMPRESSION_NONE);
    EXPECT_EQ(ImageCodecs::LoadRgba(file, "tiff").Rgba, rgba);
}

// The decode as one handle reads the file in turn, next to the decode on
// the thread pool: the same image, or the same failure.
void ExpectDecodedAlikeInTurn(const std::vector<uint8_t>& file) {
    // Returns the failure text together with the image. If the decode throws, the image keeps its
    // initial state, so two failing runs differ in nothing but their text.
    const auto decode = [&](bool serial) {
        const ScopedForceSerial force(serial);
        RgbaImage image;
        const std::string failure = test::Failure([&] { image = TiffCodec::Decode(file); });
        return std::make_tuple(failure, image.Width, image.Height, image.Rgba);
    };
    const auto inTurn = decode(true);
    const auto apart = decode(false);
    EXPECT_EQ(std::get<0>(apart), std::get<0>(inTurn));
    EXPECT_EQ(std::get<1>(apart), std::get<1>(inTurn));
    EXPECT_EQ(std::get<2>(apart), std::get<2>(inTurn));
    // Compared as a plain condition, so that a mismatch does not print two buffers of over a
    // million bytes.
    EXPECT_TRUE(std::get<3>(apart) == std::get<3>(inTurn));
}

// ImageMagick's file of the pixels with the given options.
std::vector<uint8_t> WrittenByImageMagick(const std::vector<uint8_t>& rgba, int width, int height,
                                          const std::string& options) {
    // Has to outlive the command and the reading of its result, since both files are in it.
    const test::TempDir dir;
    AtomicWriteFile(dir.Path() / "in.rgba", rgba);
    // Raw RGBA has no header, so size and depth must stand before the input. The options are put
    // in unquoted, for the shell to split them into separate arguments.
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " -depth 8 'rgba:" + (dir.Path() / "in.rgba").string() + "' " + options + " '" +
                                (dir.Path() / "out.tif").string() + "' 2>/dev/null";
    // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(std::system(command.c_str()), 0) << options;
    return test::ReadBytes(dir.Path() / "out.tif");
}

// Strips and tiles are decoded in runs on the thread pool, each through a
// handle of its own: the same bytes as one handle reading them in turn, for
// every compression, predictor, depth, sample layout and orientation the
// two readers take. The image is large enough for several runs.
TEST(TiffCodec, StripsDecodedApartGiveTheImageReadInTurn) {
    constexpr int W = 600, H = 590;
    // The first half of the buffer, 295 rows, is then overwritten by a ramp and the rest stays
    // noise. The ramp is a third of the column plus the row modulo 7, at most 199 + 6 = 205, so it
    // does not wrap in a byte. The alpha bytes follow it too, down to 0 at the left edge.
    std::vector<uint8_t> rgba = test::NoiseImage(W, H, 9);
    // Smooth rows too, so that the predictors and JPEG have structure.
    for (size_t i = 0; i < rgba.size() / 2; ++i) rgba[i] = static_cast<uint8_t>(i / 4 % W / 3 + i / (4 * W) % 7);
    for (const int32_t compression : {0, 1, 2, 3}) {
        for (const int32_t bits : {24, 32}) {
            SCOPED_TRACE(testing::Message() << "ours: " << compression << " " << bits);
            ImageSaveOptions options;
            options.TiffCompression = compression;
            options.TiffBitsPerPixel = bits;
            ExpectDecodedAlikeInTurn(TiffCodec::Encode(rgba, W, H, &options));
        }
    }
    // The skip ends the test here, after the codec's own files have been compared.
    if (!test::ImageMagickAvailable()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // The strip heights are mostly odd sizes that do not divide 590: 7 rows need 85 strips, the
    // last with two rows. The 600 of the first entry exceeds the height, which leaves one strip
    // and nothing to split. Tiles of 64 x 48 make 10 across and 13 down, with the outer ones
    // reaching past the picture.
    const char* const written[] = {
        "-compress none -define tiff:rows-per-strip=600",
        "-compress lzw -define tiff:predictor=2 -define tiff:rows-per-strip=7",
        "-compress zip -define tiff:predictor=2 -depth 16 -define tiff:rows-per-strip=5",
        "-compress zip -alpha off -depth 16 -define tiff:rows-per-strip=32",
        "-compress rle -alpha off -define tiff:rows-per-strip=3",
        "-compress jpeg -alpha off -quality 90 -define tiff:rows-per-strip=16",
        "-compress lzw -colorspace gray -define tiff:rows-per-strip=9",
        "-compress lzw -interlace plane -define tiff:rows-per-strip=8",
        "-compress zip -define tiff:tile-geometry=64x48",
        "-compress lzw -alpha off -define tiff:tile-geometry=128x128",
        "-compress rle -orient bottomleft -define tiff:rows-per-strip=11",
        "-compress lzw -orient lefttop -define tiff:tile-geometry=32x32",
        "-compress lzw -type palette -alpha off -define tiff:rows-per-strip=20",
    };
    for (const char* options : written) {
        SCOPED_TRACE(options);
        ExpectDecodedAlikeInTurn(WrittenByImageMagick(rgba, W, H, options));
    }
}

// The file with the stored bytes of the given strips or tiles overwritten.
std::vector<uint8_t> WithStrilesSpoiled(std::vector<uint8_t> file, std::initializer_list<uint32_t> striles,
                                        uint8_t value) {
    // Offset and stored length of each strip or tile, collected before any byte changes.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    {
        // The inner block closes the handle before the bytes it was opened on are overwritten.
        TiffMemoryFile tiff(file, "test");
        for (const uint32_t strile : striles)
            spans.emplace_back(TIFFGetStrileOffset(tiff.Tiff(), strile), TIFFGetStrileByteCount(tiff.Tiff(), strile));
    }
    for (const auto& [at, count] : spans) {
        EXPECT_LE(at + count, file.size());
        // Half of the stored bytes are replaced, from the start: 500 of a strip of 1000. Offsets
        // and lengths stay as they were, so the directory still reads well and the failure comes
        // from decompressing.
        std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(at), count / 2, value);
    }
    return file;
}

// A file with damaged strips or tiles fails on the thread pool as it does
// read in turn: at the first damaged one in the order of the rows, with the
// first error libtiff gave up to there (a later damaged strip, decoded
// sooner, does not speak first).
TEST(TiffCodec, DamagedStripsFailApartAsReadInTurn) {
    constexpr int W = 600, H = 590;
    const std::vector<uint8_t> rgba = test::NoiseImage(W, H, 4);
    // LZW and deflate have a structure that damage can break; uncompressed bytes would merely
    // decode as other pixels.
    for (const int32_t compression : {1, 2}) {
        SCOPED_TRACE(compression);
        ImageSaveOptions options;
        options.TiffCompression = compression;
        const std::vector<uint8_t> file = TiffCodec::Encode(rgba, W, H, &options);
        for (const uint8_t value : {uint8_t{0xFF}, uint8_t{0x00}}) {
            // Strip 3 holds rows 192 to 255 and strip 8 rows 512 to 575, so the error has to be
            // the one of strip 3, although 8 is named first.
            const std::vector<uint8_t> spoiled = WithStrilesSpoiled(file, {8, 3}, value);
            // Checked before the comparison, which two successful decodes would pass as well.
            const std::string message = MessageOf([&] { TiffCodec::Decode(spoiled); });
            EXPECT_EQ(message.rfind("TIFF decode failed: ", 0), 0u) << message;
            ExpectDecodedAlikeInTurn(spoiled);
        }
    }
    if (!test::ImageMagickAvailable()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // Tiles, through libtiff's RGBA reader.
    const std::vector<uint8_t> tiled =
        WrittenByImageMagick(rgba, W, H, "-compress zip -define tiff:tile-geometry=64x64");
    // With ten tiles across, tile 25 lies in the third row of tiles and tile 60 in the seventh, so
    // 25 must be the one that speaks.
    const std::vector<uint8_t> spoiled = WithStrilesSpoiled(tiled, {60, 25}, 0xFF);
    const std::string message = MessageOf([&] { TiffCodec::Decode(spoiled); });
    EXPECT_EQ(message.rfind("TIFF decode failed: ", 0), 0u) << message;
    ExpectDecodedAlikeInTurn(spoiled);
}

}  // namespace
}  // namespace zamo
