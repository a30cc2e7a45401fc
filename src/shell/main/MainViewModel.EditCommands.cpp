#include "shell/main/MainViewModel.h"
#include "core/Unicode.h"
#include "document/Layer.h"
#include "engine/LayerResample.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

namespace {

const Layer* ActiveLayerOf(const EngineService& service) {
    const Document& document = service.Engine().GetDocument();
    const int32_t index = document.ActiveLayerIndex;
    if (index < 0 || static_cast<size_t>(index) >= document.Layers.size()) return nullptr;
    return document.Layers[static_cast<size_t>(index)].get();
}

Rgba RgbaOf(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

constexpr const char* RefusedPaint = "The active layer cannot be painted: it is locked or not a raster layer";

}  // namespace

bool MainViewModel::CanEditActiveRasterForEdit() const {
    const auto service = ActiveEngine();
    const Layer* layer = service ? ActiveLayerOf(*service) : nullptr;
    // The paint lock counts as well as the old all-in-one flag: the engine
    // refuses both, so the entries must not promise an edit.
    return layer && layer->Type == LayerType::Raster && !layer->Locked &&
           (static_cast<int32_t>(layer->EffectiveLockFlags()) & static_cast<int32_t>(LayerLockFlags::Paint)) == 0;
}

bool MainViewModel::CanStrokeActiveSelection() const {
    const auto service = ActiveEngine();
    return CanEditActiveRasterForEdit() && service && service->Engine().GetSelectionMask().has_value();
}

bool MainViewModel::CanTransformAgain() const {
    const ToolSettingsViewModel& settings = ToolSettingsFeature();
    return settings.CanFreeTransform() && LastFreeTransform() && LastFreeTransform()->HasEffect() &&
           !settings.IsTransformSessionActive();
}

bool MainViewModel::CanFade() const {
    const auto service = ActiveEngine();
    return service && service->Engine().CanFade();
}

std::string MainViewModel::FadeMenuHeader() const {
    const std::string plain = "Fade\u2026";
    const auto service = ActiveEngine();
    if (!service || !service->Engine().CanFade()) return plain;
    const auto& fade = service->Engine().GetDocument().LastFadeOperation;
    if (!fade || fade->Description.empty()) return plain;
    // "Filter: Unsharp Mask" reads "Fade Unsharp Mask…".
    return "Fade " + fade->EditLabel() + "\u2026";
}

Task<> MainViewModel::OpenFadeDialog() {
    const auto service = ActiveEngine();
    if (!service || !service->Engine().CanFade()) co_return;
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        SetStatusMessage("Fade needs a dialog host in this environment");
        co_return;
    }
    const bool applied = co_await fileHost_->ShowFade(service);
    if (applied) SetStatusMessage("Applied fade.");
    HistoryFeature().NotifyHistoryStateChanged();
    NotifyEditCommandStates();
}

void MainViewModel::NotifyTransformAgainCommands() {
    OnPropertyChanged("CanTransformAgain");
    TransformAgainCommand().NotifyCanExecuteChanged();
    StepAndRepeatCommand().NotifyCanExecuteChanged();
}

void MainViewModel::AdoptActiveFreeTransform() {
    const auto service = ActiveEngine();
    if (service && service->LastFreeTransform && service->LastFreeTransform != LastFreeTransform())
        SetLastFreeTransform(service->LastFreeTransform);
}

void MainViewModel::PaintActiveLayer(const std::function<void(Engine&)>& edit, const char* selectionStatus,
                                     const char* layerStatus) {
    const auto service = ActiveEngine();
    if (!service) return;
    if (!CanEditActiveRasterForEdit()) {
        SetStatusMessage(RefusedPaint);
        return;
    }
    const bool hadSelection = service->Engine().GetSelectionMask().has_value();
    service->Apply(edit);
    HistoryFeature().NotifyHistoryStateChanged();
    SetStatusMessage(hadSelection ? selectionStatus : layerStatus);
}

void MainViewModel::FillSelection() {
    const Rgba colour = RgbaOf(ColorsFeature().BrushColor());
    PaintActiveLayer([&colour](Engine& engine) { engine.FillActiveLayerOrSelection(colour); },
                     "Filled selection with foreground color", "Filled layer with foreground color");
}

void MainViewModel::ClearLayer() {
    PaintActiveLayer([](Engine& engine) { engine.ClearActiveLayerSelectionAware(); }, "Cleared selection",
                     "Cleared layer");
}

void MainViewModel::StrokeSelection() {
    const auto service = ActiveEngine();
    if (!service || !CanStrokeActiveSelection()) return;
    // One pixel wide, in the foreground colour; nothing to report when the
    // band changed no pixel.
    if (!service->TryApply([this](Engine& e) { return e.StrokeSelection(RgbaOf(ColorsFeature().BrushColor()), 1.0f); }))
        return;
    HistoryFeature().NotifyHistoryStateChanged();
    SetStatusMessage("Stroked selection border");
}

