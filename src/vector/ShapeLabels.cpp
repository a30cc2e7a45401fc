/*
 * Works out where a shape's text goes, has the installed renderer draw it, and composites the
 * result onto the layer. RenderShapeLabel and LabelBounds take the same path through Place and
 * Origin, so the measured rectangle matches the drawn one as long as MeasureText agrees with
 * RasterizeText. The renderer is the one piece of shared state; each call takes its own reference
 * to it under the lock and uses it after the lock is released.
 */
#include "vector/ShapeLabels.h"

#include <cmath>
#include <exception>
#include <mutex>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "vector/RasterDetail.h"

namespace zamo::vector::VectorOps {

namespace {

// Guards the pointer below, not the renderer's work: labels on several threads may be rasterised
// at the same time.
std::mutex rendererLock;
std::shared_ptr<const ILabelTextRenderer> sharedRenderer;

// Where a label goes: the band centred on the box, the text size and the
// margin kept from the band's top and bottom.
struct Placement {
    float Cx = 0;
    float Cy = 0;
    float BandTop = 0;
    float BandBottom = 0;
    float Size = 0;
    float Margin = 0;
};

std::optional<Placement> Place(const VectorShape& shape) {
    const FlowchartLabel& label = ShapeBase(shape).Label;
    if (IsNullOrWhiteSpace(label.Text)) return std::nullopt;
    const ShapeBox box = VectorShapeExtensions::NormalizedBounds(shape);
    if (!std::isfinite(box.X1) || !std::isfinite(box.Y1) || !std::isfinite(box.X2) || !std::isfinite(box.Y2))
        return std::nullopt;
    const float w = box.X2 - box.X1, h = box.Y2 - box.Y1;
    // Only a box small both ways is refused. A vertical line of width 0 and height 100 passes and
    // uses its height as the band.
    if (w < 2.0f && h < 2.0f) return std::nullopt;
    // A flat shape (a horizontal line) gets a band of its own around it.
    const float e = h >= 2.0f ? h : MathMax(16.0f, label.FontSize + 8.0f);
    // The text takes at most four fifths of the band: font size 24 in a box 20 high is set at 16.
    // A horizontal line with font size 12 gets a band of 20 and keeps its 12.
    const float size = std::fmin(MathMin(label.FontSize, 0.8f * e), MaxLabelSize);
    if (!(size >= 4.0f)) return std::nullopt;
    const float cy = (box.Y1 + box.Y2) / 2.0f;
    return Placement{(box.X1 + box.X2) / 2.0f, cy, cy - e / 2.0f, cy + e / 2.0f, size, std::fmax(2.0f, 0.05f * e)};
}

// The raster's top-left pixel, rounded half to even.
std::pair<int32_t, int32_t> Origin(const Placement& p, LabelPosition position, uint32_t width, uint32_t height) {
    // Ties go to the even pixel: a raster 25 wide centred on 50 starts at 37.5, which becomes 38.
    // Saturation keeps a far-off box within int32_t.
    const auto round = [](float v) { return SaturateToInt32(RoundHalfEven(v)); };
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const int32_t x0 = round(p.Cx - w / 2.0f);
    switch (position) {
        case LabelPosition::Top: return {x0, round(p.BandTop + p.Margin)};
        // Measured from the raster's own height, so text taller than the band runs out above it
        // rather than being cut.
        case LabelPosition::Bottom: return {x0, round(p.BandBottom - p.Margin - h)};
        default: return {x0, round(p.Cy - h / 2.0f)};
    }
}

void Blend(Layer& layer, const LabelRaster& raster, int32_t x0, int32_t y0) {
    const auto width = static_cast<int64_t>(layer.Width);
    int32_t first = std::max<int32_t>(0, y0);
    // Computed in 64 bits so that a saturated origin plus the raster size cannot wrap. With y0 =
    // -5 and 20 raster rows, layer rows 0 to 14 are drawn, starting from raster row 5.
    int32_t last = SaturateToInt32(
        std::min<int64_t>(static_cast<int64_t>(layer.Height) - 1, static_cast<int64_t>(y0) + raster.Height - 1));
    detail::LimitRows(layer, first, last);
    const int64_t left = std::max<int64_t>(0, x0);
    const int64_t right = std::min<int64_t>(width, static_cast<int64_t>(x0) + raster.Width);
    const std::span<uint8_t> pixels(layer.Pixels.data(), layer.Pixels.size());
    for (int32_t y = first; y <= last; ++y) {
        const auto row = static_cast<size_t>(y - y0) * raster.Width;
        for (int64_t x = left; x < right; ++x) {
            const uint8_t* src = raster.Pixels.data() + (row + static_cast<size_t>(x - x0)) * 4;
            if (src[3] == 0) continue;
            // Source-over with straight alpha: an anti-aliased edge over a
            // transparent pixel keeps the label's colour rather than
            // darkening towards black.
            detail::BlendPixelAt(pixels, static_cast<size_t>(y) * layer.Width + static_cast<size_t>(x),
                                 Rgba{src[0], src[1], src[2], src[3]});
        }
    }
}

}  // namespace

void SetSharedTextRenderer(std::shared_ptr<const ILabelTextRenderer> renderer) {
    const std::lock_guard guard(rendererLock);
    sharedRenderer = std::move(renderer);
}

std::shared_ptr<const ILabelTextRenderer> SharedTextRenderer() {
    const std::lock_guard guard(rendererLock);
    return sharedRenderer;
}

void RenderShapeLabel(Layer& layer, const VectorShape& shape) {
    const std::optional<Placement> place = Place(shape);
    if (!place) return;
    // This reference keeps the renderer alive until the label is done, even if another thread
    // replaces it meanwhile.
    const std::shared_ptr<const ILabelTextRenderer> renderer = SharedTextRenderer();
    if (!renderer) return;
    const FlowchartLabel& label = ShapeBase(shape).Label;
    try {
        const LabelRaster raster = renderer->RasterizeText(label.Text, label.Color, label.Alignment, place->Size);
        if (raster.Width == 0 || raster.Height == 0) return;
        // Dividing avoids the overflow that width times height times four could have; the check
        // above rules out a zero divisor. A 10 x 5 raster needs 200 bytes: 199 gives 49 whole
        // pixels, 4 full rows, and is refused.
        if (raster.Pixels.size() / 4 / raster.Width < raster.Height) return;
        detail::CheckPixels(layer);
        const auto [x0, y0] = Origin(*place, label.Position, raster.Width, raster.Height);
        Blend(layer, raster, x0, y0);
    } catch (const std::exception&) {
        // A label that cannot be set leaves the shape as drawn.
    }
}

std::optional<ShapeBox> LabelBounds(const VectorShape& shape) {
    const std::optional<Placement> place = Place(shape);
    if (!place) return std::nullopt;
    const std::shared_ptr<const ILabelTextRenderer> renderer = SharedTextRenderer();
    if (!renderer) return std::nullopt;
    const FlowchartLabel& label = ShapeBase(shape).Label;
    try {
        const auto [width, height] = renderer->MeasureText(label.Text, label.Alignment, place->Size);
        if (width == 0 || height == 0) return std::nullopt;
        const auto [x0, y0] = Origin(*place, label.Position, width, height);
        // Right and bottom are one past the last pixel: x0 = 38 and width 25 give 38 to 63. The
        // rectangle is not clipped to any layer.
        return ShapeBox{static_cast<float>(x0), static_cast<float>(y0),
                        static_cast<float>(static_cast<int64_t>(x0) + width),
                        static_cast<float>(static_cast<int64_t>(y0) + height)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zamo::vector::VectorOps
