#pragma once

// The Image menu's commands (rotations, flips, crops and trim, modes, the
// one-click adjustments, duplicate, Apply Image, Calculations, Variables)
// and the selected layer's toggles that the menus, the layers panel's
// context menu and the canvas's context menu share. Each says what it did in
// the status line; the layer toggles do nothing without a selected layer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/ColorMode.h"
#include "document/Layer.h"
#include "document/PixelRect.h"
#include "shell/image/TrimDialogViewModel.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class EngineService;
class ILayerSelection;
class LayerItemViewModel;
struct CalculationLayerItem;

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
    C(RelayCommand<LayerColorLabel>, SetLayerColorLabelCommand, SetLayerColorLabel, nullptr)                    \
    C(RelayCommand<std::string>, ApplySimpleImageFilterCommand, ApplySimpleImageFilter, nullptr)                \
    C(RelayCommand<std::string>, ApplyImageModeCommand, ApplyImageMode, nullptr)                                \
    C(RelayCommand<>, DuplicateDocumentCommand, DuplicateDocument, nullptr)                                     \
    C(RelayCommand<>, OpenTrimDialogCommand, OpenTrimDialog, nullptr)                                           \
    C(AsyncRelayCommand<>, OpenApplyImageDialogCommand, OpenApplyImageDialog, nullptr)                          \
    C(AsyncRelayCommand<>, OpenCalculationsDialogCommand, OpenCalculationsDialog, nullptr)                      \
    C(AsyncRelayCommand<>, OpenVariablesDialogCommand, OpenVariablesDialog, nullptr)                            \
    C(AsyncRelayCommand<>, OpenNotesDialogCommand, OpenNotesDialog, nullptr)

// The whole image's rotations, flips and crop, and the selected layer's
// toggles (visibility, transparency lock, clipping mask, effects, colour
// label, its pixels as the selection). The toggles work on the layers
// panel's choice (ILayerSelection); the image filters ask the filters
// whether the active layer may take them (IFilterTarget).
class ImageViewModel final : public FeatureViewModel {
public:
    explicit ImageViewModel(EditorContext& context);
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
    void ToggleSelectedLayerVisible();
    void ToggleSelectedLayerLockTransparency();
    void ToggleSelectedLayerClippingMask();
    void ToggleSelectedLayerEffects();
    void SetLayerColorLabel(LayerColorLabel label);

    // One filter without parameters on the active layer, one history entry;
    // a blank id does nothing. False (the status says why) when it did not run.
    void ApplySimpleImageFilter(const std::string& filterId) {
        if (!filterId.empty()) ApplyImageFilter(filterId);
    }
    bool ApplyImageFilter(const std::string& filterId);
    // Image > Mode: "rgb" declares RGB (pixels stay straight RGBA);
    // "grayscale" and "cmyk" run their conversion filter and then declare
    // the mode; "indexed" and "bitmap" open the Reduce Colors and Threshold
    // dialogs and declare the mode when they confirm; any other id is run as
    // a filter.
    void ApplyImageMode(const std::string& modeId);
    // A copy of the active document in a new tab without a file.
    void DuplicateDocument();
    void OpenTrimDialog();
    Task<> OpenApplyImageDialog();
    Task<> OpenCalculationsDialog();
    Task<> OpenVariablesDialog();
    // Window > Notes: the active document's annotation notes, edited in a
    // dialog and stored back as one history entry on OK.
    Task<> OpenNotesDialog();

    // What a trim with the options keeps: pixels above the alpha threshold,
    // or those of the composite whose colour differs from the top-left one.
    static std::optional<PixelRect> ComputeTrimBounds(EngineService& service, const TrimOptions& options);
    // The trim dialog's sentence for the options.
    static std::string DescribeTrimPreview(EngineService& service, const TrimOptions& options);
    void Trim(EngineService& service, const TrimOptions& options);

private:
    // The adjustment dialog of the schema over the active document; its
    // confirmation also declares the mode.
    // `name` names the mode in "Code.ImageModes" ("IndexedColor", "Bitmap").
    Task<> OpenModeAdjustmentDialog(std::string schemaKey, ColorMode mode, std::string name);
    void RecordColorMode(ColorMode mode, const std::string& name);
    // "Applied: " and the mode's name, in the interface's language.
    void ReportModeApplied(const std::string& name);
    // Grayscale and CMYK: every layer converted and the mode declared as one
    // history entry; false, the status saying why, when a lock or the filter
    // refused it and nothing changed.
    bool ConvertDocumentMode(EngineService& engine, ColorMode mode, const std::string& filterId);
    void RaiseImageModeChanged();
    // The layer rows, the history and the canvas readouts after an edit that
    // may change the canvas size or the layers.
    // The canvas size and the title after an image operation.
    void AnnounceImageOperation();
    ILayerSelection& Layers() const;
    // The raster layers as (id, name), bottom first; "No raster layers
    // available for <what>" in the status when there are none.
    std::optional<std::vector<CalculationLayerItem>> RasterLayersFor(const EngineService& service,
                                                                     std::string_view what);
    Task<> ShowTrimDialog(std::shared_ptr<EngineService> service, std::shared_ptr<TrimDialogViewModel> model);

    void TransformWholeDocument(void (EngineService::*transform)(), std::string_view status);
    // True, with the reason in the status line, while an open SVG edit of
    // the document holds its geometry.
    bool RefusedDuringSvgSession(const EngineService& engine, std::string_view action);
};

}  // namespace zamo
