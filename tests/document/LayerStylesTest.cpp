/*
 * Exercises the layer style records and the StyleLabels functions that turn their text fields into
 * enumerations and back. Each record exposes its members as a tuple through Tie(); equality and
 * hashing work by value, except that contours and gradients count by identity. LayerStyle wraps a
 * record of any kind, and the kind takes part in the comparison. Shadow supplies a filled record
 * from which the equality tests change one field at a time. The label tests pin how strictly each
 * field is matched and what an unknown label falls back to.
 */
#include <gtest/gtest.h>

#include <limits>
#include <variant>

#include "document/Contours.h"
#include "document/LayerStyles.h"
#include "document/StyleLabels.h"

namespace zamo {
namespace {

using Value = std::variant<std::string, float, bool, Rgba>;

// One default to check. The variants are equal only when they hold the same type as well as the
// same value, so the expected side has to be written in the field's own type: 50.0f for a float,
// std::string for a label.
struct DefaultRow {
    const char* what;
    Value actual;
    Value expected;
};

TEST(LayerStylesTest, Defaults) {
    const Rgba transparent{0, 0, 0, 0};
    const DropShadowStyle drop;
    const OuterGlowStyle outer;
    const InnerGlowStyle inner;
    const BevelEmbossStyle bevel;
    const GradientOverlayStyle gradient;
    const PatternOverlayStyle pattern;
    const StrokeStyle stroke;
    // Choices such as Technique and Position are kept as text in the records, not as enumerations.
    // Numeric fields are not all zero at the start: scales and depth begin at 100 and the glow
    // range at 50, while the stroke's opacity begins at 0.
    const DefaultRow rows[] = {
        {"drop shadow Enabled", drop.Enabled, false},
        {"drop shadow BlendMode", drop.BlendMode, std::string("Normal")},
        {"drop shadow Color", drop.Color, transparent},
        {"outer glow Technique", outer.Technique, std::string("Softer")},
        {"outer glow Range", outer.Range, 50.0f},
        {"inner glow Source", inner.Source, std::string("Edge")},
        {"bevel Style", bevel.Style, std::string("Inner Bevel")},
        {"bevel Technique", bevel.Technique, std::string("Smooth")},
        {"bevel Direction", bevel.Direction, std::string("Up")},
        {"bevel HighlightBlendMode", bevel.HighlightBlendMode, std::string("Screen")},
        {"bevel ShadowBlendMode", bevel.ShadowBlendMode, std::string("Multiply")},
        {"bevel HighlightColor", bevel.HighlightColor, transparent},
        {"bevel ShadowColor", bevel.ShadowColor, transparent},
        {"bevel TextureScale", bevel.TextureScale, 100.0f},
        {"bevel TextureDepth", bevel.TextureDepth, 100.0f},
        {"bevel TextureAlign", bevel.TextureAlign, true},
        {"bevel Contour", bevel.Contour, std::string("")},
        {"gradient overlay AlignWithLayer", gradient.AlignWithLayer, true},
        {"pattern overlay AlignWithLayer", pattern.AlignWithLayer, true},
        {"stroke Position", stroke.Position, std::string("Center")},
        {"stroke FillType", stroke.FillType, std::string("Color")},
        {"stroke Scale", stroke.Scale, 100.0f},
        {"stroke Opacity", stroke.Opacity, 0.0f},
    };
    for (const DefaultRow& row : rows) EXPECT_EQ(row.actual, row.expected) << row.what;
    // In the bevel record Contour is text, and the curves are these two separate members, null at
    // first. In DropShadowStyle the member named Contour is itself the shared curve.
    EXPECT_FALSE(bevel.ContourCurve);
    EXPECT_FALSE(bevel.ShapeContour);
    EXPECT_FALSE(outer.Gradient);
    EXPECT_EQ(bevel.TexturePhase, (PointF{0, 0}));
}

// A member added to a record has to be added to its Tie() and to the number here. The expressions
// inside decltype are not evaluated, so the counts are compile-time constants and no record is
// built for them.
TEST(LayerStylesTest, EqualityCoversEveryMember) {
    // The member counts of the record tables, Enabled included: a member left
    // out of the comparison would be missing here.
    EXPECT_EQ(std::tuple_size_v<decltype(DropShadowStyle{}.Tie())>, 12u);
    EXPECT_EQ(std::tuple_size_v<decltype(InnerShadowStyle{}.Tie())>, 11u);
    EXPECT_EQ(std::tuple_size_v<decltype(OuterGlowStyle{}.Tie())>, 14u);
    EXPECT_EQ(std::tuple_size_v<decltype(InnerGlowStyle{}.Tie())>, 15u);
    EXPECT_EQ(std::tuple_size_v<decltype(BevelEmbossStyle{}.Tie())>, 29u);
    EXPECT_EQ(std::tuple_size_v<decltype(SatinStyle{}.Tie())>, 10u);
    EXPECT_EQ(std::tuple_size_v<decltype(ColorOverlayStyle{}.Tie())>, 4u);
    EXPECT_EQ(std::tuple_size_v<decltype(GradientOverlayStyle{}.Tie())>, 12u);
    EXPECT_EQ(std::tuple_size_v<decltype(PatternOverlayStyle{}.Tie())>, 9u);
    EXPECT_EQ(std::tuple_size_v<decltype(StrokeStyle{}.Tie())>, 15u);
}

// Builds a new record on each call. Spread and Contour keep their defaults, which the negative
// zero and contour tests below rely on.
DropShadowStyle Shadow() {
    DropShadowStyle s;
    s.Enabled = true;
    s.Opacity = 0.75f;
    s.Angle = 120;
    s.Distance = 5;
    s.Size = 8;
    s.Color = {0, 0, 0, 255};
    s.BlendMode = "Multiply";
    return s;
}

TEST(LayerStylesTest, ValueEquality) {
    // Colours are values, so records made separately with the same bytes are
    // equal; that is our choice, not a shared array.
    EXPECT_EQ(Shadow(), Shadow());
    // Equal records must have equal hashes, or a hashed container would lose them. The NaN and
    // negative zero cases below are where a hash over the raw bits could break this rule.
    EXPECT_EQ(Shadow().Hash(), Shadow().Hash());

    DropShadowStyle nan = Shadow();
    // Under the plain float comparison a record holding NaN would differ from its own copy. Here
    // two NaNs count as equal.
    nan.Opacity = std::numeric_limits<float>::quiet_NaN();
    const DropShadowStyle nanCopy = nan;
    EXPECT_EQ(nan, nanCopy);
    EXPECT_EQ(nan.Hash(), nanCopy.Hash());

    DropShadowStyle negativeZero = Shadow();
    // -0 and 0 compare equal but differ in the sign bit, so the hash has to treat them as one
    // value.
    negativeZero.Spread = -0.0f;
    EXPECT_EQ(negativeZero, Shadow());
    EXPECT_EQ(negativeZero.Hash(), Shadow().Hash());

    DropShadowStyle other = Shadow();
    // A single step in one colour byte is enough to make the records differ. The record is rebuilt
    // before each further change, so each check rests on one field.
    other.Color = {0, 0, 1, 255};
    EXPECT_NE(other, Shadow());
    other = Shadow();
    // Blend mode names are compared with their case, unlike the labels that StyleLabels reads
    // without regard to case.
    other.BlendMode = "multiply";
    EXPECT_NE(other, Shadow());
    other = Shadow();
    other.Enabled = false;
    EXPECT_NE(other, Shadow());
}

TEST(LayerStylesTest, ContoursAndGradientsCompareByIdentity) {
    DropShadowStyle a = Shadow();
    a.Contour = Contours::LinearContour("Cone");
    DropShadowStyle b = Shadow();
    // A second call with the same name returns another object, so the two records differ although
    // their curves are alike.
    b.Contour = Contours::LinearContour("Cone");
    EXPECT_NE(a, b);  // equal content, different objects
    const DropShadowStyle copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_EQ(copy.Contour, a.Contour);  // the copy shares the contour
    EXPECT_EQ(copy.Hash(), a.Hash());

    StrokeStyle stroke;
    stroke.Gradient = std::make_shared<const GradientDef>(GradientDef::BlackToWhite());
    // Copying the record copies the pointer, so both share one gradient and are equal until one is
    // given a gradient object of its own.
    StrokeStyle sameGradient = stroke;
    EXPECT_EQ(sameGradient, stroke);
    sameGradient.Gradient = std::make_shared<const GradientDef>(GradientDef::BlackToWhite());
    EXPECT_NE(sameGradient, stroke);
}

TEST(LayerStylesTest, RecordsOfDifferentKindsAreNeverEqual) {
    const LayerStyle drop = DropShadowStyle{};
    const LayerStyle innerShadow = InnerShadowStyle{};
    EXPECT_NE(drop, innerShadow);
    // Both records are in their default state, so the kind has to enter the hash for these two to
    // differ.
    EXPECT_NE(Hash(drop), Hash(innerShadow));
    EXPECT_EQ(LayerStyle(Shadow()), LayerStyle(Shadow()));
    EXPECT_EQ(Hash(LayerStyle(Shadow())), Hash(LayerStyle(Shadow())));
}

TEST(LayerStylesTest, PatternIsLookedUpUnderItsNameWhenItHasNoId) {
    PatternOverlayStyle pattern;
    pattern.PatternName = "Bricks";
    // Without an id the name serves as the key. Once an id is set it wins, and the name is ignored
    // although it is still there.
    EXPECT_EQ(pattern.EffectivePatternId(), "Bricks");
    pattern.PatternId = "a1b2";
    EXPECT_EQ(pattern.EffectivePatternId(), "a1b2");
}

TEST(StyleLabelsTest, CaseInsensitiveChoices) {
    // The whole label has to match: a shorter word or a leading space is refused. A Unicode case
    // fold would map the long s to a plain s and accept the last row.
    const std::pair<std::string_view, bool> softer[] = {
        {"Softer", true},
        {"SOFTER", true},
        {"softer", true},
        {"Precise", false},
        {"Soft", false},
        {" Softer", false},
        {"", false},
        {"\xC5\xBF"
         "ofter",
         false},  // long s: only ASCII letters fold
    };
    for (const auto& [label, expected] : softer) EXPECT_EQ(StyleLabels::IsSofterTechnique(label), expected) << label;

    // An unknown label simply gives false, so the spelling "Centre" is treated like "Edge".
    const std::pair<std::string_view, bool> center[] = {
        {"Center", true}, {"center", true}, {"CENTER", true}, {"Centre", false}, {"Edge", false}};
    for (const auto& [label, expected] : center) EXPECT_EQ(StyleLabels::IsCenterSource(label), expected) << label;

    // Down is recognised in any case; everything else, the empty label included, gives Up.
    const std::pair<std::string_view, Direction> directions[] = {{"Down", Direction::Down},   {"down", Direction::Down},
                                                                 {"DOWN", Direction::Down},   {"Up", Direction::Up},
                                                                 {"sideways", Direction::Up}, {"", Direction::Up}};
    for (const auto& [label, expected] : directions)
        EXPECT_EQ(StyleLabels::DirectionFromLabel(label), expected) << label;
}

TEST(StyleLabelsTest, SpaceFreeBevelLabels) {
    // Spaces are dropped before the comparison, wherever they stand, but case still counts. "
    // Stroke  Emboss " becomes "StrokeEmboss" and matches, while "outer bevel" becomes
    // "outerbevel", matches nothing and falls back to InnerBevel.
    const std::pair<std::string_view, BevelStyle> styles[] = {
        {"Inner Bevel", BevelStyle::InnerBevel},
        {"InnerBevel", BevelStyle::InnerBevel},
        {"Outer Bevel", BevelStyle::OuterBevel},
        {"OuterBevel", BevelStyle::OuterBevel},
        {"outer bevel", BevelStyle::InnerBevel},
        {"Emboss", BevelStyle::Emboss},
        {"emboss", BevelStyle::InnerBevel},
        {"Pillow Emboss", BevelStyle::PillowEmboss},
        {" Stroke  Emboss ", BevelStyle::StrokeEmboss},
        {"", BevelStyle::InnerBevel},
    };
    for (const auto& [label, expected] : styles) EXPECT_EQ(StyleLabels::BevelStyleFromLabel(label), expected) << label;

    // Same matching as for the bevel styles, with Smooth as the fallback. "Precise" is a glow
    // technique label and is unknown to this function.
    const std::pair<std::string_view, Technique> techniques[] = {
        {"Smooth", Technique::Smooth},         {"Chisel Hard", Technique::ChiselHard},
        {"ChiselSoft", Technique::ChiselSoft}, {"chisel hard", Technique::Smooth},
        {"Precise", Technique::Smooth},
    };
    for (const auto& [label, expected] : techniques)
        EXPECT_EQ(StyleLabels::TechniqueFromLabel(label), expected) << label;
}

TEST(StyleLabelsTest, ExactStrokeLabels) {
    // Neither spaces nor case are forgiven here: " Inside" and "inside" both fall back to Center,
    // which is also the default position of StrokeStyle.
    const std::pair<std::string_view, StrokePosition> positions[] = {
        {"Inside", StrokePosition::Inside}, {"Outside", StrokePosition::Outside}, {"Center", StrokePosition::Center},
        {"inside", StrokePosition::Center}, {" Inside", StrokePosition::Center},  {"", StrokePosition::Center}};
    for (const auto& [label, expected] : positions)
        EXPECT_EQ(StyleLabels::StrokePositionFromLabel(label), expected) << label;

    // The fallback is Color, again the default of the record.
    const std::pair<std::string_view, StrokeFillType> fills[] = {{"Color", StrokeFillType::Color},
                                                                 {"Gradient", StrokeFillType::Gradient},
                                                                 {"Pattern", StrokeFillType::Pattern},
                                                                 {"gradient", StrokeFillType::Color},
                                                                 {"Colour", StrokeFillType::Color}};
    for (const auto& [label, expected] : fills)
        EXPECT_EQ(StyleLabels::StrokeFillTypeFromLabel(label), expected) << label;
}

TEST(StyleLabelsTest, WrittenNamesReadBack) {
    // Covers the values 0 to 4. An enumerator added to BevelStyle needs a higher bound here, or
    // its name goes unchecked.
    for (int v = 0; v < 5; ++v) {
        const auto style = static_cast<BevelStyle>(v);
        EXPECT_EQ(StyleLabels::BevelStyleFromLabel(StyleLabels::Name(style)), style);
    }
    // Technique, StrokePosition and StrokeFillType are all checked over the values 0 to 2, so one
    // loop serves the three.
    for (int v = 0; v < 3; ++v) {
        const auto technique = static_cast<Technique>(v);
        EXPECT_EQ(StyleLabels::TechniqueFromLabel(StyleLabels::Name(technique)), technique);
        EXPECT_EQ(StyleLabels::StrokePositionFromLabel(StyleLabels::Name(static_cast<StrokePosition>(v))),
                  static_cast<StrokePosition>(v));
        EXPECT_EQ(StyleLabels::StrokeFillTypeFromLabel(StyleLabels::Name(static_cast<StrokeFillType>(v))),
                  static_cast<StrokeFillType>(v));
    }
    // Down is the telling case: Up is the fallback, so even an unreadable name would read back as
    // Up.
    EXPECT_EQ(StyleLabels::DirectionFromLabel(StyleLabels::Name(Direction::Down)), Direction::Down);
    // Names are written without spaces. They still read back because the bevel reader drops spaces
    // from its input.
    EXPECT_EQ(StyleLabels::Name(BevelStyle::PillowEmboss), "PillowEmboss");
    EXPECT_EQ(StyleLabels::Name(StrokePosition::Outside), "Outside");

    // Values outside an enumeration are written as the field's fall-back.
    EXPECT_EQ(StyleLabels::Name(static_cast<BevelStyle>(9)), "InnerBevel");
    EXPECT_EQ(StyleLabels::Name(static_cast<StrokePosition>(-1)), "Center");

    // Glow effects share the Technique enumeration with the bevel but use other words: Smooth is
    // written as a label that reads as softer, and the value 1 as "Precise".
    EXPECT_TRUE(StyleLabels::IsSofterTechnique(StyleLabels::GlowTechniqueLabel(Technique::Smooth)));
    EXPECT_EQ(StyleLabels::GlowTechniqueLabel(static_cast<Technique>(1)), "Precise");
    // The glow source is a plain integer here, with 1 written as the centre label and 0 as "Edge".
    EXPECT_TRUE(StyleLabels::IsCenterSource(StyleLabels::GlowSourceLabel(1)));
    EXPECT_EQ(StyleLabels::GlowSourceLabel(0), "Edge");
}

}  // namespace
}  // namespace zamo
