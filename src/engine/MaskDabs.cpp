/*
 * Paints round or stamped dabs into an 8-bit mask and reports the box each call touched, with
 * exclusive right and bottom sides. PaintSegment keeps no state: each dab blends into the mask as
 * it stands, so overlaps add up. Stroke keeps a copy of the mask and the coverage built so far in
 * tiles, and To spaces the dabs evenly across calls and passes them to Dab. Opacity thus limits
 * the stroke as a whole while flow builds up under it, provided that one Stroke is used from the
 * first point to the last.
 */
#include "engine/MaskDabs.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Numerics.h"

namespace zamo::MaskDabs {

namespace {

// A round dab's coverage at squared distance d2 from its centre: a hard edge
// at hardness 1, else a ramp over (1 - hardness) of the radius.
float RoundCoverage(float d2, float r, float hardness) {
    // The squared radius is cut to a whole number: with r = 2.5 the limit is 6, so the offset (2,
    // 1) at 5 is inside and (2.5, 0) at 6.25 is not.
    if (d2 > std::trunc(double(r) * r)) return 0;
    if (hardness >= 1.0f) return 1;
    // With r = 10 and hardness 0.5 the ramp is 5 wide, so distance 8 gives (10 - 8) / 5 = 0.4. The
    // floor of 0.25 keeps the division sound as hardness nears 1.
    const float falloff = std::max(0.25f, (1.0f - hardness) * r);
    return std::clamp((r - std::sqrt(d2)) / falloff, 0.0f, 1.0f);
}

PixelRect PaintDab(std::span<uint8_t> mask, uint32_t w, uint32_t h, uint8_t value, float cx, float cy, float r,
                   float hardness, float opacity) {
    // Computed in double and clipped before the casts below, since a negative value cannot be
    // converted to an unsigned index. A mask of width 0 gives x1 = -1 and leaves at the next test.
    const double x0 = std::max(0.0, std::floor(double(cx) - r)),
                 x1 = std::min(double(w) - 1, std::ceil(double(cx) + r));
    const double y0 = std::max(0.0, std::floor(double(cy) - r)),
                 y1 = std::min(double(h) - 1, std::ceil(double(cy) + r));
    if (!(x0 <= x1 && y0 <= y1)) return {};
    for (auto py = static_cast<uint32_t>(y0); py <= static_cast<uint32_t>(y1); ++py)
        for (auto px = static_cast<uint32_t>(x0); px <= static_cast<uint32_t>(x1); ++px) {
            const float dx = static_cast<float>(px) - cx, dy = static_cast<float>(py) - cy;
            const float coverage = RoundCoverage(dx * dx + dy * dy, r, hardness);
            if (coverage <= 0) continue;
            const float m = coverage * opacity;
            uint8_t& old = mask[static_cast<size_t>(py) * w + px];
            // Adding 0.5 before cutting rounds to the nearest value: 100 towards 200 at m = 0.25
            // is 50 + 75 + 0.5, stored as 125.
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
    // The order of the arguments matters: std::max(0.5f, r) gives 0.5 when r is NaN, while the
    // reverse order would pass the NaN on.
    r = std::min(std::max(0.5f, r), 1e6f);
    PixelRect touched;
    const auto add = [&touched](const PixelRect& dab) {
        // An empty box is left out of the union, so a dab off the mask cannot stretch the touched
        // area.
        if (!dab.IsEmpty()) touched = touched.IsEmpty() ? dab : touched.Union(dab);
    };
    if (!from) {
        add(PaintDab(mask, w, h, value, to.X, to.Y, r, hardness, opacity));
        return touched;
    }
    // Dabs lie at most half a radius apart, but no closer than a pixel needs: r = 10 over a
    // distance of 23 gives ceil(23 / 5) = 5 dabs.
    const double d = std::hypot(double(to.X) - from->X, double(to.Y) - from->Y);
    // Dabs far beyond the mask paint nothing; the count is bounded.
    const double n = std::min(std::ceil(d / std::max(1.0, 0.5 * r)), double(1 << 20));
    // Counting from 1 leaves out the start, which the call before it painted as its own end. With
    // no movement n is 0 and nothing is painted twice.
    for (int64_t i = 1; i <= static_cast<int64_t>(n); ++i) {
        const double t = double(i) / n;
        add(PaintDab(mask, w, h, value, static_cast<float>(from->X + t * (to.X - from->X)),
                     static_cast<float>(from->Y + t * (to.Y - from->Y)), r, hardness, opacity));
    }
    return touched;
}

}  // namespace zamo::MaskDabs

namespace zamo::MaskDabs {

namespace {

float Finite01(float v, float fallback) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : fallback; }

}  // namespace

Stroke::Stroke(uint32_t w, uint32_t h, Brush brush)
    : w_(w), h_(h), tilesAcross_((w + TileSide - 1) / TileSide), brush_(std::move(brush)) {
    brush_.Hardness = Finite01(brush_.Hardness, 1);
    brush_.Opacity = Finite01(brush_.Opacity, 1);
    brush_.Flow = Finite01(brush_.Flow, 1);
    // A spacing of 0 or less would put no distance between dabs, so it falls back to a quarter of
    // the brush size.
    if (!std::isfinite(brush_.Spacing) || brush_.Spacing <= 0) brush_.Spacing = 0.25f;
    const float size = std::isfinite(brush_.Size) ? brush_.Size : 1.0f;
    radius_ = std::min(std::max(0.5f, size * 0.5f), 1e6f);
    // A stamp whose length does not match its side is dropped. StampSide 0 is what makes Coverage
    // use the round tip.
    if (brush_.StampSide <= 0 || brush_.Stamp.size() != static_cast<size_t>(brush_.StampSide) * brush_.StampSide) {
        brush_.Stamp.clear();
        brush_.StampSide = 0;
    }
    // Only empty slots are made here, rounded up to cover partial tiles at the far sides; TileAt
    // fills a slot on first use, so a short stroke on a large mask stays cheap.
    tiles_.resize(static_cast<size_t>(tilesAcross_) * ((h + TileSide - 1) / TileSide));
    // Read from brush_, because the parameter has been moved from by now.
    dynamics_ = TipDynamics(brush_.Tip.get());
}

Stroke::Tile& Stroke::TileAt(std::span<const uint8_t> mask, uint32_t x, uint32_t y) {
    const uint32_t tx = x / TileSide, ty = y / TileSide;
    std::unique_ptr<Tile>& tile = tiles_[static_cast<size_t>(ty) * tilesAcross_ + tx];
    // The tile copies the mask on first touch, so this must run before Dab writes any pixel of it;
    // otherwise Base would already contain the stroke's own paint.
    if (!tile) {
        tile = std::make_unique<Tile>();
        const uint32_t x0 = tx * TileSide, y0 = ty * TileSide;
        // Tiles at the right and bottom may reach past the mask, so only the part inside is
        // copied.
        const uint32_t across = std::min(TileSide, w_ - x0), down = std::min(TileSide, h_ - y0);
        for (uint32_t row = 0; row < down; ++row)
            std::copy_n(mask.begin() + static_cast<ptrdiff_t>((y0 + row) * size_t{w_} + x0), across,
                        tile->Base + row * TileSide);
    }
    return *tile;
}

float Stroke::Coverage(float dx, float dy, float r) const {
    if (brush_.StampSide == 0) return RoundCoverage(dx * dx + dy * dy, r, brush_.Hardness);
    // The stamp spans the dab; sampled between its pixels.
    const int32_t side = brush_.StampSide;
    // Maps the dab's diameter onto the stamp's side: with side 64 and r = 16 the scale is 2, so dx
    // = 4 reads at u = 40 and dx = -16 at u = 0.
    const float scale = static_cast<float>(side) / (2.0f * r);
    const float u = dx * scale + static_cast<float>(side) * 0.5f, v = dy * scale + static_cast<float>(side) * 0.5f;
    // Floor rather than a plain cast, so that u = -0.3 falls in cell -1 with a weight of 0.7 for
    // cell 0. Cells outside the stamp read as 0, which softens its rim.
    const float fu = std::floor(u), fv = std::floor(v);
    const auto at = [&](int32_t x, int32_t y) -> float {
        if (x < 0 || y < 0 || x >= side || y >= side) return 0;
        return brush_.Stamp[static_cast<size_t>(y) * side + x];
    };
    const auto x0 = static_cast<int32_t>(fu), y0 = static_cast<int32_t>(fv);
    const float tx = u - fu, ty = v - fv;
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return (top + (bottom - top) * ty) / 255.0f;
}

PixelRect Stroke::Dab(std::span<uint8_t> mask, float cx, float cy, uint8_t value, float pressure, double distance) {
    const float p = Finite01(dynamics_.EffectivePressure(pressure), 1);
    if (!(p > 0)) return {};
    // The spacing step the dynamics measure fades in.
    const float step = std::max(1.0f, brush_.Spacing * 2.0f * radius_);
    const auto s = static_cast<float>(distance);
    const float sizeScale =
        dynamics_.ShapeDynamics ? dynamics_.ReduceScale(dynamics_.ShapeDynamics->SizeDynamic, p, s, step) : 1.0f;
    // The transfer's flow dynamic is carried and not read, as on pixels.
    const float transferScale =
        dynamics_.Transfer ? dynamics_.ReduceScale(dynamics_.Transfer->OpacityDynamic, p, s, step) : 1.0f;
    // Pressure shrinks the dab to no less than a tenth of the radius and also lowers the flow
    // below, so a light touch is both smaller and fainter.
    const float r = std::max(0.5f, radius_ * std::max(0.1f, p) * sizeScale);
    const double x0 = std::max(0.0, std::floor(double(cx) - r)),
                 x1 = std::min(double(w_) - 1, std::ceil(double(cx) + r));
    const double y0 = std::max(0.0, std::floor(double(cy) - r)),
                 y1 = std::min(double(h_) - 1, std::ceil(double(cy) + r));
    if (!(x0 <= x1 && y0 <= y1)) return {};
    const float flow = brush_.Flow * p * transferScale, opacity = brush_.Opacity;
    for (auto py = static_cast<uint32_t>(y0); py <= static_cast<uint32_t>(y1); ++py)
        for (auto px = static_cast<uint32_t>(x0); px <= static_cast<uint32_t>(x1); ++px) {
            const float c = Coverage(static_cast<float>(px) - cx, static_cast<float>(py) - cy, r) * flow;
            if (c <= 0) continue;
            Tile& tile = TileAt(mask, px, py);
            const size_t at = (py % TileSide) * TileSide + px % TileSide;
            const float held = tile.Coverage[at] / 65535.0f;
            // Each dab covers a share of what is still uncovered: two dabs of 0.5 build 0.5 and
            // then 0.75, approaching 1 without passing it.
            const float built = held + c * (1.0f - held);
            tile.Coverage[at] = static_cast<uint16_t>(std::lround(built * 65535.0f));
            const float from = tile.Base[at];
            // Blending starts from the copied base, not the current pixel, so opacity is applied
            // once however many dabs overlap. From 0 to 255 with 0.75 built and opacity 0.6 the
            // pixel becomes 115.
            mask[static_cast<size_t>(py) * w_ + px] =
                ClampToByte(std::trunc(from + (float(value) - from) * built * opacity + 0.5f));
        }
    return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1) + 1,
            static_cast<int32_t>(y1) + 1};
}

