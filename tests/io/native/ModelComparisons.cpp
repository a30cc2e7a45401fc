/*
 * Compares model objects by content for tests, descending from a layer to its styles, effects,
 * adjustment and placement. Differences become gtest failures: EXPECT where the rest can still be
 * compared, ASSERT where going on would index or dereference something absent. ASSERT leaves just
 * the function it stands in, so these helpers return void and a caller carries on with its next
 * field. Several float fields go through NanEquals, since NaN differs from itself under ==.
 */
#include "io/native/ModelComparisons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace zamo::test {

// Two missing contours match and one missing does not; the pointers are tested before the fields
// are read.
bool SameContour(const ContourPtr& a, const ContourPtr& b) {
    return (!a && !b) || (a && b && a->Name == b->Name && a->Points == b->Points);
}

// Follows the same null rule as contours. The midpoint, angle and scale may be NaN on both sides
// and still match.
bool SameGradient(const GradientPtr& a, const GradientPtr& b) {
    return (!a && !b) || (a && b && a->ColorStops == b->ColorStops && a->ColorStopMidpoints == b->ColorStopMidpoints &&
                          a->TransparencyStops == b->TransparencyStops &&
                          a->TransparencyStopMidpoints == b->TransparencyStopMidpoints &&
                          NanEquals(a->Midpoint, b->Midpoint) && NanEquals(a->Angle, b->Angle) &&
                          NanEquals(a->Scale, b->Scale) && a->GradientType == b->GradientType && a->Noise == b->Noise);
}

// The property list drives the comparison, so a property added to it is covered without a change
// here. The setter goes unused; kind and property name in the message identify a mismatch.
void ExpectSameEffect(const LayerEffect& expected, const LayerEffect& actual) {
    LayerEffect::VisitProperties([&](std::string_view name, auto get, auto) {
        EXPECT_TRUE(SameContent((expected.*get)(), (actual.*get)())) << expected.Kind() << "." << name;
    });
}

void ExpectSameStyle(const LayerStyle& expected, const LayerStyle& actual) {
    // Has to come first: std::get below would throw for a different alternative.
    ASSERT_EQ(expected.index(), actual.index());
    std::visit(
        [&](const auto& e) {
            const auto& a = std::get<std::decay_t<decltype(e)>>(actual);
            // Unpacks the tied members of both records and compares them pairwise. The two packs
            // have equal length because both records have the same type; a member left out of Tie
            // is not compared. The fold stops at the first mismatch, and the message gives the
            // style's index, not the member.
            std::apply(
                [&](const auto&... x) {
                    std::apply([&](const auto&... y) { EXPECT_TRUE((SameContent(x, y) && ...)) << expected.index(); },
                               a.Tie());
                },
                e.Tie());
        },
        expected);
}

