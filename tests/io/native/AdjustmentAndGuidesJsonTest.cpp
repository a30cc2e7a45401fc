/*
 * Pins the JSON form of adjustments, raw adjustments and guides in both directions. Writers run
 * through JsonOf and their text is compared with fixtures or literals; readers work on text held
 * by Parsed. For adjustments the reader cases separate two refusals: input that is not recognised
 * gives an empty optional, while a recognised entry with a malformed value throws JsonError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Errors.h"
#include "io/native/AdjustmentJson.h"
#include "io/native/DocumentGuidesJson.h"
#include "io/native/NativeJsonTestSupport.h"

namespace zamo {
namespace {

using namespace NativeJson;
using test::JsonOf;
using test::Parsed;

// The parsed text lives only until this returns, so the adjustment handed back must own its data.
std::optional<Adjustment> ReadAdj(const std::string& json) {
    Parsed parsed(json);
    return ReadAdjustment(parsed.Value(), parsed.Root());
}

std::optional<RawAdjustment> ReadRaw(const std::string& json) {
    Parsed parsed(json);
    return ReadRawAdjustment(parsed.Value(), parsed.Root());
}

TEST(AdjustmentJson, BrightnessContrastIsWrittenExactlyAsStored) {
    Adjustment a;
    a.Kind = AdjustmentKind::BrightnessContrast;
    a.Brightness = 12;
    a.Contrast = -7.5f;
    EXPECT_EQ(JsonOf([&](JsonWriter& w) { WriteAdjustment(w, a); }),
              test::FixtureText("native/brightness-contrast.json"));
}

TEST(AdjustmentJson, EveryKindReadsBack) {
    Adjustment curves;
    // The lookup tables are tried under GradientMap with lengths 3, 0 and 1, so each channel has
    // to keep its own length.
    curves.Kind = AdjustmentKind::GradientMap;
    curves.LutR = std::vector<uint8_t>{0, 128, 255};
    curves.LutG = std::vector<uint8_t>{};
    curves.LutB = std::vector<uint8_t>{7};
    Adjustment hue;
    hue.Kind = AdjustmentKind::HueSaturation;
    hue.Hue = -180;
    hue.Saturation = 40;
    hue.Lightness = -100;
    Adjustment filter;
    filter.Kind = AdjustmentKind::PhotoFilter;
    filter.FilterColor = std::vector<uint8_t>{236, 138, 0};
    filter.Density = 25;
    filter.PreserveLuminosity = true;
    // Adds ranges and colorize values to a copy of the plain hue case; the plain case in turn
    // shows that the reader does not invent them.
    Adjustment ranged = hue;
    ranged.HueRanges.assign(6, HueSaturationRange{315, 345, 375, 405, 10, -20, 5});
    ranged.Colorize = true;
    ranged.ColorizeHue = 200, ranged.ColorizeSaturation = 30, ranged.ColorizeLightness = -5;
    Adjustment legacy;
    legacy.Kind = AdjustmentKind::BrightnessContrast;
    legacy.Brightness = 40;
    legacy.UseLegacy = true;
    Adjustment vibrance;
    vibrance.Kind = AdjustmentKind::Vibrance;
    vibrance.Vibrance = -6, vibrance.VibranceSaturation = 2;
    Adjustment balance;
    balance.Kind = AdjustmentKind::ColorBalance;
    balance.ShadowsBalance = {-4, 2, -5}, balance.MidtonesBalance = {10, 4, -9},
    balance.HighlightsBalance = {1, -9, -3};
    balance.PreserveLuminosity = true;
    Adjustment mixer;
    mixer.Kind = AdjustmentKind::ChannelMixer;
    mixer.MixerRows = {{{0, 0, 100, 5}, {0, 100, 0, 0}, {100, 0, 0, -5}}};
    mixer.Monochrome = true, mixer.MixerGrayRow = {30, 59, 11, 0};
    Adjustment selective;
    selective.Kind = AdjustmentKind::SelectiveColor;
    selective.SelectiveInks[0] = {-100, 20, 0, 5}, selective.SelectiveInks[8] = {0, 0, 0, 40};
    selective.SelectiveAbsolute = true;
    Adjustment blackWhite;
    blackWhite.Kind = AdjustmentKind::BlackWhite;
    blackWhite.BlackWhiteWeights = {-200, 300, 0, 10, 20, 30};
    blackWhite.UseTint = true, blackWhite.TintColor = {10, 200, 30};
    for (const Adjustment& a : {curves, hue, filter, ranged, legacy, vibrance, balance, mixer, selective, blackWhite}) {
        const std::string json = JsonOf([&](JsonWriter& w) { WriteAdjustment(w, a); });
        auto read = ReadAdj(json);
        ASSERT_TRUE(read) << json;
        EXPECT_EQ(read->Kind, a.Kind);
        // An absent table and an empty one count as equal here, because the reader may give an
        // empty table where none was set, as ReadRules shows for lut_b.
        EXPECT_EQ(read->LutR.value_or(std::vector<uint8_t>{}), a.LutR.value_or(std::vector<uint8_t>{}));
        EXPECT_EQ(read->LutG.value_or(std::vector<uint8_t>{}), a.LutG.value_or(std::vector<uint8_t>{}));
        EXPECT_EQ(read->LutB.value_or(std::vector<uint8_t>{}), a.LutB.value_or(std::vector<uint8_t>{}));
        EXPECT_EQ(std::tie(read->Hue, read->Saturation, read->Lightness), std::tie(a.Hue, a.Saturation, a.Lightness));
        EXPECT_EQ(read->FilterColor, a.FilterColor);
        EXPECT_EQ(read->Density, a.Density);
        EXPECT_EQ(read->PreserveLuminosity, a.PreserveLuminosity);
        EXPECT_EQ(read->HueRanges, a.HueRanges);
        EXPECT_EQ(std::tie(read->Colorize, read->ColorizeHue, read->ColorizeSaturation, read->ColorizeLightness),
                  std::tie(a.Colorize, a.ColorizeHue, a.ColorizeSaturation, a.ColorizeLightness));
        EXPECT_EQ(std::tie(read->Brightness, read->UseLegacy), std::tie(a.Brightness, a.UseLegacy));
        EXPECT_EQ(std::tie(read->Vibrance, read->VibranceSaturation), std::tie(a.Vibrance, a.VibranceSaturation));
        EXPECT_EQ(std::tie(read->ShadowsBalance, read->MidtonesBalance, read->HighlightsBalance),
                  std::tie(a.ShadowsBalance, a.MidtonesBalance, a.HighlightsBalance));
        EXPECT_EQ(std::tie(read->MixerRows, read->Monochrome, read->MixerGrayRow),
                  std::tie(a.MixerRows, a.Monochrome, a.MixerGrayRow));
        EXPECT_EQ(std::tie(read->SelectiveInks, read->SelectiveAbsolute),
                  std::tie(a.SelectiveInks, a.SelectiveAbsolute));
        EXPECT_EQ(std::tie(read->BlackWhiteWeights, read->UseTint, read->TintColor),
                  std::tie(a.BlackWhiteWeights, a.UseTint, a.TintColor));
    }
}

TEST(AdjustmentJson, ReadRules) {
    // The first recognised key decides: Other is passed over, HueSaturation is taken and the later
    // Curves is ignored.
    auto a = ReadAdj(R"({"Other":{},"HueSaturation":{"hue":10},"Curves":{}})");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Kind, AdjustmentKind::HueSaturation);
    EXPECT_EQ(a->Hue, 10);
    EXPECT_EQ(a->Saturation, 0);
    // No recognised key, a null payload or an array at the root means no adjustment, and nothing
    // is thrown.
    EXPECT_FALSE(ReadAdj(R"({"hue":10})"));
    EXPECT_FALSE(ReadAdj(R"({"Curves":null})"));
    EXPECT_FALSE(ReadAdj(R"([{"Curves":{}}])"));

    // Array numbers keep their low eight bits, so 256 becomes 0 and -1 becomes 255. A string is
    // taken as Base64 instead, here for the bytes 0, 1, 2. The missing lut_b comes back as an
    // empty table, not an absent one.
    a = ReadAdj(R"({"Curves":{"lut_r":[0,255,256,-1],"lut_g":"AAEC"}})");
    EXPECT_EQ(*a->LutR, (std::vector<uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(*a->LutG, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_TRUE(a->LutB && a->LutB->empty());
    // JSON has no number form for NaN, so a string carries it.
    EXPECT_TRUE(std::isnan(ReadAdj(R"({"BrightnessContrast":{"contrast":"NaN"}})")->Contrast));

    // Once a kind is chosen, a value of the wrong type is an error: a number for the payload, a
    // fraction for the hue, an object for a table, a boolean for the brightness.
    for (const char* json : {R"({"HueSaturation":5})", R"({"HueSaturation":{"hue":1.5}})", R"({"Curves":{"lut_r":{}}})",
                             R"({"BrightnessContrast":{"brightness":true}})"})
        EXPECT_THROW(ReadAdj(json), JsonError) << json;
}

TEST(AdjustmentJson, RawAdjustmentRules) {
    EXPECT_EQ(JsonOf([](JsonWriter& w) {
                  const uint8_t key[] = {'l', 'e', 'v', 'l'}, data[] = {0, 2, 255};
                  WriteRawAdjustment(w, key, data);
              }),
              "[[108,101,118,108],[0,2,255]]");
    // The root must be an array with a key and data, and the key must have four elements. The
    // length is checked before the elements: "x" as a fifth element is refused quietly, while "a"
    // among four throws below.
    for (const char* json :
         {R"([[1,2,3],[9]])", R"([[1,2,3,4,5],[9]])", R"([[1,2,3,4,"x"],[9]])", R"([[1,2,3,4]])", R"("x")", R"({})"})
        EXPECT_FALSE(ReadRaw(json)) << json;
    // Data that is not an array reads as empty, even when it is a string, and a third element is
    // ignored.
    for (const char* json : {R"([[1,2,3,4],true])", R"([[1,2,3,4],"x",5])"}) {
        auto raw = ReadRaw(json);
        ASSERT_TRUE(raw) << json;
        EXPECT_EQ(raw->Key, (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_TRUE(raw->Data.empty());
    }
    EXPECT_EQ(ReadRaw(R"([[1,2,3,4],[0,255]])")->Data, (std::vector<uint8_t>{0, 255}));
    // Unlike the lookup tables, these bytes do not wrap: 256 and -1 throw. A key that is not an
    // array throws too.
    for (const char* json :
         {R"([[1,2,3,256],[]])", R"([[1,2,3,-1],[]])", R"([[1,2,3,4],[1.5]])", R"([5,[1]])", R"([["a",2,3,4],[]])"})
        EXPECT_THROW(ReadRaw(json), JsonError) << json;
}

TEST(DocumentGuidesJson, GuidesAreWrittenExactlyAsStored) {
    DocumentGuides guides{1, 576, 576, {{10.5, GuideDirection::Vertical}, {20, GuideDirection::Horizontal}}};
    const std::string json = JsonOf([&](JsonWriter& w) { WriteGuides(w, guides); });
    EXPECT_EQ(json, test::FixtureText("native/guides.json"));
    Parsed parsed(json);
    EXPECT_EQ(ReadGuides(parsed.Value(), parsed.Root()), guides);
}

TEST(DocumentGuidesJson, ReadRules) {
    // The absent version reads as 0, and the empty object still counts as a guide, with default
    // values.
    Parsed parsed(R"({"guides":[{"position":"NaN","direction":255},{}]})");
    auto guides = ReadGuides(parsed.Value(), parsed.Root());
    ASSERT_TRUE(guides);
    EXPECT_EQ(guides->Version, 0u);
    ASSERT_EQ(guides->Guides.size(), 2u);
    EXPECT_TRUE(std::isnan(guides->Guides[0].Position));
    EXPECT_EQ(static_cast<int>(guides->Guides[0].Direction), 255);
    EXPECT_EQ(guides->Guides[1], DocumentGuide{});
    // Direction must be a number that fits a byte: 256 fails where 255 passed, and a name is
    // refused. The version cannot be negative, and guides must be an array.
    for (const char* json : {R"({"guides":[{"direction":256}]})", R"({"guides":[{"direction":"Vertical"}]})",
                             R"({"version":-1})", R"({"guides":{}})"}) {
        // Parsing stays outside EXPECT_THROW, so the JsonError has to come from ReadGuides to
        // count.
        Parsed bad(json);
        EXPECT_THROW(ReadGuides(bad.Value(), bad.Root()), JsonError) << json;
    }
}

}  // namespace
}  // namespace zamo
