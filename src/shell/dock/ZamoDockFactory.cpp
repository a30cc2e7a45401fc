/*
 * Builds the docking tree, moves panels between its four tool panes, converts stored pixel widths
 * into pane shares and back, and writes the arrangement to the layout settings. CreateLayout makes
 * the panes the other methods work on, and DetachLayout drops them again. Zone changes go through
 * ApplyPanelZone, which ends in RefreshSideColumnCollapse; that re-runs UpdatePanelProportions
 * when a column becomes empty or filled. The sizing methods share two remembered workspace widths:
 * the last one reported and the last one laid out. Setting the second to 0 forces the shares to be
 * computed again.
 */
#include "shell/dock/ZamoDockFactory.h"

#include <algorithm>
#include <cmath>

#include "shell/i18n/PanelTitles.h"

namespace zamo {
namespace {

// Shares closer than this count as equal, so rounding in a recomputed share does not cause another
// write to the pane.
constexpr double PaneProportionTolerance = 1e-9;

// Leaves the default dockable alone, which is why DetachLayout clears the root's separately.
void ClearDock(DockBase* dock) {
    if (!dock) return;
    dock->ClearDockables();
    dock->SetActiveDockable(nullptr);
    dock->SetFocusedDockable(nullptr);
}

}  // namespace

ZamoDockFactory::ZamoDockFactory(IDockOwner* owner, I18nService& i18n, IUiDispatcher* dispatcher)
    : owner_(owner), i18n_(i18n), dispatcher_(dispatcher) {}

std::shared_ptr<RootDock> ZamoDockFactory::CreateLayout() {
    panelRegistry_.clear();
    for (std::string_view id : PanelIds)
        panelRegistry_.push_back(std::make_shared<PanelTool>(std::string(id), PanelTitles::Resolve(id, i18n_)));

    documentDock_ = std::make_shared<DocumentDock>("DocumentsPane");
    documentDock_->IsCollapsable = false;
    documentDock_->CanCreateDocument = false;
    // Forwards a switch of the active document to the owner. Other property names are ignored, and
    // so is an active dockable that is null or not a document, because the cast then yields null.
    documentsPaneSubscription_ = ScopedSubscription(documentDock_->PropertyChanged, [this](std::string_view name) {
        if (name != "ActiveDockable" || !owner_ || !documentDock_) return;
        if (auto* doc = dynamic_cast<DocumentDockable*>(documentDock_->ActiveDockable().get()))
            owner_->ActivateDocument(*doc);
    });

    // Panes and columns are marked not collapsable because this class keeps pointers to them and
    // refills them later; an empty column is hidden by giving it a share of 0 instead.
    auto makeToolPane = [](const char* id, DockAlignment alignment, double proportion) {
        auto pane = std::make_shared<ToolDock>(id, alignment);
        pane->IsCollapsable = false;
        pane->SetProportion(proportion);
        return pane;
    };
    auto makeColumn = [](const char* id, const std::shared_ptr<ToolDock>& top,
                         const std::shared_ptr<ToolDock>& bottom) {
        auto column = std::make_shared<ProportionalDock>(id, DockOrientation::Vertical);
        column->IsCollapsable = false;
        column->SetProportion(0.2);
        column->SetMinWidth(MinColumnWidth);
        column->SetMaxWidth(MaxColumnWidth);
        column->Add(top);
        column->Add(std::make_shared<ProportionalDockSplitter>());
        column->Add(bottom);
        return column;
    };

    // Only the top pane's split is stored and the bottom gets the remainder: 0.6 gives 0.6 and
    // 0.4.
    const double leftSplit = layout_.Data().LeftColumnSplit;
    leftTopDock_ = makeToolPane("LeftTopPane", DockAlignment::Left, leftSplit);
    leftBottomDock_ = makeToolPane("LeftBottomPane", DockAlignment::Left, 1 - leftSplit);
    leftPane_ = makeColumn("LeftPane", leftTopDock_, leftBottomDock_);
    ApplyPanelWidth(*leftPane_, layout_.Data().PanelWidth);

    const double rightSplit = layout_.Data().RightColumnSplit;
    rightTopDock_ = makeToolPane("RightTopPane", DockAlignment::Right, rightSplit);
    // Default places, used where no saved zone says otherwise. Filters and Timeline are registered
    // but added to no pane, so they start hidden, and the left column starts empty.
    for (std::string_view id : {"Color", "Properties", "Brushes", "ToolSettings", "Navigator"})
        rightTopDock_->Add(FindPanel(id));
    rightTopDock_->SetActiveDockable(FindPanel("Color"));
    rightBottomDock_ = makeToolPane("RightBottomPane", DockAlignment::Right, 1 - rightSplit);
    for (std::string_view id : {"Layers", "History", "Histogram", "Paths", "Slices", "Resources", "SvgObjects",
                                "SvgInspector", "SvgSource", "AiChat", "LayerStyle"})
        rightBottomDock_->Add(FindPanel(id));
    rightBottomDock_->SetActiveDockable(FindPanel("Layers"));
    rightPane_ = makeColumn("RightPane", rightTopDock_, rightBottomDock_);
    ApplyPanelWidth(*rightPane_, layout_.Data().PanelWidth);

    mainLayout_ = std::make_shared<ProportionalDock>("MainLayout", DockOrientation::Horizontal);
    mainLayout_->Add(leftPane_);
    mainLayout_->Add(std::make_shared<ProportionalDockSplitter>());
    mainLayout_->Add(documentDock_);
    mainLayout_->Add(std::make_shared<ProportionalDockSplitter>());
    mainLayout_->Add(rightPane_);

    rootDock_ = std::make_shared<RootDock>();
    rootDock_->IsCollapsable = false;
    rootDock_->Add(mainLayout_);
    rootDock_->SetActiveDockable(mainLayout_);
    rootDock_->SetDefaultDockable(mainLayout_);

    // Needs the registry and all four panes to exist, since applying a zone looks the panel up and
    // searches each pane. The collapse check after it also covers a layout with no saved zones,
    // where ApplyPanelZone never ran.
    RestoreSavedPanelZones();
    RefreshSideColumnCollapse();
    return rootDock_;
}

std::shared_ptr<PanelTool> ZamoDockFactory::FindPanel(std::string_view panelId) const {
    for (const auto& panel : panelRegistry_)
        if (panel->Id == panelId) return panel;
    return nullptr;
}

DocumentDockable* ZamoDockFactory::ActiveDocument() const {
    return documentDock_ ? dynamic_cast<DocumentDockable*>(documentDock_->ActiveDockable().get()) : nullptr;
}

// ---- Sizes -----------------------------------------------------------------

void ZamoDockFactory::ApplyPanelWidth(ProportionalDock& pane, double width) {
    if (pane.MinWidth() != MinColumnWidth) pane.SetMinWidth(MinColumnWidth);
    if (pane.MaxWidth() != MaxColumnWidth) pane.SetMaxWidth(MaxColumnWidth);
    const double proportion = pane.Proportion();
    if (std::isfinite(width) && width > 0 && (proportion <= 0 || proportion > 0.5)) pane.SetProportion(0.2);
}

// Picks the column's own width, then the shared one, then the default. A left width of 0 with a
// shared width of 320 gives 320; NaN and infinity are passed over like 0.
double ZamoDockFactory::ColumnWidthOrDefault(double columnWidth, double sharedWidth) {
    if (std::isfinite(columnWidth) && columnWidth > 0) return columnWidth;
    if (std::isfinite(sharedWidth) && sharedWidth > 0) return sharedWidth;
    return DefaultColumnWidth;
}

// Excludes both ends: a share of 0 is a collapsed column and a share of 1 would leave nothing for
// its neighbour, so neither is worth recording.
bool ZamoDockFactory::IsUsableProportion(double proportion) {
    return std::isfinite(proportion) && proportion > 0 && proportion < 1;
}

void ZamoDockFactory::SetPaneProportion(Dockable* pane, double share) {
    if (!pane) return;
    const double proportion = pane->Proportion();
    // A NaN share needs the explicit test, because a comparison with NaN is false and the value
    // would never be replaced.
    if (!std::isfinite(proportion) || std::abs(proportion - share) > PaneProportionTolerance)
        pane->SetProportion(share);
    // The collapsed share is kept equal to the normal one, so both describe the same size.
    const double collapsed = pane->CollapsedProportion();
    if (!(std::isfinite(collapsed) && std::abs(collapsed - share) <= PaneProportionTolerance))
        pane->SetCollapsedProportion(share);
}

// Turns the stored column widths into shares of the space left beside the splitters. At 1008 px,
// 1000 are usable; two columns of 280 get 0.28 each and the documents 0.44. Until a positive width
// has been reported nothing happens, so callers may pass the remembered width before the first
// layout.
void ZamoDockFactory::UpdatePanelProportions(double workspaceWidth) {
    if (!std::isfinite(workspaceWidth) || workspaceWidth <= 0) return;
    // Remembered before the early returns below, because CapturePanelWidthsFromLayout and the
    // forced refreshes read it later.
    lastWorkspaceWidth_ = workspaceWidth;
    const double usable = workspaceWidth - SplitterAllowance;
    if (usable <= 0) return;
    // Each column may take just under half: with 1000 usable px the cap is 499, so two columns at
    // the cap still leave 2 px for the documents.
    const double cap = std::min(MaxColumnWidth, std::max(1.0, usable / 2 - 1));
    // Below 282 px the cap falls under the minimum column width: the cap wins,
    // so the two columns never take more than the dock.
    auto clampColumn = [cap](double width) { return std::min(std::max(width, std::min(MinColumnWidth, cap)), cap); };
    const double left = clampColumn(ColumnWidthOrDefault(layout_.Data().LeftPanelWidth, layout_.Data().PanelWidth));
    const double right = clampColumn(ColumnWidthOrDefault(layout_.Data().RightPanelWidth, layout_.Data().PanelWidth));
    // A width within half a pixel of the last one laid out changes nothing, which leaves shares
    // set by a splitter drag in place. A caller that changed the stored widths or the collapse
    // state must zero lastProportionWidth_ first.
    if (std::abs(lastProportionWidth_ - workspaceWidth) < 0.5) return;
    lastProportionWidth_ = workspaceWidth;
    // A collapsed column gets no share, but its stored width is untouched, so it reopens at its
    // former size.
    const double leftShare = leftColumnCollapsed_ ? 0 : left / usable;
    const double rightShare = rightColumnCollapsed_ ? 0 : right / usable;
    SetPaneProportion(leftPane_.get(), leftShare);
    SetPaneProportion(rightPane_.get(), rightShare);
    SetPaneProportion(documentDock_.get(), std::max(0.0, 1 - leftShare - rightShare));
}

// Converts a pane's current share back to pixels and reports whether the stored width changed. A
// collapsed column has a share of 0 and is refused here, which protects the width it will reopen
// with.
bool ZamoDockFactory::RecordColumnWidth(ProportionalDock* pane, double available, bool useLeft) {
    if (!pane || !IsUsableProportion(pane->Proportion())) return false;
    double width = available * pane->Proportion();
    // Under 70 px, half the minimum, the measurement is ignored; from 70 up to the minimum it is
    // raised. With 1000 px available, a share of 0.05 is dropped while 0.1 is stored as 140.
    if (width < 70) return false;
    width = std::clamp(width, MinColumnWidth, MaxColumnWidth);
    double& stored = useLeft ? layout_.Data().LeftPanelWidth : layout_.Data().RightPanelWidth;
    // Sub-pixel differences come from rounding and would otherwise cause a save each time.
    if (std::abs(stored - width) < 1) return false;
    stored = width;
    return true;
}

void ZamoDockFactory::CapturePanelWidthsFromLayout() {
    const double width = lastWorkspaceWidth_;
    if (!std::isfinite(width) || width <= 0) return;
    const double usable = width - SplitterAllowance;
    if (usable <= 0) return;
    // Both calls are made before the test, since each one stores its own side; joining them with a
    // short-circuiting operator would skip the right column whenever the left had changed.
    const bool leftChanged = RecordColumnWidth(leftPane_.get(), usable, true);
    const bool rightChanged = RecordColumnWidth(rightPane_.get(), usable, false);
    if (!leftChanged && !rightChanged) return;
    // The shared width follows the left column, also when only the right one moved.
    layout_.Data().PanelWidth = layout_.Data().LeftPanelWidth;
    layout_.Save();
}

// Gives both columns one clamped width and returns the value used: 50 becomes 140, 2000 becomes
// 900, and NaN or infinity becomes 280. The settings are saved even when no workspace width is
// known yet.
double ZamoDockFactory::SetPanelWidth(double width) {
    const double applied =
        std::isfinite(width) ? std::clamp(width, MinColumnWidth, MaxColumnWidth) : DefaultColumnWidth;
    layout_.Data().PanelWidth = applied;
    layout_.Data().LeftPanelWidth = applied;
    layout_.Data().RightPanelWidth = applied;
    lastProportionWidth_ = 0;
    UpdatePanelProportions(lastWorkspaceWidth_);
    layout_.Save();
    return applied;
}

// Copies just the three widths from the stored settings, so unsaved zones and splits in memory
// survive. The result tells whether there is a side column to show them.
bool ZamoDockFactory::ReloadPanelWidth() {
    const LayoutSettingsData stored = LayoutSettingsStorage::Load();
    layout_.Data().PanelWidth = stored.PanelWidth;
    layout_.Data().LeftPanelWidth = stored.LeftPanelWidth;
    layout_.Data().RightPanelWidth = stored.RightPanelWidth;
    lastProportionWidth_ = 0;
    UpdatePanelProportions(lastWorkspaceWidth_);
    return leftPane_ || rightPane_;
}

void ZamoDockFactory::ForcePanelProportionRefresh() {
    lastProportionWidth_ = 0;
    UpdatePanelProportions(lastWorkspaceWidth_);
}

// Compares in unscaled units: a working area 1920 wide at scaling 1.5 holds a client width up to
// 1280.5, the half absorbing rounding. With no screen to compare against the window counts as
// fitting, and an unusable scaling counts as 1.
bool ZamoDockFactory::WindowFitsWorkingArea(const WindowFitFacts& facts) {
    if (!facts.HasScreen) return true;
    const double scaling = std::isfinite(facts.Scaling) && facts.Scaling > 0 ? facts.Scaling : 1;
    return facts.ClientWidth <= facts.WorkingAreaWidth / scaling + 0.5 &&
           facts.ClientHeight <= facts.WorkingAreaHeight / scaling + 0.5;
}

// ---- Panels and zones ------------------------------------------------------

ToolDock* ZamoDockFactory::PaneForZone(std::string_view zone) const {
    if (zone == "Left1Top" || zone == "Left2Top") return leftTopDock_.get();
    if (zone == "Left1Bottom" || zone == "Left2Bottom") return leftBottomDock_.get();
    if (zone == "RightTop") return rightTopDock_.get();
    if (zone == "RightBottom") return rightBottomDock_.get();
    return nullptr;
}

std::vector<ToolDock*> ZamoDockFactory::ToolPanes() const {
    return {leftTopDock_.get(), leftBottomDock_.get(), rightTopDock_.get(), rightBottomDock_.get()};
}

bool ZamoDockFactory::ContainsPanel(const ToolDock* dock, const Dockable& panel) {
    return dock && dock->Contains(&panel);
}

bool ZamoDockFactory::IsDockEmpty(const ToolDock* dock) { return !dock || dock->VisibleDockables().empty(); }

void ZamoDockFactory::RemovePanelFromDock(ToolDock* dock, const Dockable& panel) {
    if (!dock) return;
    // Read before the removal. Taking out a background tab leaves the front tab alone; taking out
    // the front one brings the first remaining tab forward, or none if the pane is now empty.
    const bool wasActive = dock->ActiveDockable().get() == &panel;
    if (!dock->Remove(&panel) || !wasActive) return;
    const auto& rest = dock->VisibleDockables();
    dock->SetActiveDockable(rest.empty() ? nullptr : rest.front());
}

// Moves a panel to the pane a zone names, or out of the panes when it names none. An unknown
// panel, or one already in the target pane, is left as it is, so its tab position survives
// repeated calls.
void ZamoDockFactory::ApplyPanelZone(std::string_view panelName, std::string_view zone) {
    const auto panel = FindPanel(panelName);
    if (!panel) return;
    ToolDock* target = PaneForZone(zone);
    if (target && ContainsPanel(target, *panel)) return;
    for (ToolDock* pane : ToolPanes()) {
        // The place must be taken before the removal, while the index and the following tab are
        // still known. Hiding Brushes from Color, Brushes, Navigator records index 1 and Navigator
        // as the next tab. Hiding a panel that is already hidden finds it nowhere and keeps the
        // earlier record.
        if (const std::optional<size_t> index = pane->IndexOf(panel.get())) {
            const auto& items = pane->VisibleDockables();
            hiddenPlaces_.insert_or_assign(
                std::string(panelName),
                HiddenPlace{pane, *index, *index + 1 < items.size() ? items[*index + 1]->Id : ""});
        }
        RemovePanelFromDock(pane, *panel);
    }
    if (target) {
        const auto place = hiddenPlaces_.find(panelName);
        // The old place counts only if the panel returns to the pane it left; otherwise this value
        // asks for no particular position.
        size_t at = SIZE_MAX;
        if (place != hiddenPlaces_.end() && place->second.Pane == target) {
            const auto next = place->second.Next.empty() ? nullptr : FindPanel(place->second.Next);
            const std::optional<size_t> before = next ? target->IndexOf(next.get()) : std::nullopt;
            // The neighbour is preferred to the index. If Color was hidden too and Navigator now
            // stands first, Brushes goes in at 0, before it, and not at 1.
            at = before ? *before : place->second.Index;
        }
        target->Add(panel, at);
        // Used once or made stale by a move to another pane, the record is dropped either way.
        if (place != hiddenPlaces_.end()) hiddenPlaces_.erase(place);
        // A returning panel does not take the front from a tab that already has it.
        if (!target->ActiveDockable()) target->SetActiveDockable(panel);
    }
    RefreshSideColumnCollapse();
}

void ZamoDockFactory::RestoreSavedPanelZones() {
    restoredZones_.Clear();
    if (!layout_.Data().PanelZones) return;
    for (const auto& [panel, zone] : *layout_.Data().PanelZones) {
        // An entry without a zone, or for an unregistered panel, is skipped, so that panel keeps
        // its default place.
        if (!zone || !FindPanel(panel)) continue;
        ApplyPanelZone(panel, *zone);
        // The zone is kept as it was saved, because the pane alone can no longer tell Left2Top
        // from Left1Top or Floating from Hidden.
        restoredZones_.Set(panel, zone);
    }
}

std::string ZamoDockFactory::FindPanelZone(const Dockable& panel) const {
    if (ContainsPanel(leftTopDock_.get(), panel)) return "Left1Top";
    if (ContainsPanel(leftBottomDock_.get(), panel)) return "Left1Bottom";
    if (ContainsPanel(rightTopDock_.get(), panel)) return "RightTop";
    if (ContainsPanel(rightBottomDock_.get(), panel)) return "RightBottom";
    return "Hidden";
}

ZoneMap ZamoDockFactory::BuildPanelZoneMap() const {
    ZoneMap map;
    for (const auto& panel : panelRegistry_) map.Set(panel->Id, FindPanelZone(*panel));
    return map;
}

std::string ZamoDockFactory::RestoredPanelZone(std::string_view panelId) const {
    const auto panel = FindPanel(panelId);
    if (!panel) return "Hidden";
    std::string current = FindPanelZone(*panel);
    const auto* restored = restoredZones_.Find(panelId);
    // The saved name holds while it leads to the same pane. A panel saved as Left2Top reads so
    // while in the left top pane, but as RightTop once moved there; Floating and Hidden both map
    // to null and so match.
    if (restored && *restored && PaneForZone(**restored) == PaneForZone(current)) return **restored;
    return current;
}

ZoneMap ZamoDockFactory::BuildPersistedZoneMap() const {
    ZoneMap map;
    for (const auto& panel : panelRegistry_) {
        std::string zone = FindPanelZone(*panel);
        if (owner_) {
            // The owner's zone is kept where it names the same pane (Left2Top
            // for LeftTopPane) or none (Floating for a hidden panel).
            const std::optional<std::string> tracked = owner_->TrackedPanelZone(panel->Id);
            if (tracked && PaneForZone(*tracked) == PaneForZone(zone)) zone = *tracked;
        }
        map.Set(panel->Id, zone);
    }
    return map;
}

// Updates the settings in memory only; writing them out is left to a later Save.
void ZamoDockFactory::CapturePanelZones() { layout_.Data().PanelZones = BuildPersistedZoneMap(); }

void ZamoDockFactory::ActivatePanel(std::string_view panelName) {
    const auto panel = FindPanel(panelName);
    if (!panel) return;
    for (ToolDock* pane : ToolPanes()) {
        if (ContainsPanel(pane, *panel)) {
            pane->SetActiveDockable(panel);
            return;
        }
    }
}

std::vector<ZamoDockFactory::PaneTabs> ZamoDockFactory::CapturePaneTabs() const {
    std::vector<PaneTabs> result;
    for (ToolDock* pane : ToolPanes()) {
        if (!pane) continue;
        PaneTabs& tabs = result.emplace_back();
        // The pane's address is the key RestorePaneTabs matches on, so a capture is only good
        // while the same panes exist.
        tabs.Pane = pane;
        for (const auto& d : pane->VisibleDockables()) tabs.Ids.push_back(d->Id);
        if (pane->ActiveDockable()) tabs.Front = pane->ActiveDockable()->Id;
    }
    return result;
}

void ZamoDockFactory::RestorePaneTabs(const std::vector<PaneTabs>& tabs) {
    for (ToolDock* pane : ToolPanes()) {
        const auto recorded =
            std::find_if(tabs.begin(), tabs.end(), [pane](const PaneTabs& t) { return pane && t.Pane == pane; });
        if (recorded == tabs.end()) continue;
        // The recorded tabs first, in their order; a panel shown here since
        // keeps its place after them.
        const std::vector<Dockable::Ptr> current = pane->VisibleDockables();
        auto rank = [&](const Dockable::Ptr& d) {
            const auto at = std::find(recorded->Ids.begin(), recorded->Ids.end(), d->Id);
            // A tab that was not recorded ranks after the recorded ones, and equal ranks keep
            // their order because the sort is stable. Recorded A, B, C with C, D, A present now
            // gives A, C, D.
            return static_cast<size_t>(at - recorded->Ids.begin());
        };
        std::vector<Dockable::Ptr> ordered = current;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&](const Dockable::Ptr& a, const Dockable::Ptr& b) { return rank(a) < rank(b); });
        // An unchanged order skips the rebuild, sparing the pane a needless clear and refill.
        if (ordered != current) {
            pane->ClearDockables();
            for (const auto& d : ordered) pane->Add(d);
        }
        const auto front = std::find_if(ordered.begin(), ordered.end(),
                                        [&](const Dockable::Ptr& d) { return d->Id == recorded->Front; });
        // If the recorded front tab has not come back, no front tab is chosen here.
        if (front != ordered.end()) pane->SetActiveDockable(*front);
    }
}

