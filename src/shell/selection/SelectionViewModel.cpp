/*
 * Carries out the Select menu on the active document and reports in the status line. Commands
 * fetch the document when they run and stop if there is none. The quick mask has its state in the
 * engine; the QuickMaskEnabled property mirrors it, so a write to the property goes to the engine
 * and SyncQuickMaskEnabled reads it back. The dialog commands check their conditions, build a
 * model and start a task that reports the outcome after the dialog closes.
 */
#include "shell/selection/SelectionViewModel.h"
#include "shell/i18n/I18nService.h"

#include <utility>

#include "shell/engine/EngineService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/tools/IToolFamilies.h"
#include "shell/tools/IToolSelection.h"
#include "shell/tools/ToolKinds.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER SelectionViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SELECTION_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SelectionViewModel::SelectionViewModel(EditorContext& context) : FeatureViewModel(context) {
    // A document switch, an undo or a tool may end or start the quick mask.
    FollowChanges([this](std::string_view name) {
        // The remembered tool belongs to the former document's quick mask; kept, it would be
        // selected when a quick mask ends in the new one.
        if (name == "ActiveEngine") ForgetQuickMaskTool();
        if (name == "Engine" || name == "CanUndo" || name == "CanRedo") SyncQuickMaskEnabled();
    });
}

void SelectionViewModel::SelectTool(ToolKind tool) {
    Context().Get<IToolFamilies>().RecordFamilyLastUsed(tool);
    Context().Get<IToolSelection>().SetCurrentTool(tool);
}

SelectionViewModel::~SelectionViewModel() = default;

void SelectionViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
}

void SelectionViewModel::SelectAll() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    engine->SelectAll();
    SetStatusMessage("Selected all");
}

void SelectionViewModel::Deselect() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // With nothing selected there is nothing to keep for Reselect: an empty
    // mask would take the place of the selection kept at the last Deselect.
    if (!engine->SelectionBounds()) {
        engine->ClearSelection();
        SetStatusMessage("Nothing to deselect: nothing is selected");
        return;
    }
    // Must come before ClearSelection, which removes the mask that Reselect is to bring back.
    engine->SaveSelectionMask();
    engine->ClearSelection();
    SetStatusMessage("Deselected");
}

void SelectionViewModel::Reselect() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // A kept selection that no longer fits the canvas and none at all both fail here;
    // KeptSelectionMisfits tells them apart.
    if (!engine->Reselect()) {
        SetStatusMessage(engine->KeptSelectionMisfits()
                             ? "The selection kept at Deselect was made on a canvas of another size"
                             : "Nothing to reselect: no selection was kept at Deselect");
        return;
    }
    SetStatusMessage("Reselected");
}

void SelectionViewModel::InvertSelection() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    engine->InvertSelection();
    SetStatusMessage("Selection inverted");
}

void SelectionViewModel::OnQuickMaskEnabledChanged(bool enabled) {
    const auto engine = Context().ActiveDocument();
    // Without a document there is nothing to mask: the next document's own
    // state replaces the value when it becomes active.
    if (!engine) return;
    // Ends the round trip: SyncQuickMaskEnabled writes the property, which leads back here with
    // the engine's own value, and nothing may be entered or exited again.
    if (enabled == engine->QuickMaskActive()) return;
    if (enabled) {
        engine->EnterQuickMask();
        // The mask is painted with the brush; a painting tool already paints it.
        const ToolKind tool = Context().Get<IToolSelection>().CurrentTool();
        // A drawing tool stays current and nothing is remembered, so the exit makes no switch. For
        // another tool, the exit selects it again.
        if (!ToolKinds::IsDrawTool(tool)) {
            quickMaskPreviousTool_ = tool;
            SelectTool(ToolKind::Brush);
        }
        SetStatusMessage("Quick Mask — paint to edit the selection (red = protected, Q to exit)");
    } else {
        engine->ExitQuickMask();
        RestoreQuickMaskTool();
        SetStatusMessage("Quick Mask exited — selection updated");
    }
    // Should the engine have stayed in its former state, the property returns to match it.
    SyncQuickMaskEnabled();
}

