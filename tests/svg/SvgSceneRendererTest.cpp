/*
 * Wraps short SVG bodies in a fixed document, parses them into scenes, builds render plans and
 * checks what comes out. A plan shows the same drawing twice, as a tree under Nodes where groups
 * keep their own opacity, clip, mask and blend mode, and as a flat Items list with group opacity
 * already multiplied in; several tests compare the two. References that cannot be followed are
 * expected as texts in UnsupportedPaints, and comparing that whole vector also fixes order and
 * absence of repeats. A few tests call the tessellation, placement and reference helpers directly.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRenderer.h"

namespace zamo::svg {
namespace {

using namespace SvgSceneRenderer;

// The 100 by 100 viewBox makes one percent equal one user unit, which the filter region and
// placement expectations below count on. Bodies use single quotes for attributes so they need no
// escaping here.
SvgScenePtr Scene(const std::string& body) {
    return SvgSceneParser::Parse(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
               " viewBox=\"0 0 100 100\">" +
                   body + "</svg>",
               SvgMarkupOrigin::Foreign)
        .Scene;
}

SvgRenderPlanPtr Plan(const std::string& body, const SvgMatrix& placement = SvgMatrix::Identity()) {
    // The local handle to the scene ends with this function, while callers go on reading the plan,
    // so nothing in a test may reach back to the scene through it.
    const auto scene = Scene(body);
    return BuildPlan(scene.get(), placement);
}

const SvgSceneGroupRenderNode* GroupAt(const SvgSceneRenderPlan& plan, size_t i) {
    // Gives null when the node is a leaf, which lets a test tell a wrapped shape from a bare one.
    // The index is not range checked, so i must be below the size of Nodes.
    return dynamic_cast<const SvgSceneGroupRenderNode*>((*plan.Nodes)[i].get());
}

// A filtered shape draws in a group of its own, which applies its opacity
// after the filter.
const SvgSceneLeafRenderNode& FilteredLeaf(const SvgSceneRenderPlan& plan, size_t i) {
    // GoogleTest's ASSERT macros need a function returning void, so a wrong tree shape is reported
    // by throwing, which fails the running test. The returned reference points into the plan,
    // which must outlive it.
    const auto* group = GroupAt(plan, i);
    if (!group || group->Children->size() != 1) throw std::logic_error("no group of one filtered shape");
    return dynamic_cast<const SvgSceneLeafRenderNode&>(*(*group->Children)[0]);
}

TEST(SvgSceneRendererTest, GroupsCarryOpacityAndBlendWhileItemsCarryItFlattened) {
    // The group holds 0.5 and its rectangle keeps 0.8 in the tree, since the group's opacity is
    // applied to the finished group. The flat list has no groups, so its item gets 0.5 * 0.8 =
    // 0.4.
    const auto plan = Plan(
        "<g opacity='0.5'><rect width='10' height='10' fill-opacity='0.8'/></g>"
        "<path d='M0 0 L10 0 L10 10 z' style='mix-blend-mode:multiply' opacity='0.25'/>");
    ASSERT_EQ(plan->Nodes->size(), 2u);
    const auto* group = GroupAt(*plan, 0);
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->Opacity, 0.5f);
    const auto& leaf = dynamic_cast<const SvgSceneLeafRenderNode&>(*(*group->Children)[0]);
    EXPECT_FLOAT_EQ(leaf.Item.Fill->Alpha, 0.8f);
    EXPECT_FLOAT_EQ((*plan->Items)[0].Fill->Alpha, 0.4f);
    // A single shape with a blend mode gets a group of its own, which takes over both the mode and
    // the 0.25. The leaf inside must therefore stay at alpha 1, or the opacity would count twice.
    const auto* wrapped = GroupAt(*plan, 1);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->BlendMode, SvgBlendMode::Multiply);
    EXPECT_FLOAT_EQ(wrapped->Opacity, 0.25f);
    EXPECT_FLOAT_EQ(dynamic_cast<const SvgSceneLeafRenderNode&>(*(*wrapped->Children)[0]).Item.Fill->Alpha, 1.0f);
    EXPECT_EQ((*plan->Items)[1].BlendMode, SvgBlendMode::Multiply);
}

TEST(SvgSceneRendererTest, HiddenContentDrawsNothing) {
    // Covers display given as a style on the shape itself and as an attribute on an ancestor;
    // either one must remove the item.
    EXPECT_TRUE(Plan("<rect width='10' height='10' style='display:none'/>"
                     "<g display='none'><rect width='10' height='10'/></g>")
                    ->Items->empty());
    // Symbols and defs stay drawable through uses.
    EXPECT_EQ(Plan("<defs><rect id='r' width='10' height='10'/></defs><use href='#r'/>")->Items->size(), 1u);
}

TEST(SvgSceneRendererTest, TessellationOfBasicShapes) {
    SvgCircleSceneNode circle;
    circle.Radius = 10;
    const auto lines = Tessellate(circle, SvgMatrix::Identity());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].Closed);
    // The outline is flagged as closed, so the first point is not repeated at the end and 64
    // points make 64 segments. Point 16 is a quarter of the way round, which puts it at (0, 10).
    ASSERT_EQ(lines[0].Points.size(), 64u);
    EXPECT_FLOAT_EQ(lines[0].Points[0].X, 10);
    EXPECT_NEAR(lines[0].Points[16].X, 0, 1e-5);
    EXPECT_NEAR(lines[0].Points[16].Y, 10, 1e-5);

    SvgRectSceneNode rect;
    rect.Width = 40;
    rect.Height = 20;
    // A radius of 30 does not fit into half the width, 20, so both radii shrink by the same factor
    // 20/30: RadiusX becomes 20 and RadiusY 5 * 2/3 = 10/3. Shrinking only the horizontal one
    // would leave point 0 at y = 5.
    rect.RadiusX = 30;
    rect.RadiusY = 5;
    const auto rounded = RectPoints(rect);
    // Four corners of nine points each. The first corner runs from point 0 on the left edge to
    // point 8 on the top edge, where x equals the reduced radius of 20.
    ASSERT_EQ(rounded.size(), 36u);
    EXPECT_NEAR(rounded[0].X, 0, 1e-5);
    EXPECT_NEAR(rounded[0].Y, 10.0f / 3, 1e-5);
    EXPECT_NEAR(rounded[8].X, 20, 1e-5);
    rect.RadiusX = rect.RadiusY = 0;
    EXPECT_EQ(RectPoints(rect).size(), 4u);

    SvgSubPath cubic;
    cubic.Nodes = MakeList(
        std::vector<SvgPathNode>{SvgPathNode::Smooth(0, 0, 0, 0, 5, 5), SvgPathNode::Smooth(10, 0, 5, 5, 0, 0)});
    // One curve between two nodes: its start point and 16 steps.
    EXPECT_EQ(FlattenSubPath(cubic).size(), 17u);
}

TEST(SvgSceneRendererTest, SubpathsFillOnceAndStrokeEach) {
    const auto plan = Plan("<path d='M0 0h10v10z M20 0h10v10z M40 0h10v10z' stroke='black' stroke-width='2'/>",
                           SvgMatrix{3, 0, 0, 3, 0, 0});
    // One item for each subpath, so each can be stroked by itself. The fill sits on the first item
    // with all three contours together, because a fill rule can only account for holes and
    // overlaps when it sees every contour at once.
    ASSERT_EQ(plan->Items->size(), 3u);
    EXPECT_TRUE((*plan->Items)[0].Fill.has_value());
    EXPECT_EQ((*plan->Items)[0].Fill->Contours->size(), 3u);
    EXPECT_FALSE((*plan->Items)[1].Fill.has_value());
    // The placement scales by 3, so a width of 2 becomes 6; with the non-scaling effect below it
    // stays 2.
    EXPECT_FLOAT_EQ((*plan->Items)[1].Stroke->Width, 6);
    const auto nonScaling = Plan(
        "<line x2='10' stroke='black' stroke-width='2' stroke-dasharray='1 2' "
        "vector-effect='non-scaling-stroke'/>",
        SvgMatrix{3, 0, 0, 3, 0, 0});
    ASSERT_EQ(nonScaling->Items->size(), 1u);
    EXPECT_FLOAT_EQ((*nonScaling->Items)[0].Stroke->Width, 2);
    EXPECT_EQ(*(*nonScaling->Items)[0].Stroke->DashArray, (std::vector<float>{3, 6}));
    // A line encloses no area, so the default black fill yields no fill command.
    EXPECT_FALSE((*nonScaling->Items)[0].Fill.has_value());
}

TEST(SvgSceneRendererTest, UnresolvedReferencesAreReportedOnce) {
    const auto plan = Plan(
        "<linearGradient id='ok'><stop offset='0'/></linearGradient>"
        "<rect width='1' height='1' fill='url(#ok)'/><rect width='1' height='1' fill='url(#missing)'/>"
        "<g clip-path='url(#nowhere)'><rect width='1' height='1'/></g>"
        "<g clip-path='url(#nowhere)'><rect width='1' height='1'/></g><use href='#ghost'/>");
    // Two groups name the same missing clip path, yet it is listed once. The gradient that
    // resolves adds no entry.
    EXPECT_EQ(*plan->UnsupportedPaints, (std::vector<std::string>{"missing (unknown)", "nowhere (unresolved clip-path)",
                                                                  "ghost (unresolved use reference)"}));
    // Definitions make no nodes, so the two rectangles are nodes 0 and 1 and the first group is
    // node 2. An unresolved clip path leaves the group unclipped, unlike an existing but empty
    // one, which hides its content.
    const auto* group = GroupAt(*plan, 2);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->Clip.has_value());
}

TEST(SvgSceneRendererTest, UseCyclesDepthAndExpansionAreCut) {
    // The use sits inside the very group it names, so following it would never end.
    const auto cycle = Plan("<g id='a'><rect width='1' height='1'/><use href='#a'/></g>");
    EXPECT_EQ(*cycle->UnsupportedPaints, (std::vector<std::string>{"a (use reference cycle)"}));

    std::string deep = "<defs><rect id='u0' width='1' height='1'/>";
    // Each use points at the one before, so u40 reaches the rectangle only through 40 further
    // steps. That is past the nesting limit: nothing is drawn, and the second use of the chain
    // adds no second note.
    for (int i = 1; i <= 40; ++i)
        deep += "<use id='u" + std::to_string(i) + "' href='#u" + std::to_string(i - 1) + "'/>";
    deep += "</defs><use href='#u40'/><use href='#u40'/>";
    const auto tooDeep = Plan(deep);
    EXPECT_TRUE(tooDeep->Items->empty());
    EXPECT_EQ(*tooDeep->UnsupportedPaints, (std::vector<std::string>{"use (nesting is too deep or contains a cycle)"}));

    // Nine levels of ten uses each would be 10^9 rectangles.
    std::string bomb = "<defs><rect id='l0' width='1' height='1'/>";
    // Only ten uses deep, so the nesting limit does not stop it; the growth in number does. Each
    // level multiplies by ten, hence the separate budget on items.
    for (int level = 1; level <= 9; ++level) {
        bomb += "<g id='l" + std::to_string(level) + "'>";
        for (int i = 0; i < 10; ++i) bomb += "<use href='#l" + std::to_string(level - 1) + "'/>";
        bomb += "</g>";
    }
    bomb += "</defs><use href='#l9'/>";
    const auto cut = Plan(bomb);
    // An upper bound only: what was expanded before the cut may stay in the plan.
    EXPECT_LE(cut->Items->size(), ItemBudget);
    EXPECT_EQ(*cut->UnsupportedPaints, (std::vector<std::string>{"use (expansion exceeds the budget)"}));
}

TEST(SvgSceneRendererTest, ResourcesReferringToThemselvesAreNoted) {
    // Gradients a and b inherit from each other, and pattern p paints one of its own rectangles
    // with itself. Each loop must end in one note.
    const auto plan = Plan(
        "<linearGradient id='a' href='#b'/><linearGradient id='b' href='#a'><stop offset='0'/></linearGradient>"
        "<pattern id='p' width='10' height='10' patternUnits='userSpaceOnUse'>"
        "<rect width='5' height='5' fill='url(#p)'/><rect width='2' height='2' fill='red'/></pattern>"
        "<rect width='50' height='50' fill='url(#p)'/><rect width='50' height='50' fill='url(#b)'/>");
    EXPECT_EQ(*plan->UnsupportedPaints,
              (std::vector<std::string>{"a (gradient reference cycle)", "p (pattern reference cycle)"}));
    // The cycle costs b only what it would have inherited; it has a stop of its own and stays
    // usable as a paint.
    EXPECT_TRUE(plan->Gradients->count("b"));

    const auto clips = Plan(
        "<clipPath id='a' clip-path='url(#b)'><rect width='5' height='5'/></clipPath>"
        "<clipPath id='b' clip-path='url(#a)'><rect width='5' height='5'/></clipPath>"
        "<rect width='50' height='50' clip-path='url(#a)'/><rect width='50' height='50' clip-path='url(#a)'/>");
    EXPECT_EQ(*clips->UnsupportedPaints, (std::vector<std::string>{"a (clip-path reference cycle)"}));
    // The clip of a is kept, with the clip of b as its Within. The link from b back to a is where
    // the loop is cut, so the chain ends there.
    ASSERT_TRUE(GroupAt(*clips, 0)->Clip.has_value());
    ASSERT_TRUE(GroupAt(*clips, 0)->Clip->Within);
    EXPECT_FALSE(GroupAt(*clips, 0)->Clip->Within->Within);

    // A long chain of clipped clip paths is cut at a fixed depth.
    std::string chain;
    // The last clip path names c200, which does not exist. As the depth note is the only one
    // expected, the walk has to stop before it gets that far.
    for (int i = 0; i < 200; ++i)
        chain += "<clipPath id='c" + std::to_string(i) + "' clip-path='url(#c" + std::to_string(i + 1) +
                 ")'><rect width='5' height='5'/></clipPath>";
    const auto deep = Plan(chain + "<rect width='50' height='50' clip-path='url(#c0)'/>");
    EXPECT_EQ(*deep->UnsupportedPaints, (std::vector<std::string>{"clip-path (nesting is too deep)"}));

    // So is a long chain of patterns each painting the next one's content.
    std::string patterns;
    // Here too the end of the chain, p40, is undefined and must not be reached, or it would add a
    // note of its own.
    for (int i = 0; i < 40; ++i)
        patterns += "<pattern id='p" + std::to_string(i) +
                    "' width='10' height='10' patternUnits='userSpaceOnUse'><rect width='10' height='10' fill='url(#p" +
                    std::to_string(i + 1) + ")'/></pattern>";
    const auto nested = Plan(patterns + "<rect width='50' height='50' fill='url(#p0)'/>");
    EXPECT_EQ(*nested->UnsupportedPaints, (std::vector<std::string>{"pattern (nesting is too deep)"}));
}

TEST(SvgSceneRendererTest, UseOpacityAppliesOverTheTargetsOwn) {
    const auto plan = Plan(
        "<defs><rect id='r' width='1' height='1' opacity='0.5' fill-opacity='0.5'/></defs>"
        "<use href='#r' opacity='0.5' x='10'/>");
    ASSERT_EQ(plan->Items->size(), 1u);
    // Three factors of 0.5 meet in the flat item: the use's opacity, the rectangle's opacity and
    // its fill opacity, giving 0.125. The x of the use moves the contour from 0 to 10.
    EXPECT_FLOAT_EQ((*plan->Items)[0].Fill->Alpha, 0.125f);
    EXPECT_FLOAT_EQ((*(*plan->Items)[0].Fill->Contour)[0].X, 10);
    // The use is a group of its own; the target's opacity stays on its item.
    ASSERT_EQ(plan->Nodes->size(), 1u);
    const auto* use = GroupAt(*plan, 0);
    ASSERT_NE(use, nullptr);
    EXPECT_FLOAT_EQ(use->Opacity, 0.5f);
    // The leaf folds in only the rectangle's own two factors, 0.5 * 0.5 = 0.25. Multiplied by the
    // use group's 0.5 this gives the flat 0.125 again.
    EXPECT_FLOAT_EQ(dynamic_cast<const SvgSceneLeafRenderNode&>(*(*use->Children)[0]).Item.Fill->Alpha, 0.25f);
}

TEST(SvgSceneRendererTest, ClipsMasksAndFiltersReduceToCommands) {
    const auto plan = Plan(
        "<clipPath id='c'><rect width='5' height='5'/></clipPath><clipPath id='empty'/>"
        "<mask id='m'><rect width='5' height='5' fill='white'/><rect width='5' height='5' fill='url(#nothing)'/>"
        "</mask>"
        "<filter id='f' x='0' y='0' width='1' height='1'><feOffset dx='1'/></filter>"
        "<rect width='10' height='10' clip-path='url(#c)'/><rect width='10' height='10' clip-path='url(#empty)'/>"
        "<rect width='10' height='10' mask='url(#m)'/><rect x='2' y='3' width='10' height='10' filter='url(#f)'/>",
        SvgMatrix{2, 0, 0, 2, 0, 0});
    ASSERT_EQ(plan->Nodes->size(), 4u);
    ASSERT_TRUE(GroupAt(*plan, 0)->Clip.has_value());
    // Each shape of the clip path is a part of its own.
    ASSERT_EQ(GroupAt(*plan, 0)->Clip->Parts->size(), 1u);
    EXPECT_EQ((*GroupAt(*plan, 0)->Clip->Parts)[0].Contours->size(), 1u);
    // A clip path without geometry hides what it clips.
    EXPECT_TRUE(GroupAt(*plan, 1)->ClipsAll);
    ASSERT_TRUE(GroupAt(*plan, 2)->Mask.has_value());
    // The second mask rectangle has an unresolvable paint, so it is left out and noted under the
    // mask's id, while the first still masks.
    EXPECT_EQ(GroupAt(*plan, 2)->Mask->Shapes->size(), 1u);
    EXPECT_EQ(*plan->UnsupportedPaints,
              (std::vector<std::string>{"m (mask shape uses a paint that cannot be resolved)"}));
    const auto& filter = FilteredLeaf(*plan, 3).Item.Filter;
    ASSERT_TRUE(filter.has_value());
    // The region is given in fractions of the bounding box, so 0, 0, 1, 1 is the rectangle itself:
    // (2, 3) and 10 by 10. The placement doubles that to (4, 6) and 20 by 20.
    EXPECT_EQ(std::make_tuple(filter->X, filter->Y, filter->Width, filter->Height), std::make_tuple(4, 6, 20, 20));
    EXPECT_FLOAT_EQ(filter->ScaleX, 2);

    // A user-space region is in user units (percentages of the viewport) and
    // also serves geometry without area.
    const auto user = Plan(
        "<filter id='u' filterUnits='userSpaceOnUse' x='10' y='20' width='30' height='40'><feOffset/></filter>"
        "<filter id='d' filterUnits='userSpaceOnUse'><feOffset/></filter>"
        "<line x1='0' y1='50' x2='100' y2='50' stroke='black' filter='url(#u)'/>"
        "<line x1='0' y1='50' x2='100' y2='50' stroke='black' filter='url(#d)'/>",
        SvgMatrix{2, 0, 0, 2, 0, 0});
    ASSERT_EQ(user->Nodes->size(), 2u);
    // An absent filter turns into zeros, so the comparison fails instead of reading an empty
    // optional.
    const auto region = [&](size_t i) {
        const auto& f = FilteredLeaf(*user, i).Item.Filter;
        return f ? std::make_tuple(f->X, f->Y, f->Width, f->Height) : std::make_tuple(0, 0, 0, 0);
    };
    // The attributes 10, 20, 30, 40 are doubled by the placement. The bounding box of a horizontal
    // line has no height, so it could not serve as the unit here.
    EXPECT_EQ(region(0), std::make_tuple(20, 40, 60, 80));
    // Without attributes the region defaults to -10% and 120% of the viewport: -10 and 120 user
    // units, doubled to -20 and 240.
    EXPECT_EQ(region(1), std::make_tuple(-20, -20, 240, 240));
}

// The corner nearest the origin of what each marker of the stroke draws.
std::vector<SvgPoint> MarkerCorners(const SvgSceneStrokeCommand& stroke) {
    std::vector<SvgPoint> corners;
    // Gives one corner per marker, in the order the stroke lists them. Markers must be set, though
    // it may be empty, which yields an empty result.
    for (const auto& placed : *stroke.Markers) {
        SvgBoundsBuilder box;
        std::vector<const SvgSceneRenderNode*> stack{placed.get()};
        // Walks the marker's tree with an explicit stack. Children come off in reverse, which does
        // not matter for a bounding box. Whatever is not a group is taken to be a leaf, and only
        // fill contours count, so stroke widths do not shift the corner.
        while (!stack.empty()) {
            const SvgSceneRenderNode* node = stack.back();
            stack.pop_back();
            if (const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(node))
                for (const auto& child : *group->Children) stack.push_back(child.get());
            else if (const auto& fill = static_cast<const SvgSceneLeafRenderNode*>(node)->Item.Fill)
                for (const auto& contour : *fill->Contours)
                    for (const SvgPoint p : *contour) box.Include(p);
        }
        corners.push_back({box.MinX, box.MinY});
    }
    return corners;
}

TEST(SvgSceneRendererTest, MarkersTravelWithStrokesAlsoWhenNothingIsStroked) {
    const auto plan = Plan(
        "<marker id='m'><rect width='1' height='1'/></marker>"
        "<polyline points='0,0 10,0 10,10' fill='none' marker-mid='url(#m)'/>");
    // With neither fill nor stroke paint the item must still exist, because the stroke command is
    // what carries the markers; its paint is none. Of the three vertices only (10, 0) lies between
    // the ends.
    ASSERT_EQ(plan->Items->size(), 1u);
    const auto& stroke = (*plan->Items)[0].Stroke;
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(MarkerCorners(*stroke), (std::vector<SvgPoint>{{10, 0}}));
    EXPECT_TRUE(stroke->Paint.IsNone());
    // Markers go on vertices, not on the points that flatten a curve.
    const auto curve = Plan(
        "<marker id='m'><rect width='1' height='1'/></marker>"
        "<path d='M0 0 C10 0 10 10 20 10 L30 10' fill='none' stroke='black' marker-mid='url(#m)'/>");
    EXPECT_EQ(MarkerCorners(*(*curve->Items)[0].Stroke), (std::vector<SvgPoint>{{20, 10}}));
    // Marker properties are inherited from groups ("none" stops that), and
    // the marker shorthand of a style sets all three.
    const auto inherited = Plan(
        "<marker id='m'><rect width='1' height='1'/></marker>"
        "<g marker-start='url(#m)' stroke='black'><path d='M0 0L10 0'/><path d='M0 0L10 0' marker-start='none'/></g>"
        "<path d='M0 0L10 0L20 0' style='marker:url(#m)'/>");
    ASSERT_EQ(inherited->Items->size(), 3u);
    const auto markers = [&](size_t i) { return MarkerCorners(*(*inherited->Items)[i].Stroke); };
    EXPECT_EQ(markers(0), (std::vector<SvgPoint>{{0, 0}}));
    // The stroke is still there, with an empty marker list: "none" on the path overrides the
    // marker inherited from the group.
    EXPECT_EQ(markers(1), (std::vector<SvgPoint>{}));
    EXPECT_EQ(markers(2), (std::vector<SvgPoint>{{0, 0}, {10, 0}, {20, 0}}));
    // Declared in a style, of the element or a stylesheet, the shorthand
    // wins over a presentation attribute.
    for (const char* path : {"<path d='M0 0L10 0L20 0' marker-start='none' style='marker:url(#m)'/>",
                             "<style>path{marker:url(#m)}</style><path d='M0 0L10 0L20 0' marker-start='x'/>"}) {
        const auto styled = Plan("<marker id='m'><rect width='1' height='1'/></marker>" + std::string(path));
        EXPECT_EQ(MarkerCorners(*(*styled->Items)[0].Stroke), (std::vector<SvgPoint>{{0, 0}, {10, 0}, {20, 0}}))
            << path;
    }
}

// A text's box, which its gradients in bounding-box units span, is its
// line, from the font's ascent to its descent, not the ink of its glyphs:
// an x of 100 px is about 50 px high and sits on the baseline.
TEST(SvgSceneRendererTest, ATextsBoxIsItsLine) {
    const auto plan = Plan(
        "<linearGradient id='g'><stop offset='0'/></linearGradient>"
        "<text x='10' y='100' font-size='100' fill='url(#g)'>x</text>");
    ASSERT_EQ(plan->Items->size(), 1u);
    const auto& box = (*plan->Items)[0].Text->PaintBox;
    ASSERT_TRUE(box.has_value());
    // With the baseline at 100, the ink of the x spans about 50 to 100. A top above 40 and a
    // bottom below 110 can thus only come from ascent and descent, and the loose limits leave room
    // for different fonts.
    EXPECT_LT(box->MinY, 40);
    EXPECT_GT(box->MaxY, 110);
    // Without a gradient it is not measured.
    EXPECT_FALSE((*Plan("<text x='10' y='100'>x</text>")->Items)[0].Text->PaintBox.has_value());
}

TEST(SvgSceneRendererTest, TextRunsFollowPathsOnlyWhenAnchoredAtTheStart) {
    const std::string path = "<path id='p' d='M0 50 L100 50'/>";
    const auto start = Plan(path + "<text><textPath href='#p'>abc</textPath></text>");
    // The open two-point path itself fills nothing.
    ASSERT_EQ(start->Items->size(), 1u);
    ASSERT_TRUE((*start->Items)[0].Text.has_value());
    EXPECT_TRUE((*(*start->Items)[0].Text->Runs)[0].PathPlacement.has_value());
    // A run that cannot follow its path is dropped, not drawn along a straight line. As the path
    // itself adds no item, a count of 0 speaks for the text alone; the same goes for the gradient
    // fill below.
    EXPECT_EQ(Plan(path + "<text text-anchor='middle'><textPath href='#p'>abc</textPath></text>")->Items->size(), 0u);
    EXPECT_EQ(Plan("<linearGradient id='g'><stop offset='0'/></linearGradient>" + path +
                   "<text fill='url(#g)'><textPath href='#p'>abc</textPath></text>")
                  ->Items->size(),
              0u);
}

TEST(SvgSceneRendererTest, PlacementAndReferences) {
    const auto scene = Scene("");
    // The corners (50, 10) and (0, 110) span 50 by 100 from (0, 10), whichever is given first.
    // Divided by the 100 by 100 view box this scales by 0.5 and 1.
    EXPECT_EQ(BuildPlacementTransform(scene.get(), 50, 10, 0, 110, 1e-6f), (SvgMatrix{0.5f, 0, 0, 1, 0, 10}));
    // Both corners share x = 0. The empty width counts as 1, giving 1/100 = 0.01 rather than a
    // scale of zero.
    EXPECT_EQ(BuildPlacementTransform(scene.get(), 0, 0, 0, 100, 0), (SvgMatrix{0.01f, 0, 0, 1, 0, 0}));
    EXPECT_THROW(BuildPlan(nullptr, SvgMatrix::Identity()), ArgumentNullError);
    const struct {
        const char* text;
        const char* id;
    } refs[] = {{"#a", "a"}, {" url( '#a' ) ", "a"}, {"URL(\"#a\")", "a"}, {"url(a)", ""}, {"#", ""}, {"", ""}};
    for (const auto& r : refs) {
        std::string id;
        // An empty expected id means the text must be refused: a name without "#", or "#" without
        // a name. The string starts empty each time round, so a refusal must also leave nothing in
        // it.
        EXPECT_EQ(TryReferenceId(r.text, id), *r.id != 0) << r.text;
        EXPECT_EQ(id, r.id) << r.text;
    }
}

}  // namespace
}  // namespace zamo::svg
