/*
 * Checks control points once, at creation, and stores them as parallel knot arrays with
 * precomputed spline tangents, so that an evaluation only has to find its segment and apply the
 * cubic. The search and the spline divisions rely on the order established there, and nothing
 * changes the arrays afterwards. Inputs beyond the first or last knot take that knot's ordinate
 * instead of extrapolating.
 */
#include "brush/PressureCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "brush/MonotoneSpline.h"
#include "core/Errors.h"
#include "core/NumberText.h"

namespace zamo {

namespace {

std::string Coordinates(const PressureCurvePoint& p) {
    return "[" + FormatDisplay(p.X) + ", " + FormatDisplay(p.Y) + "]";
}

}  // namespace

PressureCurve PressureCurve::Create(std::span<const PressureCurvePoint> points) {
    const size_t n = points.size();
    if (n < MinPoints || n > MaxPoints) {
        throw ZamoException("a pressure curve needs " + std::to_string(MinPoints) + ".." + std::to_string(MaxPoints) +
                            " control points (got " + std::to_string(n) + ").");
    }
    PressureCurve curve;
    curve.x_.reserve(n);
    curve.y_.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const PressureCurvePoint& p = points[i];
        const std::string index = std::to_string(i);
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
            throw ZamoException("pressure curve control point " + index + " must have finite coordinates (got " +
                                Coordinates(p) + ").");
        }
        if (p.X < 0.0 || p.X > 1.0 || p.Y < 0.0 || p.Y > 1.0) {
            throw ZamoException("pressure curve control point " + index + " must be within 0..1 (got " +
                                Coordinates(p) + ").");
        }
        // Equal x values are refused too, because the tangents divide by the gap between
        // neighbouring knots.
        if (i > 0 && p.X <= curve.x_.back()) {
            throw ZamoException("pressure curve control points must be strictly increasing in x (point " + index +
                                " has x=" + FormatDisplay(p.X) + ").");
        }
        curve.x_.push_back(p.X);
        // Lifting compares with the stored ordinate, not the raw one: 0.2, 0.6, 0.4, 0.5 becomes
        // 0.2, 0.6, 0.6, 0.6.
        curve.y_.push_back(i == 0 ? p.Y : std::max(curve.y_.back(), p.Y));
    }

    curve.m_ = MonotoneSpline::Tangents<double>(curve.x_, curve.y_);

    curve.points_.reserve(n);
    for (size_t i = 0; i < n; ++i) curve.points_.push_back({curve.x_[i], curve.y_[i]});
    // Only the exact corner points qualify, which lets Evaluate return its clamped input without
    // the spline.
    curve.isIdentity_ = n == 2 && curve.x_[0] == 0.0 && curve.y_[0] == 0.0 && curve.x_[1] == 1.0 && curve.y_[1] == 1.0;
    return curve;
}

const PressureCurve& PressureCurve::Identity() {
    static const PressureCurve identity = [] {
        const PressureCurvePoint points[] = {{0.0, 0.0}, {1.0, 1.0}};
        return Create(points);
    }();
    return identity;
}

double PressureCurve::Evaluate(double pressure) const {
    const double x = std::isnan(pressure) || pressure < 0.0 ? 0.0 : std::min(pressure, 1.0);
    if (isIdentity_) return x;
    const size_t n = x_.size();
    if (x <= x_[0]) return y_[0];
    if (x >= x_[n - 1]) return y_[n - 1];
    // Finds the last knot at or below x. The midpoint rounds up because with hi = lo + 1 a
    // midpoint rounded down would be lo again and the loop would never end.
    size_t lo = 0;
    size_t hi = n - 1;
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (x >= x_[mid]) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return MonotoneSpline::Evaluate<double>(x_, y_, m_, std::min(lo, n - 2), x);
}

}  // namespace zamo
