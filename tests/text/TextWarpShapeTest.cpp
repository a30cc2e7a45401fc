/*
 * Checks how a warp style's name is normalised, how far each style moves a point of the text box,
 * and the bound given for that movement. Evaluate takes a style name, a position as fractions u
 * and v of the box, a bend in percent and an amplitude, and returns an offset, not a new position.
 * The expected offsets are worked out by hand, and the last test samples all the listed styles on
 * a grid to hold them to MaxDisplacement.
 */
#include <gtest/gtest.h>

#include "text/TextWarpShape.h"

namespace zamo::text {
namespace {

using TextWarpShape::Evaluate;

TEST(TextWarpShapeTest, NamesNormaliseToTheStyleTheySelect) {
    struct Case {
        std::optional<std::string_view> kind;
        const char* normal;
    };
    // Normalising trims blanks, lower-cases and drops a leading "warp", so " warpArc " becomes
    // "arc". The bare word "warp" keeps its name, as nothing would be left of it, and an absent or
    // blank name becomes "none".
    const Case cases[] = {{std::nullopt, "none"},       {"", "none"},     {"  ", "none"}, {" warpArc ", "arc"},
                          {"WARPARCLOWER", "arclower"}, {"warp", "warp"}, {"ARC", "arc"}};
    for (const Case& c : cases) EXPECT_EQ(TextWarpShape::NormalizeKind(c.kind), c.normal);
    for (const Case& c : cases) {
        // Evaluate gets the raw name, so it has to normalise by itself. An arc at mid-width moves
        // by the full 24 * 50 / 100 = 12, upwards as a negative Y; "none" and the unknown style
        // "warp" do not move at all.
        const PointF d = Evaluate(c.kind, 0.5f, 0.25f, 50, 24);
        const std::string_view normal = c.normal;
        if (normal == "arc") {
            EXPECT_EQ(d, (PointF{0, -12}));
        } else if (normal == "none" || normal == "warp") {
            EXPECT_EQ(d, (PointF{0, 0})) << c.normal;
        }
    }
}

TEST(TextWarpShapeTest, StylesDisplaceAsTheirFormulasSay) {
    struct Case {
        const char* kind;
        float u, v, bend;
        PointF expected;
    };
    // Amplitude 10, so k = bend / 10.
    const Case cases[] = {
        {"arc", 0, 0, 50, {0, 0}},
        {"bulge", 0.3f, 0.5f, 100, {0, 0}},
        {"bulge", 0.5f, 0, 100, {0, -10}},
        {"bulge", 0.5f, 1, 100, {0, 10}},
        {"rise", 0, 0.3f, 100, {0, 0}},
        {"rise", 1, 0, 100, {0, -20}},
        {"rise", 1, 1, 100, {0, -10}},
        {"twist", 1, 0.5f, 0, {0, 0}},
        {"cylinder", 0, 0.5f, 100, {-10, 0}},
        {"fisheye", 1, 0.5f, 100, {10, 0}},
        {"squeeze", 0.5f, 0, 100, {0, 10}},
        {"inflate", 0.5f, 1, 50, {0, 5}},
        {"arch", 0.5f, 0.3f, 100, {0, -10}},
        {"shellupper", 0.5f, 1, 100, {0, 0}},
        // Out-of-range positions clamp.
        {"rise", 1.7f, -3, 100, {0, -20}},
    };
    // Half the styles' rows sit where the offset is zero or at its peak. In the last row u = 1.7
    // becomes 1 and v = -3 becomes 0, which gives the same -20 as the row for rise at (1, 0).
    for (const Case& c : cases) {
        const PointF d = Evaluate(c.kind, c.u, c.v, c.bend, 10);
        EXPECT_NEAR(d.X, c.expected.X, 1e-5) << c.kind << " " << c.u << " " << c.v;
        EXPECT_NEAR(d.Y, c.expected.Y, 1e-5) << c.kind << " " << c.u << " " << c.v;
    }
    // Twist moves a point on both axes at once: at the right edge, halfway down, a full bend gives
    // the whole amplitude of 10 on each.
    const PointF twist = Evaluate("twist", 1, 0.5f, 100, 10);
    EXPECT_NEAR(twist.X, -10, 1e-5);
    EXPECT_NEAR(twist.Y, 10, 1e-5);
    for (float u : {0.1f, 0.4f, 0.8f}) {
        // These two styles move points only vertically, so X has to be exactly zero and no
        // tolerance is given.
        EXPECT_EQ(Evaluate("flag", u, 0.3f, 80, 10).X, 0);
        EXPECT_EQ(Evaluate("wave", u, 0.3f, 80, 10).X, 0);
    }
}

TEST(TextWarpShapeTest, TheMaximumDisplacementBoundsEveryStyle) {
    const char* kinds[] = {"arc",  "arclower", "arcupper", "arch",    "shelllower", "shellupper", "bulge", "fish",
                           "flag", "wave",     "rise",     "fisheye", "inflate",    "squeeze",    "twist", "cylinder"};
    for (const char* kind : kinds)
        for (float bend : {-100.0f, 35.0f, 100.0f}) {
            // The bound holds for each axis by itself, not for the length of the offset, and must
            // be positive for a negative bend too. It cannot simply be the amplitude: rise reaches
            // 20 with an amplitude of 10 in the test above.
            const float bound = TextWarpShape::MaxDisplacement(kind, bend, 24);
            for (int i = 0; i <= 10; ++i)
                for (int j = 0; j <= 10; ++j) {
                    const PointF d = Evaluate(kind, i / 10.0f, j / 10.0f, bend, 24);
                    EXPECT_LE(std::fabs(d.X), bound) << kind;
                    EXPECT_LE(std::fabs(d.Y), bound) << kind;
                }
        }
    // Without a style or without a bend nothing moves, so the bound is exactly zero.
    EXPECT_EQ(TextWarpShape::MaxDisplacement("none", 100, 24), 0);
    EXPECT_EQ(TextWarpShape::MaxDisplacement("arc", 0, 24), 0);
}

}  // namespace
}  // namespace zamo::text
