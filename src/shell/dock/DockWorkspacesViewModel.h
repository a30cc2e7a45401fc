#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/dock/ZamoDockFactory.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class DockViewModel;

#define ZAMO_DOCK_WORKSPACES_COMMANDS(C)                                                     \
    C(RelayCommand<>, ApplyDefaultWorkspaceCommand, ApplyDefaultWorkspace, nullptr)          \
    C(RelayCommand<>, ApplyPaintingWorkspaceCommand, ApplyPaintingWorkspace, nullptr)        \
    C(RelayCommand<>, ApplyLayersWorkspaceCommand, ApplyLayersWorkspace, nullptr)            \
    C(RelayCommand<>, ApplyCompactWorkspaceCommand, ApplyCompactWorkspace, nullptr)          \
    C(RelayCommand<std::string>, ApplyWorkspacePresetCommand, ApplyWorkspacePreset, nullptr) \
    C(AsyncRelayCommand<>, SaveWorkspacePresetAsCommand, SaveWorkspacePresetAs, nullptr)     \
    C(RelayCommand<std::string>, DeleteWorkspacePresetCommand, DeleteWorkspacePreset, nullptr)

// The dock's workspaces: the four built-in arrangements and the presets the
// user saves, applies and deletes (kept by the dock factory's layout
// settings). Applying one moves the panels through the dock.
class DockWorkspacesViewModel final : public FeatureViewModel {
public:
    DockWorkspacesViewModel(EditorContext& context, DockViewModel& dock);

    ZAMO_COMMAND_PROPERTIES(ZAMO_DOCK_WORKSPACES_COMMANDS, DockWorkspacesViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Asks for a preset name (suggested, taken names) and completes with it,
    // or with none when cancelled; unset where there is no dialog host.
    std::function<Task<std::optional<std::string>>(std::string, std::vector<std::string>)> WorkspacePresetNamePrompt;

    void ApplyDefaultWorkspace();
    void ApplyPaintingWorkspace();
    void ApplyLayersWorkspace();
    void ApplyCompactWorkspace();
    std::vector<std::string> GetWorkspacePresetNames() const;
    std::vector<std::string> GetDeletableWorkspacePresetNames() const;
    std::optional<ZoneMap> GetWorkspacePresetZones(std::string_view name) const;
    void ApplyWorkspacePreset(const std::string& name);
    bool SaveWorkspacePreset(std::string_view name);
    Task<> SaveWorkspacePresetAs();
    void DeleteWorkspacePreset(const std::string& name);
    static std::string SuggestWorkspacePresetName(const std::vector<std::string>& existing);
    // The refusal the preset name dialog shows, or "" for an acceptable name.
    static std::string ValidateWorkspacePresetName(std::string_view name, const std::vector<std::string>& taken);

private:
    void ApplyZones(std::initializer_list<std::pair<std::string_view, std::string_view>> zones);

    DockViewModel& dock_;
};

}  // namespace zamo
