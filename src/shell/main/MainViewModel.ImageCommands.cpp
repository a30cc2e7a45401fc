/*
 * Carries out document-wide turns, flips and cropping, and changes to the selected layer. The
 * commands fetch the active engine or the layers panel when they run, so they act on whatever is
 * current at that moment. Whole-document transforms share one helper, while the layer commands
 * pair the engine with the selected row. Where the panel or bound properties show the changed
 * state, they are refreshed after the engine call.
 */
#include "shell/main/MainViewModel.h"
#include "engine/SelectionOps.h"
#include "shell/engine/EngineService.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

namespace {

// The locale key of a colour label's name.
std::string ColorLabelKey(LayerColorLabel label) {
    // None, or a value without a case, falls through to the empty string, which SetLayerColorLabel
    // takes to mean that the label was cleared.
    switch (label) {
        case LayerColorLabel::Red: return "Ui.ColorLabels.Red";
        case LayerColorLabel::Orange: return "Ui.ColorLabels.Orange";
        case LayerColorLabel::Yellow: return "Ui.ColorLabels.Yellow";
        case LayerColorLabel::Green: return "Ui.ColorLabels.Green";
        case LayerColorLabel::Blue: return "Ui.ColorLabels.Blue";
        case LayerColorLabel::Violet: return "Ui.ColorLabels.Violet";
        case LayerColorLabel::Gray: return "Ui.ColorLabels.Gray";
        case LayerColorLabel::None: break;
    }
    return {};
}

}  // namespace

// Gives the transforms one path: the change goes through the service's Apply, and the status is
// set only after that returns. If Apply throws, no success message appears.
void MainViewModel::TransformWholeDocument(const std::function<void(Engine&)>& transform, std::string_view status) {
    const auto engine = ActiveEngine();
    if (!engine) return;
    engine->Apply(transform);
    SetStatusMessage(std::string(status));
}

void MainViewModel::RotateClockwise() {
    TransformWholeDocument([](Engine& e) { e.RotateDocument90Cw(); }, "Rotated 90° CW");
}

void MainViewModel::RotateCounterClockwise() {
    TransformWholeDocument([](Engine& e) { e.RotateDocument90Ccw(); }, "Rotated 90° CCW");
}

void MainViewModel::Rotate180() {
    TransformWholeDocument([](Engine& e) { e.RotateDocument180(); }, "Rotated 180°");
}

void MainViewModel::FlipHorizontal() {
    TransformWholeDocument([](Engine& e) { e.FlipDocumentHorizontal(); }, "Flipped horizontal");
}

void MainViewModel::FlipVertical() {
    TransformWholeDocument([](Engine& e) { e.FlipDocumentVertical(); }, "Flipped vertical");
}

void MainViewModel::CropToSelection() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    const auto& mask = engine->Engine().GetSelectionMask();
    const uint32_t width = engine->CanvasWidth(), height = engine->CanvasHeight();
    // Stays empty unless a mask of the right size yields bounds, so a missing mask and a
    // mismatched one end in the same message.
    std::optional<MaskBounds> bounds;
    // A mask of another size belongs to no canvas we know: nothing to crop to.
    if (mask && mask->size() == static_cast<size_t>(width) * height)
        bounds = SelectionOps::GetMaskBoundingBox(*mask, width, height);
    if (!bounds) {
        SetStatusMessage("No selection to crop");
        return;
    }
    // The bounds are inclusive at both ends, hence the added one: MinX 10 and MaxX 19 cover 10
    // columns, and a single selected pixel gives a 1 by 1 crop.
    engine->ApplyCrop(static_cast<float>(bounds->MinX), static_cast<float>(bounds->MinY),
                      static_cast<float>(bounds->MaxX - bounds->MinX + 1),
                      static_cast<float>(bounds->MaxY - bounds->MinY + 1));
    SetStatusMessage("Cropped to selection");
}

void MainViewModel::SelectPixelsFromSelectedLayer() {
    const auto engine = ActiveEngine();
    const LayerItemViewModel* row = LayersFeature().SelectedLayer();
    if (!engine || !row) return;
    engine->SelectPixelsFromLayer(row->Id());
    SetStatusMessage("Selection created from layer pixels");
}

void MainViewModel::ToggleSelectedLayerVisible() {
    // Reads and writes through the layers panel, so the engine is not called from here and no
    // status is set.
    LayersViewModel& layers = LayersFeature();
    layers.SetSelectedLayerVisible(!layers.SelectedLayerVisible());
}

void MainViewModel::ToggleSelectedLayerLockTransparency() {
    const auto engine = ActiveEngine();
    const LayerItemViewModel* row = LayersFeature().SelectedLayer();
    if (!engine || !row) return;
    const Layer* layer = engine->Engine().GetDocument().GetLayerById(row->Id());
    // The row holds just an id, so the document may have no layer for it; then nothing changes.
    if (!layer) return;
    const auto flags = static_cast<int32_t>(layer->EffectiveLockFlags());
    // Exclusive or flips the transparency flag and leaves the other locks as they were. If that
    // flag had the value 1, 6 would become 7, and 7 would become 6 again. The starting point is
    // the effective flags, so those are what gets written back.
    const auto toggled = static_cast<LayerLockFlags>(flags ^ static_cast<int32_t>(LayerLockFlags::Transparency));
    engine->SetLayerLockFlags(row->Id(), toggled);
    LayersFeature().RefreshLayers();
    // The lock properties are announced together, after the engine holds the new flags, so bound
    // controls read the new state.
    for (const char* name : {"SelectedLayerLockTransparency", "SelectedLayerLockPaint", "SelectedLayerLockPosition",
                             "SelectedLayerLocked"})
        OnPropertyChanged(name);
}

void MainViewModel::ToggleSelectedLayerClippingMask() {
    const auto engine = ActiveEngine();
    const LayerItemViewModel* row = LayersFeature().SelectedLayer();
    if (!engine || !row) return;
    // The new state is fixed before the change, so the engine call and the status text agree. The
    // row is not used after RefreshLayers.
    const bool enabled = !engine->GetLayerClippingMask(row->Id());
    engine->Apply([&](Engine& e) { e.SetLayerClippingMask(row->Id(), enabled); });
    LayersFeature().RefreshLayers();
    SetStatusMessage(enabled ? "Clipping mask enabled" : "Clipping mask disabled");
}

void MainViewModel::ToggleSelectedLayerEffects() {
    const auto engine = ActiveEngine();
    const LayerItemViewModel* row = LayersFeature().SelectedLayer();
    if (!engine || !row) return;
    // The message follows the value returned by the toggle, so no separate query is needed.
    const bool on = engine->ToggleLayerEffects(row->Id());
    SetStatusMessage(on ? "Layer effects enabled" : "Layer effects disabled");
}

void MainViewModel::SetLayerColorLabel(LayerColorLabel label) {
    const auto engine = ActiveEngine();
    LayerItemViewModel* row = LayersFeature().SelectedLayer();
    if (!engine || !row) return;
    engine->SetLayerColorLabel(row->Id(), label);
    // The row is updated directly alongside the engine, which spares this command a refresh of the
    // whole layer list.
    row->SetColorLabel(label);
    const std::string key = ColorLabelKey(label);
    if (key.empty()) {
        SetStatusMessage("Color label cleared");
        return;
    }
    const std::string name[] = {i18n_.GetString(key)};
    SetStatusMessage(i18n_.GetString("Code.Status.ColorLabel0", name));
}

}  // namespace zamo
