/*
 * Checks the brush tip as a value: its defaults, what a copy shares and a clone doesn't, the names
 * and wetness classes of its styles, and the clamping of its size. The optional groups of settings
 * hang off the tip as shared pointers, so copying a tip copies pointers while Clone duplicates
 * what they point to. Code that edits one tip must therefore put an edited copy of a section in
 * place rather than change the shared one. ForEachSection applies one check to each pair of
 * sections for the copy and clone test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "brush/BrushTip.h"

namespace zamo {
namespace {

// Hands check the two pointers of each section, in pairs of differing types, hence the generic
// lambdas at the calls. A section added to the tip must be added here as well, or copy and clone
// go unchecked for it.
template <typename Check>
void ForEachSection(const BrushTip& a, const BrushTip& b, Check check) {
    check(a.ShapeDynamics, b.ShapeDynamics);
    check(a.Scattering, b.Scattering);
    check(a.Texture, b.Texture);
    check(a.DualBrush, b.DualBrush);
    check(a.ColorDynamics, b.ColorDynamics);
    check(a.Transfer, b.Transfer);
    check(a.Pose, b.Pose);
    check(a.Smoothing, b.Smoothing);
    check(a.Locks, b.Locks);
    check(a.Mixer, b.Mixer);
}

// Guards the defaults that a tip gets when nothing is set; a changed default alters strokes of
// callers who never mention the field.
TEST(BrushTip, NewTipPaintsPlainSpacedRoundDabs) {
    const BrushTip tip;
    EXPECT_EQ(tip.Style, BrushStyle::Round);
    EXPECT_EQ(tip.Size, 10.0f);
    EXPECT_EQ(tip.Hardness, 0.8f);
    EXPECT_EQ(tip.Spacing, 0.25f);
    EXPECT_TRUE(tip.SpacingEnabled);
    EXPECT_EQ(tip.BuildUpRate, 20.0f);
    EXPECT_EQ(tip.BlendMode, BlendMode::Normal);
    EXPECT_TRUE(tip.TipMask.empty());

    // Asserted, not expected, because the lines below dereference these pointers and a missing
    // section would crash the test.
    ASSERT_TRUE(tip.ShapeDynamics && tip.Scattering && tip.Texture && tip.DualBrush && tip.ColorDynamics &&
                tip.Transfer && tip.Pose && tip.Smoothing && tip.Locks && tip.Mixer);
    EXPECT_FALSE(tip.ShapeDynamics->Enabled);
    EXPECT_FALSE(tip.Scattering->Enabled);
    EXPECT_FALSE(tip.Texture->Enabled);
    EXPECT_FALSE(tip.DualBrush->Enabled);
    EXPECT_FALSE(tip.ColorDynamics->Enabled);
    EXPECT_FALSE(tip.Transfer->Enabled);
    EXPECT_FALSE(tip.Pose->Enabled);
    // Smoothing is the one section on by default; its amount of 0 smooths nothing.
    EXPECT_TRUE(tip.Smoothing->Enabled);
    EXPECT_EQ(tip.Smoothing->Amount, 0.0f);
    EXPECT_EQ(*tip.Mixer, BrushMixerSettings{});
    EXPECT_EQ(tip.Texture->Pattern.ProceduralSize, 128);
    EXPECT_TRUE(tip.ColorDynamics->ApplyPerTip);
    EXPECT_EQ(tip.ShapeDynamics->SizeDynamic.FadeSteps, 25);
}

// The texture is the probe, because it nests the most: a pixel vector and a curve inside a section
// behind a shared pointer, so a clone that stopped at the section pointer would be caught.
TEST(BrushTip, CopySharesSectionsAndCloneSharesNothing) {
    BrushTip source;
    auto texture = std::make_shared<BrushTexture>();
    texture->Enabled = true;
    texture->Pattern.Pixels = {1, 2, 3, 4};
    texture->DepthDynamic.Curve.SetPoints({{0.0f, 0.2f}, {1.0f, 0.7f}});
    source.Texture = texture;
    source.TipMask = {9, 8, 7};

    const BrushTip copy = source;
    ForEachSection(source, copy, [](const auto& a, const auto& b) { EXPECT_EQ(a.get(), b.get()); });

    BrushTip clone = source.Clone();
    // Different addresses with equal contents: the section was duplicated and nothing was lost on
    // the way.
    ForEachSection(source, clone, [](const auto& a, const auto& b) {
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(*a, *b);
    });
    EXPECT_NE(clone.Texture->Pattern.Pixels.data(), source.Texture->Pattern.Pixels.data());

    // Editing the clone, the way the engine does (replacing a section by an
    // edited copy), leaves the source untouched.
    auto edited = std::make_shared<BrushTexture>(*clone.Texture);
    edited->Pattern.Pixels[0] = 200;
    edited->DepthDynamic.Curve.SetPoints({{0.0f, 0.9f}, {1.0f, 1.0f}});
    clone.Texture = edited;
    clone.TipMask[0] = 0;
    EXPECT_EQ(source.Texture->Pattern.Pixels[0], 1);
    EXPECT_EQ(source.Texture->DepthDynamic.Curve.Evaluate(0.0f), 0.2f);
    EXPECT_EQ(source.TipMask[0], 9);
}

// Clone must test each pointer before copying what it points to, and must not fill a gap with a
// default section.
TEST(BrushTip, CloneKeepsAbsentSectionsAbsent) {
    BrushTip source;
    source.Pose = nullptr;
    EXPECT_EQ(source.Clone().Pose, nullptr);
}

TEST(BrushTip, StylesAreNamedByMember) {
    EXPECT_EQ(BrushStyleName(BrushStyle::Round), "Round");
    EXPECT_EQ(BrushStyleName(BrushStyle::Sketch), "Sketch");
    EXPECT_EQ(BrushStyleName(BrushStyle::WetPaint), "WetPaint");
    EXPECT_EQ(BrushStyleName(BrushStyle::FlatBrush), "FlatBrush");
    // Values without an enumerator come out as their decimal number, so a log line still tells
    // them apart.
    EXPECT_EQ(BrushStyleName(static_cast<BrushStyle>(40)), "40");
    EXPECT_EQ(BrushStyleName(static_cast<BrushStyle>(-1)), "-1");
}

// The size's range is what the controls offer; a gesture may carry a size
// past its top, never below its bottom. NaN counts as below.
TEST(BrushTip, DeclaredSizeClampsToItsRange) {
    const BrushTipParameter& size = BrushTipParameters::Size;
    EXPECT_EQ(BrushTip().Size, size.Default);
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    // NaN fails every ordered comparison, so it ends at the minimum only if the clamp is written
    // with that in mind. The 800 row separates the two functions: Clamp gives 500, AtLeastMinimum
    // leaves 800.
    const struct {
        float Value, Clamped, AtLeastMinimum;
    } cases[] = {
        {-3, 1, 1}, {nan, 1, 1}, {0.5f, 1, 1}, {1, 1, 1}, {250, 250, 250}, {800, 500, 800}, {infinity, 500, infinity}};
    for (const auto& c : cases) {
        EXPECT_EQ(size.Clamp(c.Value), c.Clamped) << c.Value;
        EXPECT_EQ(size.AtLeastMinimum(c.Value), c.AtLeastMinimum) << c.Value;
    }
}

// The wet styles keep a wetness map of their own accord; the wet and mixing
// styles, which take a smudge amount, hold them and six more. A value outside
// the enumeration is neither.
TEST(BrushTip, WetStylesAndWetAndMixingStyles) {
    using S = BrushStyle;
    const std::set<S> wet{S::Oil, S::WetPaint, S::Mixer, S::Blender, S::Smudge, S::PaletteKnife};
    std::set<S> wetOrMixing{S::Watercolor, S::Bristle, S::Hairy, S::DryBrush, S::RoundFan, S::FlatBrush};
    wetOrMixing.insert(wet.begin(), wet.end());
    // The loop runs past the enumerators at both ends, so a style added later that is classed as
    // wet without being listed above fails here.
    for (int32_t value = -1; value <= 40; ++value) {
        const S style = static_cast<S>(value);
        EXPECT_EQ(IsWetStyle(style), wet.contains(style)) << BrushStyleName(style);
        EXPECT_EQ(IsWetBrushStyle(style), wetOrMixing.contains(style)) << BrushStyleName(style);
    }
}

}  // namespace
}  // namespace zamo
