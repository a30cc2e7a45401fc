/*
 * Checks how a CSS filter function list becomes filter primitives, first by counting what a list
 * yields, then by reading the values the primitives carry. TryParse gets blue as the element's
 * colour, and an empty result stands for a refused list.
 */
#include <gtest/gtest.h>

#include "svg/SvgFilterFunctions.h"

namespace zamo::svg {
namespace {

const Rgba Blue{0, 0, 255, 255};

TEST(SvgFilterFunctionsTest, ListsOfValidFunctionsParseAndInvalidOnesLeaveNoFilter) {
    // One bad function refuses the whole list, as "url(#f) blur(2)" shows. A bare number is an
    // angle only when it is 0, and a shadow's colour may stand before or after its lengths but not
    // between them.
    const struct {
        const char* text;
        size_t primitives;  // 0: refused
    } cases[] = {
        {"blur(2)", 1},
        {"blur()", 1},
        {"blur(1mm)", 1},
        {"blur(-5)", 0},
        {"blur(50%)", 0},
        {"blur(4 2)", 0},
        {"blur(2em)", 1},
        {"blur(2vw)", 0},
        {"grayscale() opacity(50%)", 2},
        {"grayscale(-1)", 0},
        {"hue-rotate(0)", 1},
        {"hue-rotate(45)", 0},
        {"hue-rotate(0.25turn) sepia(1) saturate(2) invert() brightness(2) contrast(200%)", 6},
        {"drop-shadow(4)", 0},
        {"drop-shadow(blue 4 5 6)", 1},
        {"drop-shadow(4 5 6 rgb(0, 0, 255))", 1},
        {"drop-shadow(4 blue 5)", 0},
        {"drop-shadow(blue 4 5 red)", 0},
        {"drop-shadow(4 5 6 7)", 0},
        {"url(#f) blur(2)", 0},
        {"nonsense(1)", 0},
        {"blur(2", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        const auto d = SvgFilterFunctions::TryParse(c.text, Blue);
        EXPECT_EQ(d ? d->Primitives->size() : 0u, c.primitives) << c.text;
    }
}

TEST(SvgFilterFunctionsTest, FunctionsBecomeThePrimitivesTheyStandFor) {
    const auto blur = SvgFilterFunctions::TryParse("blur(1in)", Blue);
    ASSERT_TRUE(blur);
    EXPECT_EQ((*blur->Primitives)[0].Kind, SvgFilterPrimitiveKind::GaussianBlur);
    EXPECT_FLOAT_EQ(*(*blur->Primitives)[0].StdDeviationX, 96);
    // The reach is three standard deviations: 1in is 96 pixels, and 3 * 96 = 288.
    EXPECT_FLOAT_EQ(SvgFilterFunctions::Reach(*blur), 288);

    // A shadow without a colour takes the element's.
    const auto shadow = SvgFilterFunctions::TryParse("drop-shadow(4 5)", Blue);
    ASSERT_TRUE(shadow);
    const auto& s = (*shadow->Primitives)[0];
    EXPECT_EQ(s.Kind, SvgFilterPrimitiveKind::DropShadow);
    // The blur length left out counts as 0.
    EXPECT_EQ(std::make_tuple(s.Dx, s.Dy, *s.StdDeviationX), std::make_tuple(4.0f, 5.0f, 0.0f));
    EXPECT_EQ(*s.FloodColor, "rgb(0,0,255)");
    // em and ex lengths count from the element's font size.
    const auto relative = SvgFilterFunctions::TryParse("drop-shadow(blue 0.5em 1ex 0.25em) blur(2ex)", Blue, 40);
    ASSERT_TRUE(relative);
    const auto& r = (*relative->Primitives)[0];
    // With a font size of 40, 0.5em is 20, 1ex is half an em and so also 20, and 0.25em is 10.
    EXPECT_EQ(std::make_tuple(r.Dx, r.Dy, *r.StdDeviationX), std::make_tuple(20.0f, 20.0f, 10.0f));
    EXPECT_FLOAT_EQ(*(*relative->Primitives)[1].StdDeviationX, 40);

    const auto hue = SvgFilterFunctions::TryParse("hue-rotate(0.25turn)", Blue);
    ASSERT_TRUE(hue);
    // The single value is the angle in degrees: a quarter of 360 is 90.
    EXPECT_EQ(**(*hue->Primitives)[0].ColorMatrixValues, std::vector<float>{90});

    // Amounts above 1 count as 1 where 1 is the full effect.
    const auto gray = SvgFilterFunctions::TryParse("grayscale(2) opacity(50%)", Blue);
    ASSERT_TRUE(gray);
    // Full grayscale leaves red its bare luminance weight; an amount of 2 taken as it stands would
    // make this entry negative.
    EXPECT_FLOAT_EQ((**(*gray->Primitives)[0].ColorMatrixValues)[0], 0.2126f);
    // Entry 18 is row 3, column 3 of the 4 x 5 matrix (3 * 5 + 3), the factor on alpha.
    EXPECT_FLOAT_EQ((**(*gray->Primitives)[1].ColorMatrixValues)[18], 0.5f);
}

}  // namespace
}  // namespace zamo::svg
