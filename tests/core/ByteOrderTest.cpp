/*
 * Pins the fixed-width load and store helpers to literal byte patterns, then probes the
 * span-checked ones at and past the end of small buffers, including offsets so large that adding a
 * length would wrap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ByteOrder.h"

namespace zamo {
namespace {

TEST(ByteOrder, LoadsAndStoresBothOrders) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    EXPECT_EQ(LoadU16BE(bytes), 0x1234);
    EXPECT_EQ(LoadU32BE(bytes), 0x12345678u);
    EXPECT_EQ(LoadU64BE(bytes), 0x123456789ABCDEF0ull);
    EXPECT_EQ(LoadU16LE(bytes), 0x3412);
    EXPECT_EQ(LoadU32LE(bytes), 0x78563412u);
    EXPECT_EQ(LoadU64LE(bytes), 0xF0DEBC9A78563412ull);
    uint8_t out[4];
    StoreU32BE(out, 0xA1B2C3D4);
    EXPECT_EQ(LoadU32BE(out), 0xA1B2C3D4u);
    StoreU32LE(out, 0xA1B2C3D4);
    EXPECT_EQ(LoadU32LE(out), 0xA1B2C3D4u);
}

TEST(ByteOrder, CheckedLoadsNeverLeaveTheSpan) {
    std::vector<uint8_t> data = {1, 2, 3, 4, 5};
    uint32_t v = 0;
    EXPECT_TRUE(TryLoadU32BE(data, 1, v));
    EXPECT_EQ(v, 0x02030405u);
    // Four bytes from offset 2 would end at 6, one past the five-byte span.
    EXPECT_FALSE(TryLoadU32BE(data, 2, v));
    EXPECT_FALSE(TryLoadU32BE(data, UINT64_MAX - 1, v));  // offset + 4 wraps
    uint16_t h = 0;
    EXPECT_FALSE(TryLoadU16LE(data, 5, h));
    // An empty range may start exactly at the end, 5 of 5, but not beyond it.
    EXPECT_TRUE(RangeFits(5, 0, 5));
    EXPECT_FALSE(RangeFits(6, 0, 5));
    EXPECT_FALSE(RangeFits(1, UINT64_MAX, 5));
    EXPECT_EQ(SubSpan(data, 3, 2).size(), 2u);
    // A range that does not fit, 3 + 3 > 5, gives an empty span and not a shortened one.
    EXPECT_TRUE(SubSpan(data, 3, 3).empty());
}

TEST(ByteOrder, MatchesAtComparesBytesInsideTheSpan) {
    const std::vector<uint8_t> data = {'R', 'I', 'F', 'F', 0x89, 'W'};
    EXPECT_TRUE(MatchesAt(data, 0, "RIFF"));
    // W is no hex digit, so the escape ends at 0x89 and the pattern is two bytes long.
    EXPECT_TRUE(MatchesAt(data, 4, "\x89W"));
    EXPECT_FALSE(MatchesAt(data, 1, "RIFF"));
    EXPECT_FALSE(MatchesAt(data, 4, "\x89WE"));      // runs past the end
    EXPECT_FALSE(MatchesAt(data, UINT64_MAX, "R"));  // offset + length wraps
    EXPECT_TRUE(MatchesAt(data, 6, ""));
}

}  // namespace
}  // namespace zamo
