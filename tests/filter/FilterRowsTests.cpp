/*
 * Holds the table of filter rows to the catalogue, to its own rules and to what the filters do.
 * The first tests walk the table itself and the parser that turns JSON into typed arguments; the
 * later ones run the rows through the dispatcher on noise layers. Together they tie the defaults
 * stored in a row to the behaviour without parameters, so a default changed in the table alone, or
 * in an operation alone, shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "filter/FilterOps.h"
#include "filter/FilterRows.h"

namespace zamo {
namespace {

using test::NoiseLayer;
using test::Params;

TEST(FilterRows, EveryCatalogueFilterHasOneRowAndEveryDialogRowAsksForSomething) {
    const auto catalogue = FilterOps::BuiltInFilterIds();
    // Has to stay a reference: the checks below compare addresses, and Find returns a pointer to
    // the table's own row, which would never equal the address of a row in a copy.
    const auto& rows = FilterRows::All();
    ASSERT_EQ(rows.size(), catalogue.size());
    // Keyed by group, section and position, so the same position may recur in another section or
    // group. The insert reports false when a place is already taken.
    std::set<std::pair<FilterMenuGroup, std::pair<int32_t, int32_t>>> places;
    for (size_t i = 0; i < rows.size(); ++i) {
        const FilterRow& row = rows[i];
        SCOPED_TRACE(std::string(row.Id));
        EXPECT_EQ(row.Id, catalogue[i].Id);
        EXPECT_EQ(row.Name, catalogue[i].Name);
        EXPECT_EQ(FilterRows::Find(row.Id), &row);
        // Only the two colour lookups lack a plain form.
        EXPECT_EQ(row.Run == nullptr, row.Id == "color_lookup" || row.Id == "match_color");
        if (row.Dialog != FilterDialog::None) {
            EXPECT_FALSE(row.Params.empty()) << "a dialog with nothing to set";
        }
        if (row.Menu.Group != FilterMenuGroup::None) {
            // The two emptiness flags must differ, so a menu row has either a label key or a
            // literal text, and neither both nor none.
            EXPECT_NE(row.Menu.LabelKey.empty(), row.Menu.Literal.empty()) << "one label";
            EXPECT_TRUE(places.insert({row.Menu.Group, {row.Menu.Section, row.Menu.Position}}).second)
                << "two rows in one menu place";
        }
        std::set<std::string_view> names;
        for (const FilterParam& param : row.Params) {
            SCOPED_TRACE(std::string(param.Name));
            EXPECT_TRUE(names.insert(param.Name).second);
            EXPECT_FALSE(param.LabelKey.empty());
            // With the next check this keeps Min <= Default <= Max, so a dialog never opens on a
            // value outside its own range.
            EXPECT_LE(param.Min, param.Default);
            EXPECT_LE(param.Default, param.Max);
            EXPECT_EQ(FilterRows::FindParam(row, param.Name), &param);
        }
    }
    EXPECT_EQ(FilterRows::Find("Invert"), nullptr);
    EXPECT_EQ(FilterRows::Find("sepia"), nullptr) << "plugins are not rows";
}

// The dispatcher's keys, their types and defaults as the filters read them.
TEST(FilterRows, TheDispatchersKeysParseToTheirDefaults) {
    struct Case {
        const char* Id;
        const char* Name;
        FilterParamType Type;
        // Held as a double for every type, so a Bool default is written as 0 or 1 and is compared
        // below as non-zero.
        double Default;
    };
    const Case cases[] = {
        {"brightness_contrast", "use_classic", FilterParamType::Bool, 0},
        {"brightness_contrast", "brightness", FilterParamType::Float, 0},
        {"brightness_contrast", "contrast", FilterParamType::Float, 0},
        {"hue_saturation", "hue", FilterParamType::Float, 0},
        {"hue_saturation", "saturation", FilterParamType::Float, 1},
        {"hue_saturation", "lightness", FilterParamType::Float, 0},
        {"vibrance", "vibrance", FilterParamType::Float, 0},
        {"exposure", "exposure", FilterParamType::Float, 0},
        {"posterize", "levels", FilterParamType::Int, 4},
        {"threshold", "threshold", FilterParamType::Byte, 128},
        {"gaussian_blur", "radius", FilterParamType::Float, 2},
        {"motion_blur", "distance", FilterParamType::Int, 10},
        {"motion_blur", "angle", FilterParamType::Float, 0},
        {"mosaic", "size", FilterParamType::Int, 8},
        {"pinch", "amount", FilterParamType::Float, 0.5},
        {"twirl", "angle", FilterParamType::Float, 45},
        {"add_noise", "amount", FilterParamType::Float, 25},
        {"unsharp_mask", "radius", FilterParamType::Float, 1.5},
        {"unsharp_mask", "amount", FilterParamType::Float, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Id) + "." + c.Name);
        const FilterRow* row = FilterRows::Find(c.Id);
        // ASSERT, because the lines after it dereference the row; a wrong id then ends the test
        // with a message and not with a crash.
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->ReadsParams);
        const FilterParam* param = FilterRows::FindParam(*row, c.Name);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->Type, c.Type);
        EXPECT_EQ(param->Default, c.Default);
        // No value, a value that is not an object, and the row's own
        // defaults written out all read the same.
        const JsonValue array = Params("[1]"), defaults = FilterRows::Defaults(*row);
        // The cast gives all three list elements one type; a bare nullptr next to the JsonValue
        // pointers would leave the element type impossible to deduce.
        for (const JsonValue* value : {static_cast<const JsonValue*>(nullptr), &array, &defaults}) {
            const FilterArgs args = ParseFilterArgs(*row, value);
            switch (c.Type) {
                case FilterParamType::Float: EXPECT_EQ(args.Float(c.Name), static_cast<float>(c.Default)); break;
                case FilterParamType::Int: EXPECT_EQ(args.Int(c.Name), static_cast<int32_t>(c.Default)); break;
                case FilterParamType::Byte: EXPECT_EQ(args.Byte(c.Name), static_cast<uint8_t>(c.Default)); break;
                case FilterParamType::Bool: EXPECT_EQ(args.Bool(c.Name), c.Default != 0); break;
            }
        }
    }
}

// A value the type cannot hold is refused before any pixel changes; a float
// takes any number (the operation clamps it).
TEST(FilterRows, ParsingRefusesWhatTheTypeCannotHold) {
    const FilterRow& threshold = *FilterRows::Find("threshold");
    const JsonValue top = Params(R"({"threshold": 255})");
    EXPECT_EQ(ParseFilterArgs(threshold, &top).Byte("threshold"), 255);
    // One step above the byte range, one below it, and a fraction inside it: all three are numbers
    // of the right kind, so they raise FormatError, while the string "9" further down raises
    // InvalidOperationError.
    for (const char* text : {R"({"threshold": 256})", R"({"threshold": -1})", R"({"threshold": 1.5})"}) {
        const JsonValue value = Params(text);
        EXPECT_THROW(ParseFilterArgs(threshold, &value), FormatError) << text;
    }
    const JsonValue wrongKind = Params(R"({"threshold": "9"})");
    EXPECT_THROW(ParseFilterArgs(threshold, &wrongKind), InvalidOperationError);
    const JsonValue duplicate = Params(R"({"threshold": 10, "threshold": 20})");
    EXPECT_EQ(ParseFilterArgs(threshold, &duplicate).Byte("threshold"), 20) << "the last occurrence counts";
    // 1e300 fits a double but exceeds the largest float, about 3.4e38, so the parsed radius is
    // infinite. Parsing accepts it, and the limit is left to the blur.
    const JsonValue huge = Params(R"({"radius": 1e300})");
    EXPECT_TRUE(std::isinf(ParseFilterArgs(*FilterRows::Find("gaussian_blur"), &huge).Float("radius")));
}

// The defaults a dialog starts from are what the filter does without
// parameters, also for the operations that read their keys themselves.
TEST(FilterRows, EveryRowsDefaultsFilterAsNoParametersDo) {
    for (const FilterRow& row : FilterRows::All()) {
        if (row.Params.empty()) continue;
        SCOPED_TRACE(std::string(row.Id));
        // All three share size and seed, so they begin as the same picture. The first two detect
        // filters that vary from run to run, and the third is the real comparison.
        auto plain = NoiseLayer(24, 20), again = NoiseLayer(24, 20), withDefaults = NoiseLayer(24, 20);
        FilterOps::ApplyFilterMasked(*plain, std::string(row.Id), {}, nullptr);
        FilterOps::ApplyFilterMasked(*again, std::string(row.Id), {}, nullptr);
        // A filter that draws fresh random numbers on every run cannot be
        // compared run against run.
        if (plain->Pixels != again->Pixels) continue;
        // Goes through the full JSON path, so a default that the operation reads under another
        // name or with another value gives different pixels here.
        const JsonValue defaults = FilterRows::Defaults(row);
        FilterOps::ApplyFilterMasked(*withDefaults, std::string(row.Id), {}, &defaults);
        EXPECT_EQ(withDefaults->Pixels, plain->Pixels);
    }
}

// A menu entry without a dialog runs at its defaults at once: those must do
// something, or the menu reports a filter applied that changed nothing.
TEST(FilterRows, EveryMenuRowWithoutADialogChangesThePictureAtItsDefaults) {
    for (const FilterRow& row : FilterRows::All()) {
        // Leaves out rows that are not in a menu, rows whose dialog asks for values first, and the
        // two colour lookups, which have no Run and so no plain form to call.
        if (row.Menu.Group == FilterMenuGroup::None || row.Dialog != FilterDialog::None || !row.Run) continue;
        SCOPED_TRACE(std::string(row.Id));
        const auto before = NoiseLayer(24, 20);
        auto after = NoiseLayer(24, 20);
        FilterOps::ApplyFilterMasked(*after, std::string(row.Id), {}, nullptr);
        // Compares the pixels themselves and ignores the return value, since a filter that claims
        // a change without making one is the very case to catch.
        EXPECT_NE(after->Pixels, before->Pixels);
    }
}

}  // namespace
}  // namespace zamo
