#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Event.h"
#include "shell/dock/FloatingPanelHost.h"
#include "shell/dock/IPanelDock.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/AsyncRelayCommand.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"

namespace zamo {

// The dock factory that the dock feature owns.
using DockFactoryPtr = ZamoDockFactory*;

// The dock's panel zones, slot tabs and collapse flags, the dock drag, the
// toolbox column, full screen, and the dock tree itself, one row each.
#define ZAMO_DOCK_PROPERTIES(P)                                                                     \
    P(std::string, BrushesZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)                \
    P(std::string, FiltersZone, std::string("Hidden"), NoHook, OnZoneOrTabChanged)                  \
    P(std::string, ToolSettingsZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)           \
    P(std::string, PropertiesZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)             \
    P(std::string, ColorZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)                  \
    P(std::string, LayersZone, std::string("RightBottom"), NoHook, OnZoneOrTabChanged)              \
    P(std::string, HistoryZone, std::string("RightBottom"), NoHook, OnZoneOrTabChanged)             \
    P(std::string, NavigatorZone, std::string("RightTop"), NoHook, OnZoneOrTabChanged)              \
    P(std::string, PathsZone, std::string("RightBottom"), NoHook, NoAction)                         \
    P(std::string, SlicesZone, std::string("RightBottom"), NoHook, NoAction)                        \
    P(std::string, ResourcesZone, std::string("RightBottom"), NoHook, NoAction)                     \
    P(std::string, TimelineZone, std::string("Hidden"), NoHook, NoAction)                           \
    P(std::string, Left1TopActivePanel, std::string("Brushes"), NoHook, OnZoneOrTabChanged)         \
    P(std::string, Left1BottomActivePanel, std::string("ToolSettings"), NoHook, OnZoneOrTabChanged) \
    P(std::string, Left2TopActivePanel, std::string("ToolSettings"), NoHook, OnZoneOrTabChanged)    \
    P(std::string, Left2BottomActivePanel, std::string("Properties"), NoHook, OnZoneOrTabChanged)   \
    P(std::string, RightTopActivePanel, std::string("Color"), NoHook, OnZoneOrTabChanged)           \
    P(std::string, RightBottomActivePanel, std::string("Layers"), NoHook, OnZoneOrTabChanged)       \
    P(bool, IsLeft1TopCollapsed, false, NoHook, NoAction)                                           \
    P(bool, IsLeft1BottomCollapsed, false, NoHook, NoAction)                                        \
    P(bool, IsLeft2TopCollapsed, false, NoHook, NoAction)                                           \
    P(bool, IsLeft2BottomCollapsed, false, NoHook, NoAction)                                        \
    P(bool, IsRightTopCollapsed, false, NoHook, NoAction)                                           \
    P(bool, IsRightBottomCollapsed, false, NoHook, NoAction)                                        \
    P(bool, IsDockDragging, false, NoHook, NoAction)                                                \
    P(std::string, DraggingPanelName, std::string(), NoHook, NoAction)                              \
    P(std::string, DraggingPanelTitle, std::string(), NoHook, NoAction)                             \
    P(std::string, HoveredDropZone, std::string(), NoHook, NoAction)                                \
    P(std::string, HoveredDropZoneTitle, std::string(), NoHook, NoAction)                           \
    P(double, DragPointerX, 0.0, NoHook, NoAction)                                                  \
    P(double, DragPointerY, 0.0, NoHook, NoAction)                                                  \
    P(double, DropPreviewX, 0.0, NoHook, NoAction)                                                  \
    P(double, DropPreviewY, 0.0, NoHook, NoAction)                                                  \
    P(double, DropPreviewWidth, 0.0, NoHook, NoAction)                                              \
    P(double, DropPreviewHeight, 0.0, NoHook, NoAction)                                             \
    P(bool, IsDropPreviewVisible, false, NoHook, NoAction)                                          \
    P(bool, IsToolboxExpanded, true, OnIsToolboxExpandedChanged, NoAction)                          \
    P(bool, IsToolboxPanelVisible, true, NoHook, NoAction)                                          \
    P(bool, IsFullScreenActive, false, OnIsFullScreenActiveChanged, NoAction)                       \
    P(DockFactoryPtr, Factory, nullptr, NoHook, NoAction)                                           \
    P(std::shared_ptr<RootDock>, Layout, nullptr, NoHook, NoAction)

#define ZAMO_DOCK_COMMANDS(C)                                                                  \
    C(RelayCommand<std::string>, TogglePanelCommand, TogglePanel, nullptr)                     \
    C(RelayCommand<std::string>, MovePanelCommand, MovePanel, nullptr)                         \
    C(RelayCommand<std::string>, CyclePanelCommand, CyclePanel, nullptr)                       \
    C(RelayCommand<std::string>, SelectSlotTabCommand, SelectSlotTab, nullptr)                 \
    C(RelayCommand<std::string>, ToggleSlotCollapseCommand, ToggleSlotCollapse, nullptr)       \
    C(RelayCommand<std::string>, FloatPanelCommand, FloatPanel, nullptr)                       \
    C(RelayCommand<std::string>, DockPanelBackCommand, DockPanelBack, nullptr)                 \
    C(RelayCommand<>, FloatBrushesCommand, FloatBrushes, nullptr)                              \
    C(RelayCommand<>, FloatToolSettingsCommand, FloatToolSettings, nullptr)                    \
    C(RelayCommand<>, FloatPropertiesCommand, FloatProperties, nullptr)                        \
    C(RelayCommand<>, FloatFiltersCommand, FloatFilters, nullptr)                              \
    C(RelayCommand<>, FloatColorPaletteCommand, FloatColorPalette, nullptr)                    \
    C(RelayCommand<>, FloatLayersCommand, FloatLayers, nullptr)                                \
    C(RelayCommand<>, FloatHistoryCommand, FloatHistory, nullptr)                              \
    C(RelayCommand<>, SwapLeftPanelsCommand, SwapLeftPanels, nullptr)                          \
    C(RelayCommand<std::string>, MoveActiveSlotCommand, MoveActiveSlot, nullptr)               \
    C(RelayCommand<std::string>, FloatActiveSlotCommand, FloatActiveSlot, nullptr)             \
    C(RelayCommand<std::string>, CloseActiveSlotCommand, CloseActiveSlot, nullptr)             \
    C(RelayCommand<std::string>, CycleActiveSlotCommand, CycleActiveSlot, nullptr)             \
    C(RelayCommand<>, ToggleSidePanelsCommand, ToggleSidePanels, nullptr)                      \
    C(RelayCommand<>, ToggleAllPanelsCommand, ToggleAllPanels, nullptr)                        \
    C(RelayCommand<>, ToggleBrushesPanelCommand, ToggleBrushesPanel, nullptr)                  \
    C(RelayCommand<>, ToggleToolSettingsPanelCommand, ToggleToolSettingsPanel, nullptr)        \
    C(RelayCommand<>, ToggleFiltersPanelCommand, ToggleFiltersPanel, nullptr)                  \
    C(RelayCommand<>, TogglePropertiesPanelCommand, TogglePropertiesPanel, nullptr)            \
    C(RelayCommand<>, ToggleColorPaletteCommand, ToggleColorPalette, nullptr)                  \
    C(RelayCommand<>, ToggleLayersCommand, ToggleLayers, nullptr)                              \
    C(RelayCommand<>, ToggleHistoryCommand, ToggleHistory, nullptr)                            \
    C(RelayCommand<>, ToggleNavigatorCommand, ToggleNavigator, nullptr)                        \
    C(RelayCommand<>, TogglePathsCommand, TogglePaths, nullptr)                                \
    C(RelayCommand<>, ToggleSlicesCommand, ToggleSlices, nullptr)                              \
    C(RelayCommand<>, ToggleResourcesCommand, ToggleResources, nullptr)                        \
    C(RelayCommand<>, ToggleTimelineCommand, ToggleTimeline, nullptr)                          \
    C(RelayCommand<>, ApplyDefaultWorkspaceCommand, ApplyDefaultWorkspace, nullptr)            \
    C(RelayCommand<>, ApplyPaintingWorkspaceCommand, ApplyPaintingWorkspace, nullptr)          \
    C(RelayCommand<>, ApplyLayersWorkspaceCommand, ApplyLayersWorkspace, nullptr)              \
    C(RelayCommand<>, ApplyCompactWorkspaceCommand, ApplyCompactWorkspace, nullptr)            \
    C(RelayCommand<std::string>, ApplyWorkspacePresetCommand, ApplyWorkspacePreset, nullptr)   \
    C(AsyncRelayCommand<>, SaveWorkspacePresetAsCommand, SaveWorkspacePresetAs, nullptr)       \
    C(RelayCommand<std::string>, DeleteWorkspacePresetCommand, DeleteWorkspacePreset, nullptr) \
    C(RelayCommand<>, ToggleFullScreenCommand, ToggleFullScreen, nullptr)                      \
    C(RelayCommand<>, ToggleToolboxExpandedCommand, ToggleToolboxExpanded, nullptr)

// The docking workspace: where each panel is (a side slot, floating or
// hidden), each slot's active tab and fold, the drag of a panel tab, the
// floating panel windows, the workspace presets, the panel-hiding shortcuts,
// full screen and the toolbox column. It owns the dock tree the window shows
// and answers the dock's questions about its owner. It offers itself as
// IPanelDock; the toolbox's colour squares follow the view's density
// (ICanvasView).
class DockViewModel final : public FeatureViewModel, public IDockOwner, public IPanelDock {
public:
    explicit DockViewModel(EditorContext& context);
    ~DockViewModel() override;

