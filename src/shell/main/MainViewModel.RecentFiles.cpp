/*
 * Builds the recent files menu and the start list from an attached service, and carries out the
 * commands their items name. The pin, remove and clear handlers change the service without
 * touching the item lists; its Changed subscription leads back to RefreshRecentFiles, which
 * rebuilds both lists. Opening a path tries the file on disk first, then the cached bytes, and
 * finally offers to drop the entry. Handlers that wait for a dialog hold on to alive_ and test it
 * before they use the view model again.
 */
#include <filesystem>

#include "core/Unicode.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"

namespace zamo {

namespace fs = std::filesystem;

namespace {

// Accepts both separators whatever the platform: "C:\art/cat.png" gives "cat.png". A path without
// a separator comes back whole, and one ending in a separator gives an empty name.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The display name is shortened, but the command receives the full path, so two files of the same
// name in different folders stay distinct.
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

// The old subscription goes before the service is replaced, so the previous service can't call
// back in here any more. A null service is allowed and leaves both lists empty.
void MainViewModel::AttachRecentFiles(std::shared_ptr<RecentFilesService> service) {
    recentFilesChanged_.Reset();
    recentFiles_ = std::move(service);
    if (recentFiles_) recentFilesChanged_ = ScopedSubscription(recentFiles_->Changed, [this] { RefreshRecentFiles(); });
    RefreshRecentFiles();
}

// The menu is laid out as pinned files, a separator, unpinned files, a separator and then the
// actions. With two pinned and three unpinned files that makes 2 + 1 + 3 + 1 rows, followed by
// pin, unpin and clear.
void MainViewModel::RefreshRecentFiles() {
    recentFileItems_.clear();
    startRecentFileItems_.clear();
    const std::vector<std::string> pinned = recentFiles_ ? recentFiles_->PinnedEntries() : std::vector<std::string>();
    const std::vector<std::string> unpinned =
        recentFiles_ ? recentFiles_->UnpinnedEntries() : std::vector<std::string>();
    for (const std::string& path : pinned) {
        RecentFileItem item = FileItem(path, "OpenRecentFileCommand");
        item.IsPinned = true;
        item.Tag = "file";
        item.HasPinIcon = true;
        item.TogglePinCommand = "TogglePinRecentFileCommand";
        item.RemoveCommand = "RemoveRecentFileEntryCommand";
        recentFileItems_.push_back(std::move(item));
    }
    // Needed only between two non-empty groups; otherwise the menu would open with a separator or
    // show two in a row.
    if (!pinned.empty() && !unpinned.empty()) recentFileItems_.push_back(RecentFileItem::CreateSeparator());
    for (const std::string& path : unpinned) {
        RecentFileItem item = FileItem(path, "OpenRecentFileCommand");
        item.Tag = "file";
        item.TogglePinCommand = "TogglePinRecentFileCommand";
        item.RemoveCommand = "RemoveRecentFileEntryCommand";
        recentFileItems_.push_back(std::move(item));
    }
    // Without entries there are no actions either, so the item list stays completely empty.
    if (!pinned.empty() || !unpinned.empty()) {
        recentFileItems_.push_back(RecentFileItem::CreateSeparator());
        if (!unpinned.empty()) {
            // At the limit the submenu gives way to a disabled row that states the maximum, so no
            // pin can be picked that the service would have to refuse.
            if (pinned.size() < RecentFilesService::MaxPinned) {
                RecentFileItem pin = ActionItem("Pin to Top", true);
                pin.SubItems.emplace();
                for (const std::string& path : unpinned)
                    pin.SubItems->push_back(FileItem(path, "PinRecentFileCommand"));
                recentFileItems_.push_back(std::move(pin));
            } else {
                RecentFileItem full = ActionItem(
                    "Pin to Top (Maximum " + std::to_string(RecentFilesService::MaxPinned) + " pinned)", true);
                full.IsEnabled = false;
                recentFileItems_.push_back(std::move(full));
            }
        }
        if (!pinned.empty()) {
            RecentFileItem unpin = ActionItem("Unpin from Top", false);
            unpin.SubItems.emplace();
            for (const std::string& path : pinned) unpin.SubItems->push_back(FileItem(path, "UnpinRecentFileCommand"));
            recentFileItems_.push_back(std::move(unpin));
        }
        RecentFileItem clear;
        clear.DisplayName = "Clear Recent Files";
        clear.Command = "ClearRecentFilesCommand";
        recentFileItems_.push_back(std::move(clear));
    }
    OnPropertyChanged("RecentFiles");
    OnPropertyChanged("HasRecentFiles");
    // The start list takes the service's entries in the order it returns them, without separators,
    // actions or pin state.
    if (recentFiles_)
        for (const std::string& path : recentFiles_->Entries())
            startRecentFileItems_.push_back(FileItem(path, "OpenRecentFileCommand"));
    OnPropertyChanged("StartRecentFiles");
    OnPropertyChanged("HasStartRecentFiles");
}

// The path is taken by value because the coroutine outlives the call: a reference could dangle
// after the first suspension, for instance when a refresh rebuilds the item it came from.
Task<> MainViewModel::OpenRecentFile(std::string path) {
    if (IsNullOrWhiteSpace(path)) co_return;
    // Only a full path is looked for on disk: a bare name would resolve
    // against whatever the current folder happens to be.
    std::error_code ec;
    // With the error_code overload a failing lookup, such as an unreachable drive, counts as "not
    // a file" and falls through to the cache instead of throwing.
    if (fs::path(path).is_absolute() && fs::is_regular_file(path, ec)) {
        co_await OpenDocumentAsync(path);
        co_return;
    }
    // The cached bytes can only be opened through the engine manager, so lacking either one ends
    // in the offer to remove the entry.
    const std::optional<std::vector<uint8_t>> cached = RecentFileCache::TryGet(path);
    if (!cached || !engines_) {
        co_await RemoveRecentFileEntryWithConfirmation(path);
        co_return;
    }
    const std::string name = FileNameOf(path);
    try {
        auto service = engines_->OpenFromBytesDetached(*cached, name);
        const PreparedPresentation presentation = service->PrepareFullPresentation();
        // The document is registered only after its first presentation was published; a refusal
        // here is treated like a missing file and adds no tab.
        if (!service->PublishPreparedPresentation(presentation)) {
            co_await RemoveRecentFileEntryWithConfirmation(path);
            co_return;
        }
        // Titled by the file name, but without a path: its file is gone, so
        // the next save asks where the document goes.
        service->ApplySilently([&name](Engine& e) { e.MutableDocument().Name = name; });
        RegisterPreparedDocument(service, std::make_shared<DocumentViewModel>(service, std::nullopt));
        // Adding the path again records this opening even though the file itself was not found.
        if (recentFiles_) recentFiles_->Add(path);
        SetStatusMessage("Opened recent " + name);
    } catch (const std::exception& error) {
        SetStatusMessage("Failed to open cached recent file: " + std::string(error.what()));
    }
}

// Without a dialog host the entry is kept and only a status message is shown, since nobody can
// confirm the removal.
Task<> MainViewModel::RemoveRecentFileEntryWithConfirmation(std::string path) {
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        SetStatusMessage("Recent file no longer exists; needs a dialog host to confirm removal");
        co_return;
    }
    // The coroutine keeps its own reference to the flag, so the flag can still be read after the
    // view model is gone. The test has to follow the co_await directly, before any member is used.
    const std::shared_ptr<bool> alive = alive_;
    const bool confirmed = co_await fileHost_->ConfirmRemove("The file could not be found:\n" + path +
                                                             "\n\nRemove it from the Recent Files list?");
    if (!*alive) co_return;
    if (confirmed) {
        if (recentFiles_) recentFiles_->Remove(path);
        SetStatusMessage("Removed from the recent files list");
    } else {
        SetStatusMessage("Kept in the recent files list");
    }
}

void MainViewModel::PinRecentFile(const std::string& path) {
    if (IsNullOrWhiteSpace(path) || !recentFiles_) return;
    // A false result from Pin is always reported as the limit being reached.
    if (recentFiles_->Pin(path)) {
        SetStatusMessage("Pinned '" + FileNameOf(path) + "' to top");
    } else {
        SetStatusMessage("Maximum of " + std::to_string(RecentFilesService::MaxPinned) + " files can be pinned");
    }
}

void MainViewModel::UnpinRecentFile(const std::string& path) {
    if (IsNullOrWhiteSpace(path) || !recentFiles_) return;
    // Unpin returning false leaves the status line as it was.
    if (recentFiles_->Unpin(path)) SetStatusMessage("Unpinned '" + FileNameOf(path) + "'");
}

// Delegates to the two handlers above, so the limit and the messages are the same as for the
// explicit commands.
void MainViewModel::TogglePinRecentFile(const std::string& path) {
    if (IsNullOrWhiteSpace(path) || !recentFiles_) return;
    if (recentFiles_->IsPinned(path)) {
        UnpinRecentFile(path);
    } else {
        PinRecentFile(path);
    }
}

void MainViewModel::RemoveRecentFileEntry(const std::string& path) {
    if (IsNullOrWhiteSpace(path) || !recentFiles_) return;
    recentFiles_->Remove(path);
    SetStatusMessage("Removed '" + FileNameOf(path) + "' from recent files");
}

// Where no dialog can be shown the list is cleared at once, unlike the removal of a missing file,
// which then keeps its entry.
Task<> MainViewModel::ClearRecentFiles() {
    if (!fileHost_ || !fileHost_->HasDialogHost()) {
        ClearRecentFilesWithoutConfirmation();
        co_return;
    }
    const std::shared_ptr<bool> alive = alive_;
    const bool confirmed = co_await fileHost_->ConfirmRemove("Clear all recent file entries?");
    if (!*alive) co_return;
    if (confirmed) {
        ClearRecentFilesWithoutConfirmation();
    } else {
        SetStatusMessage("Recent files kept");
    }
}

void MainViewModel::ClearRecentFilesWithoutConfirmation() {
    // Pinned entries survive a clear; they leave the list only by being unpinned or removed one by
    // one.
    if (recentFiles_) recentFiles_->RemoveUnpinned();
    SetStatusMessage("Recent files cleared");
}

}  // namespace zamo