bool ZamoDockFactory::IsPanelInFront(std::string_view panelName) const {
    const auto panel = FindPanel(panelName);
    if (!panel) return false;
    for (ToolDock* pane : ToolPanes())
        if (ContainsPanel(pane, *panel)) return pane->ActiveDockable() == panel;
    return false;
}

std::vector<std::pair<std::string, std::string>> ZamoDockFactory::GetActivePanelIds() const {
    std::vector<std::pair<std::string, std::string>> result;
    for (ToolDock* pane : ToolPanes()) {
        // Panes without a front tab are left out, so the result can have fewer entries than there
        // are panes.
        if (!pane || !pane->ActiveDockable() || pane->ActiveDockable()->Id.empty()) continue;
        result.emplace_back(pane->Id, pane->ActiveDockable()->Id);
    }
    return result;
}

void ZamoDockFactory::ActivateLayerStyle() {
    if (!rightBottomDock_) return;
    Dockable::Ptr found;
    for (const auto& d : rightBottomDock_->VisibleDockables())
        if (d->Id == "LayerStyle") {
            found = d;
            break;
        }
    rightBottomDock_->SetActiveDockable(found);
}

void ZamoDockFactory::RefreshPanelTitles() {
    for (const auto& panel : panelRegistry_) {
        if (panel->Id.empty()) continue;
        std::string title = PanelTitles::Resolve(panel->Id, i18n_);
        // Titles that read the same after a language change are not set again.
        if (title != panel->Title()) panel->SetTitle(title);
    }
}

