/*
 * Sets up the starting choices of the dialog, lists what its pickers offer and turns the
 * percentage into the engine's fraction. The layer list is fixed at construction, and the source
 * layer is chosen from it.
 */
#include "shell/image/ApplyImageDialogViewModel.h"

#include <algorithm>
#include <cmath>

namespace zamo {

ApplyImageDialogViewModel::ApplyImageDialogViewModel(std::vector<CalculationLayerItem> layers, uint64_t activeLayerId,
                                                     bool hasSelection)
    : layers_(std::move(layers)), hasSelection_(hasSelection) {
    // Reads layers_, not the parameter, which has been moved from by now.
    SetSourceLayerId(PreselectedLayerId(layers_, activeLayerId));
    SetUseSelection(hasSelection);
}

// Built on the first call and shared by all dialogs, so the returned reference stays valid.
const std::vector<ApplyImageChannel>& ApplyImageDialogViewModel::ChannelOptions() {
    static const std::vector<ApplyImageChannel> options = {ApplyImageChannel::Rgb, ApplyImageChannel::Red,
                                                           ApplyImageChannel::Green, ApplyImageChannel::Blue,
                                                           ApplyImageChannel::Alpha};
    return options;
}

const std::vector<BlendMode>& ApplyImageDialogViewModel::BlendModeOptions() {
    using B = BlendMode;
    static const std::vector<BlendMode> options = {
        B::Normal,     B::Multiply,  B::Screen,    B::Overlay,    B::Darken,     B::Lighten,
        B::ColorDodge, B::ColorBurn, B::HardLight, B::SoftLight,  B::Difference, B::Exclusion,
        B::Subtract,   B::Divide,    B::Hue,       B::Saturation, B::Color,      B::Luminosity};
    return options;
}

float ApplyImageDialogViewModel::Opacity() const {
    // Not a number counts as none.
    const double percent = std::isnan(OpacityPercent()) ? 0.0 : std::clamp(OpacityPercent(), 0.0, 100.0);
    // 37.5 gives 0.375, and 250 is clamped to 100 and gives 1.
    return static_cast<float>(percent / 100.0);
}

}  // namespace zamo
