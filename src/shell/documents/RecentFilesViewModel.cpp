/*
 * Turns the recent files service into the rows of a menu and of the start surface, and carries out
 * the commands those rows name. Commands change the service, whose Changed event runs Refresh;
 * this rebuilds both lists and announces them, so no command edits the rows itself. Opening an
 * entry tries the file on disk first, then the cached bytes, and finally offers to remove the
 * entry. The service may be absent, in which case the lists are empty.
 */
#include <filesystem>

#include "core/Unicode.h"
#include "shell/documents/DocumentViewModel.h"
#include "shell/documents/FileCommandHost.h"
#include "shell/documents/RecentFilesService.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Fills what the rows share. Refresh adds the tag and the pin and remove commands to the menu's
// main rows; submenu and start surface rows stay as made here.
RecentFileItem FileItem(const std::string& path, const char* command) {
    RecentFileItem item;
    item.DisplayName = FileNameOf(path);
    item.CommandParameter = path;
    item.Command = command;
    return item;
}

RecentFileItem ActionItem(std::string text, bool pinIcon) {
    RecentFileItem item;
    item.DisplayName = std::move(text);
    item.Tag = "action";
    item.HasPinIcon = pinIcon;
    return item;
}

}  // namespace

#define ZAMO_COMMAND_OWNER RecentFilesViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_RECENT_FILES_COMMANDS)
#undef ZAMO_COMMAND_OWNER

RecentFilesViewModel::RecentFilesViewModel(EditorContext& context) : FeatureViewModel(context) {
    context.Offer<RecentFilesViewModel>(*this);
}

RecentFilesViewModel::~RecentFilesViewModel() = default;

void RecentFilesViewModel::Register(BindingRegistry& registry) {
    registry.AddCommands(*this);
    // The explicit return type matters: without it the lambda would return a copy of the list
    // instead of a reference to it.
    registry.AddView<std::vector<RecentFileItem>>(
        "RecentFiles", "std::vector<RecentFileItem>", [this]() -> const auto& { return Items(); });
    registry.AddView<std::vector<RecentFileItem>>(
        "StartRecentFiles", "std::vector<RecentFileItem>", [this]() -> const auto& { return StartItems(); });
    registry.AddComputed("HasRecentFiles", [this] { return BindingValue(HasRecentFiles()); });
    registry.AddComputed("HasStartRecentFiles", [this] { return BindingValue(HasStartRecentFiles()); });
}

void RecentFilesViewModel::Attach(std::shared_ptr<RecentFilesService> service) {
    // The old subscription is dropped before the old service, whose Changed event it belongs to,
    // is released. The closing Refresh shows the new service's files without waiting for its next
    // change, and a null service empties both lists.
    serviceChanged_.Reset();
    service_ = std::move(service);
    if (service_) serviceChanged_ = ScopedSubscription(service_->Changed, [this] { Refresh(); });
    Refresh();
}

void RecentFilesViewModel::Remember(const std::string& path) {
    if (service_) service_->Add(path);
}

