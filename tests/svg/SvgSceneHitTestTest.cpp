/*
 * Checks which node a point picks in an SVG scene, and what distance, depth and outline flag come
 * with it. The tests build small scenes from the shared test helpers, then call HitTestObject with
 * a scene, a point and a tolerance in scene units. They start with plain shapes and go on to
 * stacking order, hidden nodes, transforms and instances drawn through references, ending with a
 * reference tree too large to walk in full.
 */
#include "svg/SvgSceneHitTest.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SvgPathTestUtil.h"
#include "SvgSceneTestUtil.h"
#include "core/Errors.h"

namespace zamo::svg {
namespace {

using test::GroupOf;
using test::SceneOf;

auto Rect(float x, float y, float w, float h) { return test::RectNode(x, y, w, h); }

TEST(SvgSceneHitTestTest, OutlinesFillsAndMisses) {
    auto hollow = Rect(0, 0, 100, 100);
    hollow->Style.Fill = SvgPaint::None();
    auto circle = std::make_shared<SvgCircleSceneNode>();
    circle->CenterX = 300, circle->CenterY = 50, circle->Radius = 20;
    const auto scene = SceneOf({hollow, circle});

    // The right edge is at x = 100, so the point lies 0.5 outside the rectangle and within the
    // tolerance of 1.
    const auto border = SvgSceneHitTest::HitTestObject(scene, {100.5f, 50}, 1);
    EXPECT_TRUE(border.Found);
    EXPECT_EQ(border.NodeId, hollow->NodeId);
    EXPECT_TRUE(border.OnOutline);
    EXPECT_NEAR(border.Distance, 0.5f, 1e-5f);
    // With no fill, the inside of the rectangle is open: the nearest edge is 50 away. A miss
    // equals a default-constructed hit.
    EXPECT_EQ(SvgSceneHitTest::HitTestObject(scene, {50, 50}, 1), SvgSceneHit{});

    // A point inside a fill reports distance 0 and not the 20 units to the outline. Depth 1 is a
    // direct child of the root.
    const auto centre = SvgSceneHitTest::HitTestObject(scene, {300, 50}, 1);
    EXPECT_EQ(centre.NodeId, circle->NodeId);
    EXPECT_FALSE(centre.OnOutline);
    EXPECT_EQ(centre.Distance, 0);
    EXPECT_EQ(centre.Depth, 1);
    // Outside the local box by more than the tolerance, whatever the stroke.
    circle->Style.StrokeWidth = 100;
    // The circle ends at y = 70, so this point is 5 below it with a tolerance of 2. Half the
    // stroke would reach 50 units out, yet it does not extend the hit area.
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(scene, {300, 75}, 2).Found);
    // A coordinate that is not a number gives a plain miss, while a null scene throws.
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(scene, {NAN, 50}, 1).Found);
    EXPECT_THROW(SvgSceneHitTest::HitTestObject(nullptr, {0, 0}, 1), ArgumentNullError);
}

TEST(SvgSceneHitTestTest, DeeperAndLaterShapesWin) {
    auto inner = Rect(0, 0, 10, 10);
    auto later = Rect(0, 0, 10, 10);
    const auto scene = SceneOf({GroupOf({inner}), later});
    const auto hit = SvgSceneHitTest::HitTestObject(scene, {5, 5}, 0.5f);
    // Both rectangles cover the point. The one at depth 2 beats the one listed later at depth 1,
    // so depth is compared before order.
    EXPECT_EQ(hit.NodeId, inner->NodeId);
    EXPECT_EQ(hit.Depth, 2);
    auto a = Rect(0, 0, 10, 10), b = Rect(5, 5, 10, 10);
    EXPECT_EQ(SvgSceneHitTest::HitTestObject(SceneOf({a, b}), {7, 7}, 0.5f).NodeId, b->NodeId);
}

TEST(SvgSceneHitTestTest, HiddenAndCollapsedNodes) {
    auto hidden = Rect(0, 0, 10, 10);
    auto group = GroupOf({hidden});
    group->Visible = false;
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(SceneOf({group}), {5, 5}, 1).Found);
    auto authored = Rect(0, 0, 10, 10);
    authored->AuthoredHidden = true;
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(SceneOf({authored}), {5, 5}, 1).Found);
    auto locked = Rect(0, 0, 10, 10);
    locked->Locked = true;
    // Unlike hiding, locking leaves a node pickable here.
    EXPECT_TRUE(SvgSceneHitTest::HitTestObject(SceneOf({locked}), {5, 5}, 1).Found);

    // A zero scale hides the group's own shape, not its children.
    auto flat = Rect(0, 0, 10, 10);
    flat->Transform = {0, 0, 0, 1, 0, 0};
    // The matrix flattens the rectangle onto x = 0 from y = 0 to 10. The point lies exactly on
    // that segment and still misses.
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(SceneOf({flat}), {0, 5}, 1).Found);
}

