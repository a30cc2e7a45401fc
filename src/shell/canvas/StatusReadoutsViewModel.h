#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/BitsPerChannel.h"
#include "document/ColorMode.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AnnouncedValues.h"

namespace zamo {

class EngineService;
class I18nService;

// The status bar's and the title bar's readouts of the active document (its
// size, colour mode and depth) and of the pointer over the canvas (its
// position and the size of the selection).
class StatusReadoutsViewModel final : public FeatureViewModel {
public:
    explicit StatusReadoutsViewModel(EditorContext& context);
    ~StatusReadoutsViewModel() override;

    void Register(BindingRegistry& registry) override;

    std::string CanvasDimensionsText() const;
    // The mode's name in the interface's language; an unknown mode by its number.
    static std::string ImageModeLabel(ColorMode mode, const I18nService& i18n);
    // 8, 16 or 32.
    static int BitsOf(BitsPerChannel depth);
    std::string ActiveImageModeText() const;
    std::string ActiveImageBitDepthText() const;
    std::string ActiveImageModeChipText() const;
    std::string ActiveImageModeBadgeText() const;
    bool IsImageMode(ColorMode mode) const;
    bool IsImageModeRgb() const { return IsImageMode(ColorMode::Rgb); }
    bool IsImageModeGrayscale() const { return IsImageMode(ColorMode::Grayscale); }
    bool IsImageModeIndexed() const { return IsImageMode(ColorMode::Indexed); }
    bool IsImageModeBitmap() const { return IsImageMode(ColorMode::Bitmap); }
    bool IsImageModeCmyk() const { return IsImageMode(ColorMode::Cmyk); }
    const std::string& CursorPositionText() const { return cursorPositionText_; }
    void UpdateCursorCoordinates(int32_t x, int32_t y);
    void ClearCursorCoordinates();

private:
    // The image mode's readouts by name.
    std::vector<std::pair<const char*, std::function<BindingValue()>>> ModeReadouts() const;
    // Announces the mode readouts: all of them for another document, else
    // those that changed (every edit asks, and few change the mode).
    void AnnounceModeReadouts(bool all);
    void SetCursorPositionText(std::string text);
    // The pointer's readout for the selection as it is now.
    void RefreshCursorCoordinates();
    // The active document's selection width and height (the box around its
    // selected pixels), measured once per change of the selection; none
    // without a selection.
    std::optional<std::pair<uint32_t, uint32_t>> SelectionSize();

    std::string cursorPositionText_;
    // The document pixel under the pointer, while it is over the canvas.
    std::optional<std::pair<int32_t, int32_t>> pointer_;
    // The readout's measure of the selection: whose, at which generation.
    std::weak_ptr<EngineService> sizedDocument_;
    std::optional<uint64_t> sizedGeneration_;
    std::optional<std::pair<uint32_t, uint32_t>> selectionSize_;
    AnnouncedValues announced_;
};

}  // namespace zamo
