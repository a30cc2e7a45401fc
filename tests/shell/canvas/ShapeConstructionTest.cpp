/*
 * Passes one drag, running backwards from (40, 30) to (10, 5), through CreateShapeForTool for
 * flowchart, connector and brush tools and inspects the variant that comes back. The backward
 * direction separates the two shape families: a node sorts the corners into a box, while a
 * connector keeps its start and end as drawn. A tool that makes no vector shape is expected to
 * give an empty optional.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/canvas/ShapeConstruction.h"

namespace zamo {
namespace {

TEST(ShapeConstructionTest, ConnectorAndFlowchartToolsMakeTheirRecords) {
    const ShapeDrag drag{{40, 30, 10, 5}, 0.5f};
    const ShapeStyle style;
    struct Node {
        ToolKind tool;
        const char* name;
        FlowchartNodeKind kind;
    };
    const Node nodes[] = {
        {ToolKind::FlowchartStartEnd, "Start/End", FlowchartNodeKind::StartEnd},
        {ToolKind::FlowchartDecision, "Decision", FlowchartNodeKind::Decision},
        {ToolKind::FlowchartInputOutput, "Input/Output", FlowchartNodeKind::InputOutput},
        {ToolKind::FlowchartManualInput, "Manual Input", FlowchartNodeKind::ManualInput},
        {ToolKind::FlowchartOffPageConnector, "Off-Page Connector", FlowchartNodeKind::OffPageConnector},
    };
    for (const Node& n : nodes) {
        const std::optional<VectorShape> shape = CreateShapeForTool(n.tool, drag, style);
        // The ASSERTs stand before the dereferences: an empty optional, or a get_if that finds
        // another alternative, ends the test instead of being read through.
        ASSERT_TRUE(shape) << n.name;
        const auto* node = std::get_if<FlowchartNodeShape>(&*shape);
        ASSERT_TRUE(node) << n.name;
        EXPECT_EQ(node->Name, n.name);
        EXPECT_EQ(node->Kind, n.kind);
        EXPECT_EQ(node->X1, 10) << "a node's box is normalised";
        EXPECT_EQ(node->Y2, 30);
    }
    for (ToolKind tool : {ToolKind::OrthogonalConnector, ToolKind::SmoothConnector}) {
        const std::optional<VectorShape> shape = CreateShapeForTool(tool, drag, style);
        ASSERT_TRUE(shape);
        const auto* connector = std::get_if<ConnectorShape>(&*shape);
        ASSERT_TRUE(connector);
        EXPECT_EQ(connector->Name, "Connector");
        EXPECT_EQ(connector->Routing, tool == ToolKind::OrthogonalConnector ? ConnectorRoutingKind::Orthogonal
                                                                            : ConnectorRoutingKind::Smooth);
        EXPECT_EQ(connector->TargetMarker, ConnectorMarkerKind::FilledArrow);
        EXPECT_FALSE(connector->Fill);
        // The drag carries 0.5 beside its points, so the zero shows that the value is dropped for
        // connectors, not that it was missing from the input.
        EXPECT_EQ(connector->Angle, 0) << "a connector is never turned";
        EXPECT_EQ(connector->X1, 40) << "its ends stay where they were";
        EXPECT_EQ(connector->Y2, 5);
    }
    EXPECT_FALSE(CreateShapeForTool(ToolKind::Brush, drag, style));
}

}  // namespace
}  // namespace zamo