    ZAMO_REGISTERED_PROPERTIES(ZAMO_DOCK_PROPERTIES)
    ZAMO_COMMAND_PROPERTIES(ZAMO_DOCK_COMMANDS, DockViewModel)

public:
    void Register(BindingRegistry& registry) override;
    // Builds the dock from the saved layout and brings the zones into line
    // with it; the status line shows what the load left out.
    void CreateDock();
    // The status line, for the views that report through this feature.
    using FeatureViewModel::SetStatusMessage;

    ZamoDockFactory* DockFactory() const override { return dockFactory_.get(); }
    const std::shared_ptr<RootDock>& DockLayout() const { return Layout(); }
    // Where panels float (set by the window that hosts the workspace).
    IFloatingPanelHost* FloatingPanelHost = nullptr;
    // Asks for a preset name (suggested, taken names) and completes with it,
    // or with none when cancelled; unset where there is no dialog host.
    std::function<Task<std::optional<std::string>>(std::string, std::vector<std::string>)> WorkspacePresetNamePrompt;
    // Raised for a document tab closed from the dock and for a document tab
    // the dock switched to.
    Event<DocumentDockable&> DocumentCloseRequested;
    Event<DocumentDockable&> DocumentActivated;

    static constexpr std::array<std::string_view, 8> ZoneProjectedPanels = {
        "Brushes", "Filters", "ToolSettings", "Properties", "Color", "Layers", "History", "Navigator"};
    static constexpr std::array<std::string_view, 6> Slots = {"Left1Top",    "Left1Bottom", "Left2Top",
                                                              "Left2Bottom", "RightTop",    "RightBottom"};

