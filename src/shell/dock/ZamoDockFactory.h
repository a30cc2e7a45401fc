#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/dock/DockLayoutSettings.h"
#include "shell/dock/Dockables.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/settings/LayoutSettingsStorage.h"

namespace zamo {

// What the dock needs of the view model that owns it.
class IDockOwner {
public:
    virtual ~IDockOwner() = default;
    // Before the layout is saved at window close: panels hidden by the
    // panel-hiding shortcut come back, so the saved zones are the real ones.
    virtual void RestorePanelsIfHiddenByShortcut() = 0;
    // A document tab was closed from its tab strip (asks about unsaved work).
    virtual void CloseDocument(DocumentDockable& document) = 0;
    // The documents pane switched to this document.
    virtual void ActivateDocument(DocumentDockable& document) = 0;
    // The zone the owner tracks for a panel, when it tracks one: the dock only
    // knows four panes, the owner also the second left column and floating.
    virtual std::optional<std::string> TrackedPanelZone(std::string_view panelId) const = 0;
};

// The screen facts WindowFitsWorkingArea compares a window with.
struct WindowFitFacts {
    double ClientWidth = 0;
    double ClientHeight = 0;
    bool HasScreen = false;
    double WorkingAreaWidth = 0;
    double WorkingAreaHeight = 0;
    double Scaling = 1;
};

// Builds, sizes, persists (through DockLayoutSettings) and tears down the
// docking workspace: a documents pane between a left and a right side
// column, each split into a top and a bottom tool pane, and the registry of
// the eighteen panels those panes can hold. The splitter host in the app
// shows this model and reports the workspace width and the user's splitter
// drags back.
class ZamoDockFactory {
public:
    // The panels in registration order (also the order of BuildPanelZoneMap).
    static constexpr std::array<std::string_view, 18> PanelIds = {
        "Brushes", "Filters",    "ToolSettings", "Properties",   "Color",     "Layers",
        "History", "Histogram",  "Paths",        "Slices",       "Resources", "Navigator",
        "AiChat",  "LayerStyle", "SvgObjects",   "SvgInspector", "SvgSource", "Timeline"};
    static constexpr double MinColumnWidth = 140;
    static constexpr double MaxColumnWidth = 900;
    static constexpr double DefaultColumnWidth = 280;
    // The two splitter bars of the main row, 4 px each.
    static constexpr double SplitterAllowance = 8;

    // Loads the layout settings. The owner and the dispatcher may be null
    // (a dock on its own, as tests build it).
    explicit ZamoDockFactory(IDockOwner* owner = nullptr, I18nService& i18n = I18nService::Instance(),
                             IUiDispatcher* dispatcher = nullptr);

    // Builds the tree, re-applies the saved zones and returns the root.
    std::shared_ptr<RootDock> CreateLayout();
    void DetachLayout();

    const std::shared_ptr<RootDock>& Root() const { return rootDock_; }
    const std::shared_ptr<ProportionalDock>& MainLayout() const { return mainLayout_; }
    const std::shared_ptr<ProportionalDock>& LeftPane() const { return leftPane_; }
    const std::shared_ptr<ProportionalDock>& RightPane() const { return rightPane_; }
    const std::shared_ptr<DocumentDock>& DocumentsPane() const { return documentDock_; }
    const std::shared_ptr<ToolDock>& LeftTopPane() const { return leftTopDock_; }
    const std::shared_ptr<ToolDock>& LeftBottomPane() const { return leftBottomDock_; }
    const std::shared_ptr<ToolDock>& RightTopPane() const { return rightTopDock_; }
    const std::shared_ptr<ToolDock>& RightBottomPane() const { return rightBottomDock_; }
    // The registered panel of that id, or null.
    std::shared_ptr<PanelTool> FindPanel(std::string_view panelId) const;
    const std::vector<std::shared_ptr<PanelTool>>& Panels() const { return panelRegistry_; }

    // The layout's settings file, with the workspace presets.
    DockLayoutSettings& Layout() { return layout_; }
    const DockLayoutSettings& Layout() const { return layout_; }
    double PanelWidth() const { return layout_.Data().PanelWidth; }
    DocumentDockable* ActiveDocument() const;

    // Sizes.
    void UpdatePanelProportions(double workspaceWidth);
    void CapturePanelWidthsFromLayout();
    double SetPanelWidth(double width);
    bool ReloadPanelWidth();
    void ForcePanelProportionRefresh();
    static void SetPaneProportion(Dockable* pane, double share);
    static void ApplyPanelWidth(ProportionalDock& pane, double width);
    static double ColumnWidthOrDefault(double columnWidth, double sharedWidth);
    static bool IsUsableProportion(double proportion);
    static bool WindowFitsWorkingArea(const WindowFitFacts& facts);
    bool IsLeftColumnCollapsed() const { return leftColumnCollapsed_; }
    bool IsRightColumnCollapsed() const { return rightColumnCollapsed_; }

