#include "shell/image/ApplyImageDialogViewModel.h"

#include <algorithm>

namespace zamo {

ApplyImageDialogViewModel::ApplyImageDialogViewModel(std::vector<CalculationLayerItem> layers, uint64_t activeLayerId,
                                                     bool hasSelection)
    : layers_(std::move(layers)), hasSelection_(hasSelection) {
    // Blending the active layer into itself is seldom meant: another layer
    // comes first when there is one.
    const auto other =
        std::find_if(layers_.begin(), layers_.end(), [&](const auto& item) { return item.Id != activeLayerId; });
    SetSourceLayerId(other != layers_.end() ? other->Id : PreselectedLayerId(layers_, activeLayerId));
    SetUseSelection(hasSelection);
}

const std::vector<ApplyImageChannel>& ApplyImageDialogViewModel::ChannelOptions() {
    static const std::vector<ApplyImageChannel> options = {ApplyImageChannel::Rgb, ApplyImageChannel::Red,
                                                           ApplyImageChannel::Green, ApplyImageChannel::Blue,
                                                           ApplyImageChannel::Alpha};
    return options;
}

float ApplyImageDialogViewModel::Opacity() const {
    return static_cast<float>(std::clamp(OpacityPercent(), 0, 100)) / 100.0f;
}

}  // namespace zamo
