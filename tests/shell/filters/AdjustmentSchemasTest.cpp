/*
 * Checks that the adjustment schemas turn slider values into the JSON text the filters read. Early
 * tests compare that text exactly, with defaults, clamping and rounding; a later one parses it and
 * runs the filters on a tiny picture, so both sides of the format are covered. Lookup by id and
 * the translation of titles and labels are tested as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "core/Json.h"
#include "engine/Engine.h"
#include "shell/filters/AdjustmentSchemas.h"
#include "shell/i18n/I18nService.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo::test {
namespace {

using namespace AdjustmentSchemas;

TEST(AdjustmentSchemasTest, ValuesBecomeTheFiltersParameterText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const AdjustmentSchema& schema;
        std::vector<double> values;
        std::string json;
    };
    // Values go to parameters by position, and parameters without a value take their default:
    // Levels with two values still writes gamma 1. Integer parameters round, so -3.5 becomes -4.
    // They also stay within int range: 3e12 ends at 2147483647 and not-a-number becomes 0.
    const Case cases[] = {
        {Levels(), {0.1, 0.9}, R"({"in_min":0.1,"in_max":0.9,"gamma":1})"},
        {BrightnessContrast(), {12.6, -3.5}, R"({"brightness":13,"contrast":-4})"},
        // Integers round half to even; surplus values are ignored.
        {Posterize(), {4.5, 99}, R"({"levels":4})"},
        {Posterize(), {5.5}, R"({"levels":6})"},
        {Threshold(), {}, R"({"threshold":128})"},
        {ReduceColors(), {3e12}, R"({"colors":2147483647})"},
        {ReduceColors(), {nan}, R"({"colors":0})"},
        {BlackAndWhite(), {10}, R"({"reds":10,"yellows":60,"greens":40,"cyans":60,"blues":20,"magentas":80})"},
        // The lightness slider is in percent of the filter's 0 … 1 scale.
        {HueSaturation(), {-12.5, 0.5, 50}, R"({"hue":-12.5,"saturation":0.5,"lightness":0.5})"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToJson(c.schema, c.values), c.json) << c.schema.FilterId;
    // Not-a-number becomes 0 for an integer parameter, as the case above shows, but has no such
    // fallback for a decimal one and is refused.
    EXPECT_THROW(ToJson(Levels(), {nan}), ArgumentError) << "a decimal parameter that is not a number";
}

TEST(AdjustmentSchemasTest, FindMatchesTheFilterIdExactly) {
    for (const AdjustmentSchema* schema : {&BrightnessContrast(), &Levels(), &HueSaturation(), &Posterize(),
                                           &Threshold(), &ReduceColors(), &BlackAndWhite()}) {
        const auto found = Find(schema->FilterId);
        ASSERT_TRUE(found) << schema->FilterId;
        EXPECT_EQ(*found, *schema);
    }
    EXPECT_FALSE(Find("Levels"));
    EXPECT_FALSE(Find(""));
    EXPECT_FALSE(Find("gaussian_blur"));
    const auto curves = Find("curves");
    ASSERT_TRUE(curves);
    // Curves has a schema with a title but no parameters, because its points are written by
    // CurvesSchema instead.
    EXPECT_EQ(*curves, (AdjustmentSchema{"curves", "Curves", {}}));
    EXPECT_EQ(Levels().Params.at(2), (AdjustmentParam{"gamma", "Gamma", 0.1, 3, 1, 2}));
}

TEST(AdjustmentSchemasTest, CurvePointsAreClampedThenRoundedHalfToEven) {
    // 70.5 rounds to the even 70, and 300 and -2 stop at the ends 255 and 0. In the next check 1.5
    // and 2.5 both round to 2.
    EXPECT_EQ(CurvesSchema::ToJson({{0, 0}, {64.4, 70.5}, {300, -2}}), R"({"points":[[0,0],[64,70],[255,0]]})");
    EXPECT_EQ(CurvesSchema::ToJson({{255.6, -0.4}, {1.5, 2.5}}), R"({"points":[[255,0],[2,2]]})");
    EXPECT_EQ(CurvesSchema::ToJson({}), R"({"points":[]})");
    EXPECT_EQ(CurvesSchema::ToJson(Curves().Points()), R"({"points":[[0,0],[64,64],[192,192],[255,255]]})");
}

// The text each schema writes is what its filter reads: the defaults change
// nothing they should not, and lightness 50 lightens by half, not to white.
TEST(AdjustmentSchemasTest, TheFiltersReadTheSchemasText) {
    // Runs one filter with the given text on a fresh two-pixel picture, grey 100 beside black, and
    // returns the grey pixel. A new engine per call keeps one filter's result out of the next.
    const auto apply = [](const std::string& id, const std::string& json) {
        Engine engine("Adjust", 2, 1, false);
        Layer& layer = *engine.MutableDocument().ActiveLayerRef();
        layer.SetPixel(0, 0, Rgba{100, 100, 100, 255});
        layer.SetPixel(1, 0, Rgba{0, 0, 0, 255});
        const JsonValue parameters = ParseJson(json);
        engine.Filters().ApplyFilter(id, &parameters);
        return layer.GetPixel(0, 0);
    };
    // The slider's 50 is written as 0.5. Were it written as 50, the pixel would be far beyond the
    // filter's scale, which the check against 255 would catch.
    const Rgba lighter = apply("hue_saturation", ToJson(HueSaturation(), {0, 1, 50}));
    EXPECT_GT(lighter[0], 100);
    EXPECT_LT(lighter[0], 255) << "half way to white, not white";
    EXPECT_EQ(apply("levels", ToJson(Levels(), {})), (Rgba{100, 100, 100, 255}));
    // The default threshold is 128, so grey 100 falls below it and turns black.
    EXPECT_EQ(apply("threshold", ToJson(Threshold(), {})), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(apply("curves", CurvesSchema::ToJson(Curves().Points())), (Rgba{100, 100, 100, 255}));
}

// The adjustments dialog shows a schema's title and labels through the
// tables (Image > Mode > Indexed Color opens Reduce Colors, Bitmap opens
// Threshold), so each is a text the tables translate.
TEST(AdjustmentSchemasTest, TitlesAndLabelsReadInTheUsersLanguage) {
    std::vector<std::string> texts;
    for (const char* id : {"brightness_contrast", "levels", "hue_saturation", "posterize", "threshold", "reduce_colors",
                           "black_and_white", "curves"}) {
        const std::optional<AdjustmentSchema> schema = Find(id);
        ASSERT_TRUE(schema) << id;
        texts.push_back(schema->Title);
        for (const AdjustmentParam& param : schema->Params) texts.push_back(param.Label);
    }
    std::vector<std::string> shown;
    {
        // The block limits German to the lookups, so the language is put back before any check
        // runs.
        const ScopedLanguage language("de");
        for (const std::string& text : texts) shown.push_back(I18nService::Instance().Translate(text));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        // Gamma is Gamma in German too.
        if (texts[i] != "Gamma") {
            EXPECT_NE(shown[i], texts[i]);
        }
    }
    const auto at = [&](std::string_view english) {
        // shown runs parallel to texts, so the position of the English text picks its translation.
        // The text must be in the list, as a miss would index past the end.
        return shown[std::find(texts.begin(), texts.end(), english) - texts.begin()];
    };
    EXPECT_EQ(at("Reduce Colors"), "Farben reduzieren");
    EXPECT_EQ(at("Color Count"), "Anzahl der Farben");
}

}  // namespace
}  // namespace zamo::test
