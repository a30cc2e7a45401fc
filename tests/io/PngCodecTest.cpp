/*
 * Encodes RGBA buffers with PngCodec::EncodeWithOptions and checks the result layer by layer:
 * chunk layout and CRCs, the filter byte that starts each row of the inflated stream, the
 * compressed bytes against zlib's own, and the samples libpng reads back. PngRawStream supplies
 * the inflated rows, and DecodeWithLibpng16 gives two bytes a sample, which is why the tests index
 * its output by 2 * i. Small local references recompute the CRC, the filter choice and the
 * one-shot stream, so that the writer is not measured against itself.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

#include "core/Errors.h"
#include "core/Parallel.h"
#include "io/IoTestSupport.h"
#include "io/png/PngCodec.h"

namespace zamo {
namespace {

using test::PngChunk;

// The 7 x 5 image the committed writer fixtures were made from.
std::vector<uint8_t> PngWriterInput() {
    // The fixtures depend on these exact formulas, including where they wrap: red at x = 6, y = 4
    // is 222 + 44 = 266, stored as 10. The first row is fully transparent but keeps its colours,
    // and the other rows fade from alpha 255 down to 15.
    const int w = 7, h = 5;
    std::vector<uint8_t> px(w * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(y * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<uint8_t>(255 - x * 23 + y * 50);
            p[2] = static_cast<uint8_t>((x * y * 29) ^ 0x5A);
            p[3] = static_cast<uint8_t>(y == 0 ? 0 : 255 - x * 40);
        }
    }
    return px;
}

// An empty optional leaves the choice to the writer, which the tests expect to be 8-bit RGBA.
ImageSaveOptions PngOptions(std::optional<int32_t> depth, std::optional<int32_t> colorType) {
    ImageSaveOptions options;
    options.PngBitDepth = depth;
    options.PngColorType = colorType;
    return options;
}

// The running value of the type letters is carried on into the data. An empty chunk skips the
// second call because an empty vector may hand out a null pointer, for which zlib's crc32 returns
// its initial value and would lose the sum so far.
uint32_t ChunkCrc(const PngChunk& chunk) {
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.Type.data()), 4);
    if (!chunk.Data.empty()) crc = crc32(crc, chunk.Data.data(), static_cast<uInt>(chunk.Data.size()));
    return static_cast<uint32_t>(crc);
}

TEST(PngCodec, OnePixelGivesSignatureHeaderOneDataChunkAndEnd) {
    const std::vector<uint8_t> pixel = {10, 20, 30, 40};
    const std::vector<uint8_t> file = PngCodec::EncodeWithOptions(pixel, 1, 1, nullptr);

    const std::vector<uint8_t> signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8), signature);
    const auto chunks = test::PngChunks(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].Type, "IHDR");
    // Width and height as big-endian 32-bit numbers, then depth 8, colour type 6 (RGBA), and zero
    // for compression, filter method and interlacing.
    EXPECT_EQ(chunks[0].Data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}));
    EXPECT_EQ(chunks[1].Type, "IDAT");
    EXPECT_EQ(chunks[2].Type, "IEND");
    EXPECT_TRUE(chunks[2].Data.empty());
    // Each chunk adds 12 bytes of length, type and CRC around its data, so the header with its 13
    // bytes takes 25.
    EXPECT_EQ(file.size(), 8 + 25 + 12 + chunks[1].Data.size() + 12);
    // The CRC covers type and data, not the length.
    for (const PngChunk& chunk : chunks) EXPECT_EQ(chunk.Crc, ChunkCrc(chunk)) << chunk.Type;
    // IEND has no data, so its CRC covers four fixed letters and is the same in every PNG.
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 4, file.end()), (std::vector<uint8_t>{0xAE, 0x42, 0x60, 0x82}));
    // Filter byte 0, then all four samples.
    EXPECT_EQ(test::PngRawStream(file), (std::vector<uint8_t>{0, 10, 20, 30, 40}));
}

// Each colour type and bit depth the options select: the same bytes the
// committed fixtures hold, and libpng decodes them to what ImageMagick
// decoded from those fixtures.
TEST(PngCodec, EveryColourTypeAndDepthDecodesAlikeInLibpngAndImageMagick) {
    const std::vector<uint8_t> input = PngWriterInput();
    for (int depth : {8, 16}) {
        for (int type : {0, 1, 2, 3}) {
            const std::string name = "type" + std::to_string(type) + "-" + std::to_string(depth);
            SCOPED_TRACE(name);
            const ImageSaveOptions options = PngOptions(depth, type);
            const std::vector<uint8_t> file = PngCodec::EncodeWithOptions(input, 7, 5, &options);
            // A byte-for-byte match also pins the filter choices and the compressed stream, not
            // just the pixels.
            EXPECT_EQ(file, test::Fixture("png-writer/" + name + ".png"));
            uint32_t width = 0, height = 0;
            const std::vector<uint8_t> decoded = test::DecodeWithLibpng16(file, width, height);
            EXPECT_EQ(width, 7u);
            EXPECT_EQ(height, 5u);
            EXPECT_EQ(decoded, test::Fixture("png-writer/" + name + ".rgba16"));
        }
    }
}

TEST(PngCodec, SamplesFollowTheColourTypeAndDepth) {
    // Pure red, green and blue, white, mid grey, and a transparent red.
    const std::vector<uint8_t> input = {255, 0,   0,   255, 0,   255, 0,   255, 0,   0, 255, 255,
                                        255, 255, 255, 255, 128, 128, 128, 255, 255, 0, 0,   0};
    // Dropping alpha does not blend: the transparent red comes back as full red.
    const std::vector<uint8_t> opaque = {255, 0,   0,   255, 0,   255, 0,   255, 0,   0, 255, 255,
                                         255, 255, 255, 255, 128, 128, 128, 255, 255, 0, 0,   255};
    // The greys agree with weights of 0.299, 0.587 and 0.114: green gives 255 x 0.587 = 149.7,
    // stored as 150.
    const std::vector<uint8_t> grey = {76,  76,  76,  255, 150, 150, 150, 255, 29, 29, 29, 255,
                                       255, 255, 255, 255, 128, 128, 128, 255, 76, 76, 76, 255};
    std::vector<uint8_t> greyAlpha = grey;
    greyAlpha.back() = 0;
    struct Case {
        std::optional<int32_t> Depth, ColorType;
        uint8_t IhdrDepth, IhdrColorType;
        // What a reader shows, as 8-bit RGBA.
        const std::vector<uint8_t>& Shown;
    };
    // Values outside the known ones fall back rather than fail: depth 4 with type 7 gives 8-bit
    // RGBA. Depth and type fall back separately, so 16 with no type stays 16-bit.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 8, 6, input},
        {4, 7, 8, 6, input},
        {1, -1, 8, 6, input},
        {8, 1, 8, 2, opaque},
        {16, 1, 16, 2, opaque},
        {std::nullopt, 2, 8, 0, grey},
        {16, 2, 16, 0, grey},
        {8, 3, 8, 4, greyAlpha},
        {16, 3, 16, 4, greyAlpha},
        {16, std::nullopt, 16, 6, input},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Depth.value_or(0)) + "/" + std::to_string(c.ColorType.value_or(99)));
        const ImageSaveOptions options = PngOptions(c.Depth, c.ColorType);
        const std::vector<uint8_t> file = PngCodec::EncodeWithOptions(input, 6, 1, &options);
        const auto chunks = test::PngChunks(file);
        ASSERT_EQ(chunks.size(), 3u);
        // The two four-byte sides come first, which puts the depth at byte 8 and the colour type
        // at byte 9.
        EXPECT_EQ(chunks[0].Data[8], c.IhdrDepth);
        EXPECT_EQ(chunks[0].Data[9], c.IhdrColorType);
        // 8-bit samples read back as v x 257; 16-bit samples are stored as v, v.
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> decoded = test::DecodeWithLibpng16(file, w, h);
        std::vector<uint8_t> expected;
        for (uint8_t v : c.Shown) expected.insert(expected.end(), {v, v});
        EXPECT_EQ(decoded, expected);
    }
}

// The filter choice the writer must make: the least sum of absolute signed
// bytes, the lower type on ties.
uint8_t ReferenceFilter(const std::vector<uint8_t>& cur, const std::vector<uint8_t>& prev, size_t bpp) {
    // The distances of a + b - c from a, b and c, with the terms cancelled. Ties go to a, then b,
    // then c, as the PNG format requires.
    auto paeth = [](int a, int b, int c) {
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    int64_t best = INT64_MAX;
    uint8_t bestType = 0;
    for (uint8_t t = 0; t < 5; ++t) {
        int64_t sum = 0;
        for (size_t i = 0; i < cur.size(); ++i) {
            // Neighbours left of the first pixel count as zero. prev must be at least as long as
            // cur.
            const int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            const int predictor = t == 0 ? 0 : t == 1 ? a : t == 2 ? b : t == 3 ? (a + b) / 2 : paeth(a, b, c);
            // The difference wraps to a byte and is then read as signed: 3 predicted as 5 gives
            // 254, which is -2 and costs 2.
            sum += std::abs(static_cast<int8_t>(static_cast<uint8_t>(cur[i] - predictor)));
        }
        // Strictly less, so that an equal sum leaves the earlier, lower type in place.
        if (sum < best) {
            best = sum;
            bestType = t;
        }
    }
    return bestType;
}

// What zlib writes for the whole stream at once at its defaults.
std::vector<uint8_t> OneShot(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(raw.size());
    std::vector<uint8_t> out(size);
    // size goes in as the room available and comes back as the bytes written, hence the resize
    // after it.
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION), Z_OK);
    out.resize(size);
    return out;
}

TEST(PngCodec, RowsTakeTheCheapestFilter) {
    // Large enough to be filtered and compressed in several blocks.
    const int width = 1500, height = 1500;
    std::vector<uint8_t> input = test::NoiseImage(width, height, 3);
    // Flat rows tie every filter at zero cost: they must use type 0.
    std::fill(input.begin() + 600 * width * 4, input.begin() + 603 * width * 4, 0);
    const std::vector<uint8_t> file = PngCodec::EncodeWithOptions(input, width, height, nullptr);
    const auto chunks = test::PngChunks(file);
    ASSERT_EQ(chunks.size(), 3u);

    const std::vector<uint8_t> raw = test::PngRawStream(file);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    ASSERT_EQ(raw.size(), (rowBytes + 1) * height);
    // The first row is filtered as if a row of zeroes lay above it.
    std::vector<uint8_t> previous(rowBytes, 0);
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        const std::vector<uint8_t> current(input.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                                           input.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
        // Filters predict from the unfiltered row above, so the comparison uses input rows and
        // takes just the type byte from the stream.
        if (raw[y * (rowBytes + 1)] != ReferenceFilter(current, previous, 4)) ++mismatches;
        previous = current;
    }
    EXPECT_EQ(mismatches, 0);
    // Row 601 lies under a zero row, so all five filters tie there. Row 600 lies under row 599,
    // where only the filters that do not look up are sure to cost nothing.
    EXPECT_EQ(raw[600 * (rowBytes + 1)], 0);
    EXPECT_EQ(raw[601 * (rowBytes + 1)], 0);

    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> decoded = test::DecodeWithLibpng16(file, w, h);
    for (size_t i = 0; i < input.size(); ++i) {
        if (decoded[2 * i] != input[i]) FAIL() << "sample " << i;
    }
}

// The rows are compressed as blocks on all cores and joined into one zlib
// stream: the same bytes on one thread as on many, what zlib writes at once
// for an image of one block, and within a few bytes a block of that for a
// large one, which libpng reads back exactly.
TEST(PngCodec, BlocksJoinIntoOneZlibStreamAsSmallAsOneShot) {
    // With one filter byte a row, the raw streams are 240200, 12001500, 1740000 and 18003 bytes.
    // The narrow, tall image shows that blocks depend on more than row length.
    const struct {
        int Width, Height;
        bool OneBlock;
    } cases[] = {{300, 200, true}, {2000, 1500, false}, {7, 60000, false}, {1500, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        // Smooth with some noise, so that it compresses as photographs do.
        std::vector<uint8_t> input = test::NoiseImage(c.Width, c.Height, 9);
        for (size_t i = 0; i < input.size(); ++i) {
            const auto pixel = static_cast<int64_t>(i / 4);
            const int64_t x = pixel % c.Width, y = pixel / c.Width;
            // A slope across and down, a step of 40 between channels and three bits of noise: x =
            // 10, y = 5, channel 2 and noise 3 give 10 + 10 + 80 + 3 = 103.
            input[i] = static_cast<uint8_t>((x + 2 * y + static_cast<int64_t>(i % 4) * 40 + (input[i] & 7)) & 0xFF);
        }
        const std::vector<uint8_t> file = PngCodec::EncodeWithOptions(input, c.Width, c.Height, nullptr);
        std::vector<uint8_t> serial;
        {
            // Holds until the inner braces close, so the next case encodes in parallel again.
            const ScopedForceSerial force;
            serial = PngCodec::EncodeWithOptions(input, c.Width, c.Height, nullptr);
        }
        EXPECT_EQ(file, serial);

        const auto chunks = test::PngChunks(file);
        ASSERT_EQ(chunks.size(), 3u);
        // Compresses the filtered rows taken from the file itself, so a difference can come only
        // from the compression.
        const std::vector<uint8_t> oneShot = OneShot(test::PngRawStream(file));
        if (c.OneBlock) {
            EXPECT_EQ(chunks[1].Data, oneShot);
        } else {
            // Equal bytes would mean the image had not been split at all. The size allowance is
            // 0.2 percent plus 64 bytes: 1002064 for a one-shot stream of 1000000.
            EXPECT_NE(chunks[1].Data, oneShot);
            EXPECT_LE(chunks[1].Data.size(), oneShot.size() + oneShot.size() / 500 + 64);
        }
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> decoded = test::DecodeWithLibpng16(file, w, h);
        ASSERT_EQ(decoded.size(), input.size() * 2);
        size_t wrong = 0;
        for (size_t i = 0; i < input.size(); ++i) wrong += decoded[2 * i] != input[i];
        EXPECT_EQ(wrong, 0u);
    }
}

// Every predictor is zero here, even in the first row, so all filters tie. Each row takes 161
// bytes in the raw stream.
TEST(PngCodec, AllZeroImageUsesNoFilter) {
    const std::vector<uint8_t> input(40 * 6 * 4, 0);
    const std::vector<uint8_t> raw = test::PngRawStream(PngCodec::EncodeWithOptions(input, 40, 6, nullptr));
    for (int y = 0; y < 6; ++y) EXPECT_EQ(raw[y * (40 * 4 + 1)], 0);
}

// The bar separates the message from the parameter name. The dimension error names no parameter,
// so its expected text ends at the bar.
TEST(PngCodec, ArgumentsAreCheckedInOrder) {
    auto messageOf = [](std::span<const uint8_t> rgba, int32_t width, int32_t height) -> std::string {
        try {
            PngCodec::EncodeWithOptions(rgba, width, height, nullptr);
        } catch (const ArgumentError& e) {
            return e.Message() + "|" + e.ParamName();
        }
        return "no error";
    };
    const std::string dimensions = "PNG dimensions must be positive and within the supported range.|";
    const std::vector<uint8_t> three(3);
    // Three bytes are too few for any image, yet the cases below report the dimensions, so those
    // are checked before the buffer.
    EXPECT_EQ(messageOf(three, 1, 1), "The RGBA buffer holds 3 bytes but the dimensions need 4.|rgba");
    EXPECT_EQ(messageOf(three, 1'000'001, 1), dimensions);
    EXPECT_EQ(messageOf(three, -1, 1), dimensions);
    EXPECT_EQ(messageOf(three, 1, 0), dimensions);
    EXPECT_EQ(messageOf(three, 1, 1'000'001), dimensions);
    // A width of 1000000 is the largest accepted, and its single row needs exactly these 4000000
    // bytes.
    const std::vector<uint8_t> wide(4'000'000, 7);
    EXPECT_EQ(messageOf(wide, 1'000'000, 1), "no error");
}

// The argument runs like a channel count, unlike the colour type in the options: 1 gives grey
// here, while option 1 gives RGB. Zero falls back to RGBA.
TEST(PngCodec, ColourTypeCodes) {
    EXPECT_EQ(PngCodec::ColorTypeCode(1), 0);
    EXPECT_EQ(PngCodec::ColorTypeCode(2), 4);
    EXPECT_EQ(PngCodec::ColorTypeCode(3), 2);
    EXPECT_EQ(PngCodec::ColorTypeCode(4), 6);
    EXPECT_EQ(PngCodec::ColorTypeCode(0), 6);
}

}  // namespace
}  // namespace zamo
