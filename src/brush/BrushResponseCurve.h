#pragma once

#include <cstdint>
#include <vector>

namespace zamo {

struct BrushCurvePoint {
    float X = 0.0f;
    float Y = 0.0f;

    bool operator==(const BrushCurvePoint&) const = default;
};

// A monotone response curve over [0, 1]: up to 16 control points joined by a
// cubic Hermite spline whose tangents are limited so the curve never
// overshoots. The control points are sanitised whenever they are set (clamped,
// sorted, merged, lifted to monotone ordinates), so the stored points and the
// tables always agree and a const curve can be evaluated from any thread.
class BrushResponseCurve {
public:
    static constexpr int32_t MaxPoints = 16;

    // The identity: points (0, 0) and (1, 1).
    BrushResponseCurve();
    explicit BrushResponseCurve(std::vector<BrushCurvePoint> points);

    // One shared identity curve, for dynamics that have none.
    static const BrushResponseCurve& Identity();
    static std::vector<BrushCurvePoint> CreateIdentityPoints();

    const std::vector<BrushCurvePoint>& Points() const { return points_; }
    // Replaces the control points and rebuilds the tables from them.
    void SetPoints(std::vector<BrushCurvePoint> points);

    bool IsLinear() const;
    float Evaluate(float x) const;

    // The derived knot tables.
    const std::vector<float>& KnotX() const { return x_; }
    const std::vector<float>& KnotY() const { return y_; }
    const std::vector<float>& Tangents() const { return m_; }
    int32_t Count() const { return static_cast<int32_t>(x_.size()); }

    // The tables follow from the points.
    bool operator==(const BrushResponseCurve& other) const { return points_ == other.points_; }

private:
    void Rebuild();

    std::vector<BrushCurvePoint> points_;
    std::vector<float> x_;
    std::vector<float> y_;
    std::vector<float> m_;
};

}  // namespace zamo
