#pragma once

#include <span>
#include <vector>

#include "core/Numerics.h"

namespace zamo {

struct PressureCurvePoint {
    double X = 0.0;
    double Y = 0.0;

    // Two NaN coordinates compare equal.
    bool operator==(const PressureCurvePoint& other) const { return NanEquals(X, other.X) && NanEquals(Y, other.Y); }
};

// An immutable mapping of pen pressure 0..1 to an output 0..1: 2 to 16
// control points strictly increasing in x, joined by a monotone cubic spline
// (Fritsch-Carlson tangents), in double precision. A falling point is lifted
// to the level before it, so the curve never decreases.
class PressureCurve {
public:
    static constexpr size_t MinPoints = 2;
    static constexpr size_t MaxPoints = 16;

    // Raises ZamoException with the editor's message for too few or too many
    // points, a non-finite coordinate, one outside 0..1, or an x that does not
    // increase.
    static PressureCurve Create(std::span<const PressureCurvePoint> points);

    // (0, 0) to (1, 1).
    static const PressureCurve& Identity();

    // The input is clamped to 0..1 first, NaN giving 0.
    double Evaluate(double pressure) const;

    // The knots with their stored (lifted) ordinates.
    const std::vector<PressureCurvePoint>& Points() const { return points_; }
    bool IsIdentity() const { return isIdentity_; }

private:
    PressureCurve() = default;

    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> m_;
    std::vector<PressureCurvePoint> points_;
    bool isIdentity_ = false;
};

}  // namespace zamo
