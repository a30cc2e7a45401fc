#pragma once

#include <cstdint>
#include <vector>

#include "document/BlendMode.h"
#include "engine/ImageCalculations.h"
#include "shell/image/ChannelOperationsViewModel.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

using ApplyImageChannelValue = ApplyImageChannel;

#define ZAMO_APPLY_IMAGE_DIALOG_PROPERTIES(P)                                    \
    P(uint64_t, SourceLayerId, 0, NoHook, NoAction)                              \
    P(ApplyImageChannelValue, Channel, ApplyImageChannel::Rgb, NoHook, NoAction) \
    P(BlendMode, SelectedBlendMode, BlendMode::Normal, NoHook, NoAction)         \
    P(double, OpacityPercent, 100.0, NoHook, NoAction)                           \
    P(bool, Invert, false, NoHook, NoAction)                                     \
    P(bool, UseSelection, false, NoHook, NoAction)

// Image > Apply Image's choices: a channel of a raster layer of the same
// size blended into the active layer, optionally inverted and limited to
// the selection (offered, and on, only when the document has one). The
// source starts on the active layer when it is offered.
class ApplyImageDialogViewModel : public ObservableObject {
public:
    ApplyImageDialogViewModel(std::vector<CalculationLayerItem> layers, uint64_t activeLayerId, bool hasSelection);

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_APPLY_IMAGE_DIALOG_PROPERTIES)

public:
    const std::vector<CalculationLayerItem>& AvailableLayers() const { return layers_; }
    static const std::vector<ApplyImageChannel>& ChannelOptions();
    // Normal, Multiply, Screen, Overlay, Darken, Lighten, Color Dodge, Color
    // Burn, Hard Light, Soft Light, Difference, Exclusion, Subtract, Divide,
    // Hue, Saturation, Color, Luminosity.
    static const std::vector<BlendMode>& BlendModeOptions();
    bool CanUseSelection() const { return hasSelection_; }
    // OpacityPercent clamped to 0..100, as the engine's 0..1.
    float Opacity() const;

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
    std::vector<CalculationLayerItem> layers_;
    bool hasSelection_;
    RelayCommand<> ok_{[this] { Confirm(); }};
    RelayCommand<> cancel_{[this] { Cancel(); }};
};

}  // namespace zamo
