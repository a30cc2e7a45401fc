/*
 * Builds a repeatable list of test shapes by cycling through eight kinds and taking every
 * position, size and style from one seeded generator, so adding, dropping or reordering a draw
 * changes the values that follow.
 */
#pragma once

#include <random>
#include <vector>

#include "document/VectorShape.h"

namespace zamo::vector::test {

// count shapes of every kind scattered over a width x height canvas, with
// translucent fills, strokes and turns, the same for the same seed.
inline std::vector<VectorShape> MixedShapes(size_t count, float width, float height, uint32_t seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(0, width), y(0, height), size(4, 160), unit(0, 1);
    std::vector<VectorShape> shapes;
    shapes.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        VectorShape shape;
        switch (i % 8) {
            case 0: shape = RectShape{}; break;
            case 1: shape = CircleShape{}; break;
            case 2: shape = StarShape{}; break;
            case 3: shape = PolygonShape{}; break;
            case 4: shape = ArrowShape{}; break;
            case 5: shape = HeartShape{}; break;
            case 6: shape = LineShape{}; break;
            default: {
                FreePathShape path;
                const float px = x(random), py = y(random);
                // Each point lands from 76 below to 80 above px and py, so a path can leave the
                // canvas.
                for (int k = 0; k < 12; ++k) path.Pts.push_back({px + size(random) - 80, py + size(random) - 80});
                shape = path;
            }
        }
        // Taken after the switch, since assigning another kind to shape would discard fields set
        // earlier.
        VectorShapeBase& b = ShapeBase(shape);
        b.X1 = x(random), b.Y1 = y(random);
        // Adding at least 4 keeps X2 and Y2 beyond X1 and Y1, though they may pass the canvas
        // edge.
        b.X2 = b.X1 + size(random), b.Y2 = b.Y1 + size(random);
        b.Stroke = 1 + 6 * unit(random);
        b.Angle = unit(random) * 3;
        b.Opacity = 0.5f + unit(random) / 2;
        b.Hardness = unit(random);
        // The casts keep the low 8 bits of each draw.
        b.Color = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), 40, 255};
        b.FillColor = {60, static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), 180};
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

}  // namespace zamo::vector::test
