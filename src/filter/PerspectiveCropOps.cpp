#include "filter/PerspectiveCropOps.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo::PerspectiveCropOps {

namespace {

double Length(const PointD& a, const PointD& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

}  // namespace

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
        if (!(Length(corners[i], corners[(i + 1) % 4]) >= 1)) return false;
    }
    double first = 0;
    for (size_t j = 0; j < 4; ++j) {
        const PointD& a = corners[j];
        const PointD& b = corners[(j + 1) % 4];
        const PointD& c = corners[(j + 2) % 4];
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
    if (!TryValidate(corners) || canvasWidth < 4 || canvasHeight < 4) return std::nullopt;
    const double w = (Length(corners[0], corners[1]) + Length(corners[3], corners[2])) / 2;
    const double h = (Length(corners[0], corners[3]) + Length(corners[1], corners[2])) / 2;
    auto size = [](double v, int32_t limit) { return std::clamp(SaturatingCast<int32_t>(std::round(v)), 4, limit); };
    return std::make_pair(size(w, canvasWidth), size(h, canvasHeight));
}

}  // namespace zamo::PerspectiveCropOps
