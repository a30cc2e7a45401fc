#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/documents/DocumentRecoveryService.h"
#include "shell/main/EditorContext.h"

namespace zamo {

class DocumentViewModel;
class IUiDispatcher;

// The recovery draft of the open documents' unsaved work: which tab it is
// taken from, when it goes, and its reopening after a crash.
class RecoveryDrafts {
public:
    // `keepable` tells whether a tab's work may go into a draft (it has
    // unsaved work that may reach the disk); `unsavedAnywhere` whether any
    // open tab still has unsaved work.
    RecoveryDrafts(EditorContext& context, std::function<bool(const DocumentViewModel*)> keepable,
                   std::function<bool()> unsavedAnywhere);

    // Takes a draft in the background every few seconds while there is
    // unsaved work; Stop ends it.
    void Start(IUiDispatcher& ui);
    void Stop();

    DocumentRecoveryService& RecoveryService() const { return *service_; }
    bool HasPendingRecoveryDraft() const;
    // The name a draft is offered and reported under: its document's, else
    // the name a new document gets in the interface's language.
    static std::string DraftName(const RecoveryDraftMetadata& metadata);
    // Opens the stored draft as a new unsaved tab without a path; false when
    // there is none or it cannot be decoded. The draft stays until that work
    // is saved or the draft is discarded.
    bool RecoverDraft();
    void DiscardRecoveryDraft();
    // After the tab was saved: the draft goes once the work it holds is on
    // disk (it was made from this tab, or nothing unsaved is left anywhere).
    void ClearDraftAfterSave(const DocumentViewModel* tab);
    // When the window closes with nothing unsaved: a draft this session made
    // of an open tab holds work since saved or undone, and goes. A draft of
    // an earlier session the user kept for later stays.
    void ClearSettledDraft();

private:
    // The active tab when it may be kept, else the first tab that may: a
    // clean tab never replaces the draft of a dirty one.
    std::shared_ptr<DocumentViewModel> RecoveryCandidate() const;

    EditorContext& context_;
    std::function<bool(const DocumentViewModel*)> keepable_;
    std::function<bool()> unsavedAnywhere_;
    std::unique_ptr<DocumentRecoveryService> service_ = std::make_unique<DocumentRecoveryService>();
};

}  // namespace zamo
