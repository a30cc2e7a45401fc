/*
 * Builds a smooth curve through four points in two steps: Solve finds the slope at each point
 * once, and Interpolate then evaluates any number of x values from those slopes.
 */
#include "composite/CubicSpline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zamo {

CubicSpline::Points CubicSpline::Solve() const {
    // These widths are divisors below, hence the need for strictly increasing x.
    const float h0 = x_[1] - x_[0];
    const float h1 = x_[2] - x_[1];
    const float h2 = x_[3] - x_[2];
    const float d0 = y_[1] - y_[0];
    const float d1 = y_[2] - y_[1];
    const float d2 = y_[3] - y_[2];
    // The outer rows set the curvature to zero at the ends, and the inner rows make it match on
    // both sides of a point. For points on a line with unit steps, the first two rows read 2, 1 =
    // 3 and 1, 4, 1 = 6, so each slope is 1.
    std::array<std::array<float, 5>, 4> m{{
        {2 / h0, 1 / h0, 0, 0, 3 * d0 / (h0 * h0)},
        {1 / h0, 2 * (1 / h0 + 1 / h1), 1 / h1, 0, 3 * (d0 / (h0 * h0) + d1 / (h1 * h1))},
        {0, 1 / h1, 2 * (1 / h1 + 1 / h2), 1 / h2, 3 * (d1 / (h1 * h1) + d2 / (h2 * h2))},
        {0, 0, 1 / h2, 2 / h2, 3 * d2 / (h2 * h2)},
    }};
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            if (std::abs(m[row][col]) > std::abs(m[pivot][col])) pivot = row;
        }
        std::swap(m[col], m[pivot]);
        for (int row = col + 1; row < 4; ++row) {
            const float factor = m[row][col] / m[col][col];
            for (int k = col; k < 5; ++k) m[row][k] -= factor * m[col][k];
        }
    }
    Points k{};
    for (int row = 3; row >= 0; --row) {
        float sum = m[row][4];
        for (int j = row + 1; j < 4; ++j) sum -= m[row][j] * k[j];
        k[row] = sum / m[row][row];
    }
    return k;
}

float CubicSpline::Interpolate(const Points& slopes, float x) const {
    if (x <= x_[0]) return y_[0];
    if (x >= x_[3]) return y_[3];
    // x lies strictly inside the range here, so the search stops at 3 at the latest.
    int i = 1;
    while (x > x_[i]) ++i;
    const float h = x_[i] - x_[i - 1];
    const float t = (x - x_[i - 1]) / h;
    const float dy = y_[i] - y_[i - 1];
    // a and b measure how far the end slopes differ from the straight chord; when both are 0, q is
    // plain linear interpolation.
    const float a = slopes[i - 1] * h - dy;
    const float b = -slopes[i] * h + dy;
    const float q = (1 - t) * y_[i - 1] + t * y_[i] + t * (1 - t) * (a * (1 - t) + b * t);
    return std::clamp(q, 0.0f, 1.0f);
}

}  // namespace zamo
