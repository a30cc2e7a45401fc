/*
 * Runs the Edit menu's fill, clear, stroke, transform and fade commands on the active document and
 * keeps their enabled states up to date. Editor changes arrive through one handler, which first
 * adopts the document's latest free transform and then announces the states that differ from those
 * held in announced_. The commands test their conditions again when they run, since they can be
 * called directly. Fill and clear share one path that tells from the history whether something
 * changed. Transform Again and Step and Repeat share the stored transform and one condition.
 */
#include "shell/edit/EditCommandsViewModel.h"

#include "document/Layer.h"
#include "engine/LayerResample.h"
#include "shell/color/IPalette.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/FilterNames.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/tools/IToolSelection.h"
#include "shell/tools/ToolSettingsViewModel.h"

namespace zamo {

namespace {

// Null when the index is negative or past the end: with three layers, 2 is the last index that
// gives a layer and 3 gives null. The document keeps ownership, so the pointer is for immediate
// use and not for keeping across an edit that may remove the layer.
const Layer* ActiveLayerOf(const EngineService& service) {
    const Document& document = service.Document();
    const int32_t index = document.ActiveLayerIndex;
    if (index < 0 || static_cast<size_t>(index) >= document.Layers.size()) return nullptr;
    return document.Layers[static_cast<size_t>(index)].get();
}

constexpr const char* RefusedPaint = "The active layer cannot be painted: it is locked or not a raster layer";

}  // namespace

#define ZAMO_COMMAND_OWNER EditCommandsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_EDIT_COMMANDS)
#undef ZAMO_COMMAND_OWNER

EditCommandsViewModel::EditCommandsViewModel(EditorContext& context) : FeatureViewModel(context) {
    FollowChanges([this](std::string_view name) {
        // Adopting comes before announcing, so that CanTransformAgain is worked out from the
        // transform just committed and not from the one before it.
        if (name == "Engine" || name == "SelectedLayerIndex" || name == "Layers" || name == "CanUndo") {
            AdoptActiveFreeTransform();
            NotifyEditCommandStates();
        }
        // Opening or closing a transform session alters the answers that ask for it: Transform
        // Again, Step and Repeat, and Fade. The paint and stroke states do not depend on it and
        // are left alone.
        if (name == "IsTransformSessionActive") {
            NotifyTransformAgainCommands();
            // The result is ignored because the change is raised either way; the call stores the
            // value, so that the next NotifyEditCommandStates does not raise it a second time.
            announced_.Changed("CanFade", CanFade());
            OnPropertyChanged("CanFade");
            OpenFadeDialogCommand().NotifyCanExecuteChanged();
        }
    });
}

EditCommandsViewModel::~EditCommandsViewModel() = default;

ToolSettingsViewModel& EditCommandsViewModel::ToolSettings() const { return Context().Get<ToolSettingsViewModel>(); }

uint32_t EditCommandsViewModel::ForegroundColor() const { return Context().Get<IPalette>().BrushColor(); }

// Only the paint bit of the effective lock flags is tested, so a layer with some other lock still
// counts as editable here. No document or no active layer gives false.
bool EditCommandsViewModel::CanEditActiveRasterForEdit() const {
    const auto service = Context().ActiveDocument();
    const Layer* layer = service ? ActiveLayerOf(*service) : nullptr;
    // The paint lock counts as well as the old all-in-one flag: the engine
    // refuses both, so the entries must not promise an edit.
    return layer && layer->Type == LayerType::Raster && !layer->Locked &&
           (static_cast<int32_t>(layer->EffectiveLockFlags()) & static_cast<int32_t>(LayerLockFlags::Paint)) == 0;
}

bool EditCommandsViewModel::CanStrokeActiveSelection() const {
    const auto service = Context().ActiveDocument();
    return CanEditActiveRasterForEdit() && service && service->GetSelectionMask() != nullptr;
}

// The stored transform is tested for presence before HasEffect is asked of it. Both commands that
// use this condition dereference the optional afterwards without a test of their own.
bool EditCommandsViewModel::CanTransformAgain() const {
    const ToolSettingsViewModel& settings = ToolSettings();
    return settings.CanFreeTransform() && LastFreeTransform() && LastFreeTransform()->HasEffect() &&
           !settings.IsTransformSessionActive();
}

bool EditCommandsViewModel::CanFade() const {
    const auto service = Context().ActiveDocument();
    // A transform shown and not applied stands on the layer's pixels, and its
    // Enter would put the pixels it began with back over the fade.
    return service && service->CanFade() && !ToolSettings().IsTransformSessionActive();
}

std::string EditCommandsViewModel::FadeMenuHeader() const {
    // The word in the user's language, as the dialog's title has it.
    const std::string word = I18n::Get("Ui.Fade");
    const std::string plain = word + "\u2026";
    const auto service = Context().ActiveDocument();
    // This asks the service and not this class's CanFade, so an open transform session disables
    // the entry but does not take the edit's name out of its label.
    if (!service || !service->CanFade()) return plain;
    const auto& fade = service->Document().LastFadeOperation;
    if (!fade || fade->Description.empty()) return plain;
    // "Filter: Unsharp Mask" reads "Fade Unsharp Mask…".
    return word + " " + EditLabelName(I18nService::Instance(), fade->EditLabel()) + "\u2026";
}

Task<> EditCommandsViewModel::OpenFadeDialog() {
    const auto service = Context().ActiveDocument();
    if (!service || !CanFade()) co_return;
    IFileCommandHost* host = Context().FileHost();
    if (!host || !host->HasDialogHost()) {
        SetStatusMessage("Fade needs a dialog host in this environment");
        co_return;
    }
    const bool applied = co_await host->ShowFade(service);
    if (applied) SetStatusMessage("Applied fade.");
    // Runs after a cancelled dialog too; when nothing changed, the comparison in announced_ keeps
    // it silent.
    NotifyEditCommandStates();
}

void EditCommandsViewModel::NotifyTransformAgainCommands() {
    // Always told here; kept, so the next round of states compares with it.
    announced_.Changed("CanTransformAgain", CanTransformAgain());
    OnPropertyChanged("CanTransformAgain");
    TransformAgainCommand().NotifyCanExecuteChanged();
    StepAndRepeatCommand().NotifyCanExecuteChanged();
}

// A document without a transform leaves the stored one in place, so a transform made in one
// document can be repeated in another. The setter runs NotifyTransformAgainCommands, and the
// inequality test avoids that when the transform is already known.
void EditCommandsViewModel::AdoptActiveFreeTransform() {
    const auto service = Context().ActiveDocument();
    if (service && service->LastFreeTransform && service->LastFreeTransform != LastFreeTransform())
        SetLastFreeTransform(service->LastFreeTransform);
}

void EditCommandsViewModel::PaintActiveLayer(const std::function<void(EngineService&)>& edit,
                                             const char* selectionStatus, const char* layerStatus,
                                             const char* maskStatus, const char* unchangedStatus) {
    const auto service = Context().ActiveDocument();
    if (!service) return;
    if (!CanEditActiveRasterForEdit()) {
        SetStatusMessage(RefusedPaint);
        return;
    }
    // Read before the edit, so that the message tells what the edit was applied to even if the
    // edit alters the selection.
    const bool hadSelection = service->GetSelectionMask() != nullptr;
    if (service->SelectionMissesActiveLayer()) {
        SetStatusMessage(I18n::T("Code.EditStatus.SelectionOutsideLayer"));
        return;
    }
    // An edit that changed no pixel records no step, and says so.
    const bool onMask = service->EditingMask().has_value();
    // The history node stands for "something was recorded": if it is 7 before and still 7 after
    // the edit, unchangedStatus is shown. An edit passed in here must therefore record a step
    // whenever it changes pixels.
    const int32_t before = service->HistoryStateNode();
    edit(*service);
    if (service->HistoryStateNode() == before) {
        SetStatusMessage(unchangedStatus);
        return;
    }
    // The mask wins over the selection: a fill on the mask inside a selection reports maskStatus.
    SetStatusMessage(onMask ? maskStatus : hadSelection ? selectionStatus : layerStatus);
}

void EditCommandsViewModel::FillSelection() {
    const Rgba colour = RgbaOfArgb(ForegroundColor());
    // Capturing the colour by reference works because PaintActiveLayer runs the edit before it
    // returns; an edit that was stored for later would need a copy.
    PaintActiveLayer([&colour](EngineService& engine) { engine.FillActiveLayerOrSelection(colour); },
                     "Filled selection with foreground color", "Filled layer with foreground color",
                     "Layer mask filled", "Nothing to fill: the area already has that color");
}

void EditCommandsViewModel::ClearLayer() {
    // A transparency-locked layer keeps its coverage: the cleared pixels take
    // the background colour.
    const Rgba background = RgbaOfArgb(Context().Get<IPalette>().SecondaryColor());
    PaintActiveLayer([&background](EngineService& engine) { engine.ClearActiveLayerSelectionAware(background); },
                     "Cleared selection", "Cleared layer", "Layer mask cleared: the cleared part is hidden",
                     "Nothing to clear: the area is already empty");
}

void EditCommandsViewModel::StrokeSelection() {
    const auto service = Context().ActiveDocument();
    if (!service || !CanStrokeActiveSelection()) return;
    // Stroke does not go through PaintActiveLayer, as it needs a selection and gets its own
    // changed-or-not answer from the engine, so it repeats this test itself.
    if (service->SelectionMissesActiveLayer()) {
        SetStatusMessage(I18n::T("Code.EditStatus.SelectionOutsideLayer"));
        return;
    }
    // One pixel wide, in the foreground colour; nothing to report when the
    // band changed no pixel.
    if (!service->StrokeSelection(RgbaOfArgb(ForegroundColor()), 1.0f)) return;
    SetStatusMessage("Stroked selection border");
}

void EditCommandsViewModel::TransformAgain() {
    const auto service = Context().ActiveDocument();
    if (!service || !CanTransformAgain()) return;
    // Copied, so that the edit keeps its values even if a change it raises makes
    // AdoptActiveFreeTransform replace the stored transform.
    const FreeTransformParams params = *LastFreeTransform();
    if (service->TransformActiveLayer(params, LayerResample::Interpolation::Bilinear) != TransformOutcome::Applied) {
        SetStatusMessage("Transform Again could not be applied to the active layer");
        return;
    }
    SetStatusMessage("Applied Transform Again (Ctrl+Shift+T)");
}

void EditCommandsViewModel::StepAndRepeat() {
    const auto service = Context().ActiveDocument();
    if (!service || !CanTransformAgain()) return;
    const Layer* layer = ActiveLayerOf(*service);
    if (!layer) return;
    const FreeTransformParams params = *LastFreeTransform();
    // The layer is named by its Id, and the pointer is not used after this call, which adds a
    // layer to the document.
    if (service->StepAndRepeat(layer->Id, params, LayerResample::Interpolation::Bilinear) !=
        TransformOutcome::Applied) {
        SetStatusMessage("Step and Repeat could not transform the copy");
        return;
    }
    SetStatusMessage("Applied Step and Repeat (Ctrl+Alt+Shift+T)");
}

void EditCommandsViewModel::TransformSelection() {
    if (!CanTransformSelection()) return;
    // Tested before the mode is set, so that an open session is not switched from pixels to
    // outline halfway through.
    if (ToolSettings().IsTransformSessionActive()) {
        SetStatusMessage("Finish the current transform first (OK or Cancel).");
        return;
    }
    // The mode is set before the tool, so that it is already in place when the tool change takes
    // effect.
    ToolSettings().SetTransformSelectionMode(true);
    // Only the outline moves, so a position lock on the layer does not stand
    // in the way as it does for Free Transform.
    Context().Get<IToolSelection>().SetCurrentTool(ToolKind::Transform);
    SetStatusMessage(I18n::T("Code.Status.TransformingTheSelectionNotThePixelsDragTheHandl"));
}

// The four conditions are worked out once, up front, and each is announced under the names that
// depend on it. A command is told to ask again only when one of its names changed.
void EditCommandsViewModel::NotifyEditCommandStates() {
    const bool paint = CanEditActiveRasterForEdit();
    const bool stroke = CanStrokeActiveSelection();
    const bool again = CanTransformAgain();
    const bool fade = CanFade();
    auto announce = [this](std::string_view name, const BindingValue& value) {
        const bool changed = announced_.Changed(name, value);
        if (changed) OnPropertyChanged(name);
        return changed;
    };
    bool paintChanged = announce("CanEditActiveRasterForEdit", paint);
    // The announce call must stand left of the ||. With paintChanged first and already true, the
    // call would be skipped, and this name would be neither stored nor raised.
    paintChanged = announce("CanFillActiveLayerOrSelection", paint) || paintChanged;
    bool strokeChanged = announce("CanStrokeActiveSelection", stroke);
    paintChanged = announce("CanClearActiveLayer", paint) || paintChanged;
    strokeChanged = announce("CanTransformSelection", stroke) || strokeChanged;
    const bool againChanged = announce("CanTransformAgain", again);
    const bool fadeChanged = announce("CanFade", fade);
    // Announced on its own because the label can change while CanFade stays true, as when one
    // fadeable edit follows another. No command depends on it, so the result is dropped.
    announce("FadeMenuHeader", FadeMenuHeader());
    if (paintChanged) {
        FillSelectionCommand().NotifyCanExecuteChanged();
        ClearLayerCommand().NotifyCanExecuteChanged();
    }
    if (strokeChanged) {
        StrokeSelectionCommand().NotifyCanExecuteChanged();
        TransformSelectionCommand().NotifyCanExecuteChanged();
    }
    if (againChanged) {
        TransformAgainCommand().NotifyCanExecuteChanged();
        StepAndRepeatCommand().NotifyCanExecuteChanged();
    }
    if (fadeChanged) OpenFadeDialogCommand().NotifyCanExecuteChanged();
}

// The names given here must match the strings raised in NotifyEditCommandStates and the change
// handler, or a bound entry would not hear of its change. The lambdas hold this object's address,
// so they may be called only while it lives.
void EditCommandsViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    registry.AddComputed("CanEditActiveRasterForEdit", [this] { return BindingValue(CanEditActiveRasterForEdit()); });
    registry.AddComputed("CanFillActiveLayerOrSelection",
                         [this] { return BindingValue(CanFillActiveLayerOrSelection()); });
    registry.AddComputed("CanStrokeActiveSelection", [this] { return BindingValue(CanStrokeActiveSelection()); });
    registry.AddComputed("CanClearActiveLayer", [this] { return BindingValue(CanClearActiveLayer()); });
    registry.AddComputed("CanTransformSelection", [this] { return BindingValue(CanTransformSelection()); });
    registry.AddComputed("CanTransformAgain", [this] { return BindingValue(CanTransformAgain()); });
    registry.AddComputed("CanFade", [this] { return BindingValue(CanFade()); });
    registry.AddComputed("FadeMenuHeader", [this] { return BindingValue(FadeMenuHeader()); });
}

}  // namespace zamo