void RecentFilesViewModel::Refresh() {
    items_.clear();
    startItems_.clear();
    const std::vector<std::string> pinned = service_ ? service_->PinnedEntries() : std::vector<std::string>();
    const std::vector<std::string> unpinned = service_ ? service_->UnpinnedEntries() : std::vector<std::string>();
    for (const std::string& path : pinned) {
        RecentFileItem item = FileItem(path, "OpenRecentFileCommand");
        item.IsPinned = true;
        item.Tag = "file";
        item.HasPinIcon = true;
        item.TogglePinCommand = "TogglePinRecentFileCommand";
        item.RemoveCommand = "RemoveRecentFileEntryCommand";
        items_.push_back(std::move(item));
    }
    if (!pinned.empty() && !unpinned.empty()) items_.push_back(RecentFileItem::CreateSeparator());
    for (const std::string& path : unpinned) {
        RecentFileItem item = FileItem(path, "OpenRecentFileCommand");
        item.Tag = "file";
        item.TogglePinCommand = "TogglePinRecentFileCommand";
        item.RemoveCommand = "RemoveRecentFileEntryCommand";
        items_.push_back(std::move(item));
    }
    // With 3 pinned and 2 unpinned files the menu gets 3 rows, a separator, 2 rows, a separator,
    // the disabled "Pin to Top" with the maximum, "Unpin from Top" and "Clear Recent Files". With
    // 1 pinned, "Pin to Top" is a submenu of the 2 unpinned files. An empty list adds nothing, not
    // even the clear item.
    if (!pinned.empty() || !unpinned.empty()) {
        items_.push_back(RecentFileItem::CreateSeparator());
        if (!unpinned.empty()) {
            if (pinned.size() < RecentFilesService::MaxPinned) {
                RecentFileItem pin = ActionItem("Pin to Top", true);
                pin.SubItems.emplace();
                for (const std::string& path : unpinned)
                    pin.SubItems->push_back(FileItem(path, "PinRecentFileCommand"));
                items_.push_back(std::move(pin));
            } else {
                RecentFileItem full = ActionItem(
                    "Pin to Top (Maximum " + std::to_string(RecentFilesService::MaxPinned) + " pinned)", true);
                full.IsEnabled = false;
                items_.push_back(std::move(full));
            }
        }
        if (!pinned.empty()) {
            RecentFileItem unpin = ActionItem("Unpin from Top", false);
            unpin.SubItems.emplace();
            for (const std::string& path : pinned) unpin.SubItems->push_back(FileItem(path, "UnpinRecentFileCommand"));
            items_.push_back(std::move(unpin));
        }
        RecentFileItem clear;
        clear.DisplayName = "Clear Recent Files";
        clear.Command = "ClearRecentFilesCommand";
        items_.push_back(std::move(clear));
    }
    OnPropertyChanged("RecentFiles");
    OnPropertyChanged("HasRecentFiles");
    // This list keeps the service's order, pinned files first, without separators or actions. It
    // is announced after it is filled, as the menu's list was.
    if (service_)
        for (const std::string& path : service_->Entries())
            startItems_.push_back(FileItem(path, "OpenRecentFileCommand"));
    OnPropertyChanged("StartRecentFiles");
    OnPropertyChanged("HasStartRecentFiles");
}

// The path is taken by value so that it lives in the coroutine's frame across each co_await,
// whatever happens to the caller's string.
Task<> RecentFilesViewModel::OpenRecentFile(std::string path) {
    if (IsNullOrWhiteSpace(path)) co_return;
    // Only a full path is looked for on disk: a bare name would resolve
    // against whatever the current folder happens to be.
    std::error_code ec;
    // With ec given, a path that cannot be examined counts as no regular file instead of throwing,
    // and the cached bytes are tried next.
    if (fs::path(path).is_absolute() && fs::is_regular_file(path, ec)) {
        co_await Context().OpenDocument(path);
        co_return;
    }
    const std::optional<std::vector<uint8_t>> cached = RecentFileCache::TryGet(path);
    EngineManager* engines = Context().Engines();
    if (!cached || !engines) {
        co_await RemoveRecentFileEntryWithConfirmation(path);
        co_return;
    }
    const std::string name = FileNameOf(path);
    try {
        auto service = engines->OpenFromBytesDetached(*cached, name);
        const PreparedPresentation presentation = service->PrepareFullPresentation();
        // The document is adopted after its presentation has been published; if that fails, the
        // user is offered the entry's removal. An exception while opening leaves the entry in the
        // list and is reported in the status line.
        if (!service->PublishPreparedPresentation(presentation)) {
            co_await RemoveRecentFileEntryWithConfirmation(path);
            co_return;
        }
        // Titled by the file name, but without a path: its file is gone, so
        // the next save asks where the document goes.
        service->SetDocumentName(name);
        Context().AdoptDocument(service, std::make_shared<DocumentViewModel>(service, std::nullopt));
        // Moves an unpinned entry to the head of its block; a pinned one stays where it is.
        if (service_) service_->Add(path);
        SetStatusMessage(I18n::T("Code.Status.OpenedRecent0", name));
    } catch (const std::exception& error) {
        SetStatusMessage(I18n::T("Code.Status.FailedToOpenCachedRecentFile0", I18n::Text(error.what())));
    }
}

