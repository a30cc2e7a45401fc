#include "shell/documents/SizeDialogModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "shell/widgets/SimpleMathEvaluator.h"

namespace zamo {

SizeDialogModel::SizeDialogModel(Kind kind, uint32_t currentWidth, uint32_t currentHeight)
    : LockAspectRatio(kind == Kind::ImageSize),
      kind_(kind),
      width_(currentWidth),
      height_(currentHeight),
      aspectRatio_(currentHeight == 0 ? 1.0 : static_cast<double>(currentWidth) / currentHeight) {}

std::optional<uint32_t> SizeDialogModel::Evaluate(std::string_view text, uint32_t current) {
    // "50%", as a percentage is written everywhere else, means the "%50" the
    // evaluator reads: half the current size. Only after a plain number, so
    // that "+10%" is not taken for a tenth.
    const std::string_view trimmed = Trim(text);
    std::string percent;
    if (trimmed.size() > 1 && trimmed.back() == '%' &&
        (std::isdigit(static_cast<unsigned char>(trimmed.front())) || trimmed.front() == '.')) {
        percent = "%" + std::string(trimmed.substr(0, trimmed.size() - 1));
        text = percent;
    }
    uint32_t pixels = 0;
    if (!SimpleMathEvaluator::TryEvaluatePixelDimension(text, current, pixels)) return std::nullopt;
    return pixels;
}

// The typed text is read against the size the field had when the dialog
// opened, not against what the previous keystroke made of it: "%50" or
// "+100" typed one character at a time means half of, or 100 more than, the
// image's size, not half of 5 % of it.
std::optional<std::string> SizeDialogModel::OnSizeEdited(bool isWidth, std::string_view text) {
    lastEditedWidth_ = isWidth;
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
