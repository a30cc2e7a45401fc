// Small documents drawn whole, checked at single pixels: each case shows a
// rendering rule of foreign SVG files as browsers apply it.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "SvgSuiteRender.h"

namespace zamo::test {
namespace {

using Pixel = std::array<int, 4>;

Pixel At(const RgbaImage& image, uint32_t x, uint32_t y) {
    const size_t i = (static_cast<size_t>(y) * image.Width + x) * 4;
    return {image.Pixels[i], image.Pixels[i + 1], image.Pixels[i + 2], image.Pixels[i + 3]};
}

// A 20 × 20 document of the given content, drawn at 20 × 20 pixels.
RgbaImage Draw(const std::string& body, const std::string& rootAttributes = "") {
    return RenderSvg("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20' width='20' height='20'" +
                         rootAttributes + ">" + body + "</svg>",
                     20, 20);
}

bool Near(const Pixel& a, const Pixel& b, int tolerance = 2) {
    for (size_t c = 0; c < 4; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

std::string Show(const Pixel& p) {
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

constexpr Pixel Clear{0, 0, 0, 0}, Black{0, 0, 0, 255}, Green{0, 128, 0, 255}, Blue{0, 0, 255, 255};

TEST(SvgRenderFidelityTest, FillValuesInheritFallBackOrAreIgnored) {
    const struct {
        const char* fill;
        Pixel expected;
    } cases[] = {
        {"inherit", Green},
        {"qwe13212", Green},  // invalid: the parent's fill stays
        {"#12345", Green},
        {"red icc-color(acmecmyk, 0.1, 0.5, 0.8, 0)", Green},
        {"url(#missing) blue", Blue},
        {"url(#missing)", Clear},
        {"url(#g) blue", {255, 0, 0, 255}},  // the reference paints; its fallback is not used
        {"transparent", Clear},
        {"context-fill", Clear},
        {"none", Clear},
    };
    for (const auto& c : cases) {
        const auto image = Draw(
            "<linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>"
            "<g fill='green'><rect width='20' height='20' fill='" +
            std::string(c.fill) + "'/></g>");
        EXPECT_TRUE(Near(At(image, 10, 10), c.expected)) << c.fill << " gave " << Show(At(image, 10, 10));
    }
    // Without a parent an inherited or invalid fill is the initial black.
    for (const char* fill : {"inherit", "qwe13212"})
        EXPECT_EQ(At(Draw("<rect width='20' height='20' fill='" + std::string(fill) + "'/>"), 10, 10), Black) << fill;
}

TEST(SvgRenderFidelityTest, OpacitiesMayBePercentages) {
    for (const char* attribute : {"opacity", "fill-opacity"}) {
        const auto image = Draw("<rect width='20' height='20' fill='blue' " + std::string(attribute) + "='50%'/>");
        EXPECT_TRUE(Near(At(image, 10, 10), {0, 0, 255, 128})) << attribute << " gave " << Show(At(image, 10, 10));
    }
}

TEST(SvgRenderFidelityTest, TransformsTurnAboutTheirOrigin) {
    // A rect over the whole view box halved about its origin: the origin
    // stays put and the rect shrinks towards it.
    const struct {
        const char* origin;
        uint32_t inside[2], outside[2];
    } cases[] = {
        {"", {2, 2}, {12, 12}},
        {"center", {10, 10}, {2, 2}},
        {"50% 50%", {10, 10}, {2, 2}},
        {"10px 10px", {10, 10}, {17, 17}},
        {"right bottom", {17, 17}, {8, 8}},
        {"bottom right", {17, 17}, {8, 8}},
        {"left", {2, 10}, {2, 2}},     // y is the centre
        {"bottom", {10, 17}, {2, 2}},  // x is the centre
        {"25% top", {11, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        const std::string origin = *c.origin ? " transform-origin='" + std::string(c.origin) + "'" : "";
        for (const std::string& element :
             {"<rect width='20' height='20' fill='blue' transform='scale(0.5)'" + origin + "/>",
              "<g transform='scale(0.5)'" + origin + "><rect width='20' height='20' fill='blue'/></g>"}) {
            const auto image = Draw(element);
            EXPECT_EQ(At(image, c.inside[0], c.inside[1]), Blue) << element;
            EXPECT_EQ(At(image, c.outside[0], c.outside[1]), Clear) << element;
        }
    }
    // Without a transform the origin changes nothing.
    EXPECT_EQ(At(Draw("<rect width='20' height='20' fill='blue' transform-origin='center'/>"), 2, 2), Blue);
}

}  // namespace
}  // namespace zamo::test
