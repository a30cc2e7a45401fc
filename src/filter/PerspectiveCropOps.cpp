#include "filter/PerspectiveCropOps.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo::PerspectiveCropOps {

namespace {

double Distance(Point a, Point b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

int32_t Rounded(double v) { return SaturatingCast<int32_t>(std::round(v)); }

}  // namespace

double SignedArea(std::span<const Point> c) {
    double sum = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Point& a = c[i];
        const Point& b = c[(i + 1) % c.size()];
        sum += a.X * b.Y - b.X * a.Y;
    }
    return 0.5 * sum;
}

bool TryValidate(std::span<const Point> c) {
    if (c.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (!std::isfinite(c[i].X) || !std::isfinite(c[i].Y)) return false;
        if (!(Distance(c[i], c[(i + 1) % 4]) >= 1)) return false;
    }
    double first = 0;
    for (size_t j = 0; j < 4; ++j) {
        const Point a = c[j], b = c[(j + 1) % 4], d = c[(j + 2) % 4];
        const double z = (b.X - a.X) * (d.Y - b.Y) - (b.Y - a.Y) * (d.X - b.X);
        if (z == 0) return false;
        if (j == 0)
            first = z;
        else if ((z > 0) != (first > 0))
            return false;
    }
    return std::fabs(SignedArea(c)) > 16;
}

std::optional<Size> TryGetOutputSize(std::span<const Point> c, int32_t canvasWidth, int32_t canvasHeight) {
    if (!TryValidate(c) || canvasWidth < 4 || canvasHeight < 4) return std::nullopt;
    const double w = (Distance(c[0], c[1]) + Distance(c[3], c[2])) / 2;
    const double h = (Distance(c[0], c[3]) + Distance(c[1], c[2])) / 2;
    return Size{std::clamp(Rounded(w), 4, canvasWidth), std::clamp(Rounded(h), 4, canvasHeight)};
}

std::optional<Homography> RectifyingHomography(std::span<const Point> c, int32_t width, int32_t height) {
    if (!TryValidate(c)) return std::nullopt;
    const std::array<Point, 4> to = {
        {{0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}}};
    // Eight equations in h0..h7 (h8 = 1), two per corner, solved by Gaussian
    // elimination with partial pivoting.
    std::array<std::array<double, 9>, 8> m{};
    for (size_t i = 0; i < 4; ++i) {
        const double x = c[i].X, y = c[i].Y, u = to[i].X, v = to[i].Y;
        m[2 * i] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        m[2 * i + 1] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
    }
    for (size_t col = 0; col < 8; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < 8; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (m[pivot][col] == 0) return std::nullopt;
        std::swap(m[col], m[pivot]);
        for (size_t r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (size_t k = col; k < 9; ++k) m[r][k] -= f * m[col][k];
        }
    }
    Homography h{};
    for (size_t i = 0; i < 8; ++i) h[i] = m[i][8] / m[i][i];
    h[8] = 1;
    return h;
}

Point Apply(const Homography& h, Point p) {
    const double w = h[6] * p.X + h[7] * p.Y + h[8];
    return {(h[0] * p.X + h[1] * p.Y + h[2]) / w, (h[3] * p.X + h[4] * p.Y + h[5]) / w};
}

}  // namespace zamo::PerspectiveCropOps