TEST(SvgSceneHitTestTest, AllSubpathsAndScaledTolerances) {
    // The second subpath of a path is hit too.
    auto path = std::make_shared<SvgPathSceneNode>();
    path->Path = test::DocumentOf({test::Square(0, 0, 10), test::Square(50, 0, 10)});
    EXPECT_TRUE(SvgSceneHitTest::HitTestObject(SceneOf({path}), {55, 5}, 1).Found);

    // Under a scale of 10 a tolerance of 2 scene units is 0.2 local units.
    auto small = Rect(0, 0, 10, 10);
    small->Style.Fill = SvgPaint::None();
    small->Transform = {10, 0, 0, 10, 0, 0};
    const auto scene = SceneOf({small});
    const auto near = SvgSceneHitTest::HitTestObject(scene, {101.5f, 50}, 2);
    EXPECT_TRUE(near.Found);
    // The scaled edge is at x = 100. The gap of 0.15 local units is within 0.2, and it is reported
    // back in scene units as 1.5.
    EXPECT_NEAR(near.Distance, 1.5f, 1e-4f);
    // Here the gap is 5 scene units, or 0.5 local units, which exceeds 0.2.
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(scene, {105, 50}, 2).Found);
}

TEST(SvgSceneHitTestTest, InstancesArePickedThroughWhatTheyDraw) {
    // A hidden definition drawn by two instances, one moved and one nested
    // through a second instance; a use of itself draws nothing.
    auto shape = Rect(0, 0, 10, 10);
    auto definition = GroupOf({shape});
    definition->SvgId = "def";
    definition->Visible = false;
    auto moved = std::make_shared<SvgUseSceneNode>();
    moved->ReferenceId = "def";
    moved->X = 100;
    moved->SvgId = "moved";
    auto nested = std::make_shared<SvgUseSceneNode>();
    nested->ReferenceId = "moved";
    nested->Transform = {2, 0, 0, 2, 0, 100};
    auto selfish = std::make_shared<SvgUseSceneNode>();
    selfish->ReferenceId = "loop";
    auto beside = Rect(300, 0, 10, 10);
    auto loop = GroupOf({selfish, beside});
    loop->SvgId = "loop";
    const auto scene = SceneOf({definition, moved, nested, loop});

    // The definition's own place at 0..10 stays empty, because hiding it applies there but not
    // where an instance draws it.
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(scene, {5, 5}, 0.5f).Found);
    const auto direct = SvgSceneHitTest::HitTestObject(scene, {105, 5}, 0.5f);
    // The hit names the instance and its depth, not the rectangle inside the definition.
    EXPECT_EQ(direct.NodeId, moved->NodeId);
    EXPECT_FALSE(direct.OnOutline);
    EXPECT_EQ(direct.Depth, 1);
    // The nested instance draws at 2 x (100..110) + (0, 100).
    EXPECT_EQ(SvgSceneHitTest::HitTestObject(scene, {210, 110}, 0.5f).NodeId, nested->NodeId);
    // The nested instance starts at x = 200, so this point is 0.5 inside it. Near an edge, the
    // outline is reported even over a fill.
    const auto edge = SvgSceneHitTest::HitTestObject(scene, {200.5f, 110}, 1);
    EXPECT_EQ(edge.NodeId, nested->NodeId);
    EXPECT_TRUE(edge.OnOutline);
    EXPECT_NEAR(edge.Distance, 0.5f, 1e-4f);
    // The walk round the cycle ends; the later rect of the same depth wins.
    EXPECT_EQ(SvgSceneHitTest::HitTestObject(scene, {305, 5}, 0.5f).NodeId, beside->NodeId);
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(scene, {150, 50}, 0.5f).Found);

    // Nine levels of ten instances each would draw 10^9 shapes; a query
    // gives up within its budget instead.
    std::vector<SvgNodePtr> levels;
    auto base = Rect(1000, 1000, 1, 1);
    base->SvgId = "l0";
    levels.push_back(base);
    for (int k = 1; k <= 9; ++k) {
        std::vector<SvgNodePtr> uses;
        for (int i = 0; i < 10; ++i) {
            auto u = std::make_shared<SvgUseSceneNode>();
            u->ReferenceId = "l" + std::to_string(k - 1);
            uses.push_back(u);
        }
        auto level = GroupOf(uses);
        level->SvgId = "l" + std::to_string(k);
        level->Visible = false;
        levels.push_back(level);
    }
    auto bomb = std::make_shared<SvgUseSceneNode>();
    bomb->ReferenceId = "l9";
    levels.push_back(bomb);
    // The visible base sits at (1000, 1000), far from the point, so a miss is the right answer
    // however early the walk stops.
    EXPECT_FALSE(SvgSceneHitTest::HitTestObject(SceneOf(levels), {0, 0}, 1).Found);
}

}  // namespace
}  // namespace zamo::svg
