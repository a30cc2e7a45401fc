/*
 * Checks the conversion between floats and short decimal text, and the small matrix and bounds
 * types, on ordinary, degenerate and non-finite input. Tables of cases drive the first two tests,
 * while the others build values in place and compare results. The tests share no state, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "svg/SvgGeometryTypes.h"
#include "svg/SvgNumbers.h"

namespace zamo::svg {
namespace {

// Rounding happens twice: 2.0005f holds about 2.00049996, which three decimals alone would take
// down to 2, but seven significant digits give 2.000500 first, and that rounds up to 2.001.
TEST(SvgNumbersTest, FormatsWithThreeDecimalsAfterSevenSignificantDigits) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1"},
        {0.5f, "0.5"},
        {1.23456f, "1.235"},
        {2.0005f, "2.001"},
        {12345.678f, "12345.68"},
        {1234567.8f, "1234568"},
        {1e-4f, "0"},
        {-1e-4f, "-0"},
        {-0.0f, "-0"},
        {NAN, "0"},
        {INFINITY, "0"},
        {1e20f, "100000000000000000000"},
        {-2.5f, "-2.5"},
        {0.9995f, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(SvgNumbers::Format(c.value), c.text) << c.value;
    EXPECT_EQ(SvgNumbers::Format(0.50196078f, 6), "0.501961");
    EXPECT_EQ(SvgNumbers::Format(1.23456f, 4), "1.2346");
}

TEST(SvgNumbersTest, ParsesWholeDecimalSlicesOnly) {
    const struct {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {" 1.5e2 ", true, 150}, {"+.5", true, 0.5f}, {"5.", true, 5},  {"-0", true, -0.0f}, {"1e-50", true, 0},
        {"1,5", false, 0},      {"10px", false, 0},  {"", false, 0},   {"1e39", false, 0},  {"NaN", false, 0},
        {"Infinity", false, 0}, {".", false, 0},     {"1e", false, 0}, {"0x10", false, 0},  {"1e400", false, 0},
    };
    for (const auto& c : cases) {
        // Starting at 99 shows that a failed parse still writes 0. Underflow (1e-50) is accepted
        // as 0, overflow (1e39) is refused.
        float v = 99;
        EXPECT_EQ(SvgNumbers::TryParse(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // -0 == 0 holds for floats, so the table above can't notice a lost sign.
    float v = 0;
    ASSERT_TRUE(SvgNumbers::TryParse("-0", v));
    EXPECT_TRUE(std::signbit(v));
}

TEST(SvgMatrixTest, ComposesRotatesAndInverts) {
    const SvgMatrix t{1, 0, 0, 1, 10, 0}, s{2, 0, 0, 2, 0, 0};
    // The right-hand matrix acts first: (1, 1) doubles to (2, 2), then moves to (12, 2).
    EXPECT_EQ((t * s).Apply({1, 1}), (SvgPoint{12, 2}));
    EXPECT_EQ((s * t).Apply({1, 1}), (SvgPoint{22, 2}));

    const SvgPoint r = SvgMatrix::Rotation(1.5707964f, 0, 0).Apply({1, 0});
    EXPECT_NEAR(r.X, 0, 1e-6);
    EXPECT_NEAR(r.Y, 1, 1e-6);
    const SvgPoint c = SvgMatrix::Rotation(1.0f, 10, 10).Apply({10, 10});
    EXPECT_NEAR(c.X, 10, 1e-5);
    EXPECT_NEAR(c.Y, 10, 1e-5);

    // IsIdentity allows a small tolerance; == does not.
    const SvgMatrix near{1 + 5e-7f, 5e-7f, 0, 1, 5e-7f, 0};
    EXPECT_TRUE(near.IsIdentity());
    EXPECT_FALSE(near == SvgMatrix::Identity());

    // A determinant of zero, or as near it as 1e-14, yields the identity instead of huge or
    // infinite entries.
    EXPECT_EQ((SvgMatrix{0, 0, 0, 0, 5, 5}.Invert()), SvgMatrix::Identity());
    EXPECT_EQ((SvgMatrix{1e-7f, 0, 0, 1e-7f, 0, 0}.Invert()), SvgMatrix::Identity());
    EXPECT_EQ((SvgMatrix{2, 0, 0, 4, 6, 8}.Invert()), (SvgMatrix{0.5f, 0, 0, 0.25f, -3, -2}));

    // Matrix equality counts NaN as equal to NaN, unlike plain float comparison.
    const SvgMatrix a{NAN, 0, 0, 1, 0, 0}, b{NAN, 0, 0, 1, 0, 0};
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.IsIdentity());
}

TEST(SvgBoundsTest, DerivedExtents) {
    const SvgBounds vertical{0, 0, 0, 10};
    EXPECT_FALSE(vertical.IsEmpty());
    EXPECT_EQ(vertical.Width(), 0);
    // Extents don't go negative: 3 - 5 is reported as 0.
    const SvgBounds inverted{5, 5, 3, 3};
    EXPECT_TRUE(inverted.IsEmpty());
    EXPECT_EQ(inverted.Height(), 0);
    EXPECT_EQ((SvgBounds{0, 0, 10, 20}.Center()), (SvgPoint{5, 10}));
    EXPECT_FALSE((SvgBounds{0, 0, NAN, 1}.IsEmpty()));
}

}  // namespace
}  // namespace zamo::svg
