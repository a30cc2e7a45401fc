/*
 * Pins the exact text the number formatters return, so a change in digit count, notation or
 * rounding fails a string comparison. Some forms print enough digits to identify the value, while
 * others round to a set number of digits or group thousands. The larger tests walk a table of
 * value and text, and the tests share no mutable state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/NumberText.h"

namespace zamo {
namespace {

constexpr float FNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float FInf = std::numeric_limits<float>::infinity();

// Digits stop once they identify the float: floats near 123456792 lie 8 apart, so 12345679 is
// enough and a zero fills the last place.
TEST(NumberText, StoredFloatForm) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {72.0f, "72"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.5f, "0.5"},
        {-0.25f, "-0.25"},
        {0.1f, "0.1"},
        {1e15f, "1E+15"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {1.5e-7f, "1.5E-07"},
        {3.4028235e38f, "3.4028235E+38"},
        {123456792.0f, "123456790"},
        {1e9f, "1E+09"},
        {16777216.0f, "16777216"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {FNaN, "NaN"},
        {FInf, "Infinity"},
        {-FInf, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.text;
}

TEST(NumberText, StoredDoubleForm) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {72.0, "72"},
        {0.1, "0.1"},
        {1e16, "10000000000000000"},
        {1e17, "1E+17"},
        {1e-5, "1E-05"},
        {123.456, "123.456"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {-1e300, "-1E+300"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDouble(c.value), c.text) << c.text;
}

// Keeps at most seven significant digits: 16777216 is 1.677722E7, hence 16777220.0. Notation is
// chosen after rounding, since 999999986991104 first becomes 1E+15.
TEST(NumberText, CompactFloatForm) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1.0"},
        {-3.0f, "-3.0"},
        {0.0f, "0.0"},
        {-0.0f, "0.0"},
        {0.5f, "0.5"},
        {-0.25f, "-0.25"},
        {100000.0f, "100000.0"},
        {16777216.0f, "16777220.0"},
        {123456792.0f, "123456800.0"},
        {255.0f, "255.0"},
        {999999986991104.0f, "1E+15"},
        {0.00001f, "1E-05"},
        {FNaN, "0.0"},
        {FInf, "0.0"},
        {-FInf, "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatCompactFloat(c.value), c.text) << c.text;
}

TEST(NumberText, DisplayForms) {
    EXPECT_EQ(FormatDisplay(1e15), "1E+15");
    EXPECT_EQ(FormatDisplay(123456789012345.0), "123456789012345");
    EXPECT_EQ(FormatDisplay(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(FormatDisplay(-60.0), "-60");
    // The argument's type matters: 0.9f widened to double would print 0.8999999761581421. Layout
    // depends on the digits too, as 1e7f takes an exponent but the larger 16777216 does not.
    EXPECT_EQ(FormatDisplay(1e7f), "1E+07");
    EXPECT_EQ(FormatDisplay(16777216.0f), "16777216");
    EXPECT_EQ(FormatDisplay(0.9f), "0.9");
}

// Ties are judged on the exact binary value: 0.125 is a true tie and goes up, whereas 9.995 is
// stored slightly below its tie and stays at 9.99.
TEST(NumberText, FixedRoundsExactTiesAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {12.5, 0, "13"},
        {13.5, 0, "14"},
        {-12.5, 0, "-13"},
        {0.125, 2, "0.13"},
        {2.675, 2, "2.67"},     // 2.67499999... in binary
        {99.995, 2, "100.00"},  // 99.99500000000000454...
        {9.995, 2, "9.99"},
        {9.9951, 2, "10.00"},
        {0.0, 1, "0.0"},
        {1234567.0, 0, "1234567"},
        {1e20, 0, "100000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.text;
}

TEST(NumberText, TrimmedTakesFifteenDigitsFirst) {
    // At fifteen digits 2.675 is a tie again and rounds up, where FormatFixed gives 2.67.
    EXPECT_EQ(FormatTrimmed(2.675, 2), "2.68");
    EXPECT_EQ(FormatTrimmed(1.5, 2), "1.5");
    EXPECT_EQ(FormatTrimmed(2.0, 2), "2");
    EXPECT_EQ(FormatTrimmed(0.001, 2), "0");
    // Rounding to zero must also drop the minus sign.
    EXPECT_EQ(FormatTrimmed(-0.001, 2), "0");
    EXPECT_EQ(FormatTrimmed(-1.255, 2), "-1.26");
    EXPECT_EQ(FormatTrimmed(12.5, 0), "13");
}

TEST(NumberText, GroupedSeparatesThousands) {
    EXPECT_EQ(FormatGrouped(0), "0");
    EXPECT_EQ(FormatGrouped(999), "999");
    EXPECT_EQ(FormatGrouped(1000), "1,000");
    EXPECT_EQ(FormatGrouped(10000), "10,000");
    EXPECT_EQ(FormatGrouped(-1234567), "-1,234,567");
    // The magnitude is one more than INT64_MAX, so negating the value as int64_t would overflow.
    EXPECT_EQ(FormatGrouped(INT64_MIN), "-9,223,372,036,854,775,808");
}

}  // namespace
}  // namespace zamo
