/*
 * Checks the JSON form of layer styles, a variant with one record type per kind. StyleJson and
 * Read are the two directions; one test sends the samples from EveryStyleKind through both, and
 * the others pin single rules. Reading is stricter than for layer effects: several wrong values
 * that an effect passes over, such as a string for the opacity, throw here.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>

#include "core/Errors.h"
#include "io/native/LayerStyleJson.h"
#include "io/native/ModelComparisons.h"
#include "io/native/NativeJsonTestSupport.h"
#include "io/native/NativeTestModels.h"

namespace zamo {
namespace {

using NativeJson::ReadStyle;
using NativeJson::WriteStyle;
using test::ExpectSameStyle;
using test::JsonOf;
using test::Parsed;

std::string StyleJson(const LayerStyle& style) {
    return JsonOf([&](JsonWriter& w) { WriteStyle(w, style); });
}

std::optional<LayerStyle> Read(const std::string& text) {
    Parsed json(text);
    return ReadStyle(json.Value(), json.Root());
}

TEST(LayerStyleJson, EveryKindKeepsEveryMember) {
    for (const LayerStyle& style : test::EveryStyleKind()) {
        const std::string text = StyleJson(style);
        auto read = Read(text);
        ASSERT_TRUE(read) << text;
        ExpectSameStyle(style, *read);
    }
}

TEST(LayerStyleJson, PayloadUsesTheStyleForms) {
    BevelEmbossStyle bevel;
    bevel.Enabled = true;
    bevel.Depth = 100;
    bevel.TexturePhase = {0.5f, 2};
    bevel.HighlightColor = {255, 255, 255, 255};
    const std::string text = StyleJson(bevel);
    // With start position 0, rfind can match only at the beginning, so this tests a prefix.
    EXPECT_EQ(text.rfind(R"({"BevelEmboss":{"depth":100.0,"size":0.0,)", 0), 0u) << text;
    EXPECT_NE(text.find(R"("highlight_color":[255,255,255,255])"), std::string::npos);
    // Numbers in a pair get no forced decimals, 2 here where a plain member gives 100.0.
    EXPECT_NE(text.find(R"("texture_phase":[0.5,2],"enabled":true}})"), std::string::npos);
    EXPECT_EQ(text.find("contour_curve"), std::string::npos) << "a null contour is left out";

    // A drop shadow's members in their table order, Enabled last; a number
    // that is not finite is written as 0.0.
    DropShadowStyle drop;
    drop.Size = std::numeric_limits<float>::quiet_NaN();
    drop.Opacity = 1e20f;
    EXPECT_EQ(StyleJson(drop),
              R"({"DropShadow":{"opacity":1E+20,"angle":0.0,"distance":0.0,"spread":0.0,"size":0.0,)"
              R"("color":[0,0,0,0],"blend_mode":"Normal","noise":0.0,"anti_alias":false,"knock_out":false,)"
              R"("enabled":false}})");
}

TEST(LayerStyleJson, AbsentKeysGiveZeroValues) {
    // What the earlier common writer stored for a gradient overlay: its scale
    // under "size", which the record does not have.
    auto read = Read(R"({"GradientOverlay":{"enabled":true,"opacity":0.5,"angle":30.0,"distance":0.0,)"
                     R"("spread":0.0,"size":80.0,"blend_mode":"Screen","Scale":3}})");
    ASSERT_TRUE(read);
    // std::get throws if the variant holds another kind, so this also checks the selection. The
    // reference points into read and must not be used after read is assigned again.
    const auto& overlay = std::get<GradientOverlayStyle>(*read);
    EXPECT_TRUE(overlay.Enabled);
    EXPECT_EQ(overlay.Opacity, 0.5f);
    EXPECT_EQ(overlay.Angle, 30.0f);
    EXPECT_EQ(overlay.BlendMode, "Screen");
    // Neither "size" nor the capitalised "Scale" is the key for this member, so it stays 0.
    EXPECT_EQ(overlay.Scale, 0.0f);
    EXPECT_FALSE(overlay.AlignWithLayer);
    EXPECT_FALSE(overlay.Gradient);

    read = Read(R"({"OuterGlow":{}})");
    const auto& glow = std::get<OuterGlowStyle>(*read);
    // Absent text reads as empty, whereas the drop shadow built in code above writes "Normal" for
    // its blend mode.
    EXPECT_EQ(glow.Technique, "");
    EXPECT_EQ(glow.Range, 0.0f);
    EXPECT_EQ(glow.BlendMode, "");
}

TEST(LayerStyleJson, VariantSelection) {
    // The first known key wins: Note is skipped although its value is no object, and Stroke after
    // Satin is ignored.
    auto read = Read(R"({"Note":1,"Satin":{"invert":true},"Stroke":{}})");
    ASSERT_TRUE(read);
    EXPECT_TRUE(std::get<SatinStyle>(*read).Invert);
    read = Read(R"({"Shadow":{},"InnerShadow":{"size":4}})");
    EXPECT_EQ(std::get<InnerShadowStyle>(*read).Size, 4.0f);
    // A null payload means no style and no error; a root object without a known key throws, as the
    // next test shows.
    EXPECT_FALSE(Read(R"({"DropShadow":null})"));
}

TEST(LayerStyleJson, ValuesOfTheWrongFormFail) {
    struct Case {
        const char* json;
        const char* message;  // empty: any JsonError
    };
    // A float must be a number in range: 1e39 is above the float maximum of about 3.4e38 and
    // throws, where an effect reads infinity for too large a number. A float pair needs exactly
    // two numbers and refuses null. A flag refuses 1.
    const Case cases[] = {
        {R"({"Note":1})", "Unknown LayerStyle variant"},
        {R"({})", "Unknown LayerStyle variant"},
        {R"([{"DropShadow":{}}])", "Expected externally-tagged style object"},
        {R"(null)", "Expected externally-tagged style object"},
        {R"({"DropShadow":{"opacity":"NaN"}})", ""},
        {R"({"DropShadow":{"opacity":1e39}})", ""},
        {R"({"DropShadow":{"color":{}}})", "Expected byte array"},
        {R"({"DropShadow":{"color":[1,"2",3,4]}})", "Expected number in byte array"},
        {R"({"DropShadow":{"color":[1.5,0,0,0]}})", ""},
        {R"({"PatternOverlay":{"phase":[1,2,3]}})", "Expected exactly two numbers in a float pair"},
        {R"({"PatternOverlay":{"phase":5}})", "Expected two-number array for a float pair"},
        {R"({"PatternOverlay":{"phase":null}})", "Expected two-number array for a float pair"},
        {R"({"Satin":{"contour":{"points":[[0,0],5]}}})", "Expected two-number array for a float pair"},
        {R"({"Satin":{"contour":{"points":{}}}})", "Expected array of float pairs"},
        {R"({"Stroke":{"gradient":{"color_stops":[[0]]}}})", ""},
        {R"({"Stroke":{"enabled":1}})", ""},
    };
    for (const Case& c : cases) {
        try {
            Read(c.json);
            ADD_FAILURE() << c.json;
        } catch (const JsonError& e) {
            // Another exception type is not caught here, so it leaves the loop and fails the test.
            if (*c.message) {
                EXPECT_STREQ(e.what(), c.message) << c.json;
            }
        }
    }
    // Bad Base64 in a colour is a plain format error.
    EXPECT_THROW(Read(R"({"DropShadow":{"color":"@@@@"}})"), FormatError);
}

TEST(LayerStyleJson, ColoursContoursAndStopsInTheirAcceptedForms) {
    auto read = Read(R"({"DropShadow":{"color":[256,-1,3,4],"opacity":1,"Opacity":0.5}})");
    const auto& drop = std::get<DropShadowStyle>(*read);
    // Bytes wrap, 256 to 0 and -1 to 255. The capitalised "Opacity" does not override the proper
    // key.
    EXPECT_EQ(drop.Color, (Rgba{0, 255, 3, 4}));
    EXPECT_EQ(drop.Opacity, 1.0f);

    // A colour may also be Base64; this text holds the four bytes 0, 0, 0, 255.
    read = Read(R"({"ColorOverlay":{"color":"AAAA/w=="}})");
    EXPECT_EQ(std::get<ColorOverlayStyle>(*read).Color, (Rgba{0, 0, 0, 255}));
    read = Read(R"({"ColorOverlay":{"color":[7,8]}})");
    EXPECT_EQ(std::get<ColorOverlayStyle>(*read).Color, (Rgba{7, 8, 0, 0})) << "short colours are padded";

    read = Read(R"({"Satin":{"contour":{"points":[[0,1]]}}})");
    ASSERT_TRUE(std::get<SatinStyle>(*read).Contour);
    EXPECT_EQ(std::get<SatinStyle>(*read).Contour->Name, "");
    // Null is accepted for a contour's name and points, though a null float pair is refused above.
    read = Read(R"({"Satin":{"contour":{"name":null,"points":null}}})");
    EXPECT_EQ(std::get<SatinStyle>(*read).Contour->Name, "");
    EXPECT_TRUE(std::get<SatinStyle>(*read).Contour->Points.empty());

    // An empty object stands for a zero stop. The array form needs both the position and its
    // value; the table above shows that a lone position throws.
    read = Read(R"({"Stroke":{"gradient":{"color_stops":[{},[4096,[1,2,3,4]]],"transparency_stops":[[7,9]]}}})");
    // Refers to the gradient that the style in read holds, so read must stay unchanged while this
    // is in use.
    const auto& gradient = *std::get<StrokeStyle>(*read).Gradient;
    ASSERT_EQ(gradient.ColorStops.size(), 2u);
    EXPECT_EQ(gradient.ColorStops[0], (GradientColorStop{0, {0, 0, 0, 0}}));
    EXPECT_EQ(gradient.ColorStops[1], (GradientColorStop{4096, {1, 2, 3, 4}}));
    EXPECT_EQ(gradient.TransparencyStops, (std::vector<GradientTransparencyStop>{{7, 9}}));
    EXPECT_EQ(gradient.Midpoint, 0.0f);
}

}  // namespace
}  // namespace zamo
