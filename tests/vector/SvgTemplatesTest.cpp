/*
 * Compares generated template markup character by character, then checks the shape library and the
 * conversion of outlines to markup. Coordinates live in a unit box and are mostly printed with
 * three decimals, so a change of rounding, locale or attribute order shows up as a different
 * string. The library test adds refused batches before an accepted one, which proves that the
 * refused ones left nothing behind.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "core/Errors.h"
#include "vector/CustomShapeLibrary.h"
#include "vector/SvgTemplates.h"

namespace zamo::vector {
namespace {

using SvgTemplates::CreateSvg;

std::string Wrapped(const std::string& d) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><path d=")" + d + R"("/></svg>)";
}

TEST(SvgTemplatesTest, GeneratedPathsAreExactWhateverTheLocale) {
    // A comma-decimal locale, when the machine has one, must not leak in.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string returned here, so the name is copied first.
    // If the German locale is missing, the next call changes nothing and the test still runs.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    using Parameters = std::map<std::string, float, std::less<>>;
    // Just above the threshold: 0.5 still gives the thin shaft from 0.440 to 0.560, and 0.51 the
    // thick one from 0.380 to 0.620.
    const Parameters thick{{"thick", 0.51f}};
    const Parameters halfThick{{"thick", 0.5f}};
    const Parameters gear4{{"teeth", 4}};
    const Parameters gear2{{"teeth", 2}};
    const Parameters onePoint{{"points", 1}};
    const Parameters threePoints{{"points", 3}};
    // Kinds match regardless of case, so "Star" works, but are not trimmed, so " star" gives an
    // empty string like an unknown kind. The pentagon has radius 0.48 around 0.5, which puts its
    // top at 0.020.
    const struct {
        const char* kind;
        const Parameters* parameters;
        std::string expected;
    } cases[] = {
        {"pentagon", nullptr, Wrapped("M 0.500,0.020 L 0.957,0.352 L 0.782,0.888 L 0.218,0.888 L 0.043,0.352 Z")},
        {"Star", nullptr,
         Wrapped("M 0.500,0.000 L 0.647,0.298 L 0.976,0.345 L 0.738,0.577 L 0.794,0.905 L 0.500,0.750 L 0.206,0.905 "
                 "L 0.262,0.577 L 0.024,0.345 L 0.353,0.298 Z")},
        {"arrow", nullptr,
         Wrapped("M 0,0.440 L 0.700,0.440 L 0.700,0.100 L 1,0.5 L 0.700,0.900 L 0.700,0.560 L 0,0.560 Z")},
        {"arrow", &halfThick,
         Wrapped("M 0,0.440 L 0.700,0.440 L 0.700,0.100 L 1,0.5 L 0.700,0.900 L 0.700,0.560 L 0,0.560 Z")},
        {"arrow", &thick,
         Wrapped("M 0,0.380 L 0.700,0.380 L 0.700,0.100 L 1,0.5 L 0.700,0.900 L 0.700,0.620 L 0,0.620 Z")},
        {"rhombus", nullptr, Wrapped("M 0.5,0 L 1,0.5 L 0.5,1 L 0,0.5 Z")},
        {" star", nullptr, ""},
        {"square", nullptr, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CreateSvg(c.kind, c.parameters), c.expected) << c.kind;
    // Counts that are too small are raised to a minimum instead of refused: 1 point draws as 3,
    // and 2 teeth as 4.
    EXPECT_EQ(CreateSvg("star", &onePoint), CreateSvg("star", &threePoints));
    EXPECT_EQ(CreateSvg("gear", &gear2), CreateSvg("gear", &gear4));
    const std::string gear = CreateSvg("gear", &gear4);
    // The outline starts at radius 0.38 and steps out to 0.5 at 22.5 degrees, a sixteenth of a
    // turn: 0.5 + 0.5 * cos 22.5 = 0.962.
    EXPECT_NE(gear.find("d=\"M 0.880,0.500 L 0.962,0.691"), std::string::npos) << gear;
    size_t vertices = 0;
    for (size_t at = gear.find(" L "); at != std::string::npos; at = gear.find(" L ", at + 1)) ++vertices;
    // The first vertex follows M and not L, hence the added one: four teeth of four vertices each.
    EXPECT_EQ(vertices + 1, 16u);

    const std::string ring = CreateSvg("ring");
    // Circles are four Bézier curves whose handles are about 0.5523 of the radius: 0.48 * 0.5523 =
    // 0.265, so the first handle is at 0.765. The inner circle, of radius 0.25, sets off to the
    // left, against the outer one.
    EXPECT_NE(ring.find(R"(fill-rule="evenodd" d="M 0.500,0.020 C 0.765,0.020 0.980,0.235 0.980,0.500)"),
              std::string::npos)
        << ring;
    EXPECT_NE(ring.find(" Z M 0.500,0.250 C 0.362,0.250 0.250,0.362 0.250,0.500"), std::string::npos) << ring;
    // The locale belongs to the whole process, so tests that run later would otherwise inherit it.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(SvgTemplatesTest, LibraryHoldsTheBuiltInsAndAddsAllOrNothing) {
    CustomShapeLibrary library;
    ASSERT_EQ(library.Templates().size(), 22u);
    EXPECT_EQ(SvgTemplates::AllTemplates().size(), 22u);
    for (const CustomShapeTemplate& t : library.Templates()) {
        EXPECT_EQ(t.Label, t.Kind);
        EXPECT_FALSE(t.Svg.empty());
    }
    EXPECT_TRUE(library.CustomTemplates().empty());

    // The blank label is deliberate input: the library accepts it and uses the kind instead, as
    // checked further down.
    const CustomShapeTemplate valid{"logo", "  ", "<svg/>", "file-1", 2, 3, 40, 50};
    // Two batches put a good template ahead of a bad one, so adding one by one would leave 23
    // entries. The last repeats a kind within the batch itself, which must be found before
    // anything is stored.
    const struct {
        std::vector<CustomShapeTemplate> batch;
        const char* message;
    } refused[] = {
        {{{"star", "", "<svg/>", std::nullopt}}, "Custom shape kind 'star' already exists in the library."},
        {{valid, {" ", "x", "<svg/>", std::nullopt}}, "A custom shape template needs a non-empty kind."},
        {{valid, {"blank", "x", " \t", std::nullopt}}, "Custom shape 'blank' needs non-empty SVG markup."},
        {{valid, valid}, "Custom shape kind 'logo' already exists in the library."},
    };
    for (const auto& r : refused) {
        try {
            library.AddRange(r.batch);
            ADD_FAILURE() << r.message;
        } catch (const ZamoException& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
        EXPECT_EQ(library.Templates().size(), 22u);
    }
    // Here "Star" may stand beside the built-in "star": the library tells kinds apart by case,
    // although CreateSvg does not.
    const std::vector<CustomShapeTemplate> accepted{valid, {"Star", "Big star", "<svg/>", std::nullopt}};
    library.AddRange(accepted);
    ASSERT_EQ(library.CustomTemplates().size(), 2u);
    EXPECT_EQ(library.CustomTemplates()[0].Label, "logo");
    EXPECT_EQ(library.CustomTemplates()[0].SourceId, "file-1");
    EXPECT_EQ(library.Templates().size(), 24u);
    ASSERT_NE(library.Find("Star"), nullptr);
    EXPECT_EQ(library.Find("Star")->Label, "Big star");
    EXPECT_EQ(library.Find("star")->Label, "star");
}

// An outline kept as a template: stretched onto the unit box, each list a
// closed sub-path, compound outlines even-odd; nothing without an extent.
TEST(SvgTemplatesTest, AnOutlineBecomesMarkupInTheUnitBox) {
    const PointList square = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    // Each axis is scaled by itself over the square's extent: x 15 becomes (15 - 10) / 20 = 0.25
    // and y 17.5 becomes 7.5 / 10 = 0.75.
    const PointList hole = {{15, 12.5f}, {25, 12.5f}, {20, 17.5f}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The lone point in the second case is dropped before the extent is measured; if it counted, x
    // 10 would map to 0.333 and not 0. A single NaN coordinate empties the whole result.
    const struct {
        const char* Name;
        Outline Given;
        std::string Expected;
    } cases[] = {
        {"one list", {square}, Wrapped("M 0.000,0.000 L 1.000,0.000 L 1.000,1.000 L 0.000,1.000 Z")},
        {"two lists",
         {square, hole, PointList{{0, 0}}},
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><path fill-rule="evenodd" d=")"
         "M 0.000,0.000 L 1.000,0.000 L 1.000,1.000 L 0.000,1.000 Z M 0.250,0.250 L 0.750,0.250 L 0.500,0.750 Z"
         R"("/></svg>)"},
        {"no height", {PointList{{0, 5}, {10, 5}}}, ""},
        {"no lists", {}, ""},
        {"a NaN point", {PointList{{0, 0}, {nan, 4}, {3, 3}}}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SvgTemplates::FromOutline(c.Given), c.Expected) << c.Name;
}

}  // namespace
}  // namespace zamo::vector
