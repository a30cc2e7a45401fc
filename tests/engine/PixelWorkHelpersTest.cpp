/*
 * Covers three small helpers around pixel work: an image buffer with a colour threshold, a parser
 * for optional filter parameters, and the lookup of a vector shape's centre and angle. The tests
 * concentrate on the edges: empty sizes, null pointers, blank text, and indices or layers that do
 * not exist. Some of these give an exception, others false or an empty result, and the tests fix
 * which.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/Json.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/FilterParameterParser.h"
#include "engine/PixWorkImage.h"

namespace zamo {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(PixWorkImageTest, RefusesEmptySizesAndStartsOpaqueWhite) {
    struct Case {
        int32_t Width, Height;
        const char* Param;
        const char* Message;
    };
    // For -3 x -1 both sizes are bad, and the error names the width because it is checked first.
    for (const Case& c :
         {Case{0, 5, "width", "Width must be positive."}, Case{-3, -1, "width", "Width must be positive."},
          Case{5, -1, "height", "Height must be positive."}}) {
        try {
            PixWorkImage image(c.Width, c.Height);
            // Without this line a constructor that throws nothing would let the test pass.
            ADD_FAILURE() << c.Width << " x " << c.Height << " was accepted";
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), c.Param);
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
    EXPECT_EQ(PixWorkImage(1, 1).Pixels, (Bytes{255, 255, 255, 255}));
}

TEST(PixWorkImageTest, ColorThresholdPaintsTheFirstMatchingRangeAndKeepsAlpha) {
    PixWorkImage image(4, 1);
    image.Pixels = {10,  20,  15,  0,     // inside the first range, bounds inclusive
                    9,   15,  15,  255,   // one below the red minimum
                    100, 100, 100, 7,     // the second range
                    21,  10,  10,  128};  // above the red maximum
    // A range lists its three minimums, then its three maximums. A pixel matches when red, green
    // and blue all lie within them, so (9, 15, 15) fails on red alone.
    const std::vector<PwColorRange> ranges{{10, 10, 10, 20, 20, 20}, {90, 90, 90, 110, 110, 110}};
    // Matching pixels take the first colour and the rest take the second. The alphas 0, 255, 7 and
    // 128 come through unchanged.
    ASSERT_TRUE(PixWorkColor::ColorThreshold(&image, &ranges, {255, 255, 255}, {1, 2, 3}, false));
    EXPECT_EQ(image.Pixels, (Bytes{255, 255, 255, 0, 1, 2, 3, 255, 255, 255, 255, 7, 1, 2, 3, 128}));

    // Only the selected pixels with the flag; an all-zero selection changes
    // nothing but still counts as processed.
    PixWorkImage selected(2, 1);
    // A selection value of 9 is enough to count as selected, and the colour is then written in
    // full, not blended by 9 / 255. With no ranges nothing matches, so that pixel gets the second
    // colour.
    selected.Selection = Bytes{0, 9};
    const std::vector<PwColorRange> none;
    ASSERT_TRUE(PixWorkColor::ColorThreshold(&selected, &none, {0, 0, 0}, {5, 5, 5}, true));
    EXPECT_EQ(selected.Pixels, (Bytes{255, 255, 255, 255, 5, 5, 5, 255}));
    selected.Selection = Bytes{0, 0};
    const Bytes before = selected.Pixels;
    EXPECT_TRUE(PixWorkColor::ColorThreshold(&selected, &ranges, {0, 0, 0}, {7, 7, 7}, true));
    EXPECT_EQ(selected.Pixels, before);

    // A missing image or range list is answered with false, unlike an empty range list, which is
    // valid input.
    EXPECT_FALSE(PixWorkColor::ColorThreshold(nullptr, &ranges, {}, {}, false));
    EXPECT_FALSE(PixWorkColor::ColorThreshold(&image, nullptr, {}, {}, false));
}

TEST(FilterParameterParserTest, BlankGivesNoneMalformedThrowsAndTheValueOutlivesTheText) {
    for (std::string_view blank : {"", "   ", "\t\n "}) EXPECT_FALSE(FilterParameterParser::ParseOrNull(blank));
    std::optional<JsonValue> value;
    {
        std::string text = R"({"radius": 4.5, "mode": "soft"})";
        value = FilterParameterParser::ParseOrNull(text);
        // Overwriting the text and then leaving the block would expose a parsed value that still
        // pointed into the string.
        text.assign(text.size(), 'x');
    }
    ASSERT_TRUE(value);
    ASSERT_NE(value->Find("radius"), nullptr);
    EXPECT_EQ(value->Find("radius")->TryGetDouble(), 4.5);
    EXPECT_EQ(value->Find("mode")->GetString(), "soft");
    // An empty object is a real value, distinct from the empty result that blank text gives.
    const std::optional<JsonValue> empty = FilterParameterParser::ParseOrNull("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->IsObject());
    EXPECT_THROW(FilterParameterParser::ParseOrNull("{\"radius\": }"), JsonError);
}

TEST(EngineShapeQueriesTest, CentreAndAngleOfAShapeOrNothingOutsideTheList) {
    Engine e("Untitled", 50, 40, true);
    RectShape rect;
    // X1 is deliberately larger than X2. The centre is the mean of the corners, (30 + 10) / 2 = 20
    // and (4 + 24) / 2 = 14, so their order must not matter.
    rect.X1 = 30;
    rect.Y1 = 4;
    rect.X2 = 10;
    rect.Y2 = 24;
    rect.Angle = 0.75f;
    const uint64_t vector = e.LayerList().AddVectorLayer("Shapes");
    std::get<VectorData>(EngineTestAccess::Doc(e).GetLayerByIdMut(vector)->Data).Shapes.push_back(rect);
    const uint64_t raster = e.LayerList().AddLayer("Pixels");

    ASSERT_TRUE(e.Vectors().GetVectorShapeCenter(vector, 0));
    EXPECT_EQ(*e.Vectors().GetVectorShapeCenter(vector, 0), (PointF{20, 14})) << "corners in either order";
    EXPECT_EQ(e.Vectors().VectorShapeAngle(vector, 0), 0.75f);
    // The cases are a negative index, an index equal to the shape count, a layer without shapes,
    // and an unknown layer id. An angle of 0 could also belong to a real shape, so the empty
    // centre is what tells the two apart.
    for (const auto& [layer, index] :
         std::vector<std::pair<uint64_t, int32_t>>{{vector, -1}, {vector, 1}, {raster, 0}, {987654, 0}}) {
        EXPECT_FALSE(e.Vectors().GetVectorShapeCenter(layer, index)) << layer << " / " << index;
        EXPECT_EQ(e.Vectors().VectorShapeAngle(layer, index), 0.0f);
    }
}

}  // namespace
}  // namespace zamo
