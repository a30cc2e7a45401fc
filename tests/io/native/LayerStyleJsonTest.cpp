#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>

#include "core/Errors.h"
#include "io/native/LayerStyleJson.h"
#include "io/native/ModelComparisons.h"
#include "io/native/NativeJsonTestSupport.h"

namespace zamo {
namespace {

using NativeJson::ReadStyle;
using NativeJson::WriteStyle;
using test::JsonOf;
using test::ExpectSameStyle;
using test::Parsed;

std::string StyleJson(const LayerStyle& style) {
    return JsonOf([&](JsonWriter& w) { WriteStyle(w, style); });
}

std::optional<LayerStyle> Read(const std::string& text) {
    Parsed json(text);
    return ReadStyle(json.Value(), json.Root());
}

ContourPtr Contour() {
    return std::make_shared<const ContourCurve>(ContourCurve{"Half Round", {{0, 0}, {0.5f, 0.75f}, {1, 0}}});
}

GradientPtr Gradient() {
    GradientDef g;
    g.ColorStops = {{0, {10, 20, 30, 255}}, {4096, {200, 100, 50, 128}}};
    g.ColorStopMidpoints = {35};
    g.TransparencyStops = {{0, 255}, {4096, 0}};
    g.TransparencyStopMidpoints = {50};
    g.Midpoint = 50;
    g.Angle = 90;
    g.Scale = 100;
    g.GradientType = 1;
    return std::make_shared<const GradientDef>(std::move(g));
}

std::vector<LayerStyle> EveryKind() {
    DropShadowStyle drop;
    drop.Enabled = true;
    drop.Opacity = 0.75f;
    drop.Angle = 120;
    drop.Distance = 5;
    drop.Spread = 10;
    drop.Size = 5;
    drop.Color = {0, 0, 0, 191};
    drop.BlendMode = "Multiply";
    drop.Noise = 3;
    drop.AntiAlias = true;
    drop.KnockOut = true;
    drop.Contour = Contour();

    InnerShadowStyle inner;
    inner.Opacity = 0.5f;
    inner.Angle = -30;
    inner.Distance = 2;
    inner.Spread = 4;
    inner.Size = 6;
    inner.Color = {1, 2, 3, 4};
    inner.BlendMode = "Linear Burn";
    inner.Noise = 1;
    inner.AntiAlias = true;
    inner.Contour = Contour();

    OuterGlowStyle outer;
    outer.Enabled = true;
    outer.Opacity = 0.8f;
    outer.Spread = 12;
    outer.Size = 20;
    outer.Color = {255, 255, 190, 255};
    outer.BlendMode = "Screen";
    outer.Technique = "Precise";
    outer.Range = 30;
    outer.Jitter = 7;
    outer.Noise = 2;
    outer.AntiAlias = true;
    outer.Reverse = true;
    outer.Contour = Contour();
    outer.Gradient = Gradient();

    InnerGlowStyle innerGlow;
    innerGlow.Opacity = 0.6f;
    innerGlow.Spread = 3;
    innerGlow.Size = 9;
    innerGlow.Color = {9, 8, 7, 6};
    innerGlow.Source = "Center";
    innerGlow.Technique = "Precise";
    innerGlow.Range = 75;
    innerGlow.Gradient = Gradient();

    BevelEmbossStyle bevel;
    bevel.Enabled = true;
    bevel.Depth = 100;
    bevel.Size = 7;
    bevel.Angle = 120;
    bevel.Altitude = 30;
    bevel.HighlightOpacity = 0.75f;
    bevel.ShadowOpacity = 0.5f;
    bevel.Direction = "Down";
    bevel.Style = "Pillow Emboss";
    bevel.Technique = "Chisel Hard";
    bevel.Soften = 2;
    bevel.HighlightColor = {255, 255, 255, 255};
    bevel.ShadowColor = {0, 0, 0, 255};
    bevel.Contour = "Cone";
    bevel.ContourCurve = Contour();
    bevel.AntiAliasGloss = true;
    bevel.ContourRange = 60;
    bevel.UseShape = true;
    bevel.UseTexture = true;
    bevel.TextureInvert = true;
    bevel.TextureAlign = false;
    bevel.TextureScale = 50;
    bevel.TextureDepth = -100;
    bevel.TexturePatternId = "pat-1";
    bevel.TexturePatternName = "Bubbles";
    bevel.TexturePhase = {0.5f, 2};

    SatinStyle satin;
    satin.Enabled = true;
    satin.Opacity = 0.5f;
    satin.Angle = 19;
    satin.Distance = 11;
    satin.Size = 14;
    satin.Color = {20, 0, 40, 255};
    satin.Invert = true;
    satin.BlendMode = "Multiply";
    satin.AntiAlias = true;
    satin.Contour = Contour();

    ColorOverlayStyle color;
    color.Enabled = true;
    color.Opacity = 1;
    color.Color = {255, 0, 0, 255};
    color.BlendMode = "Overlay";

    GradientOverlayStyle gradient;
    gradient.Enabled = true;
    gradient.Opacity = 0.9f;
    gradient.BlendMode = "Soft Light";
    gradient.Angle = 45;
    gradient.Scale = 80;
    gradient.GradientType = 2;
    gradient.OffsetHorizontal = 10;
    gradient.OffsetVertical = -5;
    gradient.Reverse = true;
    gradient.AlignWithLayer = false;
    gradient.Dither = true;
    gradient.Gradient = Gradient();

    PatternOverlayStyle pattern;
    pattern.Opacity = 0.4f;
    pattern.BlendMode = "Hard Light";
    pattern.Scale = 50;
    pattern.PatternName = "Clouds";
    pattern.PatternId = "uuid-7";
    pattern.Angle = 15;
    pattern.AlignWithLayer = false;
    pattern.Phase = {3, -4.25f};

    StrokeStyle stroke;
    stroke.Enabled = true;
    stroke.Size = 3;
    stroke.Position = "Outside";
    stroke.Opacity = 1;
    stroke.Color = {0, 128, 255, 255};
    stroke.BlendMode = "Normal";
    stroke.FillType = "Gradient";
    stroke.Gradient = Gradient();
    stroke.PatternName = "Dots";
    stroke.Scale = 120;
    stroke.Angle = 30;

    return {drop, inner, outer, innerGlow, bevel, satin, color, gradient, pattern, stroke};
}

TEST(LayerStyleJson, EveryKindKeepsEveryMember) {
    for (const LayerStyle& style : EveryKind()) {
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
    EXPECT_EQ(text.rfind(R"({"BevelEmboss":{"depth":100.0,"size":0.0,)", 0), 0u) << text;
    EXPECT_NE(text.find(R"("highlight_color":[255,255,255,255])"), std::string::npos);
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
    const auto& overlay = std::get<GradientOverlayStyle>(*read);
    EXPECT_TRUE(overlay.Enabled);
    EXPECT_EQ(overlay.Opacity, 0.5f);
    EXPECT_EQ(overlay.Angle, 30.0f);
    EXPECT_EQ(overlay.BlendMode, "Screen");
    EXPECT_EQ(overlay.Scale, 0.0f);
    EXPECT_FALSE(overlay.AlignWithLayer);
    EXPECT_FALSE(overlay.Gradient);

    read = Read(R"({"OuterGlow":{}})");
    const auto& glow = std::get<OuterGlowStyle>(*read);
    EXPECT_EQ(glow.Technique, "");
    EXPECT_EQ(glow.Range, 0.0f);
    EXPECT_EQ(glow.BlendMode, "");
}

TEST(LayerStyleJson, VariantSelection) {
    auto read = Read(R"({"Note":1,"Satin":{"invert":true},"Stroke":{}})");
    ASSERT_TRUE(read);
    EXPECT_TRUE(std::get<SatinStyle>(*read).Invert);
    read = Read(R"({"Shadow":{},"InnerShadow":{"size":4}})");
    EXPECT_EQ(std::get<InnerShadowStyle>(*read).Size, 4.0f);
    EXPECT_FALSE(Read(R"({"DropShadow":null})"));
}

TEST(LayerStyleJson, ValuesOfTheWrongFormFail) {
    struct Case {
        const char* json;
        const char* message;  // empty: any JsonError
    };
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
    EXPECT_EQ(drop.Color, (Rgba{0, 255, 3, 4}));
    EXPECT_EQ(drop.Opacity, 1.0f);

    read = Read(R"({"ColorOverlay":{"color":"AAAA/w=="}})");
    EXPECT_EQ(std::get<ColorOverlayStyle>(*read).Color, (Rgba{0, 0, 0, 255}));
    read = Read(R"({"ColorOverlay":{"color":[7,8]}})");
    EXPECT_EQ(std::get<ColorOverlayStyle>(*read).Color, (Rgba{7, 8, 0, 0})) << "short colours are padded";

    read = Read(R"({"Satin":{"contour":{"points":[[0,1]]}}})");
    ASSERT_TRUE(std::get<SatinStyle>(*read).Contour);
    EXPECT_EQ(std::get<SatinStyle>(*read).Contour->Name, "");
    read = Read(R"({"Satin":{"contour":{"name":null,"points":null}}})");
    EXPECT_EQ(std::get<SatinStyle>(*read).Contour->Name, "");
    EXPECT_TRUE(std::get<SatinStyle>(*read).Contour->Points.empty());

    read = Read(R"({"Stroke":{"gradient":{"color_stops":[{},[4096,[1,2,3,4]]],"transparency_stops":[[7,9]]}}})");
    const auto& gradient = *std::get<StrokeStyle>(*read).Gradient;
    ASSERT_EQ(gradient.ColorStops.size(), 2u);
    EXPECT_EQ(gradient.ColorStops[0], (GradientColorStop{0, {0, 0, 0, 0}}));
    EXPECT_EQ(gradient.ColorStops[1], (GradientColorStop{4096, {1, 2, 3, 4}}));
    EXPECT_EQ(gradient.TransparencyStops, (std::vector<GradientTransparencyStop>{{7, 9}}));
    EXPECT_EQ(gradient.Midpoint, 0.0f);
}

}  // namespace
}  // namespace zamo
