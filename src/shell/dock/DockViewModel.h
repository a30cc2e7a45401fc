#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/dock/DockDragViewModel.h"
#include "shell/dock/DockWorkspacesViewModel.h"
#include "shell/dock/FloatingPanelsViewModel.h"
#include "shell/dock/IPanelDock.h"
#include "shell/dock/PanelTogglesViewModel.h"
#include "shell/dock/ToolboxColumnViewModel.h"
#include "shell/dock/ZamoDockFactory.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// The dock factory that the dock feature owns.
using DockFactoryPtr = ZamoDockFactory*;

// The dock's panel zones, slot tabs and collapse flags, the toolbox's
// visibility, full screen, and the dock tree itself, one row each.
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
    P(bool, IsToolboxPanelVisible, true, NoHook, NoAction)                                          \
    P(bool, IsFullScreenActive, false, OnIsFullScreenActiveChanged, NoAction)                       \
    P(DockFactoryPtr, Factory, nullptr, NoHook, NoAction)                                           \
    P(std::shared_ptr<RootDock>, Layout, nullptr, NoHook, NoAction)

#define ZAMO_DOCK_COMMANDS(C)                                                            \
    C(RelayCommand<std::string>, TogglePanelCommand, TogglePanel, nullptr)               \
    C(RelayCommand<std::string>, MovePanelCommand, MovePanel, nullptr)                   \
    C(RelayCommand<std::string>, CyclePanelCommand, CyclePanel, nullptr)                 \
    C(RelayCommand<std::string>, SelectSlotTabCommand, SelectSlotTab, nullptr)           \
    C(RelayCommand<std::string>, ToggleSlotCollapseCommand, ToggleSlotCollapse, nullptr) \
    C(RelayCommand<>, SwapLeftPanelsCommand, SwapLeftPanels, nullptr)                    \
    C(RelayCommand<std::string>, MoveActiveSlotCommand, MoveActiveSlot, nullptr)         \
    C(RelayCommand<std::string>, FloatActiveSlotCommand, FloatActiveSlot, nullptr)       \
    C(RelayCommand<std::string>, CloseActiveSlotCommand, CloseActiveSlot, nullptr)       \
    C(RelayCommand<std::string>, CycleActiveSlotCommand, CycleActiveSlot, nullptr)       \
    C(RelayCommand<>, ToggleSidePanelsCommand, ToggleSidePanels, nullptr)                \
    C(RelayCommand<>, ToggleAllPanelsCommand, ToggleAllPanels, nullptr)                  \
    C(RelayCommand<>, ToggleFullScreenCommand, ToggleFullScreen, nullptr)

// The docking workspace: where each panel is (a side slot, floating or
// hidden), each slot's active tab and fold, the panel-hiding shortcuts and
// full screen. It owns the dock tree the window shows and answers the dock's
// questions about its owner, and its parts: the drag of a panel tab, the
// floating panel windows, the panel toggles, the workspaces and the toolbox
// column, whose notices it re-sends as its own. It offers itself as
// IPanelDock.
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
    // Raised for a document tab closed from the dock and for a document tab
    // the dock switched to.
    Event<DocumentDockable&> DocumentCloseRequested;
    Event<DocumentDockable&> DocumentActivated;

    DockDragViewModel& Drag() { return drag_; }
    FloatingPanelsViewModel& Floating() { return floating_; }
    PanelTogglesViewModel& PanelToggles() { return toggles_; }
    DockWorkspacesViewModel& Workspaces() { return workspaces_; }
    ToolboxColumnViewModel& ToolboxColumn() { return toolboxColumn_; }

    static constexpr std::array<std::string_view, 8> ZoneProjectedPanels = {
        "Brushes", "Filters", "ToolSettings", "Properties", "Color", "Layers", "History", "Navigator"};
    // The panels with a zone setting of their own.
    static constexpr std::array<std::string_view, 12> ZonedPanels = {"Brushes", "Filters", "ToolSettings", "Properties",
                                                                     "Color",   "Layers",  "History",      "Navigator",
                                                                     "Paths",   "Slices",  "Resources",    "Timeline"};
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
    // The active tab of a slot, or null for a text that names none.
    const std::string* ActiveTab(std::string_view slot) const;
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
    // Before a panel floats: the pane it leaves is where it docks back to
    // (its restore zone when it leaves none and has no pane remembered).
    void RememberZoneBeforeFloating(const std::string& panelName);
    // The pane a hidden or floating panel returns to.
    std::string ZoneToReturnTo(std::string_view panelName) const;

    // ---- Panel commands ----
    void TogglePanel(const std::string& panelName) override;
    void MovePanel(const std::string& parameter);
    void CyclePanel(const std::string& panelName);
    void SelectSlotTab(const std::string& parameter);
    void ToggleSlotCollapse(const std::string& slot);
    void SwapLeftPanels();
    void MoveActiveSlot(const std::string& parameter);
    void FloatActiveSlot(const std::string& slot);
    void CloseActiveSlot(const std::string& slot);
    void CycleActiveSlot(const std::string& slot);
    void ActivatePanel(std::string_view panelName) override;

    // ---- Hiding the panels (Tab, Shift+Tab, full screen) ----
    void ToggleSidePanels();
    void ToggleAllPanels();
    void HideSidePanelsForShortcut();
    void RestoreSidePanelsForShortcut();
    bool ArePanelsHiddenByShortcut() const { return shortcutHiddenZones_.has_value(); }
    void ToggleFullScreen() { SetIsFullScreenActive(!IsFullScreenActive()); }

    // IDockOwner.
    void RestorePanelsIfHiddenByShortcut() override;
    void CloseDocument(DocumentDockable& document) override { DocumentCloseRequested.Emit(document); }
    void ActivateDocument(DocumentDockable& document) override { DocumentActivated.Emit(document); }
    std::optional<std::string> TrackedPanelZone(std::string_view panelId) const override;

private:
    void OnZoneOrTabChanged() { NotifyAllDockProperties(); }
    void OnIsFullScreenActiveChanged(bool value);
    void SetActiveTab(std::string_view slot, const std::string& panel);
    void MoveAndReport(const std::string& panel, const std::string& zone);

    std::unique_ptr<ZamoDockFactory> dockFactory_;
    std::map<std::string, std::string, std::less<>> previousZones_;
    std::optional<ZoneMap> shortcutHiddenZones_;
    std::vector<ZamoDockFactory::PaneTabs> shortcutHiddenTabs_;
    bool fullScreenHidPanels_ = false;
    bool fullScreenHidToolbox_ = false;
    ScopedSubscription languageSubscription_;
    DockDragViewModel drag_;
    FloatingPanelsViewModel floating_;
    PanelTogglesViewModel toggles_;
    DockWorkspacesViewModel workspaces_;
    ToolboxColumnViewModel toolboxColumn_;
    const std::array<FeatureViewModel*, 5> parts_;
};

}  // namespace zamo
