#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Event.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/tools/RecentToolsService.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolSnapshot.h"

namespace zamo {

class IBrushSettings;
class IPalette;
class ToolsViewModel;

#define ZAMO_RECENT_TOOLS_COMMANDS(C)                                                      \
    C(RelayCommand<std::string>, RestoreRecentToolCommand, RestoreRecentTool, nullptr)     \
    C(RelayCommand<std::string>, TogglePinRecentToolCommand, TogglePinRecentTool, nullptr) \
    C(RelayCommand<std::string>, RemoveRecentToolCommand, RemoveRecentTool, nullptr)

// The recent tools: snapshots of a tool with its brush card or own size and
// opacity and the two colours, recorded as the tools are used, pinned,
// removed and restored. It uses the brush (IBrushSettings) and the colours
// (IPalette).
class RecentToolsViewModel final : public FeatureViewModel {
public:
    RecentToolsViewModel(EditorContext& context, ToolsViewModel& tools) : FeatureViewModel(context), tools_(tools) {}

    ZAMO_COMMAND_PROPERTIES(ZAMO_RECENT_TOOLS_COMMANDS, RecentToolsViewModel)

public:
    void Register(BindingRegistry& registry) override;

    // Follows the service's list (the application passes the one on
    // "recent-tools.json" in the configuration folder); null detaches.
    void AttachRecentTools(std::shared_ptr<RecentToolsService> service);
    const std::vector<ToolSnapshot>& RecentTools() const { return recentToolChips_; }
    ToolSnapshot CaptureRecentToolSnapshot() const;
    ToolSnapshot BuildSnapshot(ToolKind tool, std::string label, SnapshotPayload payload) const;
    void RecordRecentTool();
    // Re-selects the snapshot's tool, brush card and settings and its colours.
    void RestoreRecentTool(const std::string& id);
    void TogglePinRecentTool(const std::string& id);
    void RemoveRecentTool(const std::string& id);
    void RefreshRecentToolChips();
    // A percentage as the fraction a snapshot keeps, 0 to `high`; anything
    // not finite is 0.
    static float SnapshotFraction(double percent, float high);

private:
    IBrushSettings& Brush() const;
    IPalette& Palette() const;

    ToolsViewModel& tools_;
    std::shared_ptr<RecentToolsService> recentTools_;
    ScopedSubscription recentToolsChanged_;
    std::vector<ToolSnapshot> recentToolChips_;
};

}  // namespace zamo
