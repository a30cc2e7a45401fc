/*
 * Exercises the free functions that measure, edit and compare vector shapes. The edits take a
 * shape and return a changed one, leaving the argument as it was, so the tests compare results
 * against the same source again and again. Most shapes carry their geometry in a stored box, while
 * a free path is measured and edited through its points, which is why paths get checks of their
 * own. ApplyHandle is tested last with a table of drags that covers resizing, aspect ratios,
 * rotation and refused input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "document/VectorShapeExtensions.h"

namespace zamo {
namespace {

namespace ops = VectorShapeExtensions;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds any shape kind from its two corners. The corners are stored as given, so a reversed box
// stays reversed.
template <typename S>
S Boxed(float x1, float y1, float x2, float y2, float angle = 0) {
    S shape;
    shape.X1 = x1;
    shape.Y1 = y1;
    shape.X2 = x2;
    shape.Y2 = y2;
    shape.Angle = angle;
    return shape;
}

// Gives the path a stored box of 1, 2, 3, 4 that does not match its points. A test can then tell
// whether a function read or changed the box instead of the points.
FreePathShape Path(std::vector<PointF> points) {
    FreePathShape path;
    path.Pts = std::move(points);
    path.X1 = 1;
    path.Y1 = 2;
    path.X2 = 3;
    path.Y2 = 4;
    return path;
}

// Reads the stored corners directly, without ops::Bounds, which for a free path answers from the
// points.
ShapeBox RawBox(const VectorShape& shape) {
    const VectorShapeBase& b = ShapeBase(shape);
    return {b.X1, b.Y1, b.X2, b.Y2};
}

TEST(VectorShapeBoundsTest, RawAndNormalisedBoxes) {
    const VectorShape rect = Boxed<RectShape>(10, 20, 0, 5);
    EXPECT_EQ(ops::Bounds(rect), (ShapeBox{10, 20, 0, 5}));
    EXPECT_EQ(ops::NormalizedBounds(rect), (ShapeBox{0, 5, 10, 20}));
    // The angle plays no part: a rotated rectangle reports the same box as an unrotated one.
    EXPECT_EQ(ops::NormalizedBounds(Boxed<RectShape>(10, 20, 0, 5, 1.2f)), (ShapeBox{0, 5, 10, 20}));

    // One NaN corner makes both x values NaN, since neither the smaller nor the larger of the pair
    // is known. The y axis is worked out on its own and keeps its numbers.
    const ShapeBox nan = ops::NormalizedBounds(Boxed<CircleShape>(kNaN, 0, 5, 5));
    EXPECT_TRUE(std::isnan(nan.X1) && std::isnan(nan.X2));
    EXPECT_EQ(nan.Y2, 5);
}

TEST(VectorShapeBoundsTest, FreePathBoxComesFromItsPoints) {
    // With no points the box stays inverted, from plus to minus infinity. That is the neutral
    // start for a minimum and maximum search, and callers must expect it for an empty path.
    EXPECT_EQ(ops::Bounds(Path({})), (ShapeBox{kInf, kInf, -kInf, -kInf}));
    EXPECT_EQ(ops::Bounds(Path({{3, 4}})), (ShapeBox{3, 4, 3, 4}));
    // Each side is found separately: smallest x is -1, smallest y 0, largest x 3 and largest y 9,
    // though no single point has two of the maxima.
    EXPECT_EQ(ops::Bounds(Path({{3, 4}, {-1, 9}, {2, 0}})), (ShapeBox{-1, 0, 3, 9}));

    const ShapeBox nan = ops::FreePathBounds(Path({{1, 1}, {kNaN, 2}, {5, 3}}));
    EXPECT_TRUE(std::isnan(nan.X1) && std::isnan(nan.X2));  // once met, a NaN stays
    EXPECT_EQ(nan.Y1, 1);

    const ShapeBox zeros = ops::FreePathBounds(Path({{0.0f, 1}, {-0.0f, 1}}));
    EXPECT_TRUE(std::signbit(zeros.X1));  // -0 orders below +0
    EXPECT_FALSE(std::signbit(zeros.X2));
}

TEST(VectorShapeOpsTest, ValueEdits) {
    // Uses a kind with a member of its own and a fresh identity, so the loop below can see whether
    // an edit loses either of them.
    const VectorShape star = [] {
        StarShape s = Boxed<StarShape>(0, 0, 10, 10);
        s.Points = 7;
        s.ShapeId = Guid::NewGuid();
        return s;
    }();
    struct Case {
        const char* what;
        VectorShape result;
        // A pointer to the edited member lets one loop check opacity, hardness, stroke and angle
        // alike.
        float VectorShapeBase::*member;
        float expected;
    };
    const Case cases[] = {
        {"opacity above 1", ops::WithShapeOpacity(star, 1.5f), &VectorShapeBase::Opacity, 1},
        {"opacity below 0", ops::WithShapeOpacity(star, -0.2f), &VectorShapeBase::Opacity, 0},
        {"opacity", ops::WithShapeOpacity(star, 0.4f), &VectorShapeBase::Opacity, 0.4f},
        {"hardness NaN", ops::WithHardness(star, kNaN), &VectorShapeBase::Hardness, kNaN},
        {"hardness above 1", ops::WithHardness(star, 3), &VectorShapeBase::Hardness, 1},
        {"stroke negative", ops::WithStroke(star, -3), &VectorShapeBase::Stroke, 0},
        {"stroke NaN", ops::WithStroke(star, kNaN), &VectorShapeBase::Stroke, kNaN},
        {"stroke", ops::WithStroke(star, 2.5f), &VectorShapeBase::Stroke, 2.5f},
        {"angle", ops::WithAngle(star, 0.75f), &VectorShapeBase::Angle, 0.75f},
    };
    for (const Case& c : cases) {
        const float actual = ShapeBase(c.result).*c.member;
        // NaN passes through the hardness and stroke limits unchanged, and an ordinary comparison
        // with the expected NaN would fail, hence NanEquals.
        EXPECT_TRUE(NanEquals(actual, c.expected)) << c.what << ": " << actual;
        // The same kind and identity, its own members carried along.
        ASSERT_TRUE(std::holds_alternative<StarShape>(c.result)) << c.what;
        EXPECT_EQ(std::get<StarShape>(c.result).Points, 7u) << c.what;
        EXPECT_EQ(ShapeBase(c.result).ShapeId, ShapeBase(star).ShapeId) << c.what;
    }
    // A negative zero stroke comes back as positive zero. The sign bit has to be read because -0
    // == 0 holds either way.
    EXPECT_FALSE(std::signbit(ShapeBase(ops::WithStroke(star, -0.0f)).Stroke));

    const VectorShape coloured = ops::WithColor(star, {1, 2, 3, 4});
    EXPECT_EQ(ShapeBase(coloured).Color, (Rgba{1, 2, 3, 4}));
    // The colour edit went into the returned shape; the source still has its default.
    EXPECT_EQ(ShapeBase(star).Color, (Rgba{0, 0, 0, 0}));
}

TEST(VectorShapeOpsTest, GeometryEdits) {
    const VectorShape rect = Boxed<RectShape>(0, 0, 10, 10);
    EXPECT_EQ(RawBox(ops::WithBounds(rect, 30, 40, 10, 5)), (ShapeBox{30, 40, 10, 5}));  // not normalised
    EXPECT_EQ(RawBox(ops::WithCoordsDirect(rect, 1, 2, 3, 4)), (ShapeBox{1, 2, 3, 4}));
    EXPECT_EQ(RawBox(ops::Translate(rect, 5, -2)), (ShapeBox{5, -2, 15, 8}));

    const VectorShape diagonal = Path({{0, 0}, {10, 10}});
    // The points are scaled from their own box to the new one: x from 0..10 to 100..120 and y from
    // 0..10 to 100..140. The point (10, 10) therefore lands on (120, 140).
    const VectorShape fitted = ops::WithBounds(diagonal, 100, 100, 120, 140);
    EXPECT_EQ(std::get<FreePathShape>(fitted).Pts, (std::vector<PointF>{{100, 100}, {120, 140}}));
    EXPECT_EQ(RawBox(fitted), (ShapeBox{1, 2, 3, 4}));  // the path's own box is left alone

    // A path flat in x maps every point to x1 instead of dividing by zero.
    const VectorShape vertical = Path({{5, 0}, {5, 10}});
    EXPECT_EQ(std::get<FreePathShape>(ops::WithBounds(vertical, 100, 100, 120, 140)).Pts,
              (std::vector<PointF>{{100, 100}, {100, 140}}));

    const VectorShape empty = Path({});
    // A path without points has nothing to scale, and its infinite box must not leak into the
    // result.
    EXPECT_EQ(ops::WithBounds(empty, 0, 0, 5, 5), empty);

    const VectorShape moved = ops::Translate(diagonal, 2, 3);
    EXPECT_EQ(std::get<FreePathShape>(moved).Pts, (std::vector<PointF>{{2, 3}, {12, 13}}));
    EXPECT_EQ(RawBox(moved), (ShapeBox{1, 2, 3, 4}));

    // Free paths have no coordinates or angle of their own to set.
    EXPECT_EQ(ops::WithCoordsDirect(diagonal, 7, 7, 8, 8), diagonal);
    // Both calls hand back an equal shape rather than failing, so a caller need not check the kind
    // first.
    EXPECT_EQ(ops::WithAngle(diagonal, 1), diagonal);
}

TEST(VectorShapeOpsTest, CopiesNeverShareWithTheirSource) {
    // Shapes are values: neither a deep copy nor a changed copy shares a
    // colour with its source.
    const VectorShape source = Boxed<HeartShape>(0, 0, 5, 5);
    // Both results are changed only after they were made, so a colour shared with the source would
    // show up in the source's first channel.
    VectorShape clone = ops::CloneShape(source);
    VectorShape rotated = ops::WithAngle(source, 1);
    ShapeBase(clone).Color[0] = 200;
    ShapeBase(rotated).Color[0] = 100;
    EXPECT_EQ(ShapeBase(source).Color[0], 0);
    EXPECT_EQ(ops::CloneShape(source), source);
}

TEST(VectorShapeOpsTest, ContentEquals) {
    SvgShape svg = Boxed<SvgShape>(0, 0, 20, 20);
    svg.ShapeId = Guid::NewGuid();
    svg.Svg = "<path d='M0 0L1 1'/>";
    // The scene and the identity are left out of content equality, whereas the markup, kind name,
    // colours and label count. The table changes one of them at a time.
    svg.Scene = "scene A";
    const VectorShape shape = svg;

    EXPECT_TRUE(ops::ContentEquals(shape, ops::CloneShape(shape)));
    struct Case {
        const char* what;
        void (*apply)(SvgShape&);
        bool equal;
    };
    const Case cases[] = {
        {"new identity", [](SvgShape& s) { s.ShapeId = Guid::NewGuid(); }, true},
        {"other scene", [](SvgShape& s) { s.Scene = "scene B"; }, true},
        {"no scene identity", [](SvgShape& s) { s.SceneIdentity.reset(); }, true},
        {"other markup", [](SvgShape& s) { s.Svg = "<path/>"; }, false},
        {"other kind name", [](SvgShape& s) { s.Kind = "heart"; }, false},
        {"other colour", [](SvgShape& s) { s.FillColor[1] = 0; }, false},
        {"other label size", [](SvgShape& s) { s.Label.FontSize = 15; }, false},
        {"negative zero", [](SvgShape& s) { s.X1 = -0.0f; }, true},
    };
    for (const Case& c : cases) {
        SvgShape changed = svg;
        c.apply(changed);
        EXPECT_EQ(ops::ContentEquals(shape, changed), c.equal) << c.what;
    }

    // A NaN equals nothing here, though record equality says otherwise.
    const VectorShape nan = ops::WithAngle(shape, kNaN);
    // The shape is compared with itself, so the NaN angle alone decides the result. Code that
    // looks for changes this way will see a shape holding NaN as changed each time.
    EXPECT_FALSE(ops::ContentEquals(nan, nan));
    EXPECT_EQ(nan, nan);
    SvgShape nanLabel = svg;
    nanLabel.Label.FontSize = kNaN;
    // The rule reaches into nested members: a NaN in the label's font size is enough.
    EXPECT_FALSE(ops::ContentEquals(nanLabel, nanLabel));

    // Except in free-path points, where two NaNs are equal.
    const VectorShape path = Path({{kNaN, 1}});
    EXPECT_TRUE(ops::ContentEquals(path, Path({{kNaN, 1}})));
    EXPECT_FALSE(ops::ContentEquals(path, Path({{kNaN, 1}, {2, 2}})));

    // Equal boxes do not make two kinds equal. The connectors below differ only in the port of
    // their target end.
    EXPECT_FALSE(ops::ContentEquals(Boxed<CircleShape>(0, 0, 1, 1), Boxed<Arrow4Shape>(0, 0, 1, 1)));
    ConnectorShape a;
    ConnectorShape b;
    b.Target.Port = VectorPortKind::Left;
    EXPECT_FALSE(ops::ContentEquals(a, b));
}

TEST(VectorShapeOpsTest, ApplyHandle) {
    using H = VectorEditHandle;
    const float quarterTurn = std::numbers::pi_v<float> / 2;
    struct Case {
        const char* what;
        ShapeBox stored;
        float angle;
        H handle;
        float dx, dy;
        // Width divided by height; left empty, the drag changes the sides freely.
        std::optional<float> aspect;
        ShapeBox expected;  // the stored box after the drag
    };
    // With a ratio, a corner drag fits the shape inside the dragged box and keeps the opposite
    // corner: 110 by 55 at ratio 1 becomes 55 by 55. An edge drag instead resizes the other axis
    // about its centre: Top at ratio 2 gives height 60 and width 120, so x runs from -10 to 110. A
    // reversed box stays reversed. Drags that would collapse the box, or deltas that are not
    // finite, leave it unchanged, and a box without height is not even moved.
    const Case cases[] = {
        {"bottom right", {0, 0, 100, 50}, 0, H::BottomRight, 10, 5, {}, {0, 0, 110, 55}},
        {"bottom right, ratio already kept", {0, 0, 100, 50}, 0, H::BottomRight, 10, 5, 2, {0, 0, 110, 55}},
        {"bottom right, square", {0, 0, 100, 50}, 0, H::BottomRight, 10, 5, 1, {0, 0, 55, 55}},
        {"top right, square", {0, 0, 100, 50}, 0, H::TopRight, 10, -10, 1, {0, -10, 60, 50}},
        {"bottom left, wide", {0, 0, 100, 50}, 0, H::BottomLeft, -10, 0, 4, {-10, 0, 100, 27.5f}},
        {"top, width follows centred", {0, 0, 100, 50}, 0, H::Top, 0, -10, 2, {-10, -10, 110, 50}},
        {"left, height follows centred", {0, 0, 100, 50}, 0, H::Left, -20, 0, 2, {-20, -5, 100, 55}},
        {"bottom", {0, 0, 100, 50}, 0, H::Bottom, 3, 10, {}, {0, 0, 100, 60}},
        {"move", {0, 0, 100, 50}, 0, H::Move, 5, 7, {}, {5, 7, 105, 57}},
        {"top left on a reversed box", {100, 50, 0, 0}, 0, H::TopLeft, -10, -10, {}, {100, 50, -10, -10}},
        {"rotated quarter turn, right", {0, 0, 100, 50}, quarterTurn, H::Right, 10, 0, {}, {-5, 5, 105, 55}},
        {"rotate", {0, 0, 100, 50}, 0, H::Rotate, 10, 10, {}, {0, 0, 100, 50}},
        {"none", {0, 0, 100, 50}, 0, H::None, 10, 10, {}, {0, 0, 100, 50}},
        {"endpoint", {0, 0, 100, 50}, 0, H::StartEndpoint, 10, 10, {}, {0, 0, 100, 50}},
        {"collapsed width", {0, 0, 100, 50}, 0, H::Right, -100, 0, {}, {0, 0, 100, 50}},
        {"NaN delta", {0, 0, 100, 50}, 0, H::Right, kNaN, 0, {}, {0, 0, 100, 50}},
        {"infinite delta", {0, 0, 100, 50}, 0, H::Move, kInf, 0, {}, {0, 0, 100, 50}},
        {"move of a horizontal line", {0, 10, 100, 10}, 0, H::Move, 5, 5, {}, {0, 10, 100, 10}},
    };
    for (const Case& c : cases) {
        // In the quarter-turn case the delta counts along the shape's own axes, so 10 to the right
        // widens it to 110. Its centre shifts by 5 along the turned axis, from (50, 25) to (50,
        // 30), which keeps the opposite edge in place on screen and gives -5, 5, 105, 55.
        RectShape rect = Boxed<RectShape>(c.stored.X1, c.stored.Y1, c.stored.X2, c.stored.Y2, c.angle);
        rect.Radius = 3;
        const VectorShape result = ops::ApplyHandle(rect, c.handle, c.dx, c.dy, c.aspect);
        const ShapeBox box = RawBox(result);
        // The tolerance is needed because a rotated drag goes through sine and cosine, whose float
        // results are not exact.
        EXPECT_NEAR(box.X1, c.expected.X1, 1e-4) << c.what;
        EXPECT_NEAR(box.Y1, c.expected.Y1, 1e-4) << c.what;
        EXPECT_NEAR(box.X2, c.expected.X2, 1e-4) << c.what;
        EXPECT_NEAR(box.Y2, c.expected.Y2, 1e-4) << c.what;
        EXPECT_EQ(std::get<RectShape>(result).Radius, 3) << c.what;
        EXPECT_EQ(ShapeBase(result).Angle, c.angle) << c.what;
    }

    const VectorShape path = Path({{0, 0}, {4, 4}});
    EXPECT_EQ(std::get<FreePathShape>(ops::ApplyHandle(path, H::Move, 1, 2)).Pts,
              (std::vector<PointF>{{1, 2}, {5, 6}}));
    // A free path can be moved by its handle but not resized: the corner drag returns it
    // unchanged.
    EXPECT_EQ(ops::ApplyHandle(path, H::BottomRight, 1, 2), path);
}

}  // namespace
}  // namespace zamo
