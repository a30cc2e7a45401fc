#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/BlendMode.h"
#include "engine/ImageCalculations.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// One raster layer offered as a source.
struct CalculationLayerItem {
    uint64_t Id = 0;
    std::string Name;
    friend bool operator==(const CalculationLayerItem&, const CalculationLayerItem&) = default;
};

// The source both lists start on: the active layer when it is offered, else
// the first; 0 for an empty list.
uint64_t PreselectedLayerId(const std::vector<CalculationLayerItem>& layers, uint64_t activeLayerId);

// Image > Calculations' choices: a channel of each of two raster layers, each
// optionally inverted, combined through a blend mode, opacity, scale and
// offset into the selection, the active layer or a new channel. Each setter
// raises PropertyChanged with the property's name only when the stored value
// changes.
class ChannelOperationsViewModel : public ObservableObject {
public:
    ChannelOperationsViewModel(std::vector<CalculationLayerItem> layers, uint64_t activeLayerId);

    const std::vector<CalculationLayerItem>& AvailableLayers() const { return layers_; }
    static const std::vector<CalculationChannel>& ChannelOptions();
    // Normal, Multiply, Screen, Overlay, Hard Light, Soft Light, Difference,
    // Darken, Lighten, Linear Burn.
    static const std::vector<BlendMode>& BlendModeOptions();
    static const std::vector<CalculationResultTarget>& ResultTargetOptions();

    uint64_t Source1LayerId() const { return source1_; }
    void SetSource1LayerId(uint64_t id) { Store(source1_, id, "Source1LayerId"); }
    CalculationChannel Source1Channel() const { return channel1_; }
    void SetSource1Channel(CalculationChannel channel) { Store(channel1_, channel, "Source1Channel"); }
    bool Source1Invert() const { return invert1_; }
    void SetSource1Invert(bool invert) { Store(invert1_, invert, "Source1Invert"); }
    uint64_t Source2LayerId() const { return source2_; }
    void SetSource2LayerId(uint64_t id) { Store(source2_, id, "Source2LayerId"); }
    CalculationChannel Source2Channel() const { return channel2_; }
    void SetSource2Channel(CalculationChannel channel) { Store(channel2_, channel, "Source2Channel"); }
    bool Source2Invert() const { return invert2_; }
    void SetSource2Invert(bool invert) { Store(invert2_, invert, "Source2Invert"); }
    BlendMode SelectedBlendMode() const { return blendMode_; }
    void SetSelectedBlendMode(BlendMode mode) { Store(blendMode_, mode, "SelectedBlendMode"); }
    // 0..1; stored only when it moves by more than 0.001.
    float Opacity() const { return opacity_; }
    void SetOpacity(float opacity);
    // Opacity × 100 rounded half to even.
    int32_t OpacityPercent() const;
    void SetOpacityPercent(int32_t percent) { SetOpacity(static_cast<float>(percent) / 100.0f); }
    // Above 0; 0 or below is stored as 1.
    float Scale() const { return scale_; }
    void SetScale(float scale);
    // −255..255.
    int32_t Offset() const { return offset_; }
    void SetOffset(int32_t offset);
    CalculationResultTarget ResultTarget() const { return target_; }
    void SetResultTarget(CalculationResultTarget target) { Store(target_, target, "ResultTarget"); }

    // OK sets Confirmed and closes; Cancel only closes. The opener then
    // hands the choices of a confirmed dialog to the engine.
    void Confirm() {
        Confirmed = true;
        RequestClose.Emit();
    }
    void Cancel() { RequestClose.Emit(); }
    RelayCommand<>& OkCommand() { return ok_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    bool Confirmed = false;
    Event<> RequestClose;

private:
    template <typename T>
    void Store(T& field, T value, std::string_view name) {
        if (field == value) return;
        field = value;
        OnPropertyChanged(name);
    }

    std::vector<CalculationLayerItem> layers_;
    uint64_t source1_ = 0;
    CalculationChannel channel1_ = CalculationChannel::Red;
    bool invert1_ = false;
    uint64_t source2_ = 0;
    CalculationChannel channel2_ = CalculationChannel::Red;
    bool invert2_ = false;
    BlendMode blendMode_ = BlendMode::Multiply;
    float opacity_ = 1.0f;
    float scale_ = 1.0f;
    int32_t offset_ = 0;
    CalculationResultTarget target_ = CalculationResultTarget::Selection;
    RelayCommand<> ok_{[this] { Confirm(); }};
    RelayCommand<> cancel_{[this] { Cancel(); }};
};

}  // namespace zamo
