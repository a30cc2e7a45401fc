// Window > Notes: the annotation notes the active document keeps.
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/image/ImageViewModel.h"
#include "shell/image/PsdNotesViewModel.h"
#include "shell/startup/ApplicationDialogHost.h"

namespace zamo {

Task<> ImageViewModel::OpenNotesDialog() {
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("Notes dialog needs a dialog host in this environment");
        co_return;
    }
    // The notes are the document's: without one there is nowhere to keep them.
    const auto service = Context().ActiveDocument();
    if (!service) {
        SetStatusMessage("No open document");
        co_return;
    }
    const auto alive = Context().Alive();
    auto model = std::make_shared<PsdNotesViewModel>();
    model->Load(service->Document().Notes.get());
    co_await dialogs->ShowNotes(model);
    if (!*alive || !model->Result()) co_return;
    PsdNotes result = *model->Result();
    const size_t count = result.Notes.size();
    // OK without an edit leaves the document as it was: no entry, no change mark.
    if (service->SetNotes(std::move(result))) {
        OnPropertyChanged("Title");
    }
    SetStatusMessage(
        I18n::T(count == 1 ? "Code.Status.UpdatedAnnotations0Note" : "Code.Status.UpdatedAnnotations0Notes",
                std::to_string(count)));
}

}  // namespace zamo