    // Panels and zones.
    void ApplyPanelZone(std::string_view panelName, std::string_view zone);
    void RestoreSavedPanelZones();
    ZoneMap BuildPanelZoneMap() const;
    ZoneMap GetCurrentPanelZones() const { return BuildPanelZoneMap(); }
    void CapturePanelZones();
    std::string FindPanelZone(const Dockable& panel) const;
    static bool ContainsPanel(const ToolDock* dock, const Dockable& panel);
    // The zone a panel was restored to from the saved layout when it still
    // stands there (a Left2 or floating zone the dock shows as Left1 or
    // hidden); otherwise the dock's own view.
    std::string RestoredPanelZone(std::string_view panelId) const;
    void ActivatePanel(std::string_view panelName);
    // Each pane's tabs in their order with its front tab, taken before many
    // panels leave at once (the panel-hiding shortcut) and put back after
    // they return, which one by one would come back in registration order.
    struct PaneTabs {
        const ToolDock* Pane = nullptr;
        std::vector<std::string> Ids;
        std::string Front;
    };
    std::vector<PaneTabs> CapturePaneTabs() const;
    void RestorePaneTabs(const std::vector<PaneTabs>& tabs);
    // Whether the panel is its pane's front tab; false for a panel in no pane.
    bool IsPanelInFront(std::string_view panelName) const;
    std::vector<std::pair<std::string, std::string>> GetActivePanelIds() const;
    void ActivateLayerStyle();
    void RefreshPanelTitles();
    void RefreshSideColumnCollapse();
    static bool IsDockEmpty(const ToolDock* dock);
    static void ApplyColumnCollapseConstraints(ProportionalDock& pane, bool collapsed);
    static void RemovePanelFromDock(ToolDock* dock, const Dockable& panel);
    // Coalesces dock-structure changes into one posted side-column refresh.
    void QueueSideColumnRefresh();

    // Documents.
    void AddDocument(const std::shared_ptr<DocumentDockable>& document);
    void RemoveDocument(const std::shared_ptr<DocumentDockable>& document);
    void ActivateDocument(const std::shared_ptr<DocumentDockable>& document);
    // A tab closed from the documents pane's tab strip.
    void CloseDockable(Dockable& dockable);
    // Raised after a document left the pane, so its view can be released.
    Event<DocumentDockable&> DocumentRemoved;

    // Persistence at window close.
    bool CaptureAndSaveLayout();

private:
    ToolDock* PaneForZone(std::string_view zone) const;
    std::vector<ToolDock*> ToolPanes() const;
    bool RecordColumnWidth(ProportionalDock* pane, double available, bool useLeft);
    // The zone saved for each panel: the dock's view, or the owner's zone
    // where the owner knows more (a second-column slot, floating).
    ZoneMap BuildPersistedZoneMap() const;

    IDockOwner* owner_;
    I18nService& i18n_;
    IUiDispatcher* dispatcher_;
    std::shared_ptr<DocumentDock> documentDock_;
    std::shared_ptr<RootDock> rootDock_;
    std::shared_ptr<ProportionalDock> mainLayout_;
    std::shared_ptr<ToolDock> rightBottomDock_, leftTopDock_, leftBottomDock_, rightTopDock_;
    std::vector<std::shared_ptr<PanelTool>> panelRegistry_;
    std::shared_ptr<ProportionalDock> leftPane_, rightPane_;
    double lastProportionWidth_ = 0;
    DockLayoutSettings layout_;
    ZoneMap restoredZones_;
    // Where each panel taken out of its pane stood, so that coming back to
    // that pane puts it where it was rather than last: before the tab that
    // followed it when that one is still there (several panels coming back
    // at once shift each other's places), else at its old place.
    struct HiddenPlace {
        const ToolDock* Pane = nullptr;
        size_t Index = 0;
        std::string Next;
    };
    std::map<std::string, HiddenPlace, std::less<>> hiddenPlaces_;
    double lastWorkspaceWidth_ = 0;
    bool leftColumnCollapsed_ = false;
    bool rightColumnCollapsed_ = false;
    bool dockChangeRefreshQueued_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ScopedSubscription documentsPaneSubscription_;
};

}  // namespace zamo
