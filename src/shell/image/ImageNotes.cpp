// Window > Notes: the annotation notes the active document keeps.
#include "shell/engine/EngineService.h"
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
    SetStatusMessage("Updated annotations (" + std::to_string(count) + " note" + (count == 1 ? "" : "s") + ")");
}

}  // namespace zamo
