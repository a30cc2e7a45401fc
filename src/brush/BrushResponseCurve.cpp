#include "brush/BrushResponseCurve.h"

#include <algorithm>
#include <cmath>

namespace zamo {

namespace {

constexpr float MergeDistance = 1e-6f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

BrushResponseCurve::BrushResponseCurve() : BrushResponseCurve(CreateIdentityPoints()) {}

BrushResponseCurve::BrushResponseCurve(std::vector<BrushCurvePoint> points) {
    SetPoints(std::move(points));
}

const BrushResponseCurve& BrushResponseCurve::Identity() {
    static const BrushResponseCurve identity;
    return identity;
}

std::vector<BrushCurvePoint> BrushResponseCurve::CreateIdentityPoints() {
    return {{0.0f, 0.0f}, {1.0f, 1.0f}};
}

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
        if (!kept.empty() && std::fabs(p.X - kept.back().X) < MergeDistance) {
            kept.back().Y = p.Y;
        } else {
            kept.push_back(p);
        }
    }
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
        y_[i] = i == 0 ? kept[i].Y : std::max(y_[i - 1], kept[i].Y);
        kept[i].Y = y_[i];
    }
    points_ = std::move(kept);

    std::vector<float> d(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) d[i] = (y_[i + 1] - y_[i]) / (x_[i + 1] - x_[i]);

    m_.assign(n, 0.0f);
    m_[0] = d[0];
    m_[n - 1] = d[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) m_[i] = d[i - 1] * d[i] <= 0.0f ? 0.0f : (d[i - 1] + d[i]) * 0.5f;

    // Fritsch-Carlson limiter: keeps every segment monotone.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (d[i] == 0.0f) {
            m_[i] = 0.0f;
            m_[i + 1] = 0.0f;
            continue;
        }
        const float a = m_[i] / d[i];
        const float b = m_[i + 1] / d[i];
        const float s = a * a + b * b;
        if (s > 9.0f) {
            const float t = 3.0f / std::sqrt(s);
            m_[i] = a * t * d[i];
            m_[i + 1] = b * t * d[i];
        }
    }
}

bool BrushResponseCurve::IsLinear() const {
    return x_.size() == 2 && x_[0] == 0.0f && x_[1] == 1.0f && y_[0] == 0.0f && y_[1] == 1.0f;
}

float BrushResponseCurve::Evaluate(float x) const {
    if (std::isnan(x) || x < 0.0f) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    if (IsLinear()) return x;

    const size_t count = x_.size();
    if (x <= x_[0]) return y_[0];
    if (x >= x_[count - 1]) return y_[count - 1];

    size_t k = 0;
    while (k + 1 < count && x >= x_[k + 1]) ++k;
    k = std::min(k, count - 2);

    const float h = x_[k + 1] - x_[k];
    const float t = (x - x_[k]) / h;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float result = (2.0f * t3 - 3.0f * t2 + 1.0f) * y_[k] + (t3 - 2.0f * t2 + t) * h * m_[k] +
                         (-2.0f * t3 + 3.0f * t2) * y_[k + 1] + (t3 - t2) * h * m_[k + 1];
    return std::clamp(result, std::min(y_[k], y_[k + 1]), std::max(y_[k], y_[k + 1]));
}

}  // namespace zamo
