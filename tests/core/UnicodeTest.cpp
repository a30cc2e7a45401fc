/*
 * Checks the text helpers, which hold UTF-8 but also count and index in UTF-16 units. The inputs
 * mix one- to four-byte characters, so code that treats a byte as a character fails. Malformed
 * input, empty strings and indexes past the end are covered as well, and the one shared string is
 * constant.
 */
#include <gtest/gtest.h>

#include "core/Unicode.h"

namespace zamo {
namespace {

// "aé😀b": 1 + 2 + 4 + 1 bytes, 1 + 1 + 2 + 1 UTF-16 units.
const std::string Mixed =
    "a\xC3\xA9\xF0\x9F\x98\x80"
    "b";

TEST(Unicode, Utf16LengthAndIndexMapping) {
    EXPECT_EQ(Utf16Length(""), 0u);
    EXPECT_EQ(Utf16Length(Mixed), 5u);
    struct Case {
        size_t utf16, byte;
    } toByte[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 7}, {5, 8}, {99, 8}};
    for (const auto& c : toByte) EXPECT_EQ(Utf16ToUtf8Index(Mixed, c.utf16), c.byte) << c.utf16;
    struct Back {
        size_t byte, utf16;
    } toUnits[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5, 2}, {7, 4}, {8, 5}, {50, 5}};
    for (const auto& c : toUnits) EXPECT_EQ(Utf8ToUtf16Index(Mixed, c.byte), c.utf16) << c.byte;
    // The arguments are a start and a length in units: three units from 1 cover é and the whole
    // pair. A length that is too long is cut at the end.
    EXPECT_EQ(Utf16Substring(Mixed, 1, 3), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16Substring(Mixed, 4, 100), "b");
}

TEST(Unicode, Utf16RoundTripAndInvalidInput) {
    std::u16string units = ToUtf16(Mixed);
    ASSERT_EQ(units.size(), 5u);
    // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D and its low ten bits 0x200
    // give 0xDE00.
    EXPECT_EQ(units[2], 0xD83D);
    EXPECT_EQ(units[3], 0xDE00);
    EXPECT_EQ(FromUtf16(units), Mixed);
    // A lone surrogate and a truncated sequence become U+FFFD.
    EXPECT_EQ(FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // The two bytes of the cut-off sequence count as two units, not one for the fragment.
    EXPECT_EQ(Utf16Length("\xF0\x9F"), 2u);
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));      // overlong NUL
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // encoded surrogate
    EXPECT_TRUE(IsValidUtf8(Mixed));
    // U+FFFD is itself valid text, so finding it in decoded output does not prove the input was
    // malformed.
    EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));
}

TEST(Unicode, WhiteSpaceTrim) {
    EXPECT_EQ(Trim("  \t hello \n"), "hello");
    EXPECT_EQ(Trim("\xC2\xA0x\xE3\x80\x80"), "x");  // NBSP and ideographic space
    EXPECT_EQ(TrimStart("  a "), "a ");
    EXPECT_EQ(TrimEnd("  a "), "  a");
    EXPECT_TRUE(IsNullOrWhiteSpace(""));
    EXPECT_TRUE(IsNullOrWhiteSpace(" \t\r\n\xE2\x80\xA8"));
    EXPECT_FALSE(IsNullOrWhiteSpace(" x "));
    EXPECT_FALSE(IsWhiteSpace(0x200B));  // zero-width space is not white space
}

TEST(Unicode, InvariantCase) {
    EXPECT_EQ(ToLowerInvariant("Hello \xC3\x89T\xC3\x89"), "hello \xC3\xA9t\xC3\xA9");
    // The literal is split because a hex escape would swallow the following e as another digit.
    EXPECT_EQ(ToUpperInvariant("stra\xC3\x9F"
                               "e"),
              "STRA\xC3\x9F"
              "E");                         // simple mapping keeps ß
    EXPECT_EQ(ToLowerInvariant("I"), "i");  // no Turkish dotless i
    EXPECT_TRUE(EqualsIgnoreCase("Color Burn", "color burn"));
    EXPECT_TRUE(
        EqualsIgnoreCase("\xC3\x89"
                         "cole",
                         "\xC3\xA9"
                         "COLE"));
    EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
    // By plain byte order B (0x42) would come before a (0x61).
    EXPECT_LT(CompareIgnoreCase("apple", "Banana"), 0);
    EXPECT_TRUE(StartsWithIgnoreCase("Filter.Blur", "filter."));
    EXPECT_TRUE(
        StartsWithIgnoreCase("\xC3\x89"
                             "COLE",
                             "\xC3\xA9"
                             "co"));
    EXPECT_FALSE(StartsWithIgnoreCase("Filter: fade", "fade "));
    EXPECT_FALSE(StartsWithIgnoreCase("Fad", "fade "));
    EXPECT_TRUE(EndsWithIgnoreCase("photo.PNG", ".png"));
    EXPECT_FALSE(EndsWithIgnoreCase("png", ".png"));
}

TEST(Unicode, AsciiTextMarksBytesOutsideAscii) {
    const uint8_t bytes[] = {'8', 'B', 0x7F, 0x80, 0xFF, 0};
    // The expected string needs its explicit length of 6, or it would end at the NUL, which
    // AsciiText keeps.
    EXPECT_EQ(AsciiText(bytes), std::string("8B\x7F??\0", 6));
    EXPECT_EQ(AsciiText({}), "");
    EXPECT_EQ(AsciiChar('#'), '#');
}

TEST(Unicode, ReplaceAndTitleCase) {
    EXPECT_EQ(ReplaceIgnoreCase("img_0042", "IMG", ""), "_0042");
    // Matches do not overlap: the search resumes after the replaced text.
    EXPECT_EQ(ReplaceIgnoreCase("aAaA", "aa", "b"), "bb");
    EXPECT_EQ(ReplaceIgnoreCase("\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89", "\xC3\xA9t\xC3\xA9", "x"), "x x");
    // An empty search text leaves the input unchanged.
    EXPECT_EQ(ReplaceIgnoreCase("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceIgnoreCase("abc", "abcd", "x"), "abc");
    EXPECT_EQ(ToTitleCaseInvariant("summer holiday"), "Summer Holiday");
    // An apostrophe continues a word, while an underscore or hyphen starts a new one.
    EXPECT_EQ(ToTitleCaseInvariant("it's a_b-c"), "It's A_B-C");
    EXPECT_EQ(ToTitleCaseInvariant("\xC3\xA9t\xC3\xA9 2nd"), "\xC3\x89t\xC3\xA9 2nd");
}

TEST(Unicode, EscapeXmlTakesAllFiveSpecialCharacters) {
    // An ampersand produced by an escape must not be escaped again, or &lt; would turn into
    // &amp;lt;.
    EXPECT_EQ(EscapeXml("a<b>&\"c'\xC3\xA9"), "a&lt;b&gt;&amp;&quot;c&apos;\xC3\xA9");
    EXPECT_EQ(EscapeXml(""), "");
}

}  // namespace
}  // namespace zamo