// The minimum has to go to 0 with the share, or the empty column would still claim 140 px.
void ZamoDockFactory::ApplyColumnCollapseConstraints(ProportionalDock& pane, bool collapsed) {
    pane.SetMinWidth(collapsed ? 0 : MinColumnWidth);
}

// Recomputes which columns are empty and does the sizing work only when one of them flipped. A
// column counts as empty when both its panes are, and a missing pane counts as empty.
void ZamoDockFactory::RefreshSideColumnCollapse() {
    const bool left = IsDockEmpty(leftTopDock_.get()) && IsDockEmpty(leftBottomDock_.get());
    const bool right = IsDockEmpty(rightTopDock_.get()) && IsDockEmpty(rightBottomDock_.get());
    if (left == leftColumnCollapsed_ && right == rightColumnCollapsed_) return;
    leftColumnCollapsed_ = left;
    rightColumnCollapsed_ = right;
    if (leftPane_) ApplyColumnCollapseConstraints(*leftPane_, left);
    if (rightPane_) ApplyColumnCollapseConstraints(*rightPane_, right);
    // The workspace width itself has not changed, so without this reset the update would return
    // early and keep the old shares.
    lastProportionWidth_ = 0;
    UpdatePanelProportions(lastWorkspaceWidth_);
}

void ZamoDockFactory::QueueSideColumnRefresh() {
    // Further requests while one is pending are absorbed by it. Without a dispatcher nothing is
    // queued.
    if (dockChangeRefreshQueued_ || !dispatcher_) return;
    dockChangeRefreshQueued_ = true;
    dispatcher_->Post([this, alive = std::weak_ptr<bool>(alive_)] {
        // The posted call can outlive the factory. alive_ is released with it, so this test has to
        // come before any member is touched.
        if (alive.expired()) return;
        // Cleared before the work, so a change made during the refresh can queue another.
        dockChangeRefreshQueued_ = false;
        if (!leftPane_ && !rightPane_) return;
        RefreshSideColumnCollapse();
        // RefreshSideColumnCollapse returns early when neither column flipped, so the shares are
        // forced here as well.
        lastProportionWidth_ = 0;
        UpdatePanelProportions(lastWorkspaceWidth_);
    });
}

