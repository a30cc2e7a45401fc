#include "shell/main/MainViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

void MainViewModel::SelectAll() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    engine->Apply([](Engine& e) { e.SelectionAll(); });
    SetStatusMessage("Selected all");
}

void MainViewModel::Deselect() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    engine->SaveSelectionMask();
    engine->Apply([](Engine& e) { e.ClearSelection(); });
    SetStatusMessage("Deselected");
}

void MainViewModel::Reselect() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    engine->Reselect();
    SetStatusMessage("Reselected");
}

void MainViewModel::InvertSelection() {
    const auto engine = ActiveEngine();
    if (!engine) return;
    engine->Apply([](Engine& e) { e.SelectionInvert(); });
    SetStatusMessage("Selection inverted");
}

void MainViewModel::OnQuickMaskEnabledChanged(bool enabled) {
    const auto engine = ActiveEngine();
    // Without a document there is nothing to mask: the next document's own
    // state replaces the value when it becomes active.
    if (!engine) return;
    if (enabled == engine->Engine().QuickMaskActive()) return;
    if (enabled)
        engine->EnterQuickMask();
    else
        engine->ExitQuickMask();
    SyncQuickMaskEnabled();
}

void MainViewModel::SyncQuickMaskEnabled() {
    const auto engine = ActiveEngine();
    SetQuickMaskEnabled(engine && engine->Engine().QuickMaskActive());
}

void MainViewModel::OpenSelectionModifier(SelectionModifierType type) {
    const auto engine = ActiveEngine();
    if (!engine) return;
    if (!appDialogs_) {
        SetStatusMessage(SelectionModifierDialogViewModel::TitleOf(type) + " needs a dialog host in this environment");
        return;
    }
    // The dialog keeps its model; the task owns itself until the dialog closes.
    ShowSelectionModifierDialog(std::make_shared<SelectionModifierDialogViewModel>(engine, type));
}

Task<> MainViewModel::ShowSelectionModifierDialog(std::shared_ptr<SelectionModifierDialogViewModel> model) {
    const std::shared_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    try {
        co_await appDialogs_->ShowSelectionModifier(model);
    } catch (...) {
        failure = std::current_exception();
    }
    // Nobody awaits this task: a dialog that could not be shown is reported.
    if (failure && *alive) ReportCommandFailure(failure);
}

void MainViewModel::RegisterSelectionCommands() {
    RegisterComputedProperty("CanFreeTransform", [this] { return ComputedValue(CanFreeTransform()); });
    // A document switch, an undo or a tool may end or start the quick mask;
    // a change of layer may allow or forbid a free transform.
    quickMaskFollow_ = ScopedSubscription(PropertyChanged, [this](std::string_view name) {
        if (name == "Engine" || name == "CanUndo" || name == "CanRedo") SyncQuickMaskEnabled();
        if (name == "Engine" || name == "SelectedLayerIndex" || name == "Layers" || name == "CanUndo") {
            OnPropertyChanged("CanFreeTransform");
            FreeTransformCommand().NotifyCanExecuteChanged();
        }
    });
}

}  // namespace zamo