void MainViewModel::TransformAgain() {
    const auto service = ActiveEngine();
    if (!service || !CanTransformAgain()) return;
    const FreeTransformParams params = *LastFreeTransform();
    if (service->TransformActiveLayer(params, LayerResample::Interpolation::Bilinear) !=
        Engine::TransformOutcome::Applied) {
        SetStatusMessage("Transform Again could not be applied to the active layer");
        return;
    }
    HistoryFeature().NotifyHistoryStateChanged();
    SetStatusMessage("Applied Transform Again (Ctrl+Shift+T)");
}

void MainViewModel::StepAndRepeat() {
    const auto service = ActiveEngine();
    if (!service || !CanTransformAgain()) return;
    const Layer* layer = ActiveLayerOf(*service);
    if (!layer) return;
    const FreeTransformParams params = *LastFreeTransform();
    service->DuplicateLayer(layer->Id);
    if (service->TransformActiveLayer(params, LayerResample::Interpolation::Bilinear) !=
        Engine::TransformOutcome::Applied) {
        SetStatusMessage("Step and Repeat could not transform the copy");
        return;
    }
    LayersFeature().RefreshLayers();
    HistoryFeature().NotifyHistoryStateChanged();
    SetStatusMessage("Applied Step and Repeat (Ctrl+Alt+Shift+T)");
}

void MainViewModel::TransformSelection() {
    if (!CanTransformSelection()) return;
    if (ToolSettingsFeature().IsTransformSessionActive()) {
        SetStatusMessage("Finish the current transform first (OK or Cancel).");
        return;
    }
    ToolSettingsFeature().SetTransformSelectionMode(true);
    // Only the outline moves, so a position lock on the layer does not stand
    // in the way as it does for Free Transform.
    ToolsFeature().SetCurrentTool(ToolKind::Transform);
    SetStatusMessage(
        "Transforming the selection (not the pixels) \u2014 drag the handles, then OK to apply, Esc to cancel.");
}

void MainViewModel::NotifyEditCommandStates() {
    for (std::string_view name :
         {"CanEditActiveRasterForEdit", "CanFillActiveLayerOrSelection", "CanStrokeActiveSelection",
          "CanClearActiveLayer", "CanTransformSelection", "CanTransformAgain", "CanFade", "FadeMenuHeader"})
        OnPropertyChanged(name);
    FillSelectionCommand().NotifyCanExecuteChanged();
    StrokeSelectionCommand().NotifyCanExecuteChanged();
    ClearLayerCommand().NotifyCanExecuteChanged();
    TransformSelectionCommand().NotifyCanExecuteChanged();
    TransformAgainCommand().NotifyCanExecuteChanged();
    StepAndRepeatCommand().NotifyCanExecuteChanged();
    OpenFadeDialogCommand().NotifyCanExecuteChanged();
}

void MainViewModel::RegisterEditCommands() {
    RegisterComputedProperty("CanEditActiveRasterForEdit",
                             [this] { return ComputedValue(CanEditActiveRasterForEdit()); });
    RegisterComputedProperty("CanFillActiveLayerOrSelection",
                             [this] { return ComputedValue(CanFillActiveLayerOrSelection()); });
    RegisterComputedProperty("CanStrokeActiveSelection", [this] { return ComputedValue(CanStrokeActiveSelection()); });
    RegisterComputedProperty("CanClearActiveLayer", [this] { return ComputedValue(CanClearActiveLayer()); });
    RegisterComputedProperty("CanTransformSelection", [this] { return ComputedValue(CanTransformSelection()); });
    RegisterComputedProperty("CanTransformAgain", [this] { return ComputedValue(CanTransformAgain()); });
    RegisterComputedProperty("CanFade", [this] { return ComputedValue(CanFade()); });
    RegisterComputedProperty("FadeMenuHeader", [this] { return ComputedValue(FadeMenuHeader()); });
    editCommandsFollow_ = ScopedSubscription(PropertyChanged, [this](std::string_view name) {
        if (name == "Engine" || name == "SelectedLayerIndex" || name == "Layers" || name == "CanUndo") {
            AdoptActiveFreeTransform();
            NotifyEditCommandStates();
        }
        if (name == "IsTransformSessionActive") {
            OnPropertyChanged("CanTransformAgain");
            TransformAgainCommand().NotifyCanExecuteChanged();
            StepAndRepeatCommand().NotifyCanExecuteChanged();
        }
    });
}

}  // namespace zamo