PixelRect Stroke::To(std::span<uint8_t> mask, PointF to, uint8_t value, float pressure) {
    // Leaves before any state changes, so a rejected point does not break the spacing of the next
    // one.
    if (mask.size() != static_cast<size_t>(w_) * h_ || !std::isfinite(to.X) || !std::isfinite(to.Y)) return {};
    pressure = Finite01(pressure, 1);
    PixelRect touched;
    const auto add = [&touched](const PixelRect& dab) {
        if (!dab.IsEmpty()) touched = touched.IsEmpty() ? dab : touched.Union(dab);
    };
    if (!last_) {
        last_ = to;
        lastPressure_ = pressure;
        add(Dab(mask, to.X, to.Y, value, pressure, distance_));
        return touched;
    }
    const PointF from = *last_;
    const float fromPressure = lastPressure_;
    last_ = to;
    lastPressure_ = pressure;
    const double d = std::hypot(double(to.X) - from.X, double(to.Y) - from.Y);
    // The step uses the full radius, not the one reduced by pressure, so the rhythm stays even
    // along the stroke.
    const double step = std::max(1.0, double(brush_.Spacing) * 2.0 * radius_);
    const double start = distance_;
    distance_ += d;
    // Dabs far beyond the mask paint nothing; the count is bounded.
    const double count = std::floor((carry_ + d) / step);
    if (count > double(1 << 20)) {
        carry_ = 0;
        add(Dab(mask, to.X, to.Y, value, pressure, distance_));
        return touched;
    }
    // The distance into this segment of its first dab. With step 10, carry 4 and d = 23 the count
    // is floor(27 / 10) = 2, the dabs lie at 6 and 16, and 7 is carried on.
    double at = step - carry_;
    for (int64_t i = 0; i < static_cast<int64_t>(count); ++i, at += step) {
        const double t = d > 0 ? at / d : 1.0;
        // Position, pressure and travelled distance are all interpolated at the same t, so a dab
        // does not depend on where the path was cut into calls more than the straight segments
        // themselves do.
        add(Dab(mask, static_cast<float>(from.X + t * (to.X - from.X)),
                static_cast<float>(from.Y + t * (to.Y - from.Y)), value,
                static_cast<float>(fromPressure + t * (pressure - fromPressure)), start + t * d));
    }
    // Keeps the path left over since the last dab; without it many short moves, each below one
    // step, would never paint.
    carry_ = carry_ + d - count * step;
    return touched;
}

}  // namespace zamo::MaskDabs