// ---- Documents -------------------------------------------------------------

void ZamoDockFactory::AddDocument(const std::shared_ptr<DocumentDockable>& document) {
    if (!documentDock_ || !document) return;
    documentDock_->Add(document);
    // Changing the active dockable is what the subscription made in CreateLayout listens for.
    documentDock_->SetActiveDockable(document);
}

void ZamoDockFactory::ActivateDocument(const std::shared_ptr<DocumentDockable>& document) {
    if (!documentDock_) return;
    documentDock_->SetActiveDockable(document);
}

void ZamoDockFactory::RemoveDocument(const std::shared_ptr<DocumentDockable>& document) {
    if (!documentDock_ || !document) return;
    // Read before the removal, since afterwards the pane may no longer name this document.
    const bool wasActive = documentDock_->ActiveDockable() == document;
    documentDock_->Remove(document.get());
    if (wasActive) {
        // The last remaining document takes over; dockables of other kinds are passed over, and
        // with no document left the active one becomes null.
        Dockable::Ptr last;
        for (const auto& d : documentDock_->VisibleDockables())
            if (dynamic_cast<DocumentDockable*>(d.get())) last = d;
        documentDock_->SetActiveDockable(last);
    }
    // Focus follows the active dockable, so this has to come after the new one is chosen. The
    // root's pointers below are moved on in the same way.
    if (documentDock_->FocusedDockable() == document)
        documentDock_->SetFocusedDockable(documentDock_->ActiveDockable());
    if (documentDock_->DefaultDockable() == document) documentDock_->SetDefaultDockable(nullptr);
    if (rootDock_) {
        if (rootDock_->FocusedDockable() == document) rootDock_->SetFocusedDockable(documentDock_->ActiveDockable());
        if (rootDock_->ActiveDockable() == document) rootDock_->SetActiveDockable(documentDock_->ActiveDockable());
        if (rootDock_->DefaultDockable() == document) rootDock_->SetDefaultDockable(nullptr);
    }
    document->Owner = nullptr;
    // Raised last, so listeners see the pane with its new active document already in place.
    DocumentRemoved.Emit(*document);
}

