/*
 * Exercises the edits that attach gradients, patterns and markers to scene nodes, and checks the
 * resources and references they leave behind. An edit takes a scene and a list of node ids,
 * returns a result with a document, and reports the resource it wrote through the id out
 * parameter, which the tests then use for lookups. The tests cover when a resource is rewritten in
 * place and when a new one is added, what is refused and with which reason, and whether written
 * markup resolves back to the same paint. Scenes are built in memory with small helpers, and
 * several tests pass them through the writer and the parser to compare what survives.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SvgSceneTestUtil.h"
#include "core/Errors.h"
#include "svg/SvgGradientOps.h"
#include "svg/SvgGradientPaint.h"
#include "svg/SvgMarkerOps.h"
#include "svg/SvgPatternOps.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::svg {
namespace {

using test::SceneOf;

auto Rect(float x = 0, float y = 0, float w = 10, float h = 10) { return test::RectNode(x, y, w, h); }

// Builds a resource by hand, without going through an edit, so a test can start from a scene that
// already holds one. The attribute map holds just the pairs passed in; no id attribute is added,
// and the child list is empty.
SvgPaintResource Raw(std::string id, std::string kind, std::vector<std::pair<std::string, std::string>> attrs = {}) {
    auto map = std::make_shared<AttributeMap>();
    for (auto& [k, v] : attrs) map->Set(k, v);
    return {id, kind, map, EmptyList<std::string>()};
}

// A two-stop ramp from opaque red at 0 to blue at 1. The alpha applies to the blue stop alone, so
// a test can tell from one stop whether opacity is written and from the other whether it is left
// out.
SvgGradientPaint Gradient(uint8_t alpha = 255, bool radial = false) {
    SvgGradientPaint g;
    g.IsRadial = radial;
    g.Stops = MakeList(std::vector<SvgGradientStop>{{0, MakeColor(255, 0, 0)}, {1, MakeColor(0, 0, 255, alpha)}});
    return g;
}

// Points the node's fill at the given id and hands back the same node, changed in place, so it can
// wrap Rect() in a declaration. The kind is set to linear gradient whatever the resource really
// is, and nothing checks that the id exists.
template <class N>
std::shared_ptr<N> Using(std::shared_ptr<N> node, const std::string& id) {
    node->Style.Fill = SvgPaint::Resource(SvgPaintKind::LinearGradient, id);
    return node;
}

// The reference points into the result's document, so the result must outlive it; calling this on
// a temporary result would leave it dangling. A missing id is recorded as a failure, not a stop,
// because an ASSERT cannot be used in a function that returns a value. The static fallback gives
// the return something that stays alive.
const SvgPaintResource& Resource(const SvgSceneEditResult& r, const std::string& id) {
    const SvgPaintResource* found = r.Document->Resources->Find(id);
    EXPECT_TRUE(found) << id;
    static const SvgPaintResource none;
    return found ? *found : none;
}

// The marker text keeps a missing attribute apart from one that is present but empty, and turns a
// null lookup into a readable mismatch.
std::string Attr(const SvgPaintResource& r, const std::string& name) {
    const std::string* v = r.Attributes->Find(name);
    return v ? *v : "<absent>";
}

// Follows three cases of naming: a fresh gradient whose first choice of name is taken, a gradient
// that can be rewritten where it stands, and one that another node still needs.
TEST(SvgPaintResourceOpsTest, GradientsAreWrittenAndSharedOnesCopied) {
    auto a = Rect(), b = Rect();
    auto named = Rect();
    named->SvgId = "gradient";
    std::string id;
    const auto applied = SvgGradientOps::ApplyGradient(SceneOf({a, b, named}), {a->NodeId, b->NodeId},
                                                       SvgPaintRole::Fill, Gradient(128), id);
    ASSERT_TRUE(applied.Success);
    // A node's markup id counts as taken, so url(#…) stays unambiguous.
    EXPECT_EQ(id, "gradient2");
    // Two nodes edited together share one new resource; they do not get one each.
    for (const auto& n : {a, b}) EXPECT_EQ(applied.Document->FindNode(n->NodeId)->Style.Fill.ResourceId, id);
    const auto& res = Resource(applied, id);
    EXPECT_EQ(res.ElementKind, "linearGradient");
    EXPECT_EQ(Attr(res, "gradientUnits"), "objectBoundingBox");
    EXPECT_EQ(Attr(res, "x2"), "1");
    // No transform was set on this paint, and the attribute is then left out instead of being
    // written as an identity matrix.
    EXPECT_EQ(Attr(res, "gradientTransform"), "<absent>");
    // The opaque red stop carries no stop-opacity. The blue one has alpha 128, and 128 / 255 =
    // 0.50196..., written as 0.501961.
    EXPECT_EQ(*res.ChildMarkup,
              (std::vector<std::string>{"<stop offset=\"0\" stop-color=\"#ff0000\"/>",
                                        "<stop offset=\"1\" stop-color=\"#0000ff\" stop-opacity=\"0.501961\"/>"}));

    // Used by the selection alone: rewritten in place, radial now.
    auto only = Using(Rect(), "gradient");
    // The id variable still holds "gradient2" from the first edit, so finding "gradient" in it
    // below shows that the edit sets it when it reuses a resource too.
    const auto scene = SceneOf({only}, {Raw("gradient", "linearGradient")});
    const auto inPlace =
        SvgGradientOps::ApplyGradient(scene, {only->NodeId}, SvgPaintRole::Fill, Gradient(255, true), id);
    EXPECT_EQ(id, "gradient");
    EXPECT_EQ(Resource(inPlace, "gradient").ElementKind, "radialGradient");
    // A size of one shows that the old resource was replaced under its name, with no second copy
    // left over. The node's paint kind has to follow from linear to radial, as it is stored on the
    // node apart from the resource.
    EXPECT_EQ(inPlace.Document->Resources->Size(), 1u);
    EXPECT_EQ(inPlace.Document->FindNode(only->NodeId)->Style.Fill.Kind, SvgPaintKind::RadialGradient);

    // Shared with an unselected node: a copy, the other keeps the old one.
    auto other = Using(Rect(), "gradient");
    // The edit below goes to the stroke, while both nodes name the gradient in their fill. The new
    // paint therefore gets the next free name, and the old resource must stay as it was for the
    // fills that use it.
    const auto shared = SceneOf({only, other}, {Raw("gradient", "linearGradient")});
    const auto copied = SvgGradientOps::ApplyGradient(shared, {only->NodeId}, SvgPaintRole::Stroke, Gradient(), id);
    EXPECT_EQ(id, "gradient2");
    EXPECT_EQ(copied.Document->FindNode(other->NodeId)->Style.Fill.ResourceId, "gradient");
    EXPECT_EQ(copied.Document->FindNode(only->NodeId)->Style.Stroke.ResourceId, "gradient2");
    EXPECT_EQ(Resource(copied, "gradient").ElementKind, "linearGradient");
}

// Checks the written text form itself after a save and a parse: the attribute string, the number
// of stops and the link from the shape. The next test goes further and resolves the resources back
// into paints.
TEST(SvgPaintResourceOpsTest, WrittenResourcesReadBackThroughMarkup) {
    auto r = Rect();
    std::string id;
    SvgGradientPaint g = Gradient(64);
    g.Transform = {2, 0, 0, 2, 1, 1};
    const auto applied = SvgGradientOps::ApplyGradient(SceneOf({r}), {r->NodeId}, SvgPaintRole::Fill, g, id);
    const auto parsed = SvgSceneParser::Parse(SvgSceneWriter::WriteCore(*applied.Document)).Scene;
    const SvgPaintResource* res = parsed->Resources->Find("gradient");
    // Stops the test here on failure, since the following lines dereference the pointer.
    ASSERT_TRUE(res);
    EXPECT_EQ(Attr(*res, "gradientTransform"), "matrix(2 0 0 2 1 1)");
    EXPECT_EQ(res->ChildMarkup->size(), 2u);
    // Stays empty if the visit meets no rect, so the comparison below also fails when the shape
    // itself is lost on the way.
    std::optional<std::string> fill;
    parsed->Visit([&](const SvgSceneNode& n) {
        if (n.Kind() == SvgElementKind::Rect) fill = n.Style.Fill.ResourceId;
    });
    EXPECT_EQ(fill, "gradient");
}

// What an edit writes, saved and read back, resolves to the paint it was
// given (numbers to the decimals written).
TEST(SvgPaintResourceOpsTest, WrittenPaintsResolveBackToWhatWasApplied) {
    auto r = Rect();
    // The gradient, pattern and marker edits below all start from this one unedited scene, so none
    // of them sees the resources of another.
    const auto scene = SceneOf({r});
    // Saves the edited document and parses it again, so that what is resolved comes from markup
    // and not from objects in memory. The success check cannot be an ASSERT because the lambda
    // returns a value; it prints the refusal's reason instead.
    const auto reread = [](const SvgSceneEditResult& edit) {
        EXPECT_TRUE(edit.Success) << edit.Reason.value_or("");
        return SvgSceneParser::Parse(SvgSceneWriter::WriteCore(*edit.Document)).Scene;
    };
    std::string id;

    // Sets fields to values that differ from one another, so that swapping two attributes on
    // writing or reading would show up. 7.123456 uses six decimals, which the comparison below
    // expects to survive.
    SvgGradientPaint g = Gradient(128, true);
    g.Units = SvgGradientUnits::UserSpaceOnUse;
    g.Spread = SvgGradientSpread::Reflect;
    g.Cx = 5.25f, g.Cy = 4, g.R = 7.123456f, g.Fx = 3, g.Fy = 2.5f;
    g.Transform = {1, 0.5f, 0, 1, 3, -2};
    const auto gradients = SvgGradientResolver::ResolveAll(
        reread(SvgGradientOps::ApplyGradient(scene, {r->NodeId}, SvgPaintRole::Fill, g, id)).get());
    ASSERT_EQ(gradients.count(id), 1u);
    const SvgGradientPaint& back = gradients.at(id);
    EXPECT_TRUE(back.IsRadial);
    EXPECT_EQ(back.Units, g.Units);
    EXPECT_EQ(back.Spread, g.Spread);
    // Compared with a tolerance because the values pass through decimal text. Near 7.123456
    // neighbouring floats lie about 0.0000005 apart, so 1e-6 allows a step or two and no more.
    for (const auto& [got, want] : {std::pair{back.Cx, g.Cx},
                                    {back.Cy, g.Cy},
                                    {back.R, g.R},
                                    {back.Fx, g.Fx},
                                    {back.Fy, g.Fy},
                                    {back.Transform.B, g.Transform.B},
                                    {back.Transform.F, g.Transform.F}})
        EXPECT_NEAR(got, want, 1e-6f);
    // Guards the indexing of the second stop below.
    ASSERT_EQ(back.Stops->size(), 2u);
    // Alpha is written as a rounded opacity and must come back to the same byte: 0.501961 x 255 =
    // 128.00006, which gives 128 again.
    EXPECT_TRUE(SameBytes((*back.Stops)[1].Color, MakeColor(0, 0, 255, 128)));
    EXPECT_EQ((*back.Stops)[1].Offset, 1.0f);

    SvgPatternPaint p;
    p.Width = 6, p.Height = 4.5f, p.X = 1, p.Y = -2;
    p.Units = SvgGradientUnits::UserSpaceOnUse;
    p.Transform = {2, 0, 0, 2, 0, 0};
    p.Content = MakeList(std::vector<SvgNodePtr>{Rect(0, 0, 3, 3), Rect(3, 3, 3, 1)});
    const auto patterns = SvgPatternResolver::ResolveAll(
        reread(SvgPatternOps::ApplyPattern(scene, {r->NodeId}, SvgPaintRole::Stroke, p, id)).get());
    ASSERT_EQ(patterns.count(id), 1u);
    const SvgPatternPaint& tile = patterns.at(id);
    // These can be compared exactly, as 6, 4.5, 1 and -2 have short decimal forms that read back
    // to the very same floats.
    EXPECT_EQ(std::tie(tile.Width, tile.Height, tile.X, tile.Y), std::tie(p.Width, p.Height, p.X, p.Y));
    EXPECT_EQ(tile.Units, p.Units);
    EXPECT_EQ(tile.Transform, p.Transform);
    EXPECT_EQ(tile.Content->size(), 2u);

    SvgMarkerPaint m;
    m.MarkerWidth = 4, m.MarkerHeight = 2;
    m.RefX = 1.23456f, m.RefY = 0.5f;
    m.Orient = SvgMarkerOrient::Angle;
    m.AngleDegrees = 30;
    m.ScalesWithStroke = false;
    m.Content = p.Content;
    const auto markers = SvgPatternResolver::ResolveAllMarkers(
        reread(SvgMarkerOps::ApplyMarker(scene, {r->NodeId}, SvgMarkerSlot::Start, m, id)).get());
    ASSERT_EQ(markers.count(id), 1u);
    const SvgMarkerPaint& mark = markers.at(id);
    EXPECT_EQ(std::tie(mark.MarkerWidth, mark.MarkerHeight, mark.RefY, mark.AngleDegrees),
              std::tie(m.MarkerWidth, m.MarkerHeight, m.RefY, m.AngleDegrees));
    // Kept out of the exact comparison above because a marker's reference point is written with
    // four decimals: 1.23456 becomes 1.2346. The gradient's lengths keep more digits.
    EXPECT_NEAR(mark.RefX, 1.2346f, 1e-6f);
    EXPECT_EQ(mark.Orient, SvgMarkerOrient::Angle);
    EXPECT_FALSE(mark.ScalesWithStroke);
    EXPECT_EQ(mark.Content->size(), 2u);
}

// Runs many edits that must fail against one scene, and checks for each that the reason is the
// expected one and that the scene comes back untouched. A change to the wording of a reason has to
// be repeated in this table.
TEST(SvgPaintResourceOpsTest, Refusals) {
    auto solid = Rect();
    auto patterned = Rect();
    patterned->Style.Fill = SvgPaint::Resource(SvgPaintKind::Pattern, "p");
    auto nameless = Rect();
    // A paint that claims to be a gradient but has an empty id. It is refused with a reason of its
    // own, not reported as a reference that cannot be resolved.
    nameless->Style.Fill = SvgPaint{SvgPaintKind::LinearGradient, nullptr, std::string()};
    auto gradiented = Using(Rect(), "g");
    auto dangling = Rect();
    // No resource of this name is in the scene, so replacing the marker is refused instead of
    // silently dropping the broken link.
    dangling->MarkerEndId = "nowhere";
    const auto scene = SceneOf({solid, patterned, nameless, gradiented, dangling},
                               {Raw("p", "pattern", {{"width", "4"}}), Raw("g", "linearGradient")});
    // This tile and the marker below are valid in themselves, so the refusals they meet come from
    // the node's existing reference and not from the size and content checks.
    SvgPatternPaint tile;
    tile.Width = tile.Height = 4;
    tile.Content = MakeList(std::vector<SvgNodePtr>{Rect()});
    SvgMarkerPaint marker;
    marker.Content = tile.Content;
    // Starts with a leftover value so that the check after the loop can tell that the refused
    // calls overwrote it.
    std::string id = "stale";
    std::optional<SvgPatternPaint> made;
    // An id that belongs to no node. One case pairs it with a known node: the whole edit is then
    // refused, not applied to the part that was found.
    const Guid stranger = Guid::NewGuid();
    // The edits run while this array is initialised, in the order written. An empty optional means
    // that the value is not being changed. Infinity and NaN need cases of their own, since
    // infinity would pass a plain "greater than zero" test. The marker shape cases use a node
    // without a marker and still get the complaint about the value, so values are checked before
    // the reference; the last case, with a valid width of 2, gets as far as the missing marker.
    struct Case {
        SvgSceneEditResult result;
        std::string reason;
    } cases[] = {
        {SvgGradientOps::ApplyGradient(scene, {}, SvgPaintRole::Fill, Gradient(), id), "Nothing is selected to edit"},
        {SvgGradientOps::ApplyGradient(scene, {solid->NodeId}, SvgPaintRole::Fill, SvgGradientPaint{}, id),
         "A gradient needs at least one stop"},
        {SvgGradientOps::ApplyGradient(scene, {stranger}, SvgPaintRole::Fill, Gradient(), id),
         "The selected object is not in the scene"},
        {SvgGradientOps::ApplyGradient(scene, {solid->NodeId, stranger}, SvgPaintRole::Fill, Gradient(), id),
         "The selected object is not in the scene"},
        {SvgGradientOps::ApplyGradient(scene, {patterned->NodeId}, SvgPaintRole::Fill, Gradient(), id),
         "The reference \"p\" cannot be resolved to a gradient"},
        {SvgGradientOps::ApplyGradient(scene, {nameless->NodeId}, SvgPaintRole::Fill, Gradient(), id),
         "The paint reference has no identifier"},
        {SvgPatternOps::ApplyPattern(scene, {solid->NodeId}, SvgPaintRole::Fill, SvgPatternPaint{}, id),
         "A pattern needs a positive tile size and content to draw"},
        {SvgPatternOps::ApplyPattern(scene, {gradiented->NodeId}, SvgPaintRole::Fill, tile, id),
         "The reference \"g\" cannot be resolved to a pattern"},
        {SvgPatternOps::SetPatternTile(scene, {patterned->NodeId}, SvgPaintRole::Fill, 0.0f, {}, {}, {}, id),
         "A pattern tile needs a positive width"},
        {SvgPatternOps::SetPatternTile(scene, {patterned->NodeId}, SvgPaintRole::Fill, {}, -1.0f, {}, {}, id),
         "A pattern tile needs a positive height"},
        {SvgPatternOps::SetPatternTile(scene, {patterned->NodeId}, SvgPaintRole::Fill, INFINITY, {}, {}, {}, id),
         "A pattern tile needs a positive width"},
        {SvgPatternOps::SetPatternTile(scene, {patterned->NodeId}, SvgPaintRole::Fill, {}, {}, 1.0f, NAN, id),
         "A pattern tile needs a finite position"},
        {SvgPatternOps::SetPatternTile(scene, {solid->NodeId}, SvgPaintRole::Stroke, 5.0f, {}, {}, {}, id),
         "The fill does not reference a pattern"},
        {SvgPatternOps::MakePatternFromSelection(scene, {}, made, id), "Nothing is selected to edit"},
        {SvgMarkerOps::ApplyMarker(scene, {solid->NodeId}, SvgMarkerSlot::End, SvgMarkerPaint{}, id),
         "A marker needs content and a positive size"},
        {SvgMarkerOps::ApplyMarker(scene, {dangling->NodeId}, SvgMarkerSlot::End, marker, id),
         "The reference \"nowhere\" cannot be resolved to a marker"},
        {SvgMarkerOps::SetMarkerShape(scene, {solid->NodeId}, SvgMarkerSlot::End, 0.0f, {}, {}, {}, {}, {}, {}, id),
         "A marker needs a positive width"},
        {SvgMarkerOps::SetMarkerShape(scene, {solid->NodeId}, SvgMarkerSlot::End, {}, 0.0f, {}, {}, {}, {}, {}, id),
         "A marker needs a positive height"},
        {SvgMarkerOps::SetMarkerShape(scene, {solid->NodeId}, SvgMarkerSlot::End, {}, {}, {}, {},
                                      SvgMarkerOrient::Angle, {}, {}, id),
         "An angle orientation needs degrees"},
        {SvgMarkerOps::SetMarkerShape(scene, {solid->NodeId}, SvgMarkerSlot::End, {}, INFINITY, {}, {}, {}, {}, {}, id),
         "A marker needs a positive height"},
        {SvgMarkerOps::SetMarkerShape(scene, {solid->NodeId}, SvgMarkerSlot::End, {}, {}, -INFINITY, {}, {}, {}, {},
                                      id),
         "A marker needs a finite reference point"},
        {SvgMarkerOps::SetMarkerShape(scene, {solid->NodeId}, SvgMarkerSlot::End, {}, {}, {}, {}, {}, NAN, {}, id),
         "An angle orientation needs finite degrees"},
        {SvgMarkerOps::SetMarkerShape(scene, {solid->NodeId}, SvgMarkerSlot::Start, 2.0f, {}, {}, {}, {}, {}, {}, id),
         "The slot does not reference a marker"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.Success) << c.reason;
        // Compares with the scene that was passed in, so a refusal must hand back that same
        // document and not an edited or rebuilt one.
        EXPECT_EQ(c.result.Document, scene) << c.reason;
        EXPECT_EQ(c.result.Reason.value_or(""), c.reason);
    }
    EXPECT_EQ(id, "");
    // A null scene is a caller's error and throws, where bad selections and values give a refusal.
    // The selection is empty here too, so the null check has to come before the one for an empty
    // selection.
    EXPECT_THROW(SvgGradientOps::ApplyGradient(nullptr, {}, SvgPaintRole::Fill, Gradient(), id), ArgumentNullError);
}

// Turns a selection into a tile, applies that tile, and then changes one measure of it while the
// rest of the resource must stay as it is.
TEST(SvgPaintResourceOpsTest, PatternsFromSelectionAndTileEdits) {
    auto rect = Rect(10, 20, 30, 40);
    auto hidden = Rect(0, 0, 5, 5);
    // Hidden nodes must count neither for the content nor for the bounds. With this one included
    // the tile would run from (0, 0) to (40, 60) instead of measuring 30 x 40.
    hidden->Visible = false;
    std::optional<SvgPatternPaint> tile;
    std::string id;
    const auto scene = SceneOf({rect, hidden});
    const auto made = SvgPatternOps::MakePatternFromSelection(scene, {rect->NodeId, hidden->NodeId}, tile, id);
    ASSERT_TRUE(made.Success);
    EXPECT_EQ(id, "pattern");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->Width, 30);
    EXPECT_EQ(tile->Height, 40);
    EXPECT_EQ(tile->Units, SvgGradientUnits::UserSpaceOnUse);
    ASSERT_EQ(tile->Content->size(), 1u);
    // The copy is moved by (-10, -20), which brings the rect's corner from (10, 20) to the tile's
    // origin. It also has a new node id, so the copy and the original stay distinct.
    EXPECT_EQ((*tile->Content)[0]->Transform, (SvgMatrix{1, 0, 0, 1, -10, -20}));
    EXPECT_NE((*tile->Content)[0]->NodeId, rect->NodeId);
    // Making a pattern adds a resource and leaves the node tree alone; the selected shapes are
    // neither removed nor painted with it.
    EXPECT_EQ(made.Document->Root, scene->Root);
    const auto& res = Resource(made, "pattern");
    EXPECT_EQ(Attr(res, "patternUnits"), "userSpaceOnUse");
    ASSERT_EQ(res.ChildMarkup->size(), 1u);
    EXPECT_NE((*res.ChildMarkup)[0].find("<rect"), std::string::npos);
    std::optional<SvgPatternPaint> none;
    EXPECT_EQ(SvgPatternOps::MakePatternFromSelection(scene, {hidden->NodeId}, none, id).Reason,
              "The selection has no area to turn into a tile");
    // A refused call must not leave a tile behind that a caller could go on to apply.
    EXPECT_FALSE(none);

    // Applying it, then editing the width alone.
    const auto filled = SvgPatternOps::ApplyPattern(made.Document, {rect->NodeId}, SvgPaintRole::Fill, *tile, id);
    // Applying the tile writes a resource of its own. The name "pattern" is already held by the
    // one made above, so the next free name is used.
    EXPECT_EQ(id, "pattern2");
    // Adds an attribute that the tile's paint did not write. The document, its resource map and
    // the attribute map are each copied before the change, so that the earlier result is not
    // altered through shared data.
    auto withBox = std::make_shared<SvgSceneDocument>(*filled.Document);
    auto resources = std::make_shared<SvgResourceMap>(*withBox->Resources);
    SvgPaintResource boxed = *resources->Find("pattern2");
    auto attrs = std::make_shared<AttributeMap>(*boxed.Attributes);
    attrs->Set("viewBox", "0 0 3 4");
    boxed.Attributes = attrs;
    resources->Set("pattern2", boxed);
    withBox->Resources = resources;
    const auto wider =
        SvgPatternOps::SetPatternTile(withBox, {rect->NodeId}, SvgPaintRole::Fill, 12.5f, {}, {}, {}, id);
    ASSERT_TRUE(wider.Success);
    const auto& edited = Resource(wider, "pattern2");
    EXPECT_EQ(Attr(edited, "width"), "12.5");
    // The height, the view box and the children must come through a change of width. An edit that
    // rebuilt the resource from a parsed paint could lose such attributes.
    EXPECT_EQ(Attr(edited, "height"), "40");
    EXPECT_EQ(Attr(edited, "viewBox"), "0 0 3 4");
    EXPECT_EQ(edited.ChildMarkup, boxed.ChildMarkup);
}

// Covers how a marker's fields are written, an edit of a marker whose users are all selected, and
// an edit of one that another node still uses.
TEST(SvgPaintResourceOpsTest, MarkersAndTheirShapes) {
    auto a = Rect(), b = Rect();
    SvgMarkerPaint marker;
    marker.Content = MakeList(std::vector<SvgNodePtr>{Rect(0, 0, 2, 2)});
    marker.RefX = 1.23456f;
    marker.Orient = SvgMarkerOrient::AutoStartReverse;
    std::string id;
    const auto applied =
        SvgMarkerOps::ApplyMarker(SceneOf({a, b}), {a->NodeId, b->NodeId}, SvgMarkerSlot::End, marker, id);
    ASSERT_TRUE(applied.Success);
    EXPECT_EQ(id, "marker");
    const auto& res = Resource(applied, "marker");
    EXPECT_EQ(Attr(res, "refX"), "1.2346");
    EXPECT_EQ(Attr(res, "orient"), "auto-start-reverse");
    EXPECT_EQ(Attr(res, "markerUnits"), "strokeWidth");
    EXPECT_EQ(applied.Document->FindNode(b->NodeId)->MarkerEndId, "marker");

    // Both users of the marker are selected, so it is changed in place and keeps its id. Giving 45
    // degrees without an orientation is enough to replace auto-start-reverse, and the final false
    // switches the units from stroke width to user space.
    const auto angled = SvgMarkerOps::SetMarkerShape(applied.Document, {a->NodeId, b->NodeId}, SvgMarkerSlot::End, {},
                                                     {}, {}, {}, {}, 45.0f, false, id);
    ASSERT_TRUE(angled.Success);
    EXPECT_EQ(id, "marker");
    EXPECT_EQ(Attr(Resource(angled, "marker"), "orient"), "45");
    EXPECT_EQ(Attr(Resource(angled, "marker"), "markerUnits"), "userSpaceOnUse");

    // Shared with b: a gets a copy with its own id attribute.
    const auto copy = SvgMarkerOps::SetMarkerShape(applied.Document, {a->NodeId}, SvgMarkerSlot::End, 6.0f, {}, {}, {},
                                                   {}, {}, {}, id);
    ASSERT_TRUE(copy.Success);
    EXPECT_EQ(id, "marker2");
    // The copy starts from the old attribute map, id included. Without a rewrite of that entry two
    // elements would be saved with the id "marker", and references to the copy would not find it.
    EXPECT_EQ(Attr(Resource(copy, "marker2"), "id"), "marker2");
    EXPECT_EQ(Attr(Resource(copy, "marker2"), "markerWidth"), "6");
    // This edit starts from the first result and not from the angled one, so the original still
    // has its default width of 3.
    EXPECT_EQ(Attr(Resource(copy, "marker"), "markerWidth"), "3");
    EXPECT_EQ(copy.Document->FindNode(a->NodeId)->MarkerEndId, "marker2");
    EXPECT_EQ(copy.Document->FindNode(b->NodeId)->MarkerEndId, "marker");
}

}  // namespace
}  // namespace zamo::svg

namespace zamo::svg {
namespace {

// A scene edited by grouping, duplicating, cloning and the three paint
// edits writes markup that reads back to the same markup.
TEST(SvgPaintResourceOpsTest, EditedScenesRoundTripThroughMarkup) {
    auto a = Rect(0, 0, 10, 10), b = Rect(20, 0, 10, 10), c = Rect(40, 0, 10, 10);
    a->SvgId = "a";
    // Reassigned by each step below, so every edit works on the outcome of the one before. Success
    // is not checked on the way; an edit that did nothing shows up as its element missing from the
    // markup at the end.
    SvgScenePtr scene = SceneOf({a, b, c});
    std::vector<Guid> ids;
    std::string id;
    scene = SvgSceneOps::Group(scene, {a->NodeId, b->NodeId}, "pair").Document;
    scene = SvgSceneOps::Duplicate(scene, {a->NodeId}, ids).Document;
    scene = SvgSceneOps::Clone(scene, {c->NodeId}, ids).Document;
    scene = SvgGradientOps::ApplyGradient(scene, {a->NodeId}, SvgPaintRole::Fill, Gradient(100, true), id).Document;
    std::optional<SvgPatternPaint> tile;
    // Fills the tile that the next line dereferences, so the two calls have to stay in this order.
    scene = SvgPatternOps::MakePatternFromSelection(scene, {b->NodeId}, tile, id).Document;
    scene = SvgPatternOps::ApplyPattern(scene, {b->NodeId}, SvgPaintRole::Stroke, *tile, id).Document;
    SvgMarkerPaint marker;
    // Two top-level items, one of them a group with two children. The group is written as a single
    // piece of markup, which is why the count below is 2 and not 3.
    marker.Content = MakeList(std::vector<SvgNodePtr>{test::GroupOf({Rect(0, 0, 1, 1), Rect(1, 1, 1, 1)}), Rect()});
    scene = SvgMarkerOps::ApplyMarker(scene, {b->NodeId}, SvgMarkerSlot::Mid, marker, id).Document;
    EXPECT_EQ(scene->Resources->Find("marker")->ChildMarkup->size(), 2u);

    const std::string written = SvgSceneWriter::WriteCore(*scene);
    const auto parsed = SvgSceneParser::Parse(written);
    // Writing, parsing and writing again must give identical text. This catches anything the
    // parser drops or reads differently, and numbers that would drift with each save.
    EXPECT_EQ(SvgSceneWriter::WriteCore(*parsed.Scene), written);
    // Equal markup alone would also pass if the edits had left no trace, so each of them must show
    // here: "aCopy1" is the duplicate's id, and the symbol and use come from the clone.
    for (const char* expected :
         {"<g", "aCopy1", "<symbol", "<use", "<radialGradient", "<pattern", "<marker", "marker-mid=\"url(#marker)\""})
        EXPECT_NE(written.find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace zamo::svg
