/*
 * Pins down how a ByteReader moves through bytes it does not own, and what a short read does in
 * its two modes. With a handler, here Throw, the handler's exception reaches the caller and the
 * reader stays usable; without one, the reader turns failed and remains so. The tests read the
 * same 17 bytes, so expected values can be worked out from offsets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/ByteReader.h"

namespace zamo {
namespace {

struct ShortReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Throw(uint64_t position, uint64_t count, uint64_t length) {
    throw ShortReadError(std::to_string(count) + " at " + std::to_string(position) + " of " + std::to_string(length));
}

// Offsets 0 to 7 count up to expose the byte order, 8 to 15 are 1.0 as a big-endian double, and 16
// is a lone 0xFF. The expected messages depend on the length of 17.
const std::vector<uint8_t> Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xFF};

TEST(ByteReaderTest, ReadsEachWidthInEitherOrder) {
    ByteReader big(Bytes);
    EXPECT_EQ(big.ReadU8(), 0x01);
    EXPECT_EQ(big.ReadU16(), 0x0203);
    EXPECT_EQ(big.ReadU32(), 0x04050607u);
    EXPECT_EQ(big.Position(), 7u);
    big.Seek(0);
    EXPECT_EQ(big.ReadU64(), 0x0102030405060708ull);
    EXPECT_EQ(big.ReadDouble(), 1.0);
    // Leaves the bytes 00 FF: 255 in big-endian order, where little-endian would give -256.
    big.Seek(15);
    EXPECT_EQ(big.ReadI16(), static_cast<int16_t>(0x00FF));
    EXPECT_EQ(big.Remaining(), 0u);
    EXPECT_FALSE(big.Failed());

    ByteReader little(Bytes, nullptr, ByteReader::Order::LittleEndian);
    EXPECT_EQ(little.ReadU16(), 0x0201);
    EXPECT_EQ(little.ReadU32(), 0x06050403u);
    EXPECT_EQ(little.PeekU32(), 0xF03F0807u);
    EXPECT_EQ(little.Position(), 6u) << "a peek does not move";
    little.Seek(16);
    EXPECT_EQ(little.ReadI16(), 0) << "one byte left is a short read";
    EXPECT_TRUE(little.Failed());
}

// A handler's error leaves the position; the reader is not failed and goes
// on once the caller has dealt with it.
TEST(ByteReaderTest, AShortReadThrowsTheOwnersErrorAndLeavesThePosition) {
    ByteReader reader(Bytes, Throw);
    reader.Seek(14);
    struct Case {
        const char* Name;
        void (*Read)(ByteReader&);
        const char* Message;
    };
    // Three bytes remain at 14, so each read is short. The skip also catches a wrapped sum: 14 +
    // UINT64_MAX is 13 in 64 bits, which would pass for a position inside the data.
    const Case cases[] = {
        {"u32", [](ByteReader& r) { r.ReadU32(); }, "4 at 14 of 17"},
        {"u64", [](ByteReader& r) { r.ReadU64(); }, "8 at 14 of 17"},
        {"span", [](ByteReader& r) { r.ReadSpan(4); }, "4 at 14 of 17"},
        {"skip", [](ByteReader& r) { r.Skip(UINT64_MAX); }, "18446744073709551615 at 14 of 17"},
    };
    // One reader serves the cases in turn, which works only because a throwing read changes
    // neither its position nor its state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Read(reader);
            ADD_FAILURE() << "no error";
        } catch (const ShortReadError& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
        EXPECT_EQ(reader.Position(), 14u);
        EXPECT_FALSE(reader.Failed());
    }
    EXPECT_EQ(reader.ReadU16(), 0x0000);
    EXPECT_EQ(reader.ReadU8(), 0xFF);
    // Seeking past the end is accepted; what remains must then be 0, not 17 - 40 wrapped to a huge
    // count.
    reader.Seek(40);
    EXPECT_EQ(reader.Remaining(), 0u) << "past the end nothing remains";
    EXPECT_THROW(reader.ReadU8(), ShortReadError);
}

// Without a handler the first short read fails the reader: later reads give
// zeros and empty views even where bytes would remain.
TEST(ByteReaderTest, WithoutAHandlerAShortReadFailsEveryLaterRead) {
    ByteReader reader(Bytes);
    reader.Seek(12);
    EXPECT_EQ(reader.ReadU64(), 0u);
    EXPECT_TRUE(reader.Failed());
    EXPECT_EQ(reader.Position(), 12u);
    // Seeking back does not clear the failure. Byte 0 is 0x01, so the 0 read next comes from the
    // failed state, and the position does not advance.
    reader.Seek(0);
    EXPECT_EQ(reader.ReadU8(), 0);
    EXPECT_TRUE(reader.ReadSpan(1).empty());
    EXPECT_EQ(reader.PeekU32(), 0u);
    EXPECT_EQ(reader.Position(), 0u);
}

TEST(ByteReaderTest, SubReadersKeepTheHandlerAndTheOrderOverTheirBytes) {
    ByteReader reader(Bytes, Throw, ByteReader::Order::LittleEndian);
    reader.Skip(1);
    // Covers bytes 1 to 4 and moves the parent past them. The record counts from 0, so its offset
    // 2 is byte 3 of Bytes.
    ByteReader record = reader.Sub(4);
    EXPECT_EQ(reader.Position(), 5u);
    EXPECT_EQ(record.Length(), 4u);
    EXPECT_EQ(record.ReadU16(), 0x0302);
    EXPECT_EQ(record.ReadSpan(2).data(), Bytes.data() + 3) << "views point into the bytes";
    try {
        record.ReadU8();
        ADD_FAILURE() << "no error";
    } catch (const ShortReadError& error) {
        EXPECT_EQ(std::string(error.what()), "1 at 4 of 4") << "positions count from the record's start";
    }
    ByteReader other = record.Over(std::span(Bytes).last(2));
    EXPECT_EQ(other.ReadU16(), 0xFF00);
    // The parent stands at 5 of 17 with 12 bytes left, so 13 is one too many.
    EXPECT_THROW(reader.Sub(13), ShortReadError);
}

}  // namespace
}  // namespace zamo
