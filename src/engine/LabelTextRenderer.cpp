/*
 * Sets shape labels in a single family, chosen at construction and used for both drawing and
 * measuring, so the two agree on the font. Without a family both return an empty result.
 */
#include "engine/LabelTextRenderer.h"

namespace zamo {

namespace {

std::string PickFamily(const text::TextRenderer& renderer) {
    if (renderer.Fonts().GetFonts().empty()) return {};
    for (std::string_view name : LabelTextRenderer::PreferredFamilies) {
        const text::TextFontResolution found = renderer.Fonts().ResolveFontFamily(name);
        // A fallback means the resolver substituted another family, so the next preferred name is
        // tried.
        if (!found.FallbackUsed) return found.ResolvedName;
    }
    return renderer.Fonts().ResolveFontFamily("").ResolvedName;
}

}  // namespace

// The family is picked through renderer_, as the parameter has been moved from by then; renderer_
// must therefore stay declared before family_.
LabelTextRenderer::LabelTextRenderer(std::shared_ptr<const text::TextRenderer> renderer)
    : renderer_(std::move(renderer)), family_(PickFamily(*renderer_)) {}

vector::LabelRaster LabelTextRenderer::RasterizeText(std::string_view text, const Rgba& color, TextAlignment alignment,
                                                     float size) const {
    if (family_.empty()) return {};
    text::TextRasterResult raster =
        renderer_->RasterizeText(text, family_, color, alignment, size, 0.0f, true, TextFontStyle::Regular);
    // Checked before the casts, which would turn a negative size into a huge unsigned one.
    if (raster.Width <= 0 || raster.Height <= 0) return {};
    return {static_cast<uint32_t>(raster.Width), static_cast<uint32_t>(raster.Height), std::move(raster.Pixels)};
}

std::pair<uint32_t, uint32_t> LabelTextRenderer::MeasureText(std::string_view text, TextAlignment, float size) const {
    if (family_.empty()) return {0, 0};
    const auto [width, height] = renderer_->MeasureText(text, family_, size, TextFontStyle::Regular);
    if (width <= 0 || height <= 0) return {0, 0};
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

}  // namespace zamo