    // ---- Zones and slots ----
    std::string GetPanelZone(std::string_view panelName) const;
    void SetPanelZone(std::string_view panelName, std::string_view zone) override;
    static std::string GetDefaultZone(std::string_view panelName);
    static std::string GetRestoreZone(std::string_view panelName);
    static std::string GetNextZone(std::string_view currentZone);
    std::string GetPanelTitle(std::string_view panelName) const;
    std::string FormatZoneName(std::string_view zone) const;
    std::vector<std::string> GetPanelsInSlot(std::string_view slot) const;
    std::string EnsureSlot(std::string_view slot, std::string_view currentActive) const;
    ZoneMap GetCurrentDockZones() const;
    std::shared_ptr<IFloatingPanelWindow> GetFloatingWindow(std::string_view key) const;
    // The computed Has/Show properties, by slot and panel id.
    bool HasSlotPanel(std::string_view slot, std::string_view panel) const;
    bool HasSlot(std::string_view slot) const;
    bool ShowSlotPanel(std::string_view slot, std::string_view panel) const;
    bool IsLeftCol1Visible() const { return HasSlot("Left1Top") || HasSlot("Left1Bottom"); }
    bool IsLeftCol2Visible() const { return HasSlot("Left2Top") || HasSlot("Left2Bottom"); }
    bool IsRightColVisible() const { return HasSlot("RightTop") || HasSlot("RightBottom"); }
    bool IsPanelVisible(std::string_view panel) const override { return GetPanelZone(panel) != "Hidden"; }
    void EnsureSlotActivePanels();
    void NotifyAllDockProperties();
    void AdoptPanelZonesFromFactory();

