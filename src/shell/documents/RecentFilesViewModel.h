#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Event.h"
#include "shell/documents/RecentFileItem.h"
#include "shell/main/FeatureViewModel.h"

namespace zamo {

class RecentFilesService;

// The commands of the recent files (File > Open Recent and the start surface).
#define ZAMO_RECENT_FILES_COMMANDS(C)                                                          \
    C(AsyncRelayCommand<std::string>, OpenRecentFileCommand, OpenRecentFile, nullptr)          \
    C(RelayCommand<std::string>, PinRecentFileCommand, PinRecentFile, nullptr)                 \
    C(RelayCommand<std::string>, UnpinRecentFileCommand, UnpinRecentFile, nullptr)             \
    C(RelayCommand<std::string>, TogglePinRecentFileCommand, TogglePinRecentFile, nullptr)     \
    C(RelayCommand<std::string>, RemoveRecentFileEntryCommand, RemoveRecentFileEntry, nullptr) \
    C(AsyncRelayCommand<>, ClearRecentFilesCommand, ClearRecentFiles, nullptr)

// The recent files: the list the settings store keeps, the Open Recent
// submenu and the start surface built from it, pinning and removal.
class RecentFilesViewModel final : public FeatureViewModel {
public:
    explicit RecentFilesViewModel(EditorContext& context);
    ~RecentFilesViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_RECENT_FILES_COMMANDS, RecentFilesViewModel)

public:
    void Register(BindingRegistry& registry) override;
    void Detach() override { serviceChanged_.Reset(); }

    // Follows the service's list (the application passes the one in the
    // settings store); null detaches.
    void Attach(std::shared_ptr<RecentFilesService> service);
    RecentFilesService* List() const { return service_.get(); }
    // Puts a file just opened or saved first in the list.
    void Remember(const std::string& path);

    // The submenu's items and the start surface's list, rebuilt on every
    // change of the list ("RecentFiles" and "StartRecentFiles" announce it).
    const std::vector<RecentFileItem>& Items() const { return items_; }
    const std::vector<RecentFileItem>& StartItems() const { return startItems_; }
    bool HasRecentFiles() const { return !items_.empty(); }
    bool HasStartRecentFiles() const { return !startItems_.empty(); }
    void Refresh();

    // Opens the file, or its cached bytes when it is gone; with neither,
    // asks whether to drop the entry.
    Task<> OpenRecentFile(std::string path);
    void PinRecentFile(const std::string& path);
    void UnpinRecentFile(const std::string& path);
    void TogglePinRecentFile(const std::string& path);
    void RemoveRecentFileEntry(const std::string& path);
    Task<> RemoveRecentFileEntryWithConfirmation(std::string path);
    Task<> ClearRecentFiles();
    void ClearRecentFilesWithoutConfirmation();

private:
    std::shared_ptr<RecentFilesService> service_;
    ScopedSubscription serviceChanged_;
    std::vector<RecentFileItem> items_;
    std::vector<RecentFileItem> startItems_;
};

}  // namespace zamo
