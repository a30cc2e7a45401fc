/*
 * Turns loose control points into the knot tables a curve is evaluated from. The constructors go
 * through SetPoints, so Rebuild has run before the tables are read. It leaves at least two knots,
 * with rising X and Y that never falls, and Evaluate indexes the tables relying on that.
 */
#include "brush/BrushResponseCurve.h"

#include <algorithm>
#include <cmath>

#include "brush/MonotoneSpline.h"
#include "core/Numerics.h"

namespace zamo {

namespace {

constexpr float MergeDistance = 1e-6f;

}  // namespace

BrushResponseCurve::BrushResponseCurve() : BrushResponseCurve(CreateIdentityPoints()) {}

BrushResponseCurve::BrushResponseCurve(std::vector<BrushCurvePoint> points) { SetPoints(std::move(points)); }

const BrushResponseCurve& BrushResponseCurve::Identity() {
    static const BrushResponseCurve identity;
    return identity;
}

std::vector<BrushCurvePoint> BrushResponseCurve::CreateIdentityPoints() { return {{0.0f, 0.0f}, {1.0f, 1.0f}}; }

void BrushResponseCurve::SetPoints(std::vector<BrushCurvePoint> points) {
    points_ = std::move(points);
    Rebuild();
}

void BrushResponseCurve::Rebuild() {
    std::vector<BrushCurvePoint> clean;
    clean.reserve(points_.size());
    for (const BrushCurvePoint& p : points_) {
        if (std::isfinite(p.X) && std::isfinite(p.Y)) clean.push_back({Clamp01(p.X), Clamp01(p.Y)});
    }
    // Stable, so that among points with the same X the later one wins the merge.
    std::stable_sort(clean.begin(), clean.end(),
                     [](const BrushCurvePoint& a, const BrushCurvePoint& b) { return a.X < b.X; });

    std::vector<BrushCurvePoint> kept;
    kept.reserve(clean.size());
    for (const BrushCurvePoint& p : clean) {
        // The merged knot keeps the earlier X, so neighbouring knots never come close enough to
        // make a near-zero interval for the spline.
        if (!kept.empty() && std::fabs(p.X - kept.back().X) < MergeDistance) {
            kept.back().Y = p.Y;
        } else {
            kept.push_back(p);
        }
    }
    // Drops the rightmost points; beyond the last one kept the curve is flat.
    if (kept.size() > static_cast<size_t>(MaxPoints)) kept.resize(MaxPoints);

    if (kept.size() < 2) {
        points_ = CreateIdentityPoints();
        x_ = {0.0f, 1.0f};
        y_ = {0.0f, 1.0f};
        m_ = {1.0f, 1.0f};
        return;
    }

    const size_t n = kept.size();
    x_.assign(n, 0.0f);
    y_.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        x_[i] = kept[i].X;
        // Lifts a dip to the highest ordinate so far: 0.2, 0.6, 0.4 becomes 0.2, 0.6, 0.6.
        y_[i] = i == 0 ? kept[i].Y : std::max(y_[i - 1], kept[i].Y);
        kept[i].Y = y_[i];
    }
    points_ = std::move(kept);

    m_ = MonotoneSpline::Tangents<float>(x_, y_);
}

bool BrushResponseCurve::IsLinear() const {
    return x_.size() == 2 && x_[0] == 0.0f && x_[1] == 1.0f && y_[0] == 0.0f && y_[1] == 1.0f;
}

float BrushResponseCurve::Evaluate(float x) const {
    // NaN needs its own test, since it compares false and would pass both limits.
    if (std::isnan(x) || x < 0.0f) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    if (IsLinear()) return x;

    const size_t count = x_.size();
    if (x <= x_[0]) return y_[0];
    if (x >= x_[count - 1]) return y_[count - 1];

    size_t k = 0;
    while (k + 1 < count && x >= x_[k + 1]) ++k;
    // Interval k lies between knots k and k + 1, so the last valid start is count - 2.
    k = std::min(k, count - 2);

    return MonotoneSpline::Evaluate<float>(x_, y_, m_, k, x);
}

}  // namespace zamo
