/*
 * Checks the 64 swatches of the colour palette and the rule for how a swatch is drawn. Look
 * combines a text filter with membership of a selected set and answers with visibility and
 * opacity; Shown runs it over the palette and keeps the visible swatches in palette order.
 */
#include <vector>

#include <gtest/gtest.h>

#include "shell/color/ColorPalette.h"
#include "shell/settings/ColorText.h"

namespace zamo {
namespace {

std::vector<std::string_view> Shown(std::string_view filter) {
    std::vector<std::string_view> shown;
    // The false means that no set is selected, which leaves the decision to the filter alone.
    for (std::string_view swatch : ColorPalette::Swatches())
        if (ColorPalette::Look(swatch, filter, false, true).Visible) shown.push_back(swatch);
    return shown;
}

TEST(ColorPaletteTest, TheFilterIsACaseInsensitiveSubstringAfterLeadingHashes) {
    const std::vector<std::string_view> e6 = {"#FFE666", "#B3E666", "#66E6C4", "#66BFE6", "#B366E6"};
    struct Case {
        std::string_view Filter;
        std::vector<std::string_view> Expected;
    };
    // Surrounding blanks and leading hashes are removed, but a hash after the digits stays part of
    // the search text, so "E6#" matches nothing.
    const Case cases[] = {
        {"e6", e6},     {"E6", e6},
        {" ##E6 ", e6}, {"73", {"#997300", "#3D7300", "#007349", "#004973"}},
        {"E6#", {}},    {"#FFE666", {"#FFE666"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Shown(c.Filter), c.Expected) << c.Filter;
    for (std::string_view everything : {"", "#", "###", "   "}) EXPECT_EQ(Shown(everything).size(), 64u) << everything;
}

TEST(ColorPaletteTest, ASelectedSetDimsWithoutAFilterAndHidesWithOne) {
    using L = ColorPalette::SwatchLook;
    EXPECT_EQ(ColorPalette::Look("#FFE666", "", true, true), (L{true, 1.0}));
    // Dimming to 0.3 applies to a non-member while the filter is empty; a swatch that is hidden
    // reports full opacity.
    EXPECT_EQ(ColorPalette::Look("#FFE666", "", true, false), (L{true, 0.3}));
    EXPECT_EQ(ColorPalette::Look("#FFE666", "e6", true, true), (L{true, 1.0}));
    EXPECT_EQ(ColorPalette::Look("#FFE666", "e6", true, false), (L{false, 1.0}));
    EXPECT_EQ(ColorPalette::Look("#000000", "e6", true, true), (L{false, 1.0}));
    EXPECT_EQ(ColorPalette::Look("#000000", "e6", false, false), (L{false, 1.0}));
}

TEST(ColorPaletteTest, TheSwatchesAreDistinctUpperCaseColours) {
    const auto& swatches = ColorPalette::Swatches();
    for (size_t i = 0; i < swatches.size(); ++i) {
        const auto parsed = ParseColorText(swatches[i]);
        ASSERT_TRUE(parsed) << swatches[i];
        EXPECT_EQ(FormatRgbHex(*parsed), swatches[i]);
        // Comparing with the earlier swatches is enough to meet each pair once.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(swatches[i], swatches[j]);
    }
    EXPECT_EQ(swatches.front(), "#FFFFFF");
    EXPECT_EQ(swatches[7 * 8], "#000000");
    EXPECT_EQ(swatches.back(), "#1A0033");
}

}  // namespace
}  // namespace zamo
