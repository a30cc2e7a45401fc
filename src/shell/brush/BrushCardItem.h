#pragma once

#include <memory>
#include <optional>
#include <string>

#include "brush/BrushStyle.h"
#include "shell/brush/BrushCardParameters.h"
#include "shell/brush/BrushTipTextures.h"

namespace zamo {

// One brush card, built-in or from the user's library.
class BrushCardItem {
public:
    // Without parameters the card takes the style's defaults with the scales;
    // an empty id means the display name. A tip texture gives the card a copy
    // of its parameters carrying the generated 32 x 32 mask.
    BrushCardItem(BrushStyle style, std::string displayName, std::string title, std::string description,
                  float hardnessScale = 1.0f, float sizeScale = 1.0f,
                  std::shared_ptr<const BrushCardParameters> parameters = nullptr,
                  std::optional<std::string> baseBrush = std::nullopt, bool isCustom = false,
                  std::optional<std::string> id = std::nullopt,
                  std::optional<BrushTipTextureKind> tipTexture = std::nullopt);

    const std::string& Id() const { return id_; }
    BrushStyle Style() const { return style_; }
    const std::string& DisplayName() const { return displayName_; }
    const std::string& Title() const { return title_; }
    const std::string& Description() const { return description_; }
    float HardnessScale() const { return hardnessScale_; }
    float SizeScale() const { return sizeScale_; }
    // The display name of the card this one is a variation of.
    const std::optional<std::string>& BaseBrush() const { return baseBrush_; }
    bool IsCustom() const { return isCustom_; }

    const std::shared_ptr<const BrushCardParameters>& Parameters() const { return parameters_; }
    // Null is refused with ArgumentNullError("parameters").
    void ReplaceParameters(std::shared_ptr<const BrushCardParameters> parameters);
    // A custom brush updated with another style paints with that one.
    void ReplaceStyle(BrushStyle style) { style_ = style; }

private:
    std::string id_;
    BrushStyle style_;
    std::string displayName_;
    std::string title_;
    std::string description_;
    float hardnessScale_;
    float sizeScale_;
    std::shared_ptr<const BrushCardParameters> parameters_;
    std::optional<std::string> baseBrush_;
    bool isCustom_;
};

}  // namespace zamo
