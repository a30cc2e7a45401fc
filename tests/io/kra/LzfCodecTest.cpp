/*
 * Checks a codec both ways: exact packed sizes, a round trip of mixed data, and hand-made streams
 * that break off or reach outside a buffer. The caller sizes the destination. The decompressor
 * returns the count of bytes written, so a bad stream shows as a short count.
 */
#include "io/LzfCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(LzfCodecTest, CompressedSizesOfKnownInputs) {
    struct Case {
        const char* what;
        Bytes input;
        size_t size;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one byte", {7}, 2},
        {"two bytes", {7, 8}, 3},
        // A one-byte literal, then a reference of distance 1 and length 63.
        {"64 equal bytes", Bytes(64, 0), 5},
        // A literal, then references of the longest length 264.
        {"a zero tile", Bytes(16384, 0), 191},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes packed = LzfCodec::Compress(c.input);
        EXPECT_EQ(packed.size(), c.size);
        Bytes restored(c.input.size());
        EXPECT_EQ(LzfCodec::Decompress(packed, restored), c.input.size());
        EXPECT_EQ(restored, c.input);
    }
}

TEST(LzfCodecTest, RoundTripsMixedData) {
    std::mt19937 random(5);
    Bytes data(20000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = i % 3000 < 1500 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(i / 97);
    const Bytes packed = LzfCodec::Compress(data);
    // Up to 32 literals share one control byte, so data that does not compress grows by about
    // 1/32; the limit here is 20000 + 625 + 2.
    EXPECT_LT(packed.size(), data.size() + data.size() / 32 + 2);
    Bytes restored(data.size());
    EXPECT_EQ(LzfCodec::Decompress(packed, restored), data.size());
    EXPECT_EQ(restored, data);
}

TEST(LzfCodecTest, DecompressStopsAtBadInstructions) {
    struct Case {
        const char* what;
        Bytes source;
        size_t capacity;
        size_t written;
    };
    // A control byte below 32 announces that many literals plus one; a higher one holds length
    // minus 2 in its top three bits. So 0, 9 writes one byte, and 0x20, 4 then asks for distance 5
    // with one byte available.
    const Case cases[] = {
        {"literal past the source", {5, 1, 2}, 16, 0},
        {"literal past the destination", {3, 1, 2, 3, 4}, 2, 0},
        {"reference before the start", {0, 9, 0x20, 4}, 16, 1},
        {"reference without its distance byte", {0, 9, 0x20}, 16, 1},
        {"long reference without its length byte", {0, 9, 0xE0}, 16, 1},
        {"reference past the destination", {0, 9, 0xE0, 20, 0}, 8, 1},
        {"an overlapping reference repeats", {1, 1, 2, 0x60, 1}, 16, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out(c.capacity);
        EXPECT_EQ(LzfCodec::Decompress(c.source, out), c.written);
    }
    // Length 5 at distance 2 reads bytes that the same copy has just written, so copying must go
    // forwards byte by byte.
    Bytes out(7);
    LzfCodec::Decompress(Bytes{1, 1, 2, 0x60, 1}, out);
    EXPECT_EQ(out, (Bytes{1, 2, 1, 2, 1, 2, 1}));
}

}  // namespace
}  // namespace zamo
