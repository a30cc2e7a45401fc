#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

// The monotone cubic Hermite spline shared by the brush response curves
// (single precision) and the pen pressure curve (double precision).
namespace zamo::MonotoneSpline {

// Fritsch-Carlson tangents of at least two knots with strictly increasing x
// and non-decreasing y: averaged secants, 0 at a turn, then limited so that no
// segment overshoots.
template <typename T>
std::vector<T> Tangents(std::span<const T> x, std::span<const T> y) {
    const size_t n = x.size();
    std::vector<T> d(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) d[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    std::vector<T> m(n, T(0));
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) m[i] = d[i - 1] * d[i] <= T(0) ? T(0) : (d[i - 1] + d[i]) * T(0.5);
    for (size_t i = 0; i + 1 < n; ++i) {
        if (d[i] == T(0)) {
            m[i] = T(0);
            m[i + 1] = T(0);
            continue;
        }
        const T a = m[i] / d[i];
        const T b = m[i + 1] / d[i];
        const T s = a * a + b * b;
        if (s > T(9)) {
            const T t = T(3) / std::sqrt(s);
            m[i] = a * t * d[i];
            m[i + 1] = b * t * d[i];
        }
    }
    return m;
}

// The value at v on segment k (between knots k and k + 1), clamped to the
// segment's ordinates.
template <typename T>
T Evaluate(std::span<const T> x, std::span<const T> y, std::span<const T> m, size_t k, T v) {
    const T h = x[k + 1] - x[k];
    const T t = (v - x[k]) / h;
    const T t2 = t * t;
    const T t3 = t2 * t;
    const T result = (T(2) * t3 - T(3) * t2 + T(1)) * y[k] + (t3 - T(2) * t2 + t) * h * m[k] +
                     (T(-2) * t3 + T(3) * t2) * y[k + 1] + (t3 - t2) * h * m[k + 1];
    const T lo = y[k] < y[k + 1] ? y[k] : y[k + 1];
    const T hi = y[k] < y[k + 1] ? y[k + 1] : y[k];
    return result < lo ? lo : (result > hi ? hi : result);
}

}  // namespace zamo::MonotoneSpline
