/*
 * Builds shapes from short SVG strings and checks the stroke, fill and colour taken from the
 * markup, and the defaults when there is no path.
 */
#include <gtest/gtest.h>

#include "svg/SvgShapeFactory.h"

namespace zamo::svg {
namespace {

TEST(SvgShapeFactoryTest, StyleComesFromTheFirstStyledPath) {
    // A stroke width of 0.3 is raised to 1, while a width of 7 without a stroke colour gives 0.
    const struct {
        const char* markup;
        float stroke;
        bool fill;
        zamo::Rgba color;
    } cases[] = {
        {R"(<svg viewBox="0 0 10 10"><path stroke="#ff0000" stroke-width="0.3" fill="none" d="M0 0L10 0L10 10Z"/></svg>)",
         1,
         false,
         {255, 0, 0, 255}},
        {R"(<svg viewBox="0 0 10 10"><path stroke-width="7" fill="#00ff00" d="M0 0L10 0L10 10Z"/></svg>)",
         0,
         true,
         {255, 255, 255, 255}},
        {R"(<svg viewBox="0 0 10 10"></svg>)", 1, false, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        const auto [shape, isScene] = SvgShapeFactory::Build(c.markup, "logo", 1, 2, 30, 40);
        EXPECT_EQ(shape.Stroke, c.stroke) << c.markup;
        EXPECT_EQ(shape.Fill, c.fill) << c.markup;
        EXPECT_EQ(shape.Color, c.color) << c.markup;
        EXPECT_EQ(shape.Name, "logo");
        EXPECT_EQ(shape.Kind, "logo");
        // 30 and not 31: the numbers passed are corners, not a width and height.
        EXPECT_EQ(shape.X2, 30);
        EXPECT_FALSE(isScene);
    }
}

}  // namespace
}  // namespace zamo::svg
