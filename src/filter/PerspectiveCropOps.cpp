/*
 * Checks a four-corner quadrilateral and derives the output size and the projective mapping that
 * straightens it. TryGetOutputSize and RectifyingHomography both run TryValidate first, so they
 * index four corners only after the count is known. Invert turns a mapping round, and Apply sends
 * a point through either direction.
 */
#include "filter/PerspectiveCropOps.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo::PerspectiveCropOps {

namespace {

double Length(const PointD& a, const PointD& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

}  // namespace

// Corners (0,0), (10,0), (10,5), (0,5) add up to 100, so the area is 50; the reverse order gives
// -50.
double SignedArea(std::span<const PointD, 4> corners) {
    double sum = 0;
    for (size_t i = 0; i < 4; ++i) {
        const PointD& a = corners[i];
        const PointD& b = corners[(i + 1) % 4];
        sum += a.X * b.Y - b.X * a.Y;
    }
    return 0.5 * sum;
}

bool TryValidate(std::span<const PointD> corners) {
    if (corners.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (!std::isfinite(corners[i].X) || !std::isfinite(corners[i].Y)) return false;
        // Written as a negated >= so that a NaN length is rejected too.
        if (!(Length(corners[i], corners[(i + 1) % 4]) >= 1)) return false;
    }
    double first = 0;
    for (size_t j = 0; j < 4; ++j) {
        const PointD& a = corners[j];
        const PointD& b = corners[(j + 1) % 4];
        const PointD& c = corners[(j + 2) % 4];
        // The cross product of two successive edges: its sign is the turning direction at b, and
        // zero means three corners on a line. Four turns of one sign make a convex quad, whereas a
        // bow tie has both signs.
        const double turn = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
        if (turn == 0) return false;
        if (j == 0)
            first = turn;
        else if ((turn > 0) != (first > 0))
            return false;
    }
    return std::fabs(SignedArea(corners.first<4>())) > 16;
}

std::optional<std::pair<int32_t, int32_t>> TryGetOutputSize(std::span<const PointD> corners, int32_t canvasWidth,
                                                            int32_t canvasHeight) {
    // The canvas check must come before the clamp below, because std::clamp needs its lower bound
    // of 4 not to exceed the limit.
    if (!TryValidate(corners) || canvasWidth < 4 || canvasHeight < 4) return std::nullopt;
    const double w = (Length(corners[0], corners[1]) + Length(corners[3], corners[2])) / 2;
    const double h = (Length(corners[0], corners[3]) + Length(corners[1], corners[2])) / 2;
    // Each side is held on its own. Edges of 100 and 81 average 90.5 and round to 91, or give 80
    // on a canvas 80 wide.
    auto size = [](double v, int32_t limit) { return std::clamp(SaturatingCast<int32_t>(std::round(v)), 4, limit); };
    return std::make_pair(size(w, canvasWidth), size(h, canvasHeight));
}

std::optional<Homography> RectifyingHomography(std::span<const PointD> c, int32_t width, int32_t height) {
    if (!TryValidate(c)) return std::nullopt;
    const double w = width, h = height;
    const std::array<PointD, 4> to = {{{0, 0}, {w, 0}, {w, h}, {0, h}}};
    // Eight equations in h0..h7 (h8 = 1), two per corner, solved by Gaussian
    // elimination with partial pivoting.
    std::array<std::array<double, 9>, 8> m{};
    for (size_t i = 0; i < 4; ++i) {
        const double x = c[i].X, y = c[i].Y, u = to[i].X, v = to[i].Y;
        // Comes from u * (h6 x + h7 y + 1) = h0 x + h1 y + h2 with the unknowns moved to the left;
        // the next row does the same for v.
        m[2 * i] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        m[2 * i + 1] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
    }
    for (size_t col = 0; col < 8; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < 8; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (m[pivot][col] == 0) return std::nullopt;
        std::swap(m[col], m[pivot]);
        // Clears the column above the pivot as well as below it, leaving a diagonal matrix, so
        // each unknown is one division at the end.
        for (size_t r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (size_t k = col; k < 9; ++k) m[r][k] -= f * m[col][k];
        }
    }
    Homography result{};
    for (size_t i = 0; i < 8; ++i) result[i] = m[i][8] / m[i][i];
    result[8] = 1;
    return result;
}

std::optional<Homography> Invert(const Homography& m) {
    const Homography adj{m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                         m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                         m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    const double det = m[0] * adj[0] + m[1] * adj[3] + m[2] * adj[6];
    // The negated test also turns away a NaN determinant.
    if (!(std::fabs(det) > 1e-12)) return std::nullopt;
    Homography inverse{};
    // The last entry need not come out as 1. Apply divides by w, so a common factor cancels.
    for (size_t i = 0; i < 9; ++i) inverse[i] = adj[i] / det;
    return inverse;
}

PointD Apply(const Homography& h, const PointD& p) {
    const double w = h[6] * p.X + h[7] * p.Y + h[8];
    return {(h[0] * p.X + h[1] * p.Y + h[2]) / w, (h[3] * p.X + h[4] * p.Y + h[5]) / w};
}

}  // namespace zamo::PerspectiveCropOps
