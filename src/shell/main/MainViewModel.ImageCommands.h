#pragma once

// The Image menu's rotations, flips and crop, and the selected layer's
// toggles that the menus, the layers panel's context menu and the canvas's
// context menu share (MainViewModel.ImageCommands.cpp). Each says what it
// did in the status line; without a document (or a selected layer, for the
// layer toggles) they do nothing.

#include <functional>
#include <string_view>

#include "document/Layer.h"

#define ZAMO_MAIN_VIEW_MODEL_IMAGE_COMMANDS(C)                                                                  \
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

#define ZAMO_MAIN_VIEW_MODEL_IMAGE_MEMBERS                                        \
public:                                                                           \
    void RotateClockwise();                                                       \
    void RotateCounterClockwise();                                                \
    void Rotate180();                                                             \
    void FlipHorizontal();                                                        \
    void FlipVertical();                                                          \
    /* To the bounds of the selection's non-zero bytes; "No selection to crop" */ \
    /* without one. */                                                            \
    void CropToSelection();                                                       \
    void SelectPixelsFromSelectedLayer();                                         \
    void ToggleSelectedLayerVisible();                                            \
    void ToggleSelectedLayerLockTransparency();                                   \
    void ToggleSelectedLayerClippingMask();                                       \
    void ToggleSelectedLayerEffects();                                            \
    void SetLayerColorLabel(LayerColorLabel label);                               \
                                                                                  \
private:                                                                          \
    void TransformWholeDocument(const std::function<void(Engine&)>& transform, std::string_view status);
