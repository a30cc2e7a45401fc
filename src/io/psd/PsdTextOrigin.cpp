#include "io/psd/PsdTextOrigin.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <string_view>

#include "core/ByteOrder.h"
#include "text/TextRenderer.h"

namespace zamo::psd::PsdTextOrigin {

namespace {

// From the anchor to the file's origin, in the text's unrotated axes.
PointF Step(const TextData& text, const text::TextRenderer& renderer) {
    if (text.Orientation == TextOrientation::Vertical) return {0, 0};
    // The raster holds the layout 4 pixels in from the anchor, and the
    // anchor a stroke's or a warp's reach in from the raster's corner; a
    // single plain line's raster is its ink with the same 4 pixels, and its
    // corner is the anchor.
    const bool simple = text::TextRenderer::UsesSimpleRasterPath(text);
    const float margin = simple ? 0.0f : text::TextRenderer::GetRasterInset(text) - 4;
    const PointF run = renderer.MeasureRunOrigin(text);
    // The box's corner, put where the first baseline falls as the file's.
    if (text.LayoutKind == TextLayoutKind::Paragraph)
        return {4, run.Y - margin - FirstBaselineInBox * text.ResolveStyle(0).Size};
    float along = 0;
    if (text.Alignment == TextAlignment::Center || text.Alignment == TextAlignment::Right) {
        const float width = renderer.Layout(text).Width;
        along = text.Alignment == TextAlignment::Center ? width / 2 : width;
    }
    return {run.X - margin + along, run.Y - margin};
}

PointF Turned(PointF step, float degrees) {
    const double theta = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    return {static_cast<float>(step.X * c - step.Y * s), static_cast<float>(step.X * s + step.Y * c)};
}

}  // namespace

PointF FileOrigin(const TextData& text, const text::TextRenderer& renderer) {
    const PointF step = Turned(Step(text, renderer), text.Angle);
    return {text.X + step.X, text.Y + step.Y};
}

PointF AnchorOf(const TextData& text, const text::TextRenderer& renderer) {
    const PointF step = Turned(Step(text, renderer), text.Angle);
    return {text.X - step.X, text.Y - step.Y};
}

bool HoldsAnchor(std::span<const uint8_t> block) {
    // This program's engine data opens so, and its bounds close the block.
    constexpr std::string_view Opening = "/EngineDict << /Editor << /Text (";
    constexpr size_t Transform = 2, Bounds = 16;
    if (block.size() < Transform + 6 * 8 + Bounds) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
    if (bytes.find(Opening) == std::string_view::npos) return false;
    const double tx = std::bit_cast<double>(LoadU64BE(block.data() + Transform + 4 * 8));
    const double ty = std::bit_cast<double>(LoadU64BE(block.data() + Transform + 5 * 8));
    const auto left = static_cast<int32_t>(LoadU32BE(block.data() + block.size() - Bounds));
    const auto top = static_cast<int32_t>(LoadU32BE(block.data() + block.size() - Bounds + 4));
    return std::isfinite(tx) && std::isfinite(ty) && std::fabs(tx) < 1e9 && std::fabs(ty) < 1e9 &&
           std::lround(tx) == left && std::lround(ty) == top;
}

}  // namespace zamo::psd::PsdTextOrigin
