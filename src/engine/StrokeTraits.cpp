/*
 * Derives painting decisions and measurements from a brush tip or a list of points, keeping no
 * state between calls. The style tests feed the tip tests: IsTransportStyle is the first thing
 * ShouldUseStrokeScratch asks, and it settles the answer before opacity or blend mode is read. The
 * two radii are computed independently, BrushDirtyRadius from the size alone and BrushInkRadius
 * from style, jitter and scatter as well.
 */
#include "engine/StrokeTraits.h"

#include <algorithm>
#include <cmath>

#include "brush/BrushCore.h"

namespace zamo::StrokeTraits {

// This set differs from the transport styles: Watercolor is one of those but gives false here, as
// does a style missing from the list.
bool IsSpecializedStyle(BrushStyle style) {
    switch (style) {
        case BrushStyle::Oil:
        case BrushStyle::Charcoal:
        case BrushStyle::WetPaint:
        case BrushStyle::Bristle:
        case BrushStyle::Mixer:
        case BrushStyle::Blender:
        case BrushStyle::Hairy:
        case BrushStyle::Smudge:
        case BrushStyle::PaletteKnife:
        case BrushStyle::DryBrush:
        case BrushStyle::RoundFan:
        case BrushStyle::FlatBrush: return true;
        default: return false;
    }
}

// The wet styles and watercolour, which runs without a wetness map.
bool IsTransportStyle(BrushStyle style) { return IsWetStyle(style) || style == BrushStyle::Watercolor; }

bool IsWetStroke(const BrushTip& tip) { return tip.WetnessDeposit > 0 || IsWetStyle(tip.Style); }

bool ShouldUseStrokeScratch(const BrushTip& tip) {
    if (IsTransportStyle(tip.Style)) return false;
    // These make the brush engine pick up and mix the paint under the brush,
    // which a separate buffer would not hold.
    if (tip.WetnessDeposit > 0 || tip.PickupRate > 0 || tip.PaintThickness > 0) return false;
    if (tip.BlendMode != BlendMode::Normal) return true;
    // Values are clamped first, so an opacity of 1.5 counts as 1 and, at full flow, needs no
    // scratch, while 0.99 does.
    return std::clamp(tip.Opacity, 0.0f, 1.0f) < 0.999f || std::clamp(tip.Flow, 0.0f, 1.0f) < 0.999f;
}

float BrushDirtyRadius(const BrushTip& tip) { return tip.Size * 1.5f + 8; }

float BrushInkRadius(const BrushTip& tip) {
    const float r = std::max(1.0f, tip.Size);
    float base = r * 0.5f;
    switch (tip.Style) {
        case BrushStyle::Spray:
        case BrushStyle::Charcoal:
        case BrushStyle::Bristle:
        case BrushStyle::Hairy:
        case BrushStyle::DryBrush:
        case BrushStyle::RoundFan:
        case BrushStyle::FlatBrush: base = r; break;
        default: break;
    }
    return base + std::max(0.0f, tip.Jitter) * r * 0.5f + std::max(0.0f, tip.Scatter) * r * 0.3f;
}

std::optional<std::vector<uint8_t>> BrushBitmapStamp(const BrushTip& tip) {
    if (tip.Style != BrushStyle::Bitmap || tip.TipMask.empty() || tip.TipMaskWidth == 0 || tip.TipMaskHeight == 0) {
        return std::nullopt;
    }
    return BrushCore::GenerateBrushStamp(tip);
}

std::optional<std::array<float, 4>> PointBounds(std::span<const Point3> points) {
    if (points.empty()) return std::nullopt;
    // Starts from the first point rather than from zero, so points with x from 50 to 80 give a
    // least x of 50, not 0.
    std::array<float, 4> box{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (const Point3& p : points) {
        box[0] = std::min(box[0], p.X);
        box[1] = std::min(box[1], p.Y);
        box[2] = std::max(box[2], p.X);
        box[3] = std::max(box[3], p.Y);
    }
    return box;
}

float StrokePolylineLength(std::span<const Point3> points) {
    float length = 0;
    // An empty list or a single point skips the loop and gives 0.
    for (size_t i = 1; i < points.size(); ++i) {
        const float dx = points[i].X - points[i - 1].X;
        const float dy = points[i].Y - points[i - 1].Y;
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}

}  // namespace zamo::StrokeTraits