void ZamoDockFactory::CloseDockable(Dockable& dockable) {
    // The tab stays for now: the owner decides whether the document really closes.
    if (auto* document = dynamic_cast<DocumentDockable*>(&dockable); document && owner_) {
        owner_->CloseDocument(*document);
        return;
    }
    // A panel tab closed from its strip leaves its pane, as the docking
    // library's base behaviour does.
    for (ToolDock* pane : ToolPanes()) RemovePanelFromDock(pane, dockable);
    RefreshSideColumnCollapse();
}

// ---- Persistence -----------------------------------------------------------

bool ZamoDockFactory::CaptureAndSaveLayout() {
    // Has to come first, because the splits and zones below are read from the panes as they stand.
    if (owner_) owner_->RestorePanelsIfHiddenByShortcut();
    // An unusable split leaves the stored one in force. The bottom pane needs no entry, as
    // CreateLayout derives it from the top.
    if (leftTopDock_ && IsUsableProportion(leftTopDock_->Proportion()))
        layout_.Data().LeftColumnSplit = leftTopDock_->Proportion();
    if (rightTopDock_ && IsUsableProportion(rightTopDock_->Proportion()))
        layout_.Data().RightColumnSplit = rightTopDock_->Proportion();
    layout_.Data().PanelZones = BuildPersistedZoneMap();
    return layout_.Save();
}

void ZamoDockFactory::DetachLayout() {
    // Dropped before the panes are cleared, so that switching the active document to null on the
    // way down does not reach the owner.
    documentsPaneSubscription_.Reset();
    ClearDock(documentDock_.get());
    documentDock_.reset();
    // Works from the panes up to the root, emptying each dock before its pointer is released, so a
    // dock still held elsewhere no longer keeps its children.
    for (auto* pane : {&leftTopDock_, &leftBottomDock_, &rightTopDock_, &rightBottomDock_}) {
        ClearDock(pane->get());
        pane->reset();
    }
    for (auto* column : {&leftPane_, &rightPane_}) {
        ClearDock(column->get());
        column->reset();
    }
    ClearDock(mainLayout_.get());
    mainLayout_.reset();
    if (rootDock_) {
        ClearDock(rootDock_.get());
        rootDock_->SetDefaultDockable(nullptr);
        rootDock_.reset();
    }
    // From here on FindPanel returns null, which turns zone changes and panel activation into
    // no-ops.
    panelRegistry_.clear();
}

}  // namespace zamo
