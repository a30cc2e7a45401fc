#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/Point2.h"

namespace zamo {

// The presets of the symmetry tool.
enum class SymmetryMode : int32_t {
    Vertical = 0,
    Horizontal = 1,
    Dual = 2,
    Diagonal = 3,
};

namespace SymmetryModeIds {

// "vertical", "horizontal", "dual" or "diagonal"; any other value throws
// ZamoException.
std::string ToId(SymmetryMode mode);

}  // namespace SymmetryModeIds

// A validated symmetry preset: its centre, its rotation and the unit
// directions of its axes (one, or two at right angles for Dual).
class SymmetryGeometry {
public:
    // Throws ZamoException unless the mode is defined, both centre
    // coordinates are finite and at most 1,000,000 from 0, and the rotation
    // (degrees) is finite. The rotation is kept reduced to [0, 360).
    static SymmetryGeometry Create(SymmetryMode mode, double centerX, double centerY, double rotation);

    SymmetryMode Mode() const { return mode_; }
    double CenterX() const { return centerX_; }
    double CenterY() const { return centerY_; }
    double Rotation() const { return rotation_; }
    const std::vector<PointD>& Axes() const { return axes_; }

private:
    SymmetryGeometry() = default;

    SymmetryMode mode_ = SymmetryMode::Vertical;
    double centerX_ = 0;
    double centerY_ = 0;
    double rotation_ = 0;
    std::vector<PointD> axes_;
};

}  // namespace zamo
