/*
 * Checks the numeric helpers at the points where plain arithmetic or a cast would go wrong: ties,
 * NaN, signed zeros, infinities and results too large for their type. Byte conversions and the
 * opaque-pixel count are compared with simple reference calculations over many inputs, and the
 * rest with literal values. The tests share no mutable state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/Errors.h"
#include "core/Numerics.h"

namespace zamo {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(Numerics, RoundingModes) {
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(3.5), 4.0);
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(RoundHalfEven(2.5f), 2.0f);
    EXPECT_EQ(RoundAwayFromZero(2.5), 3.0);
    EXPECT_EQ(RoundAwayFromZero(-2.5), -3.0);
}

// Input is on the 0 to 1 scale: 0.5 becomes 127.5, plus 0.5 is 128, then truncated. Out-of-range
// values are clamped, so 1.7 (433.5) gives 255, and NaN gives 0.
TEST(Numerics, BlendByteIsTruncPlusHalf) {
    EXPECT_EQ(BlendByte(0.0f), 0);
    EXPECT_EQ(BlendByte(1.0f), 255);
    EXPECT_EQ(BlendByte(0.5f), 128);  // 127.5 + 0.5
    EXPECT_EQ(BlendByte(100.0f / 255.0f), 100);
    EXPECT_EQ(BlendByte(-0.2f), 0);
    EXPECT_EQ(BlendByte(1.7f), 255);
    EXPECT_EQ(BlendByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToByte(127.5f), 128);
    // RoundToByte works on the 0 to 255 scale and sends ties to even. Adding a half and truncating
    // would give 127 here, so the two helpers are not interchangeable.
    EXPECT_EQ(RoundToByte(126.5f), 126);
}

TEST(Numerics, ByteToUnitIsTheSinglePrecisionQuotient) {
    for (int v = 0; v < 256; ++v) {
        // Storing through a volatile float discards any excess precision before the exact
        // comparison. Multiplying by a rounded 1/255 instead may differ in the last bit, which
        // this test would catch.
        const volatile float quotient = static_cast<float>(v) / 255.0f;
        EXPECT_EQ(ByteToUnit(static_cast<uint8_t>(v)), quotient) << v;
        EXPECT_EQ(ByteUnitTable[static_cast<size_t>(v)], quotient) << v;
    }
}

TEST(Numerics, RoundToByteIsRoundHalfEvenThenClamp) {
    // nearbyintf follows the current rounding mode, which is ties-to-even by default; the
    // reference relies on that.
    const auto reference = [](float v) { return ClampToByte(std::nearbyintf(v)); };
    // Every quarter step over and beyond the byte range, ties included.
    for (float v = -300.0f; v <= 600.0f; v += 0.25f) ASSERT_EQ(RoundToByte(v), reference(v)) << v;
    // 0.49999997f is the largest float below a half; adding 0.5f in single precision rounds to
    // 1.0, so an add-and-truncate shortcut would return 1 instead of 0. The values of 1e30 exceed
    // any int, so they must be clamped before an integer conversion.
    const float edges[] = {0.49999997f,
                           0.5f,
                           0.50000006f,
                           1.5f,
                           2.5f,
                           254.5f,
                           254.50002f,
                           254.99998f,
                           255.49998f,
                           -0.5f,
                           1e-30f,
                           -1e-30f,
                           1e30f,
                           -1e30f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float v : edges) EXPECT_EQ(RoundToByte(v), reference(v)) << v;
    EXPECT_EQ(RoundToByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToByte(127.5f), 128);
    EXPECT_EQ(RoundToByte(128.5f), 128);
}

TEST(Numerics, SaturatingConversions) {
    EXPECT_EQ(SaturateToInt32(NaN), 0);
    EXPECT_EQ(SaturateToInt32(3e9), 2147483647);
    EXPECT_EQ(SaturateToInt32(-3e9), -2147483647 - 1);
    EXPECT_EQ(SaturateToInt32(2147483647.9), 2147483647);
    EXPECT_EQ(SaturateToInt32(-1.9), -1);
    EXPECT_EQ(SaturateToInt32(std::numeric_limits<double>::infinity()), 2147483647);
    EXPECT_EQ(SaturateToInt64(1e30), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(SaturateToInt64(-1e30), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(SaturateToUInt32(-5.0), 0u);
    EXPECT_EQ(SaturateToUInt32(5e9), 4294967295u);
    // A float cannot hold 2147483647; the nearest is 2147483648. A check for values greater than
    // the limit converted to float would let this one through to an overflowing cast.
    EXPECT_EQ(SaturatingCast<int32_t>(2147483648.0f), 2147483647);
    EXPECT_EQ(SaturatingCast<int32_t>(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Both argument orders are tried because a bare comparison is false for NaN and treats the two
// zeros as equal, so its result would depend on the order.
TEST(Numerics, MinMaxLetNaNThroughAndOrderSignedZeros) {
    EXPECT_TRUE(std::isnan(MathMax(NaN, 1.0)));
    EXPECT_TRUE(std::isnan(MathMax(1.0, NaN)));
    EXPECT_TRUE(std::isnan(MathMin(NaN, 1.0)));
    EXPECT_TRUE(std::isnan(MathMin(1.0, NaN)));
    EXPECT_TRUE(std::signbit(MathMin(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(MathMin(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(MathMax(-0.0, 0.0)));
    EXPECT_FALSE(std::signbit(MathMax(0.0, -0.0)));
    EXPECT_EQ(MathMin(2.0f, 3.0f), 2.0f);
    EXPECT_EQ(MathMax(2.0f, 3.0f), 3.0f);
}

TEST(Numerics, Clamp01KeepsNaNAndSignedZero) {
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Clamp01(0.25f), 0.25f);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(Clamp01(-0.0f)));
    EXPECT_TRUE(std::isnan(Clamp01(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(Clamp01(-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(Numerics, NanEquals) {
    EXPECT_TRUE(NanEquals(NaN, NaN));
    // Zeros of either sign stay equal, so comparing bit patterns would not do.
    EXPECT_TRUE(NanEquals(0.0, -0.0));
    EXPECT_FALSE(NanEquals(NaN, 0.0));
    EXPECT_TRUE(NanEquals(1.5f, 1.5f));
}

// Runs of every length up to a few vectors, from every offset within one, so
// that each pixel falls in the wide loop or the tail: only alpha 255 counts
// as opaque (254 and colour bytes of 255 do not).
TEST(Numerics, CountNotOpaqueCountsEveryPixelOnceWhereverTheRunStarts) {
    std::vector<uint8_t> row(40 * 4);
    // Alpha is 254 where i is a multiple of 5, which is pixels 3, 8, 13 and so on. A period of
    // five drifts against power-of-two vector widths, so the hits land in different lanes.
    for (size_t i = 0; i < row.size(); ++i) row[i] = (i % 4 == 3) ? static_cast<uint8_t>(i * 37 % 5 ? 255 : 254) : 255;
    for (size_t first = 0; first < 8; ++first) {
        for (size_t pixels = 0; first + pixels <= 40; ++pixels) {
            uint32_t expected = 0;
            for (size_t p = first; p < first + pixels; ++p) expected += row[p * 4 + 3] != 255;
            ASSERT_EQ(CountNotOpaque(row.data() + first * 4, pixels), expected) << first << " + " << pixels;
        }
    }
}

TEST(Numerics, Fnv1a64ReferenceVectors) {
    // Reference values of the FNV-1a 64-bit test suite.
    EXPECT_EQ(Fnv1a64::Hash(std::string_view("")), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64::Hash(std::string_view("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64::Hash(std::string_view("foobar")), 0x85944171f73967e8ull);
    Fnv1a64 h;
    // The low byte 0x61 is fed before 0x62, so the hash does not depend on the host's byte order.
    h.AddLittleEndian<uint16_t>(0x6261);  // "ab"
    EXPECT_EQ(h.Value(), Fnv1a64::Hash(std::string_view("ab")));
}

TEST(Numerics, CheckedSizes) {
    size_t bytes = 0;
    EXPECT_TRUE(CheckedRgbaSize(1920, 1080, UINT64_MAX, bytes));
    EXPECT_EQ(bytes, 1920u * 1080u * 4u);
    EXPECT_FALSE(CheckedRgbaSize(-1, 10, UINT64_MAX, bytes));
    // The product is 2^80 pixels; wrapped to 64 bits it would be 0 and pass the limit, so overflow
    // must be detected during the multiplication.
    EXPECT_FALSE(CheckedRgbaSize(int64_t{1} << 40, int64_t{1} << 40, UINT64_MAX, bytes));
    // Needs 6,400,000,000 bytes, above the 4,294,967,296 allowed.
    EXPECT_FALSE(CheckedRgbaSize(40000, 40000, uint64_t{1} << 32, bytes));
}

TEST(Numerics, CheckedRgbaBytesStopsAtTheSigned32BitLimit) {
    EXPECT_EQ(CheckedRgbaBytes(23170, 23170), 2147395600u);
    EXPECT_EQ(CheckedRgbaBytes(0, 5), 0u);
    // 23171 squared times 4 is 2147580964, just past 2147483647. A negative side raises the same
    // exception, while a zero side is a valid empty size.
    EXPECT_THROW(CheckedRgbaBytes(23171, 23171), OverflowError);
    EXPECT_THROW(CheckedRgbaBytes(-1, 1), OverflowError);
}

}  // namespace
}  // namespace zamo
