#pragma once

#include <array>

namespace zamo {

// A natural cubic spline through four points, x strictly increasing, solved
// for the slope at each point. Single precision throughout: the curve tables
// built from it are compared byte for byte with stored and golden values, and
// widening to double would move some entries by one.
class CubicSpline {
public:
    using Points = std::array<float, 4>;

    CubicSpline(const Points& x, const Points& y) : x_(x), y_(y) {}

    // The slopes k0..k3: Gaussian elimination with partial pivoting over the
    // 4 x 5 system of the natural end conditions, then back substitution.
    Points Solve() const;
    // The value at x from the given slopes, clamped to 0..1; y0 at or before
    // the first point, y3 at or after the last.
    float Interpolate(const Points& slopes, float x) const;

private:
    Points x_;
    Points y_;
};

}  // namespace zamo