    // ---- Panel commands ----
    void TogglePanel(const std::string& panelName) override;
    void MovePanel(const std::string& parameter);
    void CyclePanel(const std::string& panelName);
    void SelectSlotTab(const std::string& parameter);
    void ToggleSlotCollapse(const std::string& slot);
    void FloatPanel(const std::string& panelName);
    void DockPanelBack(const std::string& panelName);
    void SwapLeftPanels();
    void MoveActiveSlot(const std::string& parameter);
    void FloatActiveSlot(const std::string& slot);
    void CloseActiveSlot(const std::string& slot);
    void CycleActiveSlot(const std::string& slot);
    void ActivatePanel(std::string_view panelName) override;
    void FloatLayerStyle() override;
    // Closes the layer style's floating window when it is shown.
    void CloseLayerStyleFloatingWindow() override;
    // Opens the windows of panels that were floating when the layout was saved.
    void ReopenFloatingPanels();
    // The panel toggles of the menus and keys: a panel behind another tab of
    // its pane comes to the front, one in front hides, and a hidden one comes
    // back where it was, in front.
    void ShowOrHidePanel(const std::string& panelName);
    void ToggleBrushesPanel() { ShowOrHidePanel("Brushes"); }
    void ToggleToolSettingsPanel() { ShowOrHidePanel("ToolSettings"); }
    void ToggleFiltersPanel() { ShowOrHidePanel("Filters"); }
    void TogglePropertiesPanel() { ShowOrHidePanel("Properties"); }
    void ToggleColorPalette() { ShowOrHidePanel("Color"); }
    void ToggleLayers() { ShowOrHidePanel("Layers"); }
    void ToggleHistory() { ShowOrHidePanel("History"); }
    void ToggleNavigator() { ShowOrHidePanel("Navigator"); }
    void TogglePaths() { ShowOrHidePanel("Paths"); }
    void ToggleSlices() { ShowOrHidePanel("Slices"); }
    void ToggleResources() { ShowOrHidePanel("Resources"); }
    void ToggleTimeline() { ShowOrHidePanel("Timeline"); }
    void FloatBrushes() { FloatPanel("Brushes"); }
    void FloatToolSettings() { FloatPanel("ToolSettings"); }
    void FloatProperties() { FloatPanel("Properties"); }
    void FloatFilters() { FloatPanel("Filters"); }
    void FloatColorPalette() { FloatPanel("Color"); }
    void FloatLayers() { FloatPanel("Layers"); }
    void FloatHistory() { FloatPanel("History"); }

    // ---- Dock drags ----
    void StartDockDrag(std::string_view panelName, double startX, double startY);
    void UpdateDockDrag(double cursorX, double cursorY, std::string_view targetZone, std::string_view zoneTitle,
                        double previewX, double previewY, double previewW, double previewH);
    void EndDockDrag(bool commit);

    // ---- Hiding the panels (Tab, Shift+Tab, full screen) ----
    void ToggleSidePanels();
    void ToggleAllPanels();
    void HideSidePanelsForShortcut();
    void RestoreSidePanelsForShortcut();
    bool ArePanelsHiddenByShortcut() const { return shortcutHiddenZones_.has_value(); }
    void ToggleFullScreen() { SetIsFullScreenActive(!IsFullScreenActive()); }

    // ---- The toolbox column: its fold, width and colour squares ----
    void ToggleToolboxExpanded() { SetIsToolboxExpanded(!IsToolboxExpanded()); }
    double ToolboxWidth() const { return IsToolboxExpanded() ? 62 : 34; }
    int ToolboxColumns() const { return IsToolboxExpanded() ? 2 : 1; }
    double SwatchForegroundSize() const;
    double SwatchBackgroundSize() const { return SwatchForegroundSize() - (IsToolboxExpanded() ? 6 : 4); }
    double SwatchGridSize() const {
        return SwatchBackgroundSize() + SwatchForegroundSize() - (IsToolboxExpanded() ? 6 : 4);
    }

    // ---- Workspaces ----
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

    // IDockOwner.
    void RestorePanelsIfHiddenByShortcut() override;
    void CloseDocument(DocumentDockable& document) override { DocumentCloseRequested.Emit(document); }
    void ActivateDocument(DocumentDockable& document) override { DocumentActivated.Emit(document); }
    std::optional<std::string> TrackedPanelZone(std::string_view panelId) const override;

private:
    void OnZoneOrTabChanged() { NotifyAllDockProperties(); }
    void OnIsToolboxExpandedChanged(bool value);
    void OnIsFullScreenActiveChanged(bool value);
    // The active tab of a slot, or null for a text that names none.
    const std::string* ActiveTab(std::string_view slot) const;
    void SetActiveTab(std::string_view slot, const std::string& panel);
    void MoveAndReport(const std::string& panel, const std::string& zone);
    void ApplyZones(std::initializer_list<std::pair<std::string_view, std::string_view>> zones);
    void OpenFloatingWindow(const std::string& panel);
    // Keeps the window under the key until it asks to dock back.
    void TrackFloatingWindow(const std::string& key, std::shared_ptr<IFloatingPanelWindow> window,
                             std::function<void()> afterDockBack);

    struct FloatingEntry {
        std::shared_ptr<IFloatingPanelWindow> Window;
        ScopedSubscription Subscription;
    };

    std::unique_ptr<ZamoDockFactory> dockFactory_;
    std::map<std::string, std::string, std::less<>> previousZones_;
    std::map<std::string, FloatingEntry, std::less<>> floatingWindows_;
    // Windows that asked to dock back: kept until the next float, because
    // their event is still being raised when the entry is dropped.
    std::vector<FloatingEntry> retiredFloating_;
    std::optional<ZoneMap> shortcutHiddenZones_;
    bool fullScreenHidPanels_ = false;
    bool fullScreenHidToolbox_ = false;
    ScopedSubscription languageSubscription_;
};

}  // namespace zamo
