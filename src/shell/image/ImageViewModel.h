#pragma once

// The Image menu's rotations, flips and crop, and the selected layer's
// toggles that the menus, the layers panel's context menu and the canvas's
// context menu share. Each says what it did in the status line; without a
// document (or a selected layer, for the layer toggles) they do nothing.

#include <functional>
#include <string_view>

#include "document/Layer.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class Engine;
class LayerItemViewModel;

#define ZAMO_IMAGE_COMMANDS(C)                                                                                  \
    C(RelayCommand<>, RotateClockwiseCommand, RotateClockwise, nullptr)                                         \
    C(RelayCommand<>, RotateCounterClockwiseCommand, RotateCounterClockwise, nullptr)                           \
    C(RelayCommand<>, Rotate180Command, Rotate180, nullptr)                                                     \
    C(RelayCommand<>, FlipHorizontalCommand, FlipHorizontal, nullptr)                                           \
    C(RelayCommand<>, FlipVerticalCommand, FlipVertical, nullptr)                                               \
    C(RelayCommand<>, CropToSelectionCommand, CropToSelection, nullptr)                                         \
    C(RelayCommand<>, SelectPixelsFromSelectedLayerCommand, SelectPixelsFromSelectedLayer, nullptr)             \
    C(RelayCommand<>, ToggleSelectedLayerVisibleCommand, ToggleSelectedLayerVisible, nullptr)                   \
    C(RelayCommand<>, ToggleSelectedLayerLockTransparencyCommand, ToggleSelectedLayerLockTransparency, nullptr) \
    C(RelayCommand<>, ToggleSelectedLayerClippingMaskCommand, ToggleSelectedLayerClippingMask, nullptr)         \
    C(RelayCommand<>, ToggleSelectedLayerEffectsCommand, ToggleSelectedLayerEffects, nullptr)                   \
    C(RelayCommand<LayerColorLabel>, SetLayerColorLabelCommand, SetLayerColorLabel, nullptr)

// What the selected layer's toggles ask of the layer rows around them.
struct ImageLayerHooks {
    // The layers panel's selected row; none without one.
    std::function<LayerItemViewModel*()> SelectedLayer;
    // The layer rows after a toggle the engine made.
    std::function<void()> RefreshLayers;
    // Shows or hides the selected layer as its row's eye does.
    std::function<void()> ToggleSelectedLayerVisible;
};

// The whole image's rotations, flips and crop, and the selected layer's
// toggles (visibility, transparency lock, clipping mask, effects, colour
// label, its pixels as the selection).
class ImageViewModel final : public FeatureViewModel {
public:
    ImageViewModel(EditorContext& context, ImageLayerHooks layers);
    ~ImageViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_IMAGE_COMMANDS, ImageViewModel)

public:
    void Register(BindingRegistry& registry) override;

    void RotateClockwise();
    void RotateCounterClockwise();
    void Rotate180();
    void FlipHorizontal();
    void FlipVertical();
    // To the bounds of the selection's non-zero bytes; "No selection to crop"
    // without one.
    void CropToSelection();
    void SelectPixelsFromSelectedLayer();
    void ToggleSelectedLayerVisible() { layers_.ToggleSelectedLayerVisible(); }
    void ToggleSelectedLayerLockTransparency();
    void ToggleSelectedLayerClippingMask();
    void ToggleSelectedLayerEffects();
    void SetLayerColorLabel(LayerColorLabel label);

private:
    void TransformWholeDocument(const std::function<void(Engine&)>& transform, std::string_view status);
    ImageLayerHooks layers_;
};

}  // namespace zamo
