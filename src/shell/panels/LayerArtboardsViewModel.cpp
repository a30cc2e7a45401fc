/*
 * Adds and removes artboards of the active document and puts the resulting count in the status
 * line. Two commands change the document at once; the third shows a dialog whose model calls back
 * for the same report.
 */
#include "shell/panels/LayerArtboardsViewModel.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/panels/RemoveArtboardDialogViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

#define ZAMO_COMMAND_OWNER LayerArtboardsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_LAYER_ARTBOARDS_COMMANDS)
#undef ZAMO_COMMAND_OWNER

LayerArtboardsViewModel::LayerArtboardsViewModel(EditorContext& context) : FeatureViewModel(context) {}

void LayerArtboardsViewModel::Register(BindingRegistry& registry) { registry.AddCommands(*this); }

// "Artboard added (2 artboards)" in the user's language.
void LayerArtboardsViewModel::ReportArtboards(std::string_view key) {
    const auto engine = Context().ActiveDocument();
    // The count is read from the document here, so callers report after their change, not before;
    // without a document it is 0.
    const std::vector<std::string> count{std::to_string(engine ? engine->Document().Artboards.size() : 0)};
    SetStatusMessage(Context().Translations().GetString(key, count));
}

void LayerArtboardsViewModel::AddArtboard() {
    const auto engine = Context().ActiveDocument();
    if (!engine) return;
    engine->AddCanvasArtboard();
    ReportArtboards("Code.Status.ArtboardAdded0Artboards");
}

void LayerArtboardsViewModel::RemoveLastArtboard() {
    const auto engine = Context().ActiveDocument();
    // When the engine removes nothing, the status line stays untouched.
    if (!engine || !engine->RemoveLastArtboard()) return;
    ReportArtboards("Code.Status.ArtboardRemoved0Artboards");
}

void LayerArtboardsViewModel::OpenRemoveArtboard() {
    const auto engine = Context().ActiveDocument();
    // With fewer than two artboards no dialog opens.
    if (!engine || engine->Document().Artboards.size() < 2) return;
    // The coroutine below uses the host without testing it, so this check has to come first.
    if (!Context().DialogHost()) {
        SetStatusMessage("Remove Artboard needs a dialog host in this environment");
        return;
    }
    auto model = std::make_shared<RemoveArtboardDialogViewModel>(engine);
    // Set before the model is moved into the coroutine call, which leaves this pointer empty.
    model->Applied = [this] { ReportArtboards("Code.Status.ArtboardRemoved0Artboards"); };
    // The dialog keeps its model; the task owns itself until the dialog closes.
    ShowRemoveArtboardDialog(std::move(model));
}

// The model is taken by value so that the coroutine holds a share of it while suspended.
Task<> LayerArtboardsViewModel::ShowRemoveArtboardDialog(std::shared_ptr<RemoveArtboardDialogViewModel> model) {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    // Copied before the wait because this view model may be gone when the coroutine resumes; the
    // flag is then still readable, and a failure is dropped instead of reported through a dead
    // object.
    const std::shared_ptr<const bool> alive = Context().Alive();
    std::exception_ptr failure;
    try {
        co_await dialogs->ShowRemoveArtboard(model);
    } catch (...) {
        failure = std::current_exception();
    }
    // Nobody awaits this task: a dialog that could not be shown is reported.
    if (failure && *alive) ReportCommandFailure(failure);
}

}  // namespace zamo
