/*
 * Checks how layer effects are written to JSON and read back. EffectJson and Read wrap the two
 * directions, and several tests chain them: build an effect, write it, read it, then compare
 * contents or the text of a second write. One test walks the effect's property list and changes
 * the values through OtherValue, so a property added to that list is covered once its type has a
 * branch there. The others pin accepted spellings, defaults and the inputs that throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "core/Errors.h"
#include "io/native/LayerEffectJson.h"
#include "io/native/ModelComparisons.h"
#include "io/native/NativeJsonTestSupport.h"

namespace zamo {
namespace {

using NativeJson::ReadEffect;
using NativeJson::WriteEffect;
using test::ExpectSameEffect;
using test::JsonOf;
using test::Parsed;

std::string EffectJson(const LayerEffect& effect) {
    return JsonOf([&](JsonWriter& w) { WriteEffect(w, effect); });
}

// The parsed document is destroyed on return, so the effect must not refer to it.
std::shared_ptr<LayerEffect> Read(const std::string& text) {
    Parsed json(text);
    return ReadEffect(json.Value(), json.Root());
}

ContourPtr MakeContour(std::string name, float y) {
    return std::make_shared<const ContourCurve>(ContourCurve{std::move(name), {{0, 0}, {0.5f, y}, {1, 1}}});
}

GradientPtr MakeGradient() {
    GradientDef g;
    g.ColorStops = {{0, {1, 2, 3, 255}}, {4096, {250, 251, 252, 253}}};
    // There is one midpoint for two colour stops but two for two transparency stops, so each list
    // has to survive with its own length.
    g.ColorStopMidpoints = {40};
    g.TransparencyStops = {{0, 255}, {2048, 7}};
    g.TransparencyStopMidpoints = {50, 60};
    g.Midpoint = 25.5f;
    g.Angle = -45;
    g.Scale = 150;
    g.GradientType = 2;
    return std::make_shared<const GradientDef>(std::move(g));
}

// A value of the property's type that differs from a new effect's.
template <typename T>
T OtherValue(const T& current, int index) {
    if constexpr (std::is_same_v<T, float>) {
        // The index spreads the numbers, so two swapped keys show up. A property at 0 with index 3
        // becomes 4.25, which a float holds exactly.
        return current + 1.25f + static_cast<float>(index);
    } else if constexpr (std::is_same_v<T, bool>) {
        return !current;
    } else if constexpr (std::is_same_v<T, Rgba>) {
        return Rgba{static_cast<uint8_t>(index), 200, 7, 99};
    } else if constexpr (std::is_same_v<T, BlendMode>) {
        return current == BlendMode::ColorDodge ? BlendMode::HardMix : BlendMode::ColorDodge;
    } else if constexpr (std::is_enum_v<T>) {
        // Gives 1, or 2 when the property already stands at 1, so the value changes in both cases.
        return static_cast<T>(static_cast<int32_t>(current) == 1 ? 2 : 1);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return -5 - index;
    } else if constexpr (std::is_same_v<T, std::string>) {
        // The accented letter checks that text outside ASCII survives.
        return "v\u00e9" + std::to_string(index);
    } else if constexpr (std::is_same_v<T, ContourPtr>) {
        return MakeContour("c" + std::to_string(index), 0.25f);
    } else if constexpr (std::is_same_v<T, GradientPtr>) {
        return MakeGradient();
    } else {
        // The condition depends on T, so it is checked only when no branch above matched: a
        // property of a new type stops the build here until it gets a branch.
        static_assert(std::is_same_v<T, PixelSourcePtr>);
        return std::make_shared<const EffectPixelSource>(EffectPixelSource{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1});
    }
}

TEST(LayerEffectJson, DropShadowIsWrittenExactlyAsStored) {
    LayerEffect shadow;
    shadow.SetKind("DropShadow");
    shadow.SetEnabled(true);
    shadow.SetBlendMode(BlendMode::Multiply);
    shadow.SetColor({0, 0, 0, 255});
    shadow.SetOpacity(0.75f);
    shadow.SetAngle(120);
    shadow.SetDistance(5);
    shadow.SetSpread(0);
    shadow.SetSize(10);
    shadow.SetNoise(0);
    EXPECT_EQ(EffectJson(shadow), test::FixtureText("native/drop-shadow-effect.json"));
}

TEST(LayerEffectJson, EveryPropertyOfEveryKindSurvives) {
    // Each kind with every property changed from a new effect's value: the
    // kind's own keys and the extra keys together carry all of them, and a
    // contour comes back where it was.
    for (std::string kind : {"DropShadow", "InnerShadow", "OuterGlow", "InnerGlow", "BevelEmboss", "Satin",
                             "ColorOverlay", "GradientOverlay", "PatternOverlay", "Stroke", "Extrude3D", "Custom"}) {
        LayerEffect effect;
        effect.SetKind(kind);
        int index = 0;
        // The visitor hands over a getter and a setter as member pointers; the lambda is generic
        // because the property types differ.
        LayerEffect::VisitProperties([&](std::string_view name, auto get, auto set) {
            // The kind is already set and selects the JSON key; a made-up string here would lose
            // the kind under test.
            if (name == "Kind") return;
            auto value = OtherValue((effect.*get)(), index++);
            (effect.*set)(std::move(value));
        });
        const std::string text = EffectJson(effect);
        // Reading makes new contour and gradient objects, so contents are compared, not pointers.
        ExpectSameEffect(effect, *Read(text));
        // Read again from its own output: the form is stable.
        EXPECT_EQ(EffectJson(*Read(text)), text) << kind;
    }
}

TEST(LayerEffectJson, ContoursComeBackInTheirOwnSlots) {
    LayerEffect glow;
    glow.SetKind("OuterGlow");
    glow.SetContour(MakeContour("Cone", 1));
    auto read = Read(EffectJson(glow));
    ASSERT_TRUE(read->Contour());
    EXPECT_EQ(read->Contour()->Name, "Cone");
    // For an outer glow the contour stays in the ordinary slot; for a bevel, below, the same key
    // means the gloss contour.
    EXPECT_FALSE(read->GlossContour());

    LayerEffect bevel;
    bevel.SetKind("BevelEmboss");
    bevel.SetGlossContour(MakeContour("Ring", 0));
    bevel.SetContour(MakeContour("Cove", 1));
    const std::string text = EffectJson(bevel);
    // Under a bevel "contour" holds the gloss contour, Ring, so Cove has to travel under a key of
    // its own.
    EXPECT_NE(text.find(R"("contour":{"name":"Ring")"), std::string::npos) << text;
    read = Read(text);
    ASSERT_TRUE(read->GlossContour() && read->Contour());
    EXPECT_EQ(read->GlossContour()->Name, "Ring");
    EXPECT_EQ(read->Contour()->Name, "Cove");

    // Files whose bevel carries its one contour under "contour" read it as the gloss contour.
    read = Read(R"({"BevelEmboss":{"contour":{"name":"Old","points":[[0,0],[1,1]]}}})");
    ASSERT_TRUE(read->GlossContour());
    EXPECT_EQ(read->GlossContour()->Name, "Old");
    EXPECT_FALSE(read->Contour());
}

TEST(LayerEffectJson, UnknownKindKeepsItsName) {
    LayerEffect effect;
    effect.SetKind("Unknown");
    EXPECT_EQ(EffectJson(effect), R"({"Unknown":{"enabled":false}})");
    // The first key names the kind even when it is not a known one, and DropShadow after it is
    // ignored. The style and adjustment readers instead skip unknown keys.
    auto read = Read(R"({"Unknown":{"opacity":0.5},"DropShadow":{"opacity":1}})");
    EXPECT_EQ(read->Kind(), "Unknown");
    // Opacity is read even under an unknown kind, and absent keys keep a new effect's values, such
    // as Screen for the highlight blend.
    EXPECT_EQ(read->Opacity(), 0.5f);
    EXPECT_EQ(read->Size(), 0.0f);
    EXPECT_EQ(read->HighlightBlend(), BlendMode::Screen);
}

TEST(LayerEffectJson, KeysOfAnotherKindOrFormLeaveTheNewEffectsValues) {
    struct Case {
        const char* json;
        std::function<bool(const LayerEffect&)> check;
    };
    // Keys and enum names match by exact case. A string leaves the opacity at 0, while a number
    // beyond float range becomes infinite. Digits in a string do work for position, but not for
    // source, where "1" leaves 0. A whole number there keeps its low 32 bits, so 4294967297, which
    // is 2^32 + 1, reads as 1.
    const Case cases[] = {
        {R"({"DropShadow":{"Opacity":0.5}})", [](const LayerEffect& e) { return e.Opacity() == 0; }},
        {R"({"DropShadow":{"opacity":"0.5"}})", [](const LayerEffect& e) { return e.Opacity() == 0; }},
        {R"({"DropShadow":{"opacity":1e300}})", [](const LayerEffect& e) { return std::isinf(e.Opacity()); }},
        {R"({"Stroke":{"position":"outside"}})",
         [](const LayerEffect& e) { return e.Position() == StrokePosition::Inside; }},
        {R"({"Stroke":{"position":"Outside"}})",
         [](const LayerEffect& e) { return e.Position() == StrokePosition::Outside; }},
        {R"({"Stroke":{"position":"2"}})",
         [](const LayerEffect& e) { return e.Position() == StrokePosition::Outside; }},
        {R"({"BevelEmboss":{"style":"emboss"}})",
         [](const LayerEffect& e) { return e.Style() == BevelStyle::InnerBevel; }},
        {R"({"BevelEmboss":{"style":"Emboss"}})", [](const LayerEffect& e) { return e.Style() == BevelStyle::Emboss; }},
        {R"({"DropShadow":{"color":[255,0,0]}})",
         [](const LayerEffect& e) {
             // Three components are not taken as a colour, so the whole value is passed over.
             return e.Color() == Rgba{0, 0, 0, 0};
         }},
        {R"({"DropShadow":{"color":[256,-1,0,1]}})",
         [](const LayerEffect& e) {
             // With four components each keeps its low eight bits: 256 gives 0 and -1 gives 255.
             return e.Color() == Rgba{0, 255, 0, 1};
         }},
        {R"({"DropShadow":{"blend_mode":"LinearDodge","highlight_blend":"Bright"}})",
         [](const LayerEffect& e) {
             // An unrecognised blend name gives Normal, not the Screen that a new effect has for
             // its highlight.
             return e.BlendMode() == BlendMode::LinearDodge && e.HighlightBlend() == BlendMode::Normal;
         }},
        {R"({"DropShadow":{"blend_mode":"Linear Dodge"}})",
         [](const LayerEffect& e) { return e.BlendMode() == BlendMode::LinearDodge; }},
        {R"({"InnerGlow":{"source":"1"}})", [](const LayerEffect& e) { return e.Source() == 0; }},
        {R"({"InnerGlow":{"source":4294967297}})", [](const LayerEffect& e) { return e.Source() == 1; }},
        {R"({"DropShadow":{"light_x":3,"pattern_id":"p"}})",
         [](const LayerEffect& e) { return e.LightX() == 3 && e.PatternId() == "p"; }},
        {R"({"GradientOverlay":{"gradient":null,"contour":5}})",
         [](const LayerEffect& e) { return !e.Gradient() && !e.Contour(); }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.check(*Read(c.json))) << c.json;
}

TEST(LayerEffectJson, MalformedElementsFail) {
    struct Case {
        const char* json;
        const char* message;  // empty: any JsonError
    };
    const Case jsonErrors[] = {
        {R"({})", "Unknown LayerEffect variant"},
        {R"([])", "Expected externally-tagged effect object"},
        {R"("DropShadow")", "Expected externally-tagged effect object"},
        {R"({"DropShadow":5})", ""},
        {R"({"GradientOverlay":{"gradient":{"midpoint":"x"}}})", ""},
    };
    for (const Case& c : jsonErrors) {
        try {
            Read(c.json);
            ADD_FAILURE() << c.json;
        } catch (const JsonError& e) {
            if (*c.message) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
    // A fraction in a four-part colour or in source is an error, unlike the short colour above,
    // which is ignored. EXPECT_THROW also accepts types derived from FormatError.
    for (const char* json : {R"({"DropShadow":{"color":[255,0,0,0.5]}})", R"({"InnerGlow":{"source":1.5}})"})
        EXPECT_THROW(Read(json), FormatError) << json;
}

// A noise gradient keeps its settings in the document; a gradient of stops
// writes no noise entry, and a document without one reads no noise.
TEST(LayerEffectJson, NoiseGradientsKeepTheirSettings) {
    auto gradient = std::make_shared<GradientDef>();
    gradient->GradientType = 1;
    GradientNoise noise;
    // The model is saved as its number, 2 for Lab as the text below shows, so renumbering the enum
    // would change what saved files mean.
    noise.Seed = -42, noise.Roughness = 1500, noise.Model = GradientNoiseModel::Lab;
    noise.Minimum = {1, 2, 3, 4}, noise.Maximum = {96, 97, 98, 99};
    noise.RestrictColors = true, noise.AddTransparency = true;
    gradient->Noise = noise;
    LayerEffect stroke;
    stroke.SetKind("Stroke");
    stroke.SetGradient(gradient);
    const std::string text = EffectJson(stroke);
    // The closing braces are part of the match: noise must be the last entry of the gradient.
    EXPECT_NE(text.find(R"("gradient_type":1,"noise":{"seed":-42,"roughness":1500,"model":2,)"
                        R"("minimum":[1,2,3,4],"maximum":[96,97,98,99],"restrict_colors":true,)"
                        R"("add_transparency":true}})"),
              std::string::npos)
        << text;
    const auto read = Read(text);
    ASSERT_TRUE(read->Gradient() && read->Gradient()->Noise);
    EXPECT_EQ(*read->Gradient()->Noise, noise);
    EXPECT_EQ(EffectJson(*read), text);

    // This gradient has no noise, and its text must not hold the key at all, not even with null.
    stroke.SetGradient(MakeGradient());
    EXPECT_EQ(EffectJson(stroke).find("noise"), std::string::npos);
    EXPECT_FALSE(Read(EffectJson(stroke))->Gradient()->Noise);
    // Settings left out keep the defaults of a new noise gradient.
    const auto partial = Read(R"({"Stroke":{"gradient":{"noise":{"seed":9}}}})");
    ASSERT_TRUE(partial->Gradient() && partial->Gradient()->Noise);
    GradientNoise expected;
    expected.Seed = 9;
    EXPECT_EQ(*partial->Gradient()->Noise, expected);
}

TEST(LayerEffectJson, NonFiniteNumbersAndAbsentGradientsAreWrittenSafely) {
    LayerEffect overlay;
    overlay.SetKind("GradientOverlay");
    overlay.SetOpacity(std::numeric_limits<float>::quiet_NaN());
    overlay.SetAngle(std::numeric_limits<float>::infinity());
    // JSON has no number form for NaN or infinity, so both are written as 0.0 and the text can
    // still be parsed. The absent gradient is written as null and reads back as none.
    EXPECT_EQ(EffectJson(overlay),
              R"({"GradientOverlay":{"enabled":false,"blend_mode":"Normal","opacity":0.0,"angle":0.0,)"
              R"("scale":0.0,"gradient":null}})");
    EXPECT_FALSE(Read(EffectJson(overlay))->Gradient());

    // A contour point that is not finite cannot make the save fail.
    LayerEffect shadow;
    shadow.SetContour(
        std::make_shared<const ContourCurve>(ContourCurve{"n", {{std::numeric_limits<float>::quiet_NaN(), 1}}}));
    // Just the NaN coordinate becomes 0.0; the point stays, with its 1 unchanged.
    EXPECT_NE(EffectJson(shadow).find(R"("points":[[0.0,1]])"), std::string::npos);
}

}  // namespace
}  // namespace zamo
