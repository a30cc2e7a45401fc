/*
 * Holds the choices for combining two layer channels and keeps the numeric ones within their
 * ranges. Setters bring a value into range first, compare it with the stored one and notify only
 * on a change, so a value that clamps to the current one is silent. Opacity is stored once, as a
 * fraction; the percentage is derived from it.
 */
#include "shell/image/ChannelOperationsViewModel.h"

#include <algorithm>
#include <cmath>

#include "core/Numerics.h"

namespace zamo {

uint64_t PreselectedLayerId(const std::vector<CalculationLayerItem>& layers, uint64_t activeLayerId) {
    if (layers.empty()) return 0;
    // The active layer may be missing from the list, for instance when it is not a raster layer.
    const bool offered =
        std::any_of(layers.begin(), layers.end(), [&](const auto& item) { return item.Id == activeLayerId; });
    return offered ? activeLayerId : layers.front().Id;
}

ChannelOperationsViewModel::ChannelOperationsViewModel(std::vector<CalculationLayerItem> layers, uint64_t activeLayerId)
    : layers_(std::move(layers)) {
    // Both sources start on the same layer.
    source1_ = source2_ = PreselectedLayerId(layers_, activeLayerId);
}

const std::vector<CalculationChannel>& ChannelOperationsViewModel::ChannelOptions() {
    static const std::vector<CalculationChannel> options = {CalculationChannel::Red, CalculationChannel::Green,
                                                            CalculationChannel::Blue, CalculationChannel::Alpha,
                                                            CalculationChannel::Gray};
    return options;
}

const std::vector<BlendMode>& ChannelOperationsViewModel::BlendModeOptions() {
    static const std::vector<BlendMode> options = {
        BlendMode::Normal,    BlendMode::Multiply,   BlendMode::Screen, BlendMode::Overlay, BlendMode::HardLight,
        BlendMode::SoftLight, BlendMode::Difference, BlendMode::Darken, BlendMode::Lighten, BlendMode::LinearBurn,
    };
    return options;
}

const std::vector<CalculationResultTarget>& ChannelOperationsViewModel::ResultTargetOptions() {
    static const std::vector<CalculationResultTarget> options = {
        CalculationResultTarget::Selection, CalculationResultTarget::ActiveLayer, CalculationResultTarget::NewChannel};
    return options;
}

void ChannelOperationsViewModel::SetOpacity(float opacity) {
    // NaN stays out of the engine, which refuses it: it reads as 0.
    const float clamped = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    // From 1.0, a request for 0.9995 is dropped and 1.0 stays.
    if (std::fabs(clamped - opacity_) <= 0.001f) return;
    opacity_ = clamped;
    // Two names are raised because both properties read opacity_.
    OnPropertyChanged("Opacity");
    OnPropertyChanged("OpacityPercent");
}

int32_t ChannelOperationsViewModel::OpacityPercent() const {
    // 0.125 is 12.5 percent and gives 12, the even neighbour.
    return SaturateToInt32(RoundHalfEven(static_cast<double>(opacity_) * 100.0));
}

void ChannelOperationsViewModel::SetScale(float scale) {
    // NaN fails this comparison as well and is stored as 1.
    const float stored = scale > 0.0f ? scale : 1.0f;
    if (std::fabs(stored - scale_) <= 0.001f) return;
    scale_ = stored;
    OnPropertyChanged("Scale");
}

// 300 is stored as 255; a following 400 clamps to the same value and raises nothing.
void ChannelOperationsViewModel::SetOffset(int32_t offset) { Store(offset_, std::clamp(offset, -255, 255), "Offset"); }

}  // namespace zamo
