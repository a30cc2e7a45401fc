/*
 * Pins down the helpers that turn raw metadata into display text: reading a leading number,
 * decoding bytes into one trimmed line of limited length, and judging whether bytes are text.
 */
#include <gtest/gtest.h>

#include "io/CodecTestSupport.h"
#include "io/inspection/InspectionText.h"

namespace zamo {
namespace {

using namespace InspectionText;

// The number must open the string. An integer ends at the first character that does not fit ("4-5"
// gives 4), while a malformed decimal such as "1.2.3" gives nothing, and so does an integer too
// large for the type.
TEST(InspectionText, LeadingNumbers) {
    EXPECT_EQ(FirstInteger("8 bits"), 8);
    EXPECT_EQ(FirstInteger("8 8 8"), 8);
    EXPECT_EQ(FirstInteger("-12px"), -12);
    EXPECT_EQ(FirstInteger("bits: 8"), std::nullopt);
    EXPECT_EQ(FirstInteger("-"), std::nullopt);
    EXPECT_EQ(FirstInteger("4-5"), 4);
    EXPECT_EQ(FirstInteger("99999999999"), std::nullopt);
    EXPECT_EQ(FirstInteger(""), std::nullopt);
    EXPECT_EQ(FirstDouble("72.0 dots per inch"), 72.0);
    EXPECT_EQ(FirstDouble("28.35 dots per centimeter"), 28.35);
    EXPECT_EQ(FirstDouble(".5"), 0.5);
    EXPECT_EQ(FirstDouble("1.2.3"), std::nullopt);
    EXPECT_EQ(FirstDouble("inch"), std::nullopt);
}

TEST(InspectionText, DecodedTextIsOneTrimmedLine) {
    // The carriage return and the newline each become a space, hence two between the words.
    EXPECT_EQ(DecodeText(test::Bytes("  line one\r\nline two \n"), 4000), "line one  line two");
    EXPECT_EQ(DecodeText({}, 4000), "");
    EXPECT_EQ(DecodeText(test::Bytes("a\xFF"
                                     "b"),
                         4000),
              "a\uFFFDb");
    EXPECT_EQ(DecodeText(test::Bytes("abcdef"), 3), "abc\u2026");
    // The limit counts UTF-16 units, so a character outside the basic plane counts twice.
    EXPECT_EQ(DecodeText(test::Bytes("\xF0\x9F\x98\x80xyz"), 3), "\xF0\x9F\x98\x80x\u2026");
}

TEST(InspectionText, PrintableTextNeedsNinetyPercent) {
    std::vector<uint8_t> bytes(100, 'a');
    EXPECT_TRUE(LooksLikePrintableText(bytes));
    // Leaves 90 of 100 bytes printable, exactly the limit; the eleventh bad byte makes it 89.
    for (int i = 0; i < 10; ++i) bytes[i] = 0;
    EXPECT_TRUE(LooksLikePrintableText(bytes));
    bytes[10] = 0x80;
    EXPECT_FALSE(LooksLikePrintableText(bytes));
    EXPECT_FALSE(LooksLikePrintableText({}));
    // Only the first 256 bytes are looked at.
    std::vector<uint8_t> tail(256, '\t');
    // The 744 zeros after the first 256 tabs would fail the test if they counted.
    tail.resize(1000, 0);
    EXPECT_TRUE(LooksLikePrintableText(tail));
}

}  // namespace
}  // namespace zamo