namespace {

void ExpectSamePlacement(const PlacedGraphicPlacement& e, const PlacedGraphicPlacement& a) {
    EXPECT_EQ(e.SourceId, a.SourceId);
    EXPECT_EQ(std::tie(e.Quad.TopLeft, e.Quad.TopRight, e.Quad.BottomRight, e.Quad.BottomLeft),
              std::tie(a.Quad.TopLeft, a.Quad.TopRight, a.Quad.BottomRight, a.Quad.BottomLeft));
    EXPECT_EQ(e.Width, a.Width);
    EXPECT_EQ(e.Height, a.Height);
    // After this, either both sides have a warp or neither has, so testing e alone is enough
    // before both are dereferenced.
    ASSERT_EQ(e.Warp.has_value(), a.Warp.has_value());
    if (!e.Warp) return;
    const auto& ew = *e.Warp;
    const auto& aw = *a.Warp;
    // One counter indexes both lists below, so unequal sizes must stop here.
    ASSERT_EQ(ew.MeshPoints.size(), aw.MeshPoints.size());
    for (size_t i = 0; i < ew.MeshPoints.size(); ++i)
        EXPECT_EQ(std::tie(ew.MeshPoints[i].X, ew.MeshPoints[i].Y, ew.MeshPoints[i].Column, ew.MeshPoints[i].Row),
                  std::tie(aw.MeshPoints[i].X, aw.MeshPoints[i].Y, aw.MeshPoints[i].Column, aw.MeshPoints[i].Row));
    EXPECT_EQ(std::tie(ew.Value, ew.Perspective, ew.PerspectiveOther, ew.Left, ew.Top, ew.Right, ew.Bottom, ew.Style,
                       ew.Vertical, ew.UOrder, ew.VOrder),
              std::tie(aw.Value, aw.Perspective, aw.PerspectiveOther, aw.Left, aw.Top, aw.Right, aw.Bottom, aw.Style,
                       aw.Vertical, aw.UOrder, aw.VOrder));
}

void ExpectSameAdjustment(const Adjustment& e, const Adjustment& a) {
    EXPECT_EQ(e.Kind, a.Kind);
    // These are compared as optionals, so an absent table and an empty one differ.
    EXPECT_EQ(e.LutR, a.LutR);
    EXPECT_EQ(e.LutG, a.LutG);
    EXPECT_EQ(e.LutB, a.LutB);
    EXPECT_EQ(std::tie(e.Hue, e.Saturation, e.Lightness, e.Density, e.PreserveLuminosity),
              std::tie(a.Hue, a.Saturation, a.Lightness, a.Density, a.PreserveLuminosity));
    // The two checks are joined, so a failure does not say which value differed.
    EXPECT_TRUE(NanEquals(e.Brightness, a.Brightness) && NanEquals(e.Contrast, a.Contrast));
    EXPECT_EQ(e.FilterColor, a.FilterColor);
    EXPECT_EQ(e.HueRanges, a.HueRanges);
    EXPECT_EQ(std::tie(e.Colorize, e.ColorizeHue, e.ColorizeSaturation, e.ColorizeLightness, e.UseLegacy),
              std::tie(a.Colorize, a.ColorizeHue, a.ColorizeSaturation, a.ColorizeLightness, a.UseLegacy));
}

}  // namespace

