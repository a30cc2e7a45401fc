#pragma once

#include <cstdint>

#include "document/Rgba.h"
#include "document/VectorShape.h"

namespace zamo {

// The values of a vector shape the properties panel and the shape tools edit
// together.
struct VectorShapeEditValues {
    float Stroke = 0;
    Rgba StrokeColor{0, 0, 0, 255};
    bool Fill = true;
    Rgba FillColor{255, 255, 255, 255};
    float Hardness = 1;
    float AngleRadians = 0;
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    int32_t PolygonSides = 6;
    int32_t StarPoints = 5;
    FlowchartLabel Label;
};

}  // namespace zamo
