/*
 * Pins down how the filter dispatcher looks up ids, applies selection masks and reads parameters.
 * Most tests build a noise layer from a fixed seed, keep a copy of its pixels, run one filter by
 * id and compare the result with the copy or with a direct call to the operation. The return
 * value, the Dirty flag, the exception type and the pixels are checked as separate promises. The
 * plugin registry is shared by all tests in the process, so the fixture resets it around each one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "FilterTestSupport.h"
#include "core/Errors.h"
#include "filter/ColorAdjustGraphite.h"
#include "filter/ExamplePlugins.h"
#include "filter/FilterOps.h"
#include "filter/PluginRegistry.h"

namespace zamo {
namespace {

using test::MakeLayer;
using test::NoiseLayer;
using test::Params;

// Registered plugins outlive the test that added them, since the registry is reached through
// static calls. Resetting before and after keeps the two example plugins out of later tests, and
// anything registered earlier out of the catalogue counts here.
class FilterDispatch : public ::testing::Test {
protected:
    void SetUp() override { PluginRegistry::ResetForTesting(); }
    void TearDown() override { PluginRegistry::ResetForTesting(); }
};

TEST_F(FilterDispatch, CatalogueIsTheMenuOrderThenThePlugins) {
    const auto builtIns = FilterOps::BuiltInFilterIds();
    // The size must hold before the fixed positions are read, hence ASSERT. Adding a built-in
    // filter shifts the entries after it, so the counts and the indices here have to be updated
    // together.
    ASSERT_EQ(builtIns.size(), 98u);
    EXPECT_EQ(builtIns.front(), (FilterOps::CatalogueEntry{"brightness_contrast", "Brightness / Contrast"}));
    EXPECT_EQ(builtIns[26], (FilterOps::CatalogueEntry{"box_blur", "Box Blur"}));
    EXPECT_EQ(builtIns[64], (FilterOps::CatalogueEntry{"unsharp_mask", "Unsharp Mask"}));
    EXPECT_EQ(builtIns.back(), (FilterOps::CatalogueEntry{"wavelet_denoise", "Wavelet Denoise"}));
    std::set<std::string> ids;
    for (const auto& entry : builtIns) ids.insert(entry.Id);
    EXPECT_EQ(ids.size(), 98u) << "ids are unique";

    RegisterExamplePlugins();
    const auto all = FilterOps::FilterIds();
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all[98], (FilterOps::CatalogueEntry{"sepia", "Sepia (Plugin)"}));
    EXPECT_EQ(all[99], (FilterOps::CatalogueEntry{"duotone", "Duotone (Plugin)"}));
    // A registered plugin appears in FilterIds but still does not count as built in, and ids are
    // matched with their exact case.
    EXPECT_FALSE(FilterOps::IsBuiltInFilterId("sepia"));
    EXPECT_TRUE(FilterOps::IsBuiltInFilterId("invert"));
    EXPECT_FALSE(FilterOps::IsBuiltInFilterId("Invert"));
}

TEST_F(FilterDispatch, MaskLimitsTheFilterToSelectedPixels) {
    auto layer = NoiseLayer(4, 2);
    const auto original = layer->Pixels;

    // Any non-zero byte selects fully; partial values do not blend.
    const std::vector<uint8_t> mask = {0, 1, 255, 0, 128, 0, 0, 0};
    EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, "invert", mask, nullptr));
    EXPECT_TRUE(layer->Dirty);
    for (size_t i = 0; i < mask.size(); ++i)
        for (size_t c = 0; c < 4; ++c) {
            const uint8_t before = original[4 * i + c];
            // Mask bytes 1, 128 and 255 all give the full inversion, so a colour byte of 200
            // becomes 55 under each of them. Channel 3 is alpha, which invert leaves alone even
            // where the pixel is selected.
            const uint8_t expected = mask[i] != 0 && c < 3 ? static_cast<uint8_t>(255 - before) : before;
            EXPECT_EQ(layer->Pixels[4 * i + c], expected) << "pixel " << i << " channel " << c;
        }

    // Nothing selected: no change, and the layer is not marked.
    auto untouched = NoiseLayer(4, 2);
    const std::vector<uint8_t> none(8, 0);
    EXPECT_FALSE(FilterOps::ApplyFilterMasked(*untouched, "invert", none, nullptr));
    EXPECT_FALSE(untouched->Dirty);
    EXPECT_EQ(untouched->Pixels, original);

    // An empty mask is the whole layer.
    auto whole = NoiseLayer(4, 2);
    EXPECT_TRUE(FilterOps::ApplyFilterMasked(*whole, "invert", {}, nullptr));
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(whole->Pixels[i], i % 4 == 3 ? original[i] : 255 - original[i]);
}

// Brightness / contrast's three forms (its own classic one, the spline form
// it shares with the PS row, and the PS row's classic one) each run their own
// formula, on the whole layer and within a selection alike.
TEST_F(FilterDispatch, BrightnessContrastFormsRunTheirOwnFormulas) {
    using Op = std::function<void(Layer&)>;
    // Holds the same values as the text of the second case. The lambda captures it by reference,
    // so it has to live as long as the cases do.
    const JsonValue spline = Params(R"({"brightness": 45, "contrast": 10})");
    const std::tuple<const char*, const char*, Op> cases[] = {
        {"brightness_contrast", R"({"use_classic": true, "brightness": -20, "contrast": 50})",
         [](Layer& l) { FilterOps::ApplyBrightnessContrast(l, -20, 50); }},
        {"brightness_contrast", R"({"brightness": 45, "contrast": 10})",
         [&](Layer& l) { ColorAdjustGraphite::ApplyBrightnessContrastPs(l, &spline); }},
        {"brightness_contrast_ps", R"({"use_classic": true, "brightness": -20, "contrast": 50})",
         [&](Layer& l) { ColorAdjustGraphite::ApplyBrightnessContrastClassic(l, -20, 50); }},
    };
    constexpr int W = 16, H = 16;
    std::vector<uint8_t> mask(W * H, 0);
    // Selects columns 3 to 11 of rows 4 to 10, which is the area passed below as PixelRect{3, 4,
    // 12, 11}, with right and bottom one past the last selected pixel. Change one and the other
    // must follow.
    for (int y = 4; y < 11; ++y) std::fill_n(mask.begin() + y * W + 3, 9, uint8_t{255});
    for (const auto& [id, text, op] : cases) {
        const JsonValue params = Params(text);
        // The expected, whole and masked layers all start from noise seed 6, so any difference
        // between them comes from the filter and not from the input.
        auto expected = NoiseLayer(W, H, 6);
        const auto original = expected->Pixels;
        op(*expected);
        auto whole = NoiseLayer(W, H, 6);
        ASSERT_TRUE(FilterOps::ApplyFilterRegistered(*whole, id, &params));
        EXPECT_EQ(whole->Pixels, expected->Pixels) << id << " " << text;
        auto masked = NoiseLayer(W, H, 6);
        EXPECT_TRUE(FilterOps::ApplyFilterMasked(*masked, id, mask, &params, PixelRect{3, 4, 12, 11})) << id;
        // Selected pixels must equal the result of the operation on the whole layer, and the rest
        // must equal the input. This works because the formula for one pixel does not depend on
        // which others are selected.
        for (size_t i = 0; i < mask.size(); ++i)
            ASSERT_TRUE(std::equal(masked->Pixels.begin() + 4 * i, masked->Pixels.begin() + 4 * i + 4,
                                   (mask[i] ? expected->Pixels : original).begin() + 4 * i))
                << id << " " << text << " pixel " << i;
    }
}

TEST_F(FilterDispatch, MaskOfAnotherSizeIsRefusedBeforeFiltering) {
    auto layer = NoiseLayer(4, 2);
    const auto original = layer->Pixels;
    // A 4 x 2 layer needs one mask byte per pixel, 8 in all, so 7 is one short. An empty mask is
    // the one other length that is accepted, as it means the whole layer.
    const std::vector<uint8_t> mask(7, 255);
    try {
        FilterOps::ApplyFilterMasked(*layer, "invert", mask, nullptr);
        FAIL() << "expected an argument error";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "malformed filter mask: expected 8 bytes, got 7");
    }
    EXPECT_EQ(layer->Pixels, original);
}

TEST_F(FilterDispatch, UnknownIdsAreArgumentErrorsAndChangeNothing) {
    auto layer = NoiseLayer(3, 3);
    const auto original = layer->Pixels;
    for (const std::string id : {"Invert", "no_such_filter", ""}) {
        try {
            FilterOps::ApplyFilterMasked(*layer, id, {}, nullptr);
            // ADD_FAILURE records the miss and lets the loop go on to the remaining ids, where
            // FAIL would leave the test at the first one.
            ADD_FAILURE() << "expected an error for '" << id << "'";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown filter: " + id);
        }
        EXPECT_EQ(layer->Pixels, original);
        EXPECT_FALSE(layer->Dirty);
    }
    // The two self-masking lookups are not known to the unmasked path.
    EXPECT_FALSE(FilterOps::ApplyFilterRegistered(*layer, "color_lookup", nullptr));
    // The unmasked path answers false for an id it cannot run, where the masked path throws
    // ArgumentError for an unknown one.
    EXPECT_FALSE(FilterOps::ApplyFilterRegistered(*layer, "match_color", nullptr));
}

enum class Outcome { Changes, NoChange, WrongKind, BadNumber };

struct ParamCase {
    const char* Id;
    const char* Json;  // nullptr: no parameters at all
    Outcome Expected;
};

TEST_F(FilterDispatch, ParameterReadersAreStrictExceptTheBoxBlurRadius) {
    // Integer keys are judged by how the number is written as well as by its value: levels 4.0 is
    // refused just like 4.5. Range counts too, so distance 2147483648, one above the int32_t
    // maximum, and threshold 300, above a byte, are bad numbers. A string, or a bool where a
    // number is due, is the wrong kind instead. The box blur radius never throws and falls back to
    // a blur that does nothing.
    const ParamCase cases[] = {
        // Values that are not objects mean defaults everywhere.
        {"gaussian_blur", nullptr, Outcome::Changes},
        {"gaussian_blur", "[1, 2]", Outcome::Changes},
        {"gaussian_blur", "5", Outcome::Changes},
        {"gaussian_blur", "null", Outcome::Changes},
        {"gaussian_blur", R"({"radius": "5"})", Outcome::WrongKind},
        {"gaussian_blur", R"({"radius": 1e300})", Outcome::Changes},
        {"box_blur", R"({"radius": "5"})", Outcome::NoChange},
        {"box_blur", R"({"radius": -1})", Outcome::NoChange},
        {"box_blur", R"({"radius": 0.49})", Outcome::NoChange},
        {"posterize", R"({"levels": 4.5})", Outcome::BadNumber},
        {"posterize", R"({"levels": 4.0})", Outcome::BadNumber},
        {"posterize", R"({"levels": true})", Outcome::WrongKind},
        {"threshold", R"({"threshold": 300})", Outcome::BadNumber},
        {"threshold", R"({"threshold": -1})", Outcome::BadNumber},
        {"threshold", R"({"threshold": 255})", Outcome::Changes},
        {"motion_blur", R"({"distance": 2147483648})", Outcome::BadNumber},
        {"brightness_contrast", R"({"use_classic": 1})", Outcome::WrongKind},
        {"brightness_contrast", R"({"use_classic": null})", Outcome::WrongKind},
        {"brightness_contrast", R"({"use_classic": true, "brightness": 40})", Outcome::Changes},
        // Keys are case-sensitive; unknown keys are ignored.
        {"threshold", R"({"Threshold": 300, "extra": "x"})", Outcome::Changes},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(std::string(c.Id) + " " + (c.Json ? c.Json : "(none)"));
        auto layer = NoiseLayer(9, 7);
        const auto original = layer->Pixels;
        const JsonValue params = c.Json ? Params(c.Json) : JsonValue();
        // The pointer is null only in the case without text. The JSON text "null" still hands over
        // a real value, so the two ways of giving no parameters are tested apart.
        const JsonValue* p = c.Json ? &params : nullptr;
        switch (c.Expected) {
            case Outcome::Changes: EXPECT_TRUE(FilterOps::ApplyFilterMasked(*layer, c.Id, {}, p)); break;
            case Outcome::NoChange: EXPECT_FALSE(FilterOps::ApplyFilterMasked(*layer, c.Id, {}, p)); break;
            case Outcome::WrongKind:
                EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, c.Id, {}, p), InvalidOperationError);
                break;
            case Outcome::BadNumber:
                EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, c.Id, {}, p), FormatError);
                break;
        }
        // A refusal has to come before the first write, so the pixels are compared after a throw
        // as well as after a run that reports no change.
        if (c.Expected != Outcome::Changes) {
            EXPECT_EQ(layer->Pixels, original);
        }
    }
}

TEST_F(FilterDispatch, BoxBlurRadiusRule) {
    // A missing key gives the default 3, but a key that is present with a string or null gives 0.
    // Numbers are rounded, 2.5 to 3 and 0.49 to 0, negatives become 0, and large ones stop at
    // 1,000,000. 1e999 is beyond the range of a double and gives 0, not the upper limit.
    const std::pair<const char*, int32_t> cases[] = {
        {"{}", 3},
        {R"({"radius": 2.5})", 3},
        {R"({"radius": 0.49})", 0},
        {R"({"radius": -1})", 0},
        {R"({"radius": 5e9})", 1'000'000},
        {R"({"radius": 1e999})", 0},
        {R"({"radius": "7"})", 0},
        {R"({"radius": null})", 0},
        {R"({"radius": 12})", 12},
    };
    for (const auto& [text, expected] : cases) {
        const JsonValue params = Params(text);
        EXPECT_EQ(FilterOps::ReadBoxBlurRadius(true, &params), expected) << text;
    }
    const JsonValue params = Params(R"({"radius": 12})");
    // With the first argument false the object is not consulted, so its radius of 12 gives way to
    // the default 3.
    EXPECT_EQ(FilterOps::ReadBoxBlurRadius(false, &params), 3);
}

}  // namespace
}  // namespace zamo
