/*
 * Holds one card's identity and its shared, read-only parameters. The constructor settles on a
 * parameter object, given or built from the style, and later edits swap the pointer instead of
 * writing through it.
 */
#include "shell/brush/BrushCardItem.h"

#include "core/Errors.h"
#include "shell/brush/BrushCardDefaults.h"

namespace zamo {

// Members initialise in declaration order, so id_ copies displayName before displayName_ moves it
// away; reordering the fields would break that fallback.
BrushCardItem::BrushCardItem(BrushStyle style, std::string displayName, std::string title, std::string description,
                             float hardnessScale, float sizeScale,
                             std::shared_ptr<const BrushCardParameters> parameters,
                             std::optional<std::string> baseBrush, bool isCustom, std::optional<std::string> id,
                             std::optional<BrushTipTextureKind> tipTexture)
    : id_(id.has_value() && !id->empty() ? *id : displayName),
      style_(style),
      displayName_(std::move(displayName)),
      title_(std::move(title)),
      description_(std::move(description)),
      hardnessScale_(hardnessScale),
      sizeScale_(sizeScale),
      parameters_(parameters != nullptr ? std::move(parameters)
                                        : BrushCardDefaults::ForStyle(style, hardnessScale, sizeScale)),
      baseBrush_(std::move(baseBrush)),
      isCustom_(isCustom) {
    // The parameters may be shared with other holders, so the mask goes into a copy. Mask, width
    // and height must change together.
    if (tipTexture.has_value()) {
        auto textured = std::make_shared<BrushCardParameters>(*parameters_);
        textured->TipMask = std::make_shared<const std::vector<uint8_t>>(BrushTipTextures::Generate(*tipTexture));
        textured->TipMaskWidth = BrushTipTextures::StampSize;
        textured->TipMaskHeight = BrushTipTextures::StampSize;
        parameters_ = std::move(textured);
    }
}

// Keeps parameters_ non-null, as the constructor does. The scales and a generated tip texture are
// not applied again.
void BrushCardItem::ReplaceParameters(std::shared_ptr<const BrushCardParameters> parameters) {
    if (parameters == nullptr) {
        throw ArgumentNullError("parameters");
    }
    parameters_ = std::move(parameters);
}

}  // namespace zamo
