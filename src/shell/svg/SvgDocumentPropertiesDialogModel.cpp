/*
 * Holds the state of a document properties dialog and turns its texts into a result to apply.
 * Sizes are stored in whole pixels, and the width and height texts are views of them in the chosen
 * unit. SetUnit rewrites those texts from the stored pixels, so typed text that was not applied is
 * replaced. Apply reads the texts back, stores the new pixels, and returns the values or a
 * validation message.
 */
#include "shell/svg/SvgDocumentPropertiesDialogModel.h"

#include <cmath>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "shell/i18n/I18nService.h"

namespace zamo {

SvgDocumentPropertiesDialogModel::SvgDocumentPropertiesDialogModel(uint32_t width, uint32_t height, double ppi,
                                                                   int32_t anchorX, int32_t anchorY,
                                                                   CanvasBackdrop backdrop, double gridSpacing,
                                                                   bool gridVisible)
    : GridSpacingText(FormatTrimmed(gridSpacing, 2)),
      AnchorXIndex(AnchorIndex(anchorX)),
      AnchorYIndex(AnchorIndex(anchorY)),
      BackdropIndex(backdrop == CanvasBackdrop::White   ? 1
                    : backdrop == CanvasBackdrop::Black ? 2
                    : backdrop == CanvasBackdrop::Grey  ? 3
                                                        : 0),
      GridVisible(gridVisible),
      ppi_(ppi > 0 ? ppi : 72),
      widthPixels_(width),
      heightPixels_(height) {
    // Runs in the body because the texts are computed from ppi_ and the stored sizes, which must
    // be initialised first. The ppi is positive by then: zero, negative or NaN input became 72.
    SetUnit(Unit::Pixel);
}

void SvgDocumentPropertiesDialogModel::SetUnit(Unit unit) {
    unit_ = unit;
    WidthText = Shown(widthPixels_);
    HeightText = Shown(heightPixels_);
}

// At 96 ppi, 192 pixels show as 2 inches or 50.8 millimetres; ToPixels reverses this.
double SvgDocumentPropertiesDialogModel::ToDisplay(uint32_t pixels) const {
    switch (unit_) {
        case Unit::Millimetre: return pixels / ppi_ * 25.4;
        case Unit::Inch: return pixels / ppi_;
        case Unit::Pixel: break;
    }
    return pixels;
}

uint32_t SvgDocumentPropertiesDialogModel::ToPixels(double value) const {
    const double pixels = unit_ == Unit::Millimetre ? ppi_ * value / 25.4 : unit_ == Unit::Inch ? ppi_ * value : value;
    // A size never drops below one pixel: 0.2 rounds to 0 and is raised to 1.
    return std::max<uint32_t>(1, SaturateToUInt32(std::nearbyint(pixels)));
}

std::string SvgDocumentPropertiesDialogModel::Shown(uint32_t pixels) const {
    return FormatTrimmed(ToDisplay(pixels), 2);
}

// Unedited text returns the stored size: at 300 ppi, 100 pixels show as "0.33" inches, which would
// read back as 99. An empty result means a rejected text, while text that is unreadable, zero or
// negative keeps the stored size.
std::optional<uint32_t> SvgDocumentPropertiesDialogModel::ReadSize(const std::string& text, uint32_t stored) const {
    // Re-reading a rounded millimetre or inch text could move the size by
    // a pixel on an Apply without edits.
    if (text == Shown(stored)) return stored;
    // A comma could be a decimal or a grouping mark, so "1,5" is refused rather than guessed at.
    if (text.find(',') != std::string::npos) return std::nullopt;
    const std::optional<double> value = ParseFloatInvariant(text);
    return value && std::isfinite(*value) && *value > 0 ? ToPixels(*value) : stored;
}

std::optional<SvgDocumentPropertiesApply> SvgDocumentPropertiesDialogModel::Apply() {
    const std::optional<uint32_t> width = ReadSize(WidthText, widthPixels_);
    const std::optional<uint32_t> height = ReadSize(HeightText, heightPixels_);
    // Both texts are read before either size is stored, so a refused height leaves the width
    // unchanged too.
    if (!width || !height) {
        ValidationMessage = I18n::English("Code.Dialog.SizeAsPlainNumber");
        return std::nullopt;
    }
    ValidationMessage.clear();
    widthPixels_ = *width;
    heightPixels_ = *height;
    const std::optional<double> spacing = ParseFloatInvariant(GridSpacingText);
    SvgDocumentPropertiesApply result;
    result.Width = widthPixels_;
    result.Height = heightPixels_;
    result.AnchorX = AnchorValue(AnchorXIndex);
    result.AnchorY = AnchorValue(AnchorYIndex);
    // Reverses the constructor's index mapping; an index outside 1 to 3, such as -1, gives
    // Checker.
    result.Backdrop = BackdropIndex == 1   ? CanvasBackdrop::White
                      : BackdropIndex == 2 ? CanvasBackdrop::Black
                      : BackdropIndex == 3 ? CanvasBackdrop::Grey
                                           : CanvasBackdrop::Checker;
    // The grid spacing cannot fail the Apply: unreadable, infinite, zero or negative input becomes
    // 8.
    result.GridSpacing = spacing && std::isfinite(*spacing) && *spacing > 0 ? *spacing : 8;
    result.GridVisible = GridVisible;
    return result;
}

}  // namespace zamo
