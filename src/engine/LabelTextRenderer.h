#pragma once

#include <memory>
#include <string>

#include "text/TextRenderer.h"
#include "vector/ShapeLabels.h"

namespace zamo {

// Shape labels set by the text library: one plain sans family, picked once
// from the renderer's families, drawn anti-aliased in the regular style.
class LabelTextRenderer final : public vector::ILabelTextRenderer {
public:
    // The families tried first, in order; without any of them the renderer's
    // own fallback family.
    static constexpr std::string_view PreferredFamilies[] = {"DejaVu Sans", "Arial", "Liberation Sans", "Noto Sans"};

    explicit LabelTextRenderer(std::shared_ptr<const text::TextRenderer> renderer);

    // The family labels are set in; empty when the renderer has none.
    const std::string& Family() const { return family_; }

    vector::LabelRaster RasterizeText(std::string_view text, const Rgba& color, TextAlignment alignment,
                                      float size) const override;
    std::pair<uint32_t, uint32_t> MeasureText(std::string_view text, TextAlignment alignment,
                                              float size) const override;

private:
    std::shared_ptr<const text::TextRenderer> renderer_;
    std::string family_;
};

}  // namespace zamo
