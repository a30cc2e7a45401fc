/*
 * Fills the tools' lens correction hook with a coroutine that shows the dialog, or sets a status
 * message when the editor has no dialog host.
 */
#include "shell/filters/FilterDialogCommands.h"

#include <memory>
#include <string>

#include "shell/filters/LensCorrectionDialogViewModel.h"
#include "shell/main/EditorContext.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {

namespace {

// The lens correction dialog on the document; it validates on its own.
Task<> ShowLensCorrection(EditorContext& editor, std::shared_ptr<EngineService> engine) {
    IApplicationDialogHost* const dialogs = editor.DialogHost();
    if (!dialogs) {
        editor.SetStatus("Lens correction needs a dialog host in this environment.");
        co_return;
    }
    co_await dialogs->ShowLensCorrection(
        std::make_shared<LensCorrectionDialogViewModel>(std::move(engine), editor.Translations()));
}

}  // namespace

void FilterDialogCommands::Install(EditorContext& editor) {
    // The hook keeps a reference to the editor, which must outlive it. The engine is passed by
    // value, so the coroutine holds its own share.
    editor.Get<ToolsViewModel>().LensCorrectionDialog = [&editor](std::shared_ptr<EngineService> engine) {
        return ShowLensCorrection(editor, std::move(engine));
    };
}

}  // namespace zamo
