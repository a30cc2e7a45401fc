/*
 * Checks QoiCodec with chunk bytes worked out by hand, with a second decoder for larger images,
 * and with broken files whose error text must match. Header and Chunks handle the fixed 14 bytes
 * in front and 8 behind, so that cases can deal with the chunk stream alone. ReferenceDecode reads
 * encoder output without the codec's own decoder, so a mistake shared by both halves of the codec
 * still shows. It expects well-formed input and runs only on files the encoder has just made.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/ByteOrder.h"
#include "io/CodecTestSupport.h"
#include "io/IoTestSupport.h"
#include "io/qoi/QoiCodec.h"

namespace zamo {
namespace {

using test::Failure;

// Chunks and ReferenceDecode cut this marker off with a literal 8, so its length and theirs must
// agree.
const std::vector<uint8_t> EndMarker = {0, 0, 0, 0, 0, 0, 0, 1};

std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint8_t channels = 4) {
    std::vector<uint8_t> h = test::Bytes("qoif");
    // Grows the buffer before the stores, which write up to h[11]. The new bytes are zero, which
    // also sets byte 13, the colour space.
    h.resize(14);
    StoreU32BE(&h[4], width);
    StoreU32BE(&h[8], height);
    h[12] = channels;
    return h;
}

// Needs at least 22 bytes, header plus marker; exactly 22 gives an empty result. The braces pick
// the iterator-range constructor, since iterators do not convert to uint8_t.
std::vector<uint8_t> Chunks(const std::vector<uint8_t>& file) { return {file.begin() + 14, file.end() - 8}; }

// The decoder of the format's reference implementation, written out from
// its description: wrapping arithmetic, runs up to 62, the end marker read.
std::vector<uint8_t> ReferenceDecode(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height) {
    width = LoadU32BE(&file[4]);
    height = LoadU32BE(&file[8]);
    // Widening one side first keeps the product from being cut to 32 bits where size_t is larger.
    const size_t pixels = size_t{width} * height;
    std::vector<uint8_t> out(pixels * 4);
    // The index starts as transparent black but the previous pixel as opaque black, so an index
    // chunk and a run at the very start give different pixels.
    std::array<std::array<uint8_t, 4>, 64> index{};
    std::array<uint8_t, 4> px = {0, 0, 0, 255};
    size_t p = 14, run = 0;
    const size_t chunksEnd = file.size() - 8;
    for (size_t i = 0; i < pixels; ++i) {
        if (run > 0) {
            --run;
        } else if (p < chunksEnd) {
            const uint8_t b1 = file[p++];
            // 0xFE and 0xFF must be tested before the two-bit tags, because their top bits 11 are
            // also those of a run. That is why a run byte stops at 0xFD, 62 pixels.
            if (b1 == 0xFE) {
                px[0] = file[p++];
                px[1] = file[p++];
                px[2] = file[p++];
            } else if (b1 == 0xFF) {
                for (int c = 0; c < 4; ++c) px[static_cast<size_t>(c)] = file[p++];
            } else if ((b1 & 0xC0) == 0x00) {
                px = index[b1];
            } else if ((b1 & 0xC0) == 0x40) {
                // Each two-bit field holds the difference plus 2, so 0 to 3 mean -2 to 1. The cast
                // wraps: 0 with a step of -1 becomes 255.
                px[0] = static_cast<uint8_t>(px[0] + ((b1 >> 4) & 3) - 2);
                px[1] = static_cast<uint8_t>(px[1] + ((b1 >> 2) & 3) - 2);
                px[2] = static_cast<uint8_t>(px[2] + (b1 & 3) - 2);
            } else if ((b1 & 0xC0) == 0x80) {
                const uint8_t b2 = file[p++];
                // Red and blue are stored relative to the green step. After 1, 0, 1 the bytes 0xB0
                // 0x14 give vg = 16, red 1 + 16 - 8 + 1 = 10, green 16 and blue 1 + 16 - 8 + 4 =
                // 13.
                const int vg = (b1 & 0x3F) - 32;
                px[0] = static_cast<uint8_t>(px[0] + vg - 8 + ((b2 >> 4) & 0x0F));
                px[1] = static_cast<uint8_t>(px[1] + vg);
                px[2] = static_cast<uint8_t>(px[2] + vg - 8 + (b2 & 0x0F));
            } else {
                // This pass already writes one pixel, so run counts only those after it: 0xC0
                // leaves 0 and 0xFD leaves 61.
                run = b1 & 0x3F;
            }
            // Runs store their pixel too, so a run at the start puts opaque black at 255 * 11 % 64
            // = 53.
            index[(px[0] * 3 + px[1] * 5 + px[2] * 7 + px[3] * 11) % 64] = px;
        }
        std::copy(px.begin(), px.end(), out.begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
    // Ending exactly here shows that the encoder wrote no chunk beyond the last pixel.
    EXPECT_EQ(p, chunksEnd) << "chunks left over";
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 8, file.end()), EndMarker);
    return out;
}

TEST(QoiCodec, SmallImagesGiveTheGoldenChunks) {
    // Opaque black equals the starting pixel and is the last one: one run.
    const std::vector<uint8_t> black = QoiCodec::Encode(std::vector<uint8_t>{0, 0, 0, 255}, 1, 1);
    std::vector<uint8_t> expected = Header(1, 1);
    expected.push_back(0xC0);
    expected.insert(expected.end(), EndMarker.begin(), EndMarker.end());
    EXPECT_EQ(black, expected);
    EXPECT_EQ(black.size(), 23u);

    // Transparent black is already in the zeroed index at position 0.
    EXPECT_EQ(Chunks(QoiCodec::Encode(std::vector<uint8_t>{0, 0, 0, 0}, 1, 1)), (std::vector<uint8_t>{0x00}));

    // 64 equal pixels unlike the start: a chunk, a run of 62, a run of 1.
    const std::vector<uint8_t> runs = Chunks(QoiCodec::Encode(test::Solid(64, 1, {9, 9, 9, 255}), 64, 1));
    // A green step of 9 is too large for DIFF, so LUMA holds 9 + 32, then 8 and 8 for red and blue
    // moving with green. The pixels add up as 1 + 62 + 1 = 64.
    EXPECT_EQ(runs, (std::vector<uint8_t>{0x80 | (9 + 32), 0x88, 0xFD, 0xC0}));

    // Red from 255 to 0 is a difference of -255, never a small one.
    const std::vector<uint8_t> wrap = {255, 0, 0, 255, 0, 0, 0, 255};
    // Wrapping would let 255 to 0 pass as a step of +1, and ReferenceDecode would read it so. The
    // encoder is held to plain signed differences, hence two full RGB chunks.
    EXPECT_EQ(Chunks(QoiCodec::Encode(wrap, 2, 1)), (std::vector<uint8_t>{0xFE, 255, 0, 0, 0xFE, 0, 0, 0}));

    // DIFF, LUMA and RGBA chunks.
    const std::vector<uint8_t> steps = {1, 0, 1, 255, 10, 16, 13, 255, 10, 16, 13, 7};
    // The second pixel steps by 9, 16 and 12, so red and blue are -7 and -4 against green. The
    // third changes only alpha, which takes an RGBA chunk.
    EXPECT_EQ(Chunks(QoiCodec::Encode(steps, 3, 1)),
              (std::vector<uint8_t>{0x40 | 3 << 4 | 2 << 2 | 3, 0x80 | (16 + 32), (-7 + 8) << 4 | (-4 + 8),  //
                                    0xFF, 10, 16, 13, 7}));
}

TEST(QoiCodec, EncoderOutputMatchesTheReferenceDecoder) {
    struct Image {
        std::vector<uint8_t> Rgba;
        uint32_t Width, Height;
    };
    std::vector<uint8_t> stripes(40 * 9 * 4);
    for (size_t i = 0; i < stripes.size(); i += 4) {
        // Seven reds and two alphas make 14 distinct pixels that keep returning, each with its own
        // index slot. No two neighbours are equal, so this image has no runs.
        stripes[i] = static_cast<uint8_t>((i / 4) % 7 * 40);
        stripes[i + 3] = static_cast<uint8_t>((i / 4) % 11 < 6 ? 255 : 128);
    }
    for (const Image& image : {Image{test::NoiseImage(61, 17, 1), 61, 17}, Image{stripes, 40, 9},
                               Image{test::Solid(200, 2, {4, 5, 6, 7}), 200, 2}}) {
        const std::vector<uint8_t> file =
            QoiCodec::Encode(image.Rgba, static_cast<int32_t>(image.Width), static_cast<int32_t>(image.Height));
        EXPECT_EQ(file[12], 4);
        EXPECT_EQ(file[13], 0);
        uint32_t w = 0, h = 0;
        EXPECT_EQ(ReferenceDecode(file, w, h), image.Rgba);
        EXPECT_EQ(w, image.Width);
        EXPECT_EQ(h, image.Height);
        // If the reference comparison passes and this one fails, the fault lies in Decode, not
        // Encode.
        EXPECT_EQ(QoiCodec::Decode(file).Rgba, image.Rgba);
    }
}

TEST(QoiCodec, EncoderChecksDimensionsThenBufferLength) {
    const std::vector<uint8_t> four(4);
    const std::string dims = "argument(): QOI dimensions must be positive and within the supported range.";
    EXPECT_EQ(Failure([&] { QoiCodec::Encode(four, 100'001, 1); }), dims);
    EXPECT_EQ(Failure([&] { QoiCodec::Encode(four, 1, -5); }), dims);
    EXPECT_EQ(Failure([&] { QoiCodec::Encode(four, 2, 2); }),
              "argument(rgba): The RGBA buffer holds 4 bytes but the dimensions need 16.");
}

TEST(QoiCodec, DecoderToleratesAnOverlongFinalRunAndThreeChannels) {
    // Channel count 3 leaves the output as RGBA with alpha 255. No end marker is appended, and
    // Decode must accept that as well.
    std::vector<uint8_t> file = Header(3, 1, 3);
    file.insert(file.end(), {0xFE, 1, 2, 3, 0xFD});  // a run of 62 for the last 2 pixels
    const RgbaImage image = QoiCodec::Decode(file);
    EXPECT_EQ(image.Width, 3);
    EXPECT_EQ(image.Height, 1);
    EXPECT_EQ(image.Rgba, (std::vector<uint8_t>{1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255}));
}

TEST(QoiCodec, MalformedFilesFailWithTheirMessage) {
    auto with = [](std::vector<uint8_t> header, std::initializer_list<uint8_t> chunks) {
        header.insert(header.end(), chunks);
        return header;
    };
    std::vector<uint8_t> badMagic = Header(1, 1);
    badMagic[0] = 'Q';
    struct Case {
        std::vector<uint8_t> File;
        std::string Expected;
    };
    // The 46,340 squared case would also pass the 2^31 byte limit of the next test, yet it must
    // report the short stream. The chunk data is therefore weighed against the pixel count before
    // the output size is.
    const Case cases[] = {
        {test::Bytes("qoif"), "zamo: Not a QOI image: expected the 'qoif' magic."},
        {with(badMagic, {0xC0}), "zamo: Not a QOI image: expected the 'qoif' magic."},
        {with(Header(100'001, 1), {0xC0}), "zamo: QOI declares an invalid dimension."},
        {with(Header(1, 0), {0xC0}), "zamo: QOI declares an invalid dimension."},
        {with(Header(1, 1, 5), {0xC0}), "zamo: QOI declares an unsupported channel count 5."},
        {Header(1, 1), "zamo: QOI chunk stream ended before every pixel was written."},
        {with(Header(2, 1), {0x00}), "zamo: QOI chunk stream ended before every pixel was written."},
        {with(Header(1, 1), {0xFE, 1, 2}), "zamo: QOI chunk is truncated."},
        {with(Header(1, 1), {0xFF, 1, 2, 3}), "zamo: QOI chunk is truncated."},
        {with(Header(1, 1), {0x80}), "zamo: QOI chunk is truncated."},
        // A 14-byte header bomb: 46,340 squared pixels and no chunks.
        {Header(46'340, 46'340), "zamo: QOI chunk stream ended before every pixel was written."},
        {with(Header(100'000, 100'000), {0xC0}), "zamo: QOI chunk stream ended before every pixel was written."},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure([&] { QoiCodec::Decode(c.File); }), c.Expected);
}

TEST(QoiCodec, ImagesBeyondTheBufferLimitOverflow) {
    // 2^29 pixels in runs of 62: data enough, but 2^31 RGBA bytes.
    std::vector<uint8_t> file = Header(32'768, 16'384);
    // 8,659,208 full runs cover all but 16 of the pixels, and the + 1 covers those. With fewer
    // bytes the short stream message would come instead of the overflow.
    file.resize(file.size() + (size_t{1} << 29) / 62 + 1, 0xFD);
    EXPECT_EQ(Failure([&] { QoiCodec::Decode(file); }), "overflow: Arithmetic operation resulted in an overflow.");
}

}  // namespace
}  // namespace zamo