void ExpectSameLayer(const Layer& e, const Layer& a) {
    // Adds the layer's name to the failures below, including those from nested comparisons, until
    // this function returns.
    SCOPED_TRACE("layer " + e.Name);
    EXPECT_EQ(std::tie(e.Id, e.Name, e.Type, e.Width, e.Height), std::tie(a.Id, a.Name, a.Type, a.Width, a.Height));
    EXPECT_TRUE(e.Data == a.Data);
    EXPECT_EQ(e.Pixels, a.Pixels);
    EXPECT_TRUE(NanEquals(e.OffsetX, a.OffsetX) && NanEquals(e.OffsetY, a.OffsetY));
    EXPECT_TRUE(NanEquals(e.Opacity, a.Opacity) && NanEquals(e.FillOpacity, a.FillOpacity));
    EXPECT_EQ(e.TextEdgeGamma, a.TextEdgeGamma);
    EXPECT_EQ(std::tie(e.Visible, e.BlendMode, e.ClippingMask, e.ParentId, e.IsGroup, e.Collapsed,
                       e.BlendClippedAsGroup, e.BlendInteriorAsGroup, e.Knockout, e.BlendChannels, e.IsSectionDivider,
                       e.ColorLabel, e.Locked, e.LockFlags),
              std::tie(a.Visible, a.BlendMode, a.ClippingMask, a.ParentId, a.IsGroup, a.Collapsed,
                       a.BlendClippedAsGroup, a.BlendInteriorAsGroup, a.Knockout, a.BlendChannels, a.IsSectionDivider,
                       a.ColorLabel, a.Locked, a.LockFlags));
    EXPECT_EQ(e.BlendIf, a.BlendIf);
    EXPECT_EQ(std::tie(e.Mask, e.MaskBounds, e.MaskDefaultColor, e.MaskDisabled, e.MaskPositionRelative,
                       e.MaskInvertOnBlend, e.MaskFromRenderedData, e.UserMaskDensity, e.UserMaskFeather,
                       e.VectorMaskDensity, e.VectorMaskFeather),
              std::tie(a.Mask, a.MaskBounds, a.MaskDefaultColor, a.MaskDisabled, a.MaskPositionRelative,
                       a.MaskInvertOnBlend, a.MaskFromRenderedData, a.UserMaskDensity, a.UserMaskFeather,
                       a.VectorMaskDensity, a.VectorMaskFeather));
    // Order counts, since entries are compared by position. An ASSERT that fails inside
    // ExpectSameStyle ends that call only, and the next style is still compared.
    ASSERT_EQ(e.Styles.size(), a.Styles.size());
    for (size_t i = 0; i < e.Styles.size(); ++i) ExpectSameStyle(e.Styles[i], a.Styles[i]);
    ASSERT_EQ(e.Effects.size(), a.Effects.size());
    // Entries are dereferenced directly, so neither list may hold a null effect.
    for (size_t i = 0; i < e.Effects.size(); ++i) ExpectSameEffect(*e.Effects[i], *a.Effects[i]);
    EXPECT_EQ(std::tie(e.GlobalLightAngle, e.HasGlobalLightAngle), std::tie(a.GlobalLightAngle, a.HasGlobalLightAngle));
    ASSERT_EQ(e.Adjustment.has_value(), a.Adjustment.has_value());
    if (e.Adjustment) ExpectSameAdjustment(*e.Adjustment, *a.Adjustment);
    EXPECT_EQ(std::tie(e.AdjustmentRawKey, e.AdjustmentRawData, e.CurvePoints, e.LinkGroupId, e.ArtboardId),
              std::tie(a.AdjustmentRawKey, a.AdjustmentRawData, a.CurvePoints, a.LinkGroupId, a.ArtboardId));
    EXPECT_EQ(e.ArtboardFrame, a.ArtboardFrame);
    // std::ranges::equal checks length as well as elements, so an empty range matches only another
    // empty one.
    EXPECT_TRUE(std::ranges::equal(e.CurrentEffectShape(), a.CurrentEffectShape()));
    EXPECT_TRUE(std::ranges::equal(e.CurrentShapeStrokeShare(), a.CurrentShapeStrokeShare()));
    EXPECT_EQ(e.CurrentEffectFrame(), a.CurrentEffectFrame());
    // The colour is compared only when e has a share and a has a stroke. e.ShapeStroke is read on
    // the strength of the share alone, so an expected layer with a share must also have a stroke.
    if (!e.CurrentShapeStrokeShare().empty() && a.ShapeStroke) {
        EXPECT_EQ(e.ShapeStroke->Color, a.ShapeStroke->Color);
    }
    EXPECT_EQ(std::tie(e.ImpastoDepth, e.ImpastoAngle, e.ImpastoAltitude, e.Heightmap, e.WetnessMap,
                       e.WetnessUpdatedUnixMs, e.DryingHalfLifeSecs),
              std::tie(a.ImpastoDepth, a.ImpastoAngle, a.ImpastoAltitude, a.Heightmap, a.WetnessMap,
                       a.WetnessUpdatedUnixMs, a.DryingHalfLifeSecs));
    // Presence must agree first, because the helper takes plain references and cannot stand for a
    // missing placement.
    ASSERT_EQ(e.PlacedGraphicPlacement.has_value(), a.PlacedGraphicPlacement.has_value());
    if (e.PlacedGraphicPlacement) ExpectSamePlacement(*e.PlacedGraphicPlacement, *a.PlacedGraphicPlacement);
    ASSERT_EQ(e.PlacedGraphicSource.has_value(), a.PlacedGraphicSource.has_value());
    if (e.PlacedGraphicSource) {
        const auto &es = *e.PlacedGraphicSource, &as = *a.PlacedGraphicSource;
        EXPECT_EQ(std::tie(es.FileName, es.Data, es.LinkPath), std::tie(as.FileName, as.Data, as.LinkPath));
    }
    EXPECT_EQ(e.ImportNotes, a.ImportNotes);
}

}  // namespace zamo::test
