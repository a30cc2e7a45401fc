#include "engine/MaskDabs.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo::MaskDabs {

namespace {

PixelRect PaintDab(std::span<uint8_t> mask, uint32_t w, uint32_t h, uint8_t value, float cx, float cy, float r,
                   float hardness, float opacity) {
    const bool soft = hardness < 1.0f;
    const float falloff = std::max(0.25f, (1.0f - hardness) * r);
    const double limit = std::trunc(double(r) * r);
    const double x0 = std::max(0.0, std::floor(double(cx) - r)),
                 x1 = std::min(double(w) - 1, std::ceil(double(cx) + r));
    const double y0 = std::max(0.0, std::floor(double(cy) - r)),
                 y1 = std::min(double(h) - 1, std::ceil(double(cy) + r));
    if (!(x0 <= x1 && y0 <= y1)) return {};
    for (auto py = static_cast<uint32_t>(y0); py <= static_cast<uint32_t>(y1); ++py)
        for (auto px = static_cast<uint32_t>(x0); px <= static_cast<uint32_t>(x1); ++px) {
            const float dx = static_cast<float>(px) - cx, dy = static_cast<float>(py) - cy;
            const float d2 = dx * dx + dy * dy;
            if (d2 > limit) continue;
            const float m = (soft ? std::clamp((r - std::sqrt(d2)) / falloff, 0.0f, 1.0f) : 1.0f) * opacity;
            uint8_t& old = mask[static_cast<size_t>(py) * w + px];
            old = ClampToByte(std::trunc(m * value + old * (1.0f - m) + 0.5f));
        }
    return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1) + 1,
            static_cast<int32_t>(y1) + 1};
}

}  // namespace

PixelRect PaintSegment(std::span<uint8_t> mask, uint32_t w, uint32_t h, uint8_t value, std::optional<PointF> from,
                       PointF to, float r, float hardness, float opacity) {
    if (mask.size() != static_cast<size_t>(w) * h) return {};
    hardness = std::isnan(hardness) ? 1.0f : std::clamp(hardness, 0.0f, 1.0f);
    opacity = std::isnan(opacity) ? 1.0f : std::clamp(opacity, 0.0f, 1.0f);
    r = std::min(std::max(0.5f, r), 1e6f);
    PixelRect touched;
    const auto add = [&touched](const PixelRect& dab) {
        if (!dab.IsEmpty()) touched = touched.IsEmpty() ? dab : touched.Union(dab);
    };
    if (!from) {
        add(PaintDab(mask, w, h, value, to.X, to.Y, r, hardness, opacity));
        return touched;
    }
    const double d = std::hypot(double(to.X) - from->X, double(to.Y) - from->Y);
    // Dabs far beyond the mask paint nothing; the count is bounded.
    const double n = std::min(std::ceil(d / std::max(1.0, 0.5 * r)), double(1 << 20));
    for (int64_t i = 1; i <= static_cast<int64_t>(n); ++i) {
        const double t = double(i) / n;
        add(PaintDab(mask, w, h, value, static_cast<float>(from->X + t * (to.X - from->X)),
                     static_cast<float>(from->Y + t * (to.Y - from->Y)), r, hardness, opacity));
    }
    return touched;
}

}  // namespace zamo::MaskDabs