Task<> RecentFilesViewModel::RemoveRecentFileEntryWithConfirmation(std::string path) {
    IFileCommandHost* fileHost = Context().FileHost();
    // Without a dialog nobody can agree to the removal, so the entry stays.
    if (!fileHost || !fileHost->HasDialogHost()) {
        SetStatusMessage("Recent file no longer exists; needs a dialog host to confirm removal");
        co_return;
    }
    // The view model may be gone by the time the user answers. The flag is fetched before the wait
    // and shared with this coroutine, so it can still be read afterwards, and it must be checked
    // before any member is used.
    const std::shared_ptr<const bool> alive = Context().Alive();
    const bool confirmed = co_await fileHost->ConfirmRemove("The file could not be found:\n" + path +
                                                            "\n\nRemove it from the Recent Files list?");
    if (!*alive) co_return;
    if (confirmed) {
        if (service_) service_->Remove(path);
        SetStatusMessage("Removed from the recent files list");
    } else {
        SetStatusMessage("Kept in the recent files list");
    }
}

void RecentFilesViewModel::PinRecentFile(const std::string& path) {
    if (IsNullOrWhiteSpace(path) || !service_) return;
    // Pin also returns true for a file that is already pinned, which gets the same message.
    if (service_->Pin(path)) {
        SetStatusMessage(I18n::T("Code.Status.Pinned0ToTop", FileNameOf(path)));
    } else {
        SetStatusMessage(
            I18n::T("Code.Status.MaximumOf0FilesCanBePinned", std::to_string(RecentFilesService::MaxPinned)));
    }
}

void RecentFilesViewModel::UnpinRecentFile(const std::string& path) {
    if (IsNullOrWhiteSpace(path) || !service_) return;
    if (service_->Unpin(path)) SetStatusMessage(I18n::T("Code.Status.Unpinned0", FileNameOf(path)));
}

void RecentFilesViewModel::TogglePinRecentFile(const std::string& path) {
    if (IsNullOrWhiteSpace(path) || !service_) return;
    // Goes through this class's own methods rather than the service's TogglePin, so that the
    // matching status message is set.
    if (service_->IsPinned(path)) {
        UnpinRecentFile(path);
    } else {
        PinRecentFile(path);
    }
}

void RecentFilesViewModel::RemoveRecentFileEntry(const std::string& path) {
    if (IsNullOrWhiteSpace(path) || !service_) return;
    // The service drops the cached bytes as well, so the file can no longer be reopened from them.
    service_->Remove(path);
    SetStatusMessage(I18n::T("Code.Status.Removed0FromRecentFiles", FileNameOf(path)));
}

Task<> RecentFilesViewModel::ClearRecentFiles() {
    IFileCommandHost* fileHost = Context().FileHost();
    // Unlike the removal of a missing file, clearing goes ahead when there is no dialog to ask
    // with.
    if (!fileHost || !fileHost->HasDialogHost()) {
        ClearRecentFilesWithoutConfirmation();
        co_return;
    }
    const std::shared_ptr<const bool> alive = Context().Alive();
    const bool confirmed = co_await fileHost->ConfirmRemove("Clear all recent file entries?");
    if (!*alive) co_return;
    if (confirmed) {
        ClearRecentFilesWithoutConfirmation();
    } else {
        SetStatusMessage("Recent files kept");
    }
}

void RecentFilesViewModel::ClearRecentFilesWithoutConfirmation() {
    // Pinned files survive, so the menu is empty afterwards only if nothing was pinned. The cached
    // bytes of the removed files go too.
    if (service_) service_->RemoveUnpinned();
    SetStatusMessage("Recent files cleared");
}

}  // namespace zamo
