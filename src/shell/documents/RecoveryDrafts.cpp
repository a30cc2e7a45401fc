/*
 * Ties the open tabs to the recovery service: the service asks for a tab to draft while it runs,
 * and the methods here decide which tab that is and when the stored draft may be deleted. Two
 * callbacks given at construction answer what counts as unsaved work, so no such rule lives here.
 * On the next run RecoverDraft reads the stored bytes, opens them through the engine and hands the
 * result to the editor context as a tab.
 */
#include "shell/documents/RecoveryDrafts.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "shell/documents/DocumentViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/NewDocumentNames.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/OptionalText.h"

namespace zamo {

namespace {

constexpr int RecoveryIntervalSeconds = 15;

}  // namespace

RecoveryDrafts::RecoveryDrafts(EditorContext& context, std::function<bool(const DocumentViewModel*)> keepable,
                               std::function<bool()> unsavedAnywhere)
    : context_(context), keepable_(std::move(keepable)), unsavedAnywhere_(std::move(unsavedAnywhere)) {}

// Both callbacks capture this object, so it has to outlive the running service or Stop has to come
// first.
void RecoveryDrafts::Start(IUiDispatcher& ui) {
    service_->Start(
        ui, [this] { return RecoveryCandidate(); }, [this] { return unsavedAnywhere_(); }, RecoveryIntervalSeconds);
}

void RecoveryDrafts::Stop() { service_->Stop(); }

// The active tab is passed on without a null check, so keepable_ must accept null.
std::shared_ptr<DocumentViewModel> RecoveryDrafts::RecoveryCandidate() const {
    const auto active = context_.TabOf(context_.ActiveDocument().get());
    if (keepable_(active.get())) return active;
    for (const auto& tab : context_.OpenTabs())
        if (keepable_(tab.get())) return tab;
    return nullptr;
}

// With tabs A and B dirty and the draft made from B, saving A leaves the draft alone, since B's
// work exists nowhere else on disk. Saving B then clears it.
void RecoveryDrafts::ClearDraftAfterSave(const DocumentViewModel* tab) {
    if (!tab || tab->IsDirty()) return;
    if (service_->IsDraftOf(tab) || !unsavedAnywhere_()) service_->ClearRecovery();
}

// The draft is matched against the open tabs, so this has to run before they are closed.
void RecoveryDrafts::ClearSettledDraft() {
    if (unsavedAnywhere_()) return;
    const auto& tabs = context_.OpenTabs();
    if (std::any_of(tabs.begin(), tabs.end(), [&](const auto& tab) { return service_->IsDraftOf(tab.get()); }))
        service_->ClearRecovery();
}

bool RecoveryDrafts::HasPendingRecoveryDraft() const {
    std::optional<RecoveryDraftMetadata> metadata;
    return service_->HasPendingRecovery(metadata);
}

std::string RecoveryDrafts::DraftName(const RecoveryDraftMetadata& metadata) {
    return metadata.DocumentName && !metadata.DocumentName->empty() ? *metadata.DocumentName
                                                                    : NewDocumentNames::Untitled();
}

bool RecoveryDrafts::RecoverDraft() {
    std::optional<RecoveryDraftMetadata> metadata;
    // A true result goes with filled metadata, which the lines below dereference without a further
    // check.
    if (!context_.Engines() || !service_->HasPendingRecovery(metadata)) return false;
    const auto payload = service_->LoadRecoveryPayload();
    if (!payload) return false;
    // Anything but exactly ".png", a missing format included, is opened as ".zamo".
    const std::string format = metadata->Format.value_or(".zamo") == ".png" ? ".png" : ".zamo";
    try {
        auto service = context_.Engines()->OpenFromBytesDetached(*payload, "recovered" + format);
        // The recovered work is not on disk yet: it stays unsaved. It keeps
        // the file it came from, so Save writes there; an untitled draft
        // asks where it goes.
        service->MarkRecovered(metadata->DocumentName && !metadata->DocumentName->empty()
                                   ? std::optional(std::filesystem::path(*metadata->DocumentName).stem().string())
                                   : std::nullopt);
        std::optional<std::string> path;
        if (!IsBlank(metadata->OriginalFilePath)) path = metadata->OriginalFilePath;
        // MarkRecovered has already run, so the context receives a document that counts as
        // unsaved.
        context_.AdoptDocument(service, std::make_shared<DocumentViewModel>(service, std::move(path)));
    } catch (const std::exception& error) {
        // The stored draft is not cleared on failure, so it can be tried again or discarded.
        context_.SetStatus(I18n::T("Code.Status.OpenFailed0", I18n::Text(error.what())));
        return false;
    }
    context_.SetStatus(I18n::T("Code.Status.Recovered0", DraftName(*metadata)));
    return true;
}

void RecoveryDrafts::DiscardRecoveryDraft() { service_->ClearRecovery(); }

}  // namespace zamo