void SelectionViewModel::CancelQuickMask() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    engine->CancelQuickMask();
    RestoreQuickMaskTool();
    SetStatusMessage("Quick Mask cancelled — selection unchanged");
    // By now the engine has left the quick mask, so the change to false stops at the equality test
    // in OnQuickMaskEnabledChanged and ExitQuickMask is not called.
    SyncQuickMaskEnabled();
}

void SelectionViewModel::RestoreQuickMaskTool() {
    // Emptied before the switch, so one entry gives the tool back once at most.
    const std::optional<ToolKind> previous = std::exchange(quickMaskPreviousTool_, std::nullopt);
    if (previous) SelectTool(*previous);
}

void SelectionViewModel::SyncQuickMaskEnabled() {
    const auto engine = Context().ActiveDocument();
    SetQuickMaskEnabled(engine && engine->QuickMaskActive());
}

void SelectionViewModel::OpenSelectionModifier(SelectionModifierType type) {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    // Without selected pixels the dialog would have nothing to change.
    if (!engine->SelectionBounds()) {
        SetStatusMessage("No selection to modify");
        return;
    }
    // Checked before the model exists, because its constructor already previews on the selection,
    // and without a dialog nothing would take that back.
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage(
            I18n::T("Code.Status.0NeedsADialogHostInThisEnvironment", SelectionModifierDialogViewModel::TitleOf(type)));
        return;
    }
    // The dialog keeps its model; the task owns itself until the dialog closes.
    ShowSelectionModifierDialog(std::make_shared<SelectionModifierDialogViewModel>(engine, type));
}

Task<> SelectionViewModel::ShowSelectionModifierDialog(std::shared_ptr<SelectionModifierDialogViewModel> model) {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    // Taken before the wait, since this object may be gone when the dialog closes; the flag
    // outlives it through the shared pointer.
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::exception_ptr failure;
    try {
        co_await dialogs->ShowSelectionModifier(model);
    } catch (...) {
        failure = std::current_exception();
    }
    // Members may be touched again from here on. Keeping the exception in failure lets this one
    // test cover both outcomes.
    if (!*alive) co_return;
    // Nobody awaits this task: a dialog that could not be shown is reported.
    if (failure)
        ReportCommandFailure(failure);
    else if (model->IsApplied())
        SetStatusMessage(model->AppliedText());
}

void SelectionViewModel::OpenNamedSelection(NamedSelectionDialogMode mode) {
    const auto engine = Context().ActiveDocument();
    if (!engine) {
        SetStatusMessage("No open document");
        return;
    }
    if (mode == NamedSelectionDialogMode::Save && !engine->GetSelectionMask()) {
        SetStatusMessage("No active selection to save");
        return;
    }
    // Keeps the load dialog from opening with no slot to pick.
    if (mode == NamedSelectionDialogMode::Load && engine->NamedSelectionNames().empty()) {
        SetStatusMessage("No saved selections");
        return;
    }
    // This constructor only reads from the engine, so building the model before the host check
    // leaves the selection as it is.
    auto model = std::make_shared<NamedSelectionDialogViewModel>(engine, mode);
    if (!Context().DialogHost()) {
        SetStatusMessage(I18n::T("Code.Status.0NeedsADialogHostInThisEnvironment", model->Title()));
        return;
    }
    ShowNamedSelectionDialog(std::move(model));
}

Task<> SelectionViewModel::ShowNamedSelectionDialog(std::shared_ptr<NamedSelectionDialogViewModel> model) {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::exception_ptr failure;
    try {
        co_await dialogs->ShowNamedSelection(model);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (failure) {
        ReportCommandFailure(failure);
        co_return;
    }
    // The status line says what the dialog did, not what came before it.
    if (const std::optional<std::string>& name = model->AppliedName())
        SetStatusMessage(
            I18n::T(model->IsSaveMode() ? "Code.Status.SelectionSavedAs0" : "Code.Status.Selection0Loaded", *name));
}

}  // namespace zamo
