#include "shell/documents/SizeDialogModel.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"
#include "shell/widgets/SimpleMathEvaluator.h"

namespace zamo {

SizeDialogModel::SizeDialogModel(Kind kind, uint32_t currentWidth, uint32_t currentHeight)
    : LockAspectRatio(kind == Kind::ImageSize),
      kind_(kind),
      width_(currentWidth),
      height_(currentHeight),
      aspectRatio_(currentHeight == 0 ? 1.0 : static_cast<double>(currentWidth) / currentHeight) {}

std::optional<uint32_t> SizeDialogModel::Evaluate(std::string_view text, uint32_t current) {
    uint32_t pixels = 0;
    if (!SimpleMathEvaluator::TryEvaluatePixelDimension(text, current, pixels)) return std::nullopt;
    return pixels;
}

// The typed text is read against the size the field had when the dialog
// opened, not against what the previous keystroke made of it: "%50" or
// "+100" typed one character at a time means half of, or 100 more than, the
// image's size, not half of 5 % of it.
std::optional<std::string> SizeDialogModel::OnSizeEdited(bool isWidth, std::string_view text) {
    if (!LockAspectRatio) return std::nullopt;
    const auto value = Evaluate(text, isWidth ? width_ : height_);
    if (!value) return std::nullopt;
    const double derived = RoundHalfEven(isWidth ? *value / aspectRatio_ : *value * aspectRatio_);
    const auto other = static_cast<uint32_t>(std::clamp(derived, 1.0, static_cast<double>(UINT32_MAX)));
    return std::to_string(other);
}

void SizeDialogModel::SelectAnchor(int row, int column) {
    anchorRow_ = std::clamp(row, 0, 2);
    anchorColumn_ = std::clamp(column, 0, 2);
}

bool SizeDialogModel::Confirm(std::string_view widthText, std::string_view heightText) {
    const auto width = Evaluate(widthText, width_);
    const auto height = Evaluate(heightText, height_);
    if (!width || !height) {
        refusalKey_ = !width && !height ? "Ui.SizeBothRefused"
                      : !width          ? "Ui.SizeWidthRefused"
                                        : "Ui.SizeHeightRefused";
        return false;
    }
    refusalKey_.clear();
    width_ = *width;
    height_ = *height;
    return true;
}

}  // namespace zamo
