#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/Guid.h"
#include "document/VectorShape.h"
#include "vector/VectorTypes.h"

// The geometry of flowchart nodes and connectors: node outlines (unrotated;
// callers rotate them with the node), detail lines, ports, the nearest port
// to a point, connector routes and end markers. Nothing here draws.
namespace zamo::vector::FlowchartOps {

// A segment (X1, Y1)-(X2, Y2).
struct DetailLine {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    friend bool operator==(const DetailLine&, const DetailLine&) = default;
};

struct NearestPort {
    bool Found = false;
    // Borrowed from the list searched.
    const VectorShape* Shape = nullptr;
    VectorPortKind Port = VectorPortKind::Top;
    float X = 0;
    float Y = 0;
};

// The middle of a side of the shape's box, turned with the shape; the centre
// for a value outside the enumeration.
PointF ResolvePort(const VectorShape& shape, VectorPortKind port);

// The first shape with the id; null when none has it.
const VectorShape* FindShapeById(std::span<const VectorShape> shapes, const Guid& id);

// The attached port of the connector's end, or its stored point when the end
// is free or its shape is gone.
PointF ResolveEndpoint(const ConnectorShape& connector, bool isTarget, std::span<const VectorShape> shapes);

// The port within the radius nearest to (x, y), of every shape but
// connectors, free paths and the excluded one (none when the id is empty);
// ties go to the later port examined.
NearestPort FindNearestPort(std::span<const VectorShape> shapes, float x, float y, const Guid& excludedId,
                            float radius);

PointList FlowchartNodeOutline(const FlowchartNodeShape& node);
std::vector<DetailLine> GetFlowchartDetailLines(const FlowchartNodeShape& node);

// Orthogonal routes leave and enter horizontally with two bends; smooth ones
// are 17 points of a cubic with horizontal end tangents.
PointList GenerateConnectorRoute(const ConnectorShape& connector, std::span<const VectorShape> shapes);

// The marker polygon at the tip, its body behind the tip against the
// direction; empty for None or a direction shorter than 1e-6.
PointList GenerateMarker(ConnectorMarkerKind kind, float tipX, float tipY, float dirX, float dirY, float size);

}  // namespace zamo::vector::FlowchartOps
