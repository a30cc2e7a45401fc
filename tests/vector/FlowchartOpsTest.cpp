/*
 * Checks the geometry behind flowcharts: where ports sit on a shape, which port is nearest to a
 * point, how a connector runs between its ends, and the outlines and arrow markers as point lists.
 * Shapes are built in memory with small round sizes, so the expected points can be worked out by
 * hand. Connectors refer to nodes by id, and an end is looked up among the shapes passed in, with
 * the connector's own stored point as the fallback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vector/FlowchartOps.h"

namespace zamo::vector {
namespace {

using namespace FlowchartOps;

// Only the first byte varies, so different values of n give different ids.
Guid Id(uint8_t n) {
    Guid id;
    id.Bytes[0] = n;
    return id;
}

FlowchartNodeShape Node(FlowchartNodeKind kind, float x1, float y1, float x2, float y2, uint8_t id = 0) {
    FlowchartNodeShape node;
    node.Kind = kind;
    node.X1 = x1, node.Y1 = y1, node.X2 = x2, node.Y2 = y2;
    node.ShapeId = Id(id);
    return node;
}

void ExpectNear(PointF actual, PointF expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

TEST(FlowchartOpsTest, PortsSitOnTheTurnedBox) {
    RectShape box;
    box.X2 = 100, box.Y2 = 50;
    // A tolerance of 0 demands the exact value; an unturned box needs no trigonometry that could
    // round.
    ExpectNear(ResolvePort(box, VectorPortKind::Right), {100, 25}, 0);
    // A port value outside the enum gives the box's centre.
    ExpectNear(ResolvePort(box, static_cast<VectorPortKind>(7)), {50, 25}, 0);
    box.Angle = std::numbers::pi_v<float> / 2;
    // The port turns with the box about its centre (50, 25): the offset (50, 0) to the right side
    // becomes (0, 50) after a quarter turn, hence (50, 75).
    ExpectNear(ResolvePort(box, VectorPortKind::Right), {50, 75});
}

TEST(FlowchartOpsTest, NearestPortSkipsConnectorsAndPrefersTheLaterShape) {
    std::vector<VectorShape> shapes;
    ConnectorShape connector;
    connector.X2 = 100, connector.Y2 = 100;
    shapes.push_back(connector);
    shapes.push_back(Node(FlowchartNodeKind::Process, 0, 0, 100, 50, 1));
    shapes.push_back(Node(FlowchartNodeKind::Process, 100, 0, 200, 50, 2));
    // Right of the first node and left of the second are both (100, 25).
    NearestPort found = FindNearestPort(shapes, 110, 25, Guid{}, 10);
    ASSERT_TRUE(found.Found);
    EXPECT_EQ(found.Shape, &shapes[2]);
    EXPECT_EQ(found.Port, VectorPortKind::Left);
    EXPECT_EQ(found.X, 100);
    // Leaving out the second node by its id uncovers the first node's right port at the same
    // place.
    found = FindNearestPort(shapes, 110, 25, Id(2), 10);
    EXPECT_EQ(found.Shape, &shapes[1]);
    EXPECT_FALSE(FindNearestPort(shapes, 110, 25, Guid{}, 9.99f).Found);
    // A NaN coordinate finds no port instead of matching one by a failed comparison.
    EXPECT_FALSE(FindNearestPort(shapes, NAN, 25, Guid{}, 10).Found);
}

TEST(FlowchartOpsTest, RoutesFollowAttachedNodes) {
    ConnectorShape c;
    c.X1 = 0, c.Y1 = 0, c.X2 = 100, c.Y2 = 50;
    // The elbow turns halfway between the ends, at x = 50, which gives four points.
    EXPECT_EQ(GenerateConnectorRoute(c, {}), (PointList{{0, 0}, {50, 0}, {50, 50}, {100, 50}}));
    c.Y2 = 0.0005f;
    // Ends that differ by only 0.0005 in height count as level, so the route is a straight line
    // without a tiny step in it.
    EXPECT_EQ(GenerateConnectorRoute(c, {}).size(), 2u);

    c.Routing = ConnectorRoutingKind::Smooth;
    c.Y2 = 50;
    const PointList smooth = GenerateConnectorRoute(c, {});
    // 17 points make 16 segments, and the first and last are exactly the connector's ends.
    ASSERT_EQ(smooth.size(), 17u);
    EXPECT_EQ(smooth.front(), (PointF{0, 0}));
    EXPECT_EQ(smooth.back(), (PointF{100, 50}));

    // Attached to a node's top port; once the node is gone the stored point.
    std::vector<VectorShape> shapes{Node(FlowchartNodeKind::Process, 200, 200, 300, 260, 5)};
    c.Target = {Id(5), VectorPortKind::Top};
    // The flag picks the end: true is the target, here the middle of the node's top side, (200 +
    // 300) / 2 = 250. The source has no node attached and stays at its stored point.
    EXPECT_EQ(ResolveEndpoint(c, true, shapes), (PointF{250, 200}));
    EXPECT_EQ(ResolveEndpoint(c, true, {}), (PointF{100, 50}));
    EXPECT_EQ(ResolveEndpoint(c, false, shapes), (PointF{0, 0}));
}

TEST(FlowchartOpsTest, NodeOutlines) {
    const struct {
        FlowchartNodeKind kind;
        float w, h;
        size_t count;
    } cases[] = {
        {FlowchartNodeKind::StartEnd, 200, 50, 24},        {FlowchartNodeKind::Process, 100, 40, 4},
        {FlowchartNodeKind::Decision, 100, 40, 4},         {FlowchartNodeKind::InputOutput, 100, 40, 4},
        {FlowchartNodeKind::Document, 100, 40, 21},        {FlowchartNodeKind::Database, 100, 40, 40},
        {FlowchartNodeKind::Preparation, 100, 40, 6},      {FlowchartNodeKind::Delay, 100, 40, 15},
        {FlowchartNodeKind::OffPageConnector, 100, 40, 5}, {static_cast<FlowchartNodeKind>(12), 100, 40, 4},
    };
    // The boxes start at (10, 20), and a kind outside the enum falls back to four points.
    for (const auto& c : cases)
        EXPECT_EQ(FlowchartNodeOutline(Node(c.kind, 10, 20, 10 + c.w, 20 + c.h)).size(), c.count)
            << static_cast<int>(c.kind);

    // A pill's straight sides start where its end arcs of radius 25 do.
    const PointList pill = FlowchartNodeOutline(Node(FlowchartNodeKind::StartEnd, 0, 0, 200, 50));
    // The radius is half the height, so the top side ends at 200 - 25 = 175, and six points
    // further on the arc has reached the middle of the right side.
    ExpectNear(pill[0], {175, 0});
    ExpectNear(pill[6], {200, 25});
    const PointList delay = FlowchartNodeOutline(Node(FlowchartNodeKind::Delay, 0, 0, 100, 40));
    ExpectNear(delay[1], {80, 0});
    // Points 1 and 2 coincide: the end of the straight top side and the start of the arc are both
    // in the list. The arc ends at point 13, directly below.
    ExpectNear(delay[2], {80, 0});
    ExpectNear(delay[13], {80, 40});
    const PointList document = FlowchartNodeOutline(Node(FlowchartNodeKind::Document, 0, 0, 100, 40));
    ExpectNear(document.back(), {0, 40});

    EXPECT_EQ(GetFlowchartDetailLines(Node(FlowchartNodeKind::PredefinedProcess, 0, 0, 100, 40)),
              (std::vector<DetailLine>{{20, 0, 20, 40}, {80, 0, 80, 40}}));
    EXPECT_TRUE(GetFlowchartDetailLines(Node(FlowchartNodeKind::Process, 0, 0, 100, 40)).empty());
}

TEST(FlowchartOpsTest, MarkersPointAlongTheirDirection) {
    const PointList open = GenerateMarker(ConnectorMarkerKind::OpenArrow, 10, 0, 1, 0, 12);
    ASSERT_EQ(open.size(), 3u);
    // The wings lie 0.8 * 12 = 9.6 behind the tip and 6 to either side of it, so x = 10 - 9.6 =
    // 0.4.
    ExpectNear(open[0], {0.4f, 6});
    ExpectNear(open[1], {10, 0});
    ExpectNear(open[2], {0.4f, -6});
    const PointList filled = GenerateMarker(ConnectorMarkerKind::FilledArrow, 0, 0, 0, 2, 12);
    ASSERT_EQ(filled.size(), 4u);
    // The direction (0, 2) is not of unit length and must be normalised first: the notch lies 0.32
    // * 12 = 3.84 behind the tip, and would be at twice that otherwise.
    ExpectNear(filled[2], {0, -3.84f});
    const PointList diamond = GenerateMarker(ConnectorMarkerKind::Diamond, 0, 0, -1, 0, 12);
    // The marker points to the left, so its body extends to the right: the far corner is 1.2 * 12
    // = 14.4 from the tip, and the side corners are halfway along, 4.8 off the axis.
    ExpectNear(diamond[2], {14.4f, 0});
    ExpectNear(diamond[1], {7.2f, -4.8f});
    // A zero or NaN direction cannot be normalised, so no marker is made, just as for the kind
    // None.
    EXPECT_TRUE(GenerateMarker(ConnectorMarkerKind::OpenArrow, 0, 0, 0, 0, 12).empty());
    EXPECT_TRUE(GenerateMarker(ConnectorMarkerKind::None, 0, 0, 1, 0, 12).empty());
    EXPECT_TRUE(GenerateMarker(ConnectorMarkerKind::Diamond, 0, 0, NAN, 0, 12).empty());
}

}  // namespace
}  // namespace zamo::vector
