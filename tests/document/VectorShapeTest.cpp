/*
 * Checks the vector shape records themselves: their default values, the members their comparison
 * ties cover, and equality and hashing of shapes and shape lists. Colours, labels and point lists
 * are compared by content, and a NaN equals a NaN, so a copy equals its source whatever floats it
 * holds. Equal shapes must also give equal hashes. Identity counts here, so two otherwise equal
 * shapes with different ids are unequal.
 */
#include <gtest/gtest.h>

#include <limits>

#include "document/VectorData.h"
#include "document/VectorShape.h"

namespace zamo {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VectorShapeTest, Defaults) {
    const LineShape line;
    EXPECT_EQ(line.CapStart, LineCap::Round);
    EXPECT_EQ(line.CapEnd, LineCap::Round);
    // Stroke colour starts transparent while the fill colour starts opaque white and filling is
    // on. Stroke width is 0, so a caller that wants an outline has to set both the width and the
    // colour.
    EXPECT_EQ(line.Color, (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(line.FillColor, (Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(line.Fill);
    EXPECT_EQ(line.Opacity, 1);
    EXPECT_EQ(line.Hardness, 1);
    EXPECT_EQ(line.Stroke, 0);
    EXPECT_TRUE(line.ShapeId.IsEmpty());
    EXPECT_EQ(line.Label.Text, "");
    EXPECT_EQ(line.Label.FontSize, 14);
    EXPECT_EQ(line.Label.Color, (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(line.Label.Position, LabelPosition::Center);

    EXPECT_EQ(StarShape().Points, 5u);
    EXPECT_EQ(StarShape().InnerRadius, 0);
    EXPECT_EQ(PolygonShape().Sides, 6u);
    const ConnectorShape connector;
    EXPECT_EQ(connector.TargetMarker, ConnectorMarkerKind::FilledArrow);
    EXPECT_EQ(connector.SourceMarker, ConnectorMarkerKind::None);
    EXPECT_EQ(connector.Routing, ConnectorRoutingKind::Orthogonal);
    // An empty id on an endpoint is the starting state, with Top as its port until one is chosen.
    EXPECT_TRUE(connector.Source.TargetShapeId.IsEmpty());
    EXPECT_EQ(connector.Target.Port, VectorPortKind::Top);
    EXPECT_FALSE(SvgShape().Scene.has_value());
    EXPECT_TRUE(FreePathShape().Pts.empty());
    EXPECT_TRUE(VectorData().Shapes.empty());
    EXPECT_FALSE(VectorData().Connectable);
}

TEST(VectorShapeTest, EqualityCoversEveryMember) {
    // The expressions inside decltype are not evaluated; only the tuple type is used to count the
    // tied members. A member added to a tie changes its count, so the number here has to change
    // along with it.
    EXPECT_EQ(std::tuple_size_v<decltype(CircleShape{}.BaseTie())>, 14u);
    // These counts cover what each kind adds to the shared base members. A gear adds nothing, so
    // its own tuple is empty.
    const std::pair<size_t, size_t> ownCounts[] = {
        {std::tuple_size_v<decltype(LineShape{}.OwnTie())>, 2},
        {std::tuple_size_v<decltype(RectShape{}.OwnTie())>, 1},
        {std::tuple_size_v<decltype(ArrowShape{}.OwnTie())>, 1},
        {std::tuple_size_v<decltype(StarShape{}.OwnTie())>, 2},
        {std::tuple_size_v<decltype(PolygonShape{}.OwnTie())>, 1},
        {std::tuple_size_v<decltype(SvgShape{}.OwnTie())>, 5},
        {std::tuple_size_v<decltype(FreePathShape{}.OwnTie())>, 2},
        {std::tuple_size_v<decltype(FlowchartNodeShape{}.OwnTie())>, 1},
        {std::tuple_size_v<decltype(ConnectorShape{}.OwnTie())>, 5},
        {std::tuple_size_v<decltype(GearShape{}.OwnTie())>, 0},
    };
    for (const auto& [actual, expected] : ownCounts) EXPECT_EQ(actual, expected);
}

// Each call makes a new identity, so two results are never interchangeable. Tests that need equal
// shapes copy one result instead of calling this twice.
RectShape Rect() {
    RectShape rect;
    rect.ShapeId = Guid::NewGuid();
    rect.X2 = 100;
    rect.Y2 = 50;
    rect.Color = {10, 20, 30, 255};
    rect.Radius = 4;
    return rect;
}

TEST(VectorShapeTest, RecordEquality) {
    const RectShape rect = Rect();
    RectShape sameBytes = rect;
    sameBytes.Color = Rgba{10, 20, 30, 255};  // colours are values: equal bytes, equal shapes
    EXPECT_EQ(VectorShape(sameBytes), VectorShape(rect));
    EXPECT_EQ(Hash(VectorShape(sameBytes)), Hash(VectorShape(rect)));

    RectShape nanAngle = rect;
    // The hash must treat NaN as equality does; otherwise a shape could not be found again in a
    // hashed container.
    nanAngle.Angle = kNaN;
    const VectorShape nan = nanAngle;
    const VectorShape nanCopy = nan;
    EXPECT_EQ(nan, nanCopy);
    EXPECT_EQ(Hash(nan), Hash(nanCopy));

    struct Change {
        const char* what;
        void (*apply)(RectShape&);
    };
    // Every entry alters one member, from the shared base, the nested label or the rectangle
    // itself. Even a colour channel going from 255 to 254 has to be noticed.
    const Change changes[] = {
        {"identity", [](RectShape& s) { s.ShapeId = Guid::NewGuid(); }},
        {"colour", [](RectShape& s) { s.Color[3] = 254; }},
        {"label colour", [](RectShape& s) { s.Label.Color[0] = 1; }},
        {"label text", [](RectShape& s) { s.Label.Text = "A"; }},
        {"radius", [](RectShape& s) { s.Radius = 5; }},
        {"fill", [](RectShape& s) { s.Fill = false; }},
    };
    for (const Change& change : changes) {
        RectShape changed = rect;
        change.apply(changed);
        EXPECT_NE(VectorShape(changed), VectorShape(rect)) << change.what;
    }

    CircleShape circle;
    Arrow4Shape arrow;
    // Two shapes of different kinds are unequal even when both hold nothing but defaults, because
    // the kind held by the variant is compared too.
    EXPECT_NE(VectorShape(circle), VectorShape(arrow));
    EXPECT_EQ(VectorShape(circle), VectorShape(CircleShape{}));
}

TEST(VectorShapeTest, FreePathPointsAndVectorDataCompareByContent) {
    // Point lists are values here: equal points in separate lists are equal.
    FreePathShape a;
    // The NaN coordinate makes sure the points inside the list follow the same NaN rule as single
    // members.
    a.Pts = {{1, 2}, {kNaN, 4}};
    FreePathShape b;
    b.Pts = {{1, 2}, {kNaN, 4}};
    EXPECT_EQ(VectorShape(a), VectorShape(b));
    b.Pts.push_back({5, 6});
    EXPECT_NE(VectorShape(a), VectorShape(b));

    VectorData data;
    // The list mixes two kinds and includes the NaN point, so equality and hash of the whole data
    // depend on every nested rule.
    data.Shapes = {a, Rect()};
    VectorData copy = data;
    EXPECT_EQ(copy, data);
    EXPECT_EQ(copy.Hash(), data.Hash());
    copy.Connectable = true;
    EXPECT_NE(copy, data);
    // Resets the copy, so that the next comparison sees the changed point alone and not the flag
    // set before.
    copy = data;
    std::get<FreePathShape>(copy.Shapes[0]).Pts[0].X = 9;
    EXPECT_NE(copy, data);
}

}  // namespace
}  // namespace zamo
