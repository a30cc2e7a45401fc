/*
 * Pins down the values that the scene model and its helpers produce: node identity and equality,
 * tree lookup, normalization, paints, styles, bounds, filters and text along a path. Small local
 * builders make the rectangles, scenes and filter definitions. Filter markup runs through the
 * parser into a definition, which is then inspected, written back as text or put to the renderer
 * capability check. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "svg/SvgFilters.h"
#include "svg/SvgScene.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgTextOnPath.h"

namespace zamo::svg {
namespace {

// The node comes back mutable, so a test can go on changing its style, transform or visibility.
// Two calls with the same numbers still give nodes with different ids.
std::shared_ptr<SvgRectSceneNode> Rect(float x, float y, float w, float h) {
    auto r = std::make_shared<SvgRectSceneNode>();
    r->X = x, r->Y = y, r->Width = w, r->Height = h;
    return r;
}

// The children go under a new root group, so every node passed in becomes a direct child of the
// root. The rest of the document keeps its defaults.
SvgScenePtr SceneOf(std::vector<SvgNodePtr> children) {
    auto scene = std::make_shared<SvgSceneDocument>();
    auto root = std::make_shared<SvgGroupSceneNode>();
    root->Children = MakeList(std::move(children));
    scene->Root = root;
    return scene;
}

TEST(SvgSceneModelTest, NodesCopiesAndEquality) {
    const auto a = Rect(0, 0, 1, 1), b = Rect(0, 0, 1, 1);
    EXPECT_FALSE(a->NodeId.IsEmpty());
    EXPECT_NE(a->NodeId, b->NodeId);
    EXPECT_TRUE(a->Visible);
    EXPECT_EQ(a->Style, SvgSceneStyle::Default());
    EXPECT_EQ(*a->CurrentColor, (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(a->ExtraAttributes);

    // With copies the node, lets the callback change the copy and leaves the original alone. The
    // copy keeps the NodeId, which is why the renamed node has the same id but is no longer equal.
    const auto same = With(*a, [](SvgRectSceneNode&) {});
    const auto renamed = With(*a, [](SvgRectSceneNode& r) { r.Name = "x"; });
    EXPECT_EQ(*same, *a);
    EXPECT_EQ(renamed->NodeId, a->NodeId);
    EXPECT_FALSE(*renamed == *a);
    // Their own colour arrays make otherwise alike nodes unequal.
    const auto twin = With(*b, [&](SvgRectSceneNode& r) { r.NodeId = a->NodeId; });
    EXPECT_FALSE(*twin == *a);

    auto poly = std::make_shared<SvgPolySceneNode>();
    poly->Closed = true;
    // The kind follows the Closed flag: closed is a polygon, open is a polyline.
    EXPECT_EQ(poly->Kind(), SvgElementKind::Polygon);
    EXPECT_EQ(With(*poly, [](SvgPolySceneNode& p) { p.Closed = false; })->Kind(), SvgElementKind::Polyline);
}

TEST(SvgSceneModelTest, FindVisitAndNormalize) {
    auto child = Rect(0, 0, 1, 1);
    child->Opacity = NAN;
    auto group = std::make_shared<SvgGroupSceneNode>();
    group->Opacity = 1.5f;
    group->Children = MakeList(std::vector<SvgNodePtr>{child});
    // The copy keeps the child's NodeId, so the scene holds two nodes with one id. The lookups
    // below show which of them wins.
    auto dup = With(*child, [](SvgRectSceneNode& r) { r.Name = "second"; });
    const auto scene = SceneOf({group, dup});
    EXPECT_EQ(scene->FindNode(scene->Root->NodeId), scene->Root);
    EXPECT_FALSE(scene->FindParent(scene->Root->NodeId));
    EXPECT_FALSE(scene->FindNode(Guid::NewGuid()));
    EXPECT_EQ(scene->FindNode(child->NodeId), child);  // first in pre-order
    // The root holds the copy directly, and comes first in the walk.
    EXPECT_EQ(scene->FindParent(child->NodeId), scene->Root);
    std::vector<SvgElementKind> order;
    scene->Visit([&](const SvgSceneNode& n) { order.push_back(n.Kind()); });
    EXPECT_EQ(order,
              (std::vector{SvgElementKind::Group, SvgElementKind::Group, SvgElementKind::Rect, SvgElementKind::Rect}));

    const auto normalized = scene->Normalized();
    EXPECT_EQ(normalized->Resources, scene->Resources);
    EXPECT_EQ(normalized->Clips, scene->Clips);
    const auto& g = *(*normalized->Root->Children)[0];
    // An opacity of 1.5 is clamped to 1, and one that is not a number also becomes 1. Normalizing
    // goes down into nested groups and keeps the node ids.
    EXPECT_EQ(g.Opacity, 1);
    EXPECT_EQ((*g.Children)[0]->Opacity, 1);
    EXPECT_EQ((*g.Children)[0]->NodeId, child->NodeId);

    auto clipped = Rect(0, 0, 1, 1);
    clipped->ClipPathId = "";
    // An empty clip id still counts as set; only resetting the optional removes it. Any opacity
    // below 1, even 0.999, isolates as well.
    EXPECT_TRUE(clipped->IsIsolating());
    clipped->ClipPathId.reset();
    EXPECT_FALSE(clipped->IsIsolating());
    clipped->Opacity = 0.999f;
    EXPECT_TRUE(clipped->IsIsolating());
}

TEST(SvgSceneModelTest, PaintsAndStyles) {
    // Three bytes get an alpha of 255, bytes after the fourth are ignored, and two bytes are too
    // few for a colour and give no paint.
    EXPECT_EQ(*SvgPaint::Solid(std::vector<uint8_t>{255, 0, 0}).Color, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(*SvgPaint::Solid(std::vector<uint8_t>{1, 2, 3, 4, 5}).Color, (Rgba{1, 2, 3, 4}));
    EXPECT_TRUE(SvgPaint::Solid(std::vector<uint8_t>{1, 2}).IsNone());
    EXPECT_TRUE(SvgPaint::Resource(SvgPaintKind::Pattern, "p").IsResourceBacked());
    // A resource paint needs both a resource-backed kind and a non-empty id; otherwise it falls
    // back to no paint.
    EXPECT_TRUE(SvgPaint::Resource(SvgPaintKind::Solid, "p").IsNone());
    EXPECT_TRUE(SvgPaint::Resource(SvgPaintKind::LinearGradient, "").IsNone());
    const SvgPaint x = SvgPaint::Solid(Rgba{1, 2, 3, 4}), y = SvgPaint::Solid(Rgba{1, 2, 3, 4});
    // PaintsLike compares colour values. Equality also tells apart two paints that were built
    // separately with the same colour.
    EXPECT_TRUE(x.PaintsLike(y));
    EXPECT_FALSE(x == y);

    SvgSceneStyle s;
    s.StrokeWidth = -2;
    s.MiterLimit = 0.5f;
    s.FillOpacity = 1.7f;
    s.StrokeOpacity = NAN;
    // Negative entries and entries that are not numbers are dropped while zero is kept, so this
    // list becomes 5, 0.
    s.DashArray = MakeList(std::vector<float>{5, -1, NAN, 0});
    const SvgSceneStyle n = s.Normalized();
    EXPECT_EQ(n.StrokeWidth, 0);
    EXPECT_EQ(n.MiterLimit, 1);
    EXPECT_EQ(n.FillOpacity, 1);
    EXPECT_EQ(n.StrokeOpacity, 1);
    EXPECT_EQ(*n.DashArray, (std::vector<float>{5, 0}));
    s.DashArray = MakeList(std::vector<float>{0, 0});
    // A pattern of nothing but zeros has no dash to draw and normalizes to the empty list.
    EXPECT_EQ(s.Normalized().DashArray, EmptyList<float>());

    SvgSceneStyle nan;
    nan.StrokeWidth = NAN;
    // Equality accepts a width that is not a number as equal to itself, but RendersLike does not.
    // A caller that skips work when styles render alike will therefore redo it for such a style.
    EXPECT_TRUE(nan == nan);
    EXPECT_FALSE(nan.RendersLike(nan));
    SvgSceneStyle d1, d2;
    d1.DashArray = MakeList(std::vector<float>{1, 2});
    d2.DashArray = MakeList(std::vector<float>{1, 2});
    // RendersLike compares the dash values, whereas equality distinguishes two lists that were
    // made separately.
    EXPECT_TRUE(d1.RendersLike(d2));
    EXPECT_FALSE(d1 == d2);
}

TEST(SvgSceneGeometryTest, BoundsAndPaintedBounds) {
    auto rotated = Rect(0, 0, 10, 10);
    rotated->Transform = SvgMatrix::Rotation(3.1415927f / 4, 0, 0);
    // A turn of 45 degrees about the origin sends (10, 0) to (7.071, 7.071), (0, 10) to (-7.071,
    // 7.071) and (10, 10) to (0, 14.142). The bounds enclose these corners and the origin.
    const SvgBounds b = SvgSceneGeometry::GetBounds(*rotated, SvgMatrix::Identity());
    EXPECT_NEAR(b.MinX, -7.071, 1e-3);
    EXPECT_NEAR(b.MinY, 0, 1e-3);
    EXPECT_NEAR(b.MaxX, 7.071, 1e-3);
    EXPECT_NEAR(b.MaxY, 14.142, 1e-3);

    // A default text node adds nothing to the bounds, so the result is the empty value.
    EXPECT_EQ(SvgSceneGeometry::GetBounds(*SceneOf({std::make_shared<SvgTextSceneNode>()})), SvgBounds{});
    // For an empty scene the painted bounds are the transformed origin, (100, 50), widened by a
    // margin of 8 on each side.
    EXPECT_EQ(SvgSceneGeometry::GetPaintedBounds(*SceneOf({}), SvgMatrix{1, 0, 0, 1, 100, 50}),
              (SvgBounds{92, 42, 108, 58}));

    auto stroked = Rect(0, 0, 10, 10);
    stroked->Style.StrokeWidth = 4;
    const auto scene = SceneOf({stroked});
    // Scaled by 3, the square covers 0..30. The full stroke width, 4 x 3 = 12, plus the margin of
    // 8 widens it by 20 on each side.
    EXPECT_EQ(SvgSceneGeometry::GetPaintedBounds(*scene, SvgMatrix{3, 0, 0, 3, 0, 0}), (SvgBounds{-20, -20, 50, 50}));
    // When scaling down, the stroke is not reduced with the shape: the square covers 0..5 and
    // grows by 4 + 8 = 12, not by 2 + 8 = 10.
    EXPECT_EQ(SvgSceneGeometry::GetPaintedBounds(*scene, SvgMatrix{0.5f, 0, 0, 0.5f, 0, 0}),
              (SvgBounds{-12, -12, 17, 17}));

    auto hiddenGroup = std::make_shared<SvgGroupSceneNode>();
    hiddenGroup->Visible = false;
    hiddenGroup->Children = MakeList(std::vector<SvgNodePtr>{stroked});
    auto authoredHidden = Rect(20, 20, 1, 1);
    authoredHidden->AuthoredHidden = true;
    const auto mixed = SceneOf({hiddenGroup, authoredHidden});
    // Neither a child of a hidden group nor a node marked as hidden in its source counts towards
    // the bounds.
    EXPECT_EQ(SvgSceneGeometry::GetBounds(*mixed), SvgBounds{});
    auto shown = Rect(20, 20, 1, 1);
    EXPECT_EQ(SvgSceneGeometry::GetBounds(*SceneOf({hiddenGroup, authoredHidden, shown})), (SvgBounds{20, 20, 21, 21}));
    // The rectangle with a stroke of 4 sits in the hidden group, so it does not raise the maximum.
    EXPECT_EQ(SvgSceneGeometry::MaxStrokeWidth(*mixed), 0);
}

// Builds a filter resource from attribute pairs and raw child markup and runs it through the
// parser. Whatever the parser reports as unsupported reaches the caller through losses.
SvgFilterDefinition Filter(std::vector<std::pair<std::string, std::string>> attributes,
                           std::vector<std::string> children, SvgLosses& losses) {
    SvgPaintResource r;
    r.Id = "f";
    r.ElementKind = "filter";
    auto attrs = std::make_shared<AttributeMap>();
    for (auto& [n, v] : attributes) attrs->Set(n, v);
    r.Attributes = attrs;
    r.ChildMarkup = MakeList(std::move(children));
    return SvgFilterParser::Parse(r, losses);
}

TEST(SvgFilterTest, FloodPropertiesInheritFromTheFilterElementAndOpacitiesMayBePercentages) {
    SvgLosses losses;
    const auto d = Filter({{"flood-color", "green"}, {"flood-opacity", "25%"}, {"lighting-color", "blue"}},
                          {"<feFlood flood-color='inherit' flood-opacity='inherit'/>", "<feFlood flood-opacity='50%'/>",
                           "<feFlood flood-opacity='150%'/>",
                           "<feDiffuseLighting lighting-color='inherit'><feDistantLight/></feDiffuseLighting>"},
                          losses);
    EXPECT_TRUE(losses.empty());
    ASSERT_EQ(d.Primitives->size(), 4u);
    EXPECT_EQ((*d.Primitives)[0].FloodColor, "green");
    // The 25% comes from the filter element through 'inherit' and is stored as a fraction.
    // Percentages above 100, such as the 150% below, are clamped to 1.
    EXPECT_EQ((*d.Primitives)[0].FloodOpacity, 0.25f);
    EXPECT_EQ((*d.Primitives)[1].FloodColor, std::nullopt);  // the property is not inherited otherwise
    EXPECT_EQ((*d.Primitives)[1].FloodOpacity, 0.5f);
    EXPECT_EQ((*d.Primitives)[2].FloodOpacity, 1.0f);
    EXPECT_EQ((*d.Primitives)[3].LightingColor, "blue");
    // With nothing to inherit, the initial black.
    const auto bare = Filter({}, {"<feFlood flood-color='inherit'/>"}, losses);
    EXPECT_EQ(SvgCapability::ReadFloodColor((*bare.Primitives)[0].FloodColor), (Rgba{0, 0, 0, 255}));
}

TEST(SvgFilterTest, ParsesTheModelAndReportsTheRest) {
    SvgLosses losses;
    const auto plain = Filter({}, {}, losses);
    // These are the defaults: an offset of -10% and a size of 120%, where the flag marks a
    // percentage. The writer leaves them out, so a filter with a default region writes no
    // attributes.
    EXPECT_EQ(plain.Region, (SvgFilterRegion{{-10, true}, {-10, true}, {120, true}, {120, true}}));
    EXPECT_TRUE(SvgFilterWriter::WriteAttributes(plain).empty());
    EXPECT_TRUE(losses.empty());

    const auto d = Filter({{"x", "5px"}, {"width", "150%"}, {"style", "a"}},
                          {"<feGaussianBlur stdDeviation='3' result='blur' dx='1'/>", "<feSpotLight/>",
                           "<feOffset in='#blur' style='x'/>", "<feBlend in='missing' in2='SourceAlpha'/>",
                           "<feFlood flood-color='red' width='50%'/>", "<feColorMatrix type='saturate' values='0.5'/>"},
                          losses);
    // The value '5px' is not taken over: X keeps its default of -10%, and the expected losses
    // below have no entry for it.
    EXPECT_EQ(d.Region.X, (SvgFilterLength{-10, true}));
    EXPECT_EQ(d.Region.Width, (SvgFilterLength{150, true}));
    // Six primitives went in and the unknown one was dropped, so those after it move up by one.
    // The flood is therefore found at index 3.
    ASSERT_EQ(d.Primitives->size(), 5u);
    const auto& blur = (*d.Primitives)[0];
    // One number sets the deviation for both axes.
    EXPECT_EQ(blur.StdDeviationY, 3.0f);
    // The attribute is listed as a loss and is still stored, so it can be written back unchanged.
    EXPECT_EQ(blur.Dx, 1);
    const auto& flood = (*d.Primitives)[3];
    EXPECT_EQ(flood.FloodOpacity, 1.0f);
    EXPECT_EQ(flood.SubRegion->Width, (SvgFilterLength{50, true}));
    // The losses come in reading order, the filter's own attributes before those of its
    // primitives. The input name 'missing', which no primitive defines, is not reported as a loss.
    const SvgLosses expected{
        {"filter attribute", "Filter attribute 'style' is outside the supported filter model"},
        {"filter attribute", "Attribute 'dx' on feGaussianBlur is outside the supported filter model"},
        {"filter primitive", "Primitive 'feSpotLight' is outside the supported filter chain"},
        {"filter attribute", "Attribute 'style' on feOffset is outside the supported filter model"},
    };
    EXPECT_EQ(losses, expected);
    const auto written = SvgFilterWriter::WritePrimitives(d);
    EXPECT_EQ(written[0], "<feGaussianBlur result=\"blur\" stdDeviation=\"3\" dx=\"1\"/>");
    // The flood opacity is written out although the source did not give it.
    EXPECT_EQ(written[3], "<feFlood flood-color=\"red\" flood-opacity=\"1\" width=\"50%\"/>");

    // Transfer functions and morphology radii are read and written back;
    // the filter's colour space reaches primitives that name none.
    losses.clear();
    const auto more = Filter({{"color-interpolation-filters", "sRGB"}},
                             {"<feComponentTransfer><feFuncG type='table' tableValues='0 1 0.5'/>"
                              "<feFuncA type='linear' slope='2' unit='x'/></feComponentTransfer>",
                              "<feMorphology operator='dilate' radius='2 3' color-interpolation-filters='linearRGB'/>"},
                             losses);
    ASSERT_EQ(more.Primitives->size(), 2u);
    const auto& transfer = (*more.Primitives)[0];
    // This primitive names no colour space and takes sRGB from the filter, while the morphology
    // below overrides it with its own.
    EXPECT_FALSE(transfer.LinearRgb);
    // Index 1 is the green function and index 3 the alpha one. Channels without a function, such
    // as index 0, keep the default.
    EXPECT_EQ(transfer.Transfer[1].TableValues, (std::vector<float>{0, 1, 0.5f}));
    EXPECT_EQ(transfer.Transfer[3].Slope, 2);
    EXPECT_EQ(transfer.Transfer[0], SvgTransferFunction{});
    const auto& morphology = (*more.Primitives)[1];
    EXPECT_TRUE(morphology.LinearRgb);
    EXPECT_EQ(morphology.RadiusX, 2.0f);
    EXPECT_EQ(morphology.RadiusY, 3.0f);
    EXPECT_EQ(losses,
              (SvgLosses{{"filter attribute", "Attribute 'unit' on feFuncA is outside the supported filter model"}}));
    const auto rewritten = SvgFilterWriter::WritePrimitives(more);
    // The inherited sRGB is written on the primitive itself. The linear space of the morphology is
    // left out, so a primitive without the attribute stands for linear here.
    EXPECT_EQ(rewritten[0],
              "<feComponentTransfer color-interpolation-filters=\"sRGB\"><feFuncG type=\"table\" "
              "tableValues=\"0 1 0.5\"/><feFuncA type=\"linear\" slope=\"2\"/></feComponentTransfer>");
    EXPECT_EQ(rewritten[1], "<feMorphology operator=\"dilate\" radius=\"2 3\"/>");
    // A displacement map keeps its scale and channels; an unknown channel
    // is alpha, which is not written.
    const auto displacement =
        Filter({}, {"<feDisplacementMap in2='m' scale='-4' xChannelSelector='G' yChannelSelector='Q'/>"}, losses);
    ASSERT_EQ(displacement.Primitives->size(), 1u);
    EXPECT_EQ((*displacement.Primitives)[0].XChannel, 1);
    EXPECT_EQ((*displacement.Primitives)[0].YChannel, 3);
    EXPECT_EQ(SvgFilterWriter::WritePrimitives(displacement)[0],
              "<feDisplacementMap in2=\"m\" scale=\"-4\" xChannelSelector=\"G\"/>");

    std::string id;
    // The bare and the url() form are both accepted, with either quote, inner spaces and any
    // letter case of 'url'. The hash sign and a name after it are required.
    for (const char* ok : {"#a", "url(#a)", "URL( '#a' )", "url(\"#a\")"}) {
        EXPECT_TRUE(SvgFilterReference::TryParseId(ok, id)) << ok;
        EXPECT_EQ(id, "a");
    }
    for (const char* bad : {"a", "url(a)", "#", "url(#)"}) EXPECT_FALSE(SvgFilterReference::TryParseId(bad, id)) << bad;
}

TEST(SvgCapabilityTest, WhatTheRendererApplies) {
    // Each row gives filter attributes, the markup of one primitive and the expected answer. Two
    // rows are refused: primitive units relative to the bounding box, and a flood colour that
    // cannot be read.
    const struct {
        std::vector<std::pair<std::string, std::string>> attributes;
        const char* primitive;
        bool applied;
    } cases[] = {
        {{}, "", true},
        {{{"filterUnits", "userSpaceOnUse"}}, "<feOffset/>", true},
        {{{"primitiveUnits", "objectBoundingBox"}}, "<feOffset/>", false},
        {{}, "<feComposite in2='SourceGraphic' operator='arithmetic'/>", true},
        {{}, "<feComposite in2='SourceGraphic'/>", true},
        // What has a fallback is drawn: an unknown operator is "over", values
        // that do not fit leave the input as it is, a missing in2 or an
        // unknown input reads the previous result, no deviation blurs none.
        {{}, "<feComposite in2='SourceGraphic' operator='plus'/>", true},
        {{}, "<feComposite in2='SourceGraphic' operator='in'/>", true},
        {{}, "<feColorMatrix type='saturate' values='0.5'/>", true},
        {{}, "<feColorMatrix type='saturate'/>", true},
        {{}, "<feFlood flood-color='red'/>", true},
        {{}, "<feFlood flood-color='rgba(0, 0, 255, 0.5)'/>", true},
        {{}, "<feFlood flood-color='not-a-colour'/>", false},
        {{}, "<feFlood flood-color='#F00'/>", true},
        {{}, "<feBlend mode='multiply'/>", true},
        {{}, "<feBlend in2='SourceGraphic' mode='multiply'/>", true},
        {{}, "<feGaussianBlur/>", true},
        {{}, "<feOffset in='named'/>", true},
        {{}, "<feOffset in='BackgroundImage'/>", true},
        {{}, "<feOffset x='1'/>", true},
    };
    for (const auto& c : cases) {
        SvgLosses losses;
        std::vector<std::string> children;
        // An empty string means a filter with no primitives at all, not one with an empty child.
        if (*c.primitive) children.push_back(c.primitive);
        EXPECT_EQ(SvgCapability::IsAppliedByRenderer(Filter(c.attributes, children, losses)), c.applied) << c.primitive;
    }
}

TEST(SvgTextOnPathTest, PlacesCharactersAlongThePath) {
    // A fixed advance of 10 for every character lets the positions below be worked out by hand.
    const auto advance = [](char16_t) { return 10.0f; };
    const std::vector<SvgPoint> corner{{0, 0}, {10, 0}, {10, 10}};
    auto g = SvgTextOnPath::Layout(u"ab", corner, 0, advance, 15, 0);
    // The path runs 10 to the right and then 10 down. An offset of 15 is therefore 5 into the
    // second segment, at (10, 5), heading down at 90 degrees.
    EXPECT_EQ(g[0], (SvgTextOnPathGlyph{0, 10, 5, 90, true}));
    EXPECT_FALSE(SvgTextOnPath::Layout(u"a", corner, 0, advance, -5, 0)[0].OnPath);
    // The path is 20 long. An offset of 20.00005 still counts as on the path, so a small rounding
    // excess does not drop the last glyph, while an offset before the start does.
    EXPECT_TRUE(SvgTextOnPath::Layout(u"a", corner, 0, advance, 20.00005f, 0)[0].OnPath);

    const auto degenerate = SvgTextOnPath::Layout(u"abc", {{1, 1}, {1, 1}, {1, 1}}, 0, advance, 0, 0);
    // A path whose points all coincide has no length and no direction. There is still one glyph
    // per character, with its index, at zero and marked as off the path.
    EXPECT_EQ(degenerate[2], (SvgTextOnPathGlyph{2, 0, 0, 0, false}));
    EXPECT_EQ(SvgTextOnPath::MeasureLength({{1, 1}, {1, 1}}), 0);

    const auto stretched = SvgTextOnPath::Layout(u"abc", {{0, 0}, {100, 0}}, 1, advance, 0, 2);
    // Three advances of 10 and two gaps of 2 make 34, which is stretched to the path length of
    // 100. The second glyph starts at 12 x 100 / 34 = 35.29 and the third at 24 x 100 / 34 =
    // 70.59.
    EXPECT_NEAR(stretched[1].X, 35.29, 0.01);
    EXPECT_NEAR(stretched[2].X, 70.59, 0.01);

    int v = 0;
    // Names are matched by exact letter case, and an absent value is accepted.
    EXPECT_FALSE(SvgTextOnPath::TryParseMethod("Stretch", v));
    EXPECT_TRUE(SvgTextOnPath::TryParseMethod(std::nullopt, v));
    EXPECT_TRUE(SvgTextOnPath::TryParseSpacing("auto", v));
    EXPECT_TRUE(SvgTextOnPath::TryParseSpacing("spacingAndGlyphs", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(SvgTextOnPath::TryParseSpacing("wide", v));
}

}  // namespace
}  // namespace zamo::svg
