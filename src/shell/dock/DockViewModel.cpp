/*
 * Keeps each panel's place in two forms in step: a zone string property the views bind to, and the
 * pane tree of the dock factory. SetPanelZone is the path the move, toggle, swap, hide and restore
 * code here takes, and it updates the property, the tree and the slots' active tabs in that order
 * before telling the views. Tables of member pointers turn panel and slot names into property
 * accessors. CreateDock has to run before there is a tree; until then zone changes reach the
 * properties alone. The remembered zones let a hidden or floating panel find its way back, and the
 * stored hidden zones double as the flag that the panels are hidden as a group.
 */
#include "shell/dock/DockViewModel.h"

#include <algorithm>
#include <utility>

#include "core/Unicode.h"
#include "shell/dock/PanelZones.h"
#include "shell/i18n/I18nService.h"
#include "shell/i18n/PanelTitles.h"
#include "shell/mvvm/BindingRegistry.h"

namespace zamo {
namespace {

// The zone property of each of the eleven panels that have one.
struct ZoneProperty {
    std::string_view Panel;
    // Both accessors are pointers to members, so a row is applied to an object with the ->*
    // operator, as GetPanelZone and SetPanelZone do.
    const std::string& (DockViewModel::*Get)() const;
    void (DockViewModel::*Set)(const std::string&);
};

// A new zoned panel needs a property row in the header, an entry in ZonedPanels and a row here at
// the same position, or the build stops at the assertion below.
constexpr ZoneProperty ZoneProperties[] = {
    {"Brushes", &DockViewModel::BrushesZone, &DockViewModel::SetBrushesZone},
    {"Filters", &DockViewModel::FiltersZone, &DockViewModel::SetFiltersZone},
    {"ToolSettings", &DockViewModel::ToolSettingsZone, &DockViewModel::SetToolSettingsZone},
    {"Properties", &DockViewModel::PropertiesZone, &DockViewModel::SetPropertiesZone},
    {"Color", &DockViewModel::ColorZone, &DockViewModel::SetColorZone},
    {"Layers", &DockViewModel::LayersZone, &DockViewModel::SetLayersZone},
    {"History", &DockViewModel::HistoryZone, &DockViewModel::SetHistoryZone},
    {"Navigator", &DockViewModel::NavigatorZone, &DockViewModel::SetNavigatorZone},
    {"Paths", &DockViewModel::PathsZone, &DockViewModel::SetPathsZone},
    {"Slices", &DockViewModel::SlicesZone, &DockViewModel::SetSlicesZone},
    {"Resources", &DockViewModel::ResourcesZone, &DockViewModel::SetResourcesZone},
    {"Timeline", &DockViewModel::TimelineZone, &DockViewModel::SetTimelineZone},
};

constexpr bool ListsTheZonedPanels() {
    // The lengths are compared first, so that the shared index below stays inside both arrays.
    if (std::size(ZoneProperties) != DockViewModel::ZonedPanels.size()) return false;
    for (size_t i = 0; i < DockViewModel::ZonedPanels.size(); ++i)
        if (ZoneProperties[i].Panel != DockViewModel::ZonedPanels[i]) return false;
    return true;
}
// Only the panel names are compared. That a row's getter and setter belong to its panel has to be
// checked by eye.
static_assert(ListsTheZonedPanels(), "the zone properties are those of the zoned panels, in order");

// Matches the whole name, case included, and gives null for a panel without a zone property. The
// pointer leads into the static table and stays valid.
const ZoneProperty* FindZoneProperty(std::string_view panel) {
    for (const auto& p : ZoneProperties)
        if (p.Panel == panel) return &p;
    return nullptr;
}

// Ties a slot name to its active tab, held as a panel id, and to its fold flag. The bool accessors
// use const bool& because a member pointer must match the function's signature exactly.
struct SlotProperty {
    std::string_view Slot;
    const std::string& (DockViewModel::*Get)() const;
    void (DockViewModel::*Set)(const std::string&);
    const bool& (DockViewModel::*Collapsed)() const;
    void (DockViewModel::*SetCollapsed)(const bool&);
};

constexpr SlotProperty SlotProperties[] = {
    {"Left1Top", &DockViewModel::Left1TopActivePanel, &DockViewModel::SetLeft1TopActivePanel,
     &DockViewModel::IsLeft1TopCollapsed, &DockViewModel::SetIsLeft1TopCollapsed},
    {"Left1Bottom", &DockViewModel::Left1BottomActivePanel, &DockViewModel::SetLeft1BottomActivePanel,
     &DockViewModel::IsLeft1BottomCollapsed, &DockViewModel::SetIsLeft1BottomCollapsed},
    {"Left2Top", &DockViewModel::Left2TopActivePanel, &DockViewModel::SetLeft2TopActivePanel,
     &DockViewModel::IsLeft2TopCollapsed, &DockViewModel::SetIsLeft2TopCollapsed},
    {"Left2Bottom", &DockViewModel::Left2BottomActivePanel, &DockViewModel::SetLeft2BottomActivePanel,
     &DockViewModel::IsLeft2BottomCollapsed, &DockViewModel::SetIsLeft2BottomCollapsed},
    {"RightTop", &DockViewModel::RightTopActivePanel, &DockViewModel::SetRightTopActivePanel,
     &DockViewModel::IsRightTopCollapsed, &DockViewModel::SetIsRightTopCollapsed},
    {"RightBottom", &DockViewModel::RightBottomActivePanel, &DockViewModel::SetRightBottomActivePanel,
     &DockViewModel::IsRightBottomCollapsed, &DockViewModel::SetIsRightBottomCollapsed},
};

// Null for "Floating", "Hidden" and other texts that name no slot, so callers also use it to ask
// whether a zone is a slot at all.
const SlotProperty* FindSlot(std::string_view slot) {
    for (const auto& s : SlotProperties)
        if (s.Slot == slot) return &s;
    return nullptr;
}

// The seven panels the slot properties are computed for.
constexpr std::string_view SlotPanels[] = {"Brushes", "Filters", "ToolSettings", "Properties",
                                           "Color",   "Layers",  "History"};
// These names follow no single pattern, so they are written out and not built from the panel ids.
constexpr std::string_view PanelVisibilityNames[] = {
    "IsBrushesPanelVisible",    "IsFiltersPanelVisible", "IsToolSettingsPanelVisible",
    "IsPropertiesPanelVisible", "IsColorPaletteVisible", "IsLayersVisible",
    "IsHistoryVisible"};

// The names of the computed properties, built on the first call and kept. Six slots give 1 + 7 + 7
// names each, which is 90; the three columns and seven panel flags bring the list to 100.
const std::vector<std::string>& DockPropertyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& slot : SlotProperties) {
            // For the slot Left1Top this yields HasLeft1Top, then HasLeft1TopBrushes and its
            // siblings, then ShowLeft1TopBrushes and its siblings. The spelling must match the
            // names the views bind to.
            list.push_back("Has" + std::string(slot.Slot));
            for (std::string_view panel : SlotPanels)
                list.push_back("Has" + std::string(slot.Slot) + std::string(panel));
            for (std::string_view panel : SlotPanels)
                list.push_back("Show" + std::string(slot.Slot) + std::string(panel));
        }
        for (std::string_view name : {"IsLeftCol1Visible", "IsLeftCol2Visible", "IsRightColVisible"})
            list.emplace_back(name);
        for (std::string_view name : PanelVisibilityNames) list.emplace_back(name);
        return list;
    }();
    return names;
}

// The parameter split at its first ':' into at most two parts.
std::vector<std::string> SplitOnce(const std::string& parameter) {
    // "Layers:RightTop" gives "Layers" and "RightTop", "Layers:" gives "Layers" and an empty text,
    // and "A:B:C" gives "A" and "B:C". The result has at least one part even for an empty
    // parameter, so callers may read the first without a check.
    const size_t colon = parameter.find(':');
    if (colon == std::string::npos) return {parameter};
    return {parameter.substr(0, colon), parameter.substr(colon + 1)};
}

}  // namespace

#define ZAMO_COMMAND_OWNER DockViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_DOCK_COMMANDS)
#undef ZAMO_COMMAND_OWNER

DockViewModel::DockViewModel(EditorContext& context)
    : FeatureViewModel(context),
      drag_(context, *this),
      floating_(context, *this),
      toggles_(context, *this),
      workspaces_(context, *this),
      toolboxColumn_(context),
      parts_{&drag_, &floating_, &toggles_, &workspaces_, &toolboxColumn_} {
    // The parts' notices reach the views as this feature's own.
    for (FeatureViewModel* part : parts_) {
        // Both the notice before a change and the one after it are passed on, with the part's
        // property name unchanged.
        Follow(part->PropertyChanging, [this](std::string_view name) { OnPropertyChanging(name); });
        Follow(part->PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); });
    }
    context.Offer<IPanelDock>(*this);
}

// Members are destroyed in reverse order of declaration, so the parts and the language
// subscription go before dockFactory_, which they can reach.
DockViewModel::~DockViewModel() = default;

void DockViewModel::Register(BindingRegistry& registry) {
    RegisterProperties(registry);
    registry.AddCommands(*this);
    for (FeatureViewModel* part : parts_) part->Register(registry);
}

void DockViewModel::CreateDock() {
    // The dock built from the saved layout, then the zones brought into line
    // with it.
    dockFactory_ = std::make_unique<ZamoDockFactory>(this, Context().Translations());
    // The property holds a plain pointer; dockFactory_ remains the owner.
    SetFactory(dockFactory_.get());
    SetLayout(dockFactory_->CreateLayout());
    AdoptPanelZonesFromFactory();
    if (!dockFactory_->Layout().LoadNotice().empty()) SetStatusMessage(dockFactory_->Layout().LoadNotice());
    // Panel titles follow a language switch.
    languageSubscription_ = ScopedSubscription(Context().Translations().LanguageChanged, [this] {
        // The factory is looked up when the language changes and not captured, so the handler
        // works on the one held at that moment.
        if (dockFactory_) dockFactory_->RefreshPanelTitles();
    });
}

// ---- Zones ---------------------------------------------------------------------

std::string DockViewModel::GetPanelZone(std::string_view panelName) const {
    // Reads the property and not the dock tree. A panel without a property counts as "Hidden",
    // which makes IsPanelVisible false for it.
    const ZoneProperty* property = FindZoneProperty(panelName);
    return property ? (this->*property->Get)() : std::string("Hidden");
}

void DockViewModel::SetPanelZone(std::string_view panelName, std::string_view zone) {
    // A floated panel placed anywhere else leaves its window first: the
    // window would go on holding the panel the dock now shows (or hides).
    // The layer style's own window is apart: its panel keeps its pane.
    if (zone != "Floating") {
        const auto panel = dockFactory_ ? dockFactory_->FindPanel(panelName) : nullptr;
        // The window is closed when the tree has no such panel or holds it in no pane. A panel
        // that still has a pane keeps its window.
        if (!panel || dockFactory_->FindPanelZone(*panel) == "Hidden") floating_.CloseFloatingWindow(panelName);
    }
    // A panel without a zone property skips this step but is still placed in the tree by the next
    // one.
    if (const ZoneProperty* property = FindZoneProperty(panelName)) (this->*property->Set)(std::string(zone));
    if (dockFactory_) dockFactory_->ApplyPanelZone(panelName, zone);
    // Must follow the zone change, since it reads the new zones. With the default zones and Color
    // in front in RightTop, hiding Color makes Brushes the active tab, being the first panel left
    // there.
    EnsureSlotActivePanels();
    // Sent once the tabs are settled, so views that read again on this notice get the final zones
    // and tabs together.
    NotifyAllDockProperties();
}

std::string DockViewModel::GetDefaultZone(std::string_view panelName) {
    if (panelName == "Brushes" || panelName == "ToolSettings" || panelName == "Properties" || panelName == "Color" ||
        panelName == "Navigator")
        return "RightTop";
    // Filters and the timeline are placed by no layout: they show when
    // their Window menu entry asks.
    if (panelName == "Filters" || panelName == "Timeline") return "Hidden";
    // Also the answer for a name not known here.
    return "RightBottom";
}

// Unlike the default zone, this is a pane for every name, so a panel whose default is "Hidden"
// still has somewhere to appear.
std::string DockViewModel::GetRestoreZone(std::string_view panelName) {
    if (panelName == "Filters") return "RightTop";
    if (panelName == "Timeline") return "RightBottom";
    return GetDefaultZone(panelName);
}

// Two separate rings of three: the top slots go Left1, Left2, Right and back, and the bottom slots
// do the same, so cycling keeps a docked panel in its half.
std::string DockViewModel::GetNextZone(std::string_view currentZone) {
    if (currentZone == "Left1Top") return "Left2Top";
    if (currentZone == "Left2Top") return "RightTop";
    if (currentZone == "RightTop") return "Left1Top";
    if (currentZone == "Left1Bottom") return "Left2Bottom";
    if (currentZone == "Left2Bottom") return "RightBottom";
    if (currentZone == "RightBottom") return "Left1Bottom";
    // "Hidden", "Floating" and unknown texts end here, so cycling such a panel docks it.
    return "RightBottom";
}

std::string DockViewModel::GetPanelTitle(std::string_view panelName) const {
    return PanelTitles::Resolve(panelName, Context().Translations());
}

std::string DockViewModel::FormatZoneName(std::string_view zone) const {
    return PanelTitles::Zone(zone, Context().Translations());
}

std::vector<std::string> DockViewModel::GetPanelsInSlot(std::string_view slot) const {
    std::vector<std::string> panels;
    // The order of ZoneProjectedPanels is the order of the result, and so decides which panel
    // EnsureSlot falls back to. Paths, Slices, Resources and Timeline are not looked at.
    for (std::string_view panel : ZoneProjectedPanels)
        if (GetPanelZone(panel) == slot) panels.emplace_back(panel);
    return panels;
}

std::string DockViewModel::EnsureSlot(std::string_view slot, std::string_view currentActive) const {
    const std::vector<std::string> panels = GetPanelsInSlot(slot);
    // An empty slot keeps its old tab name, so the same panel is in front again if it comes back
    // first. A slot's active tab can therefore name a panel that is elsewhere: by default Left1Top
    // names Brushes while Brushes is in RightTop.
    if (panels.empty() || std::find(panels.begin(), panels.end(), currentActive) != panels.end())
        return std::string(currentActive);
    return panels.front();
}

ZoneMap DockViewModel::GetCurrentDockZones() const {
    // Once the dock exists its tree is the source; the properties stand in before that, for the
    // eight projected panels.
    if (dockFactory_) return dockFactory_->BuildPanelZoneMap();
    ZoneMap zones;
    for (std::string_view panel : ZoneProjectedPanels) zones.Set(panel, GetPanelZone(panel));
    return zones;
}

// The pointer leads to the property's own string and not to a copy, so what it shows follows later
// changes of the slot's tab.
const std::string* DockViewModel::ActiveTab(std::string_view slot) const {
    const SlotProperty* property = FindSlot(slot);
    return property ? &(this->*property->Get)() : nullptr;
}

void DockViewModel::SetActiveTab(std::string_view slot, const std::string& panel) {
    // An unknown slot is ignored. The panel is not checked against the slot here;
    // EnsureSlotActivePanels does that at the next zone change.
    if (const SlotProperty* property = FindSlot(slot)) (this->*property->Set)(panel);
}

bool DockViewModel::HasSlotPanel(std::string_view slot, std::string_view panel) const {
    return GetPanelZone(panel) == slot;
}

// Only the panels in SlotPanels count, so Navigator alone does not make this true, although
// GetPanelsInSlot lists it.
bool DockViewModel::HasSlot(std::string_view slot) const {
    return std::any_of(std::begin(SlotPanels), std::end(SlotPanels),
                       [&](std::string_view panel) { return HasSlotPanel(slot, panel); });
}

bool DockViewModel::ShowSlotPanel(std::string_view slot, std::string_view panel) const {
    const std::string* active = ActiveTab(slot);
    // The zone is tested as well as the tab, because an emptied slot goes on naming its last
    // active panel.
    return HasSlotPanel(slot, panel) && active && *active == panel;
}

void DockViewModel::EnsureSlotActivePanels() {
    for (const auto& slot : SlotProperties) (this->*slot.Set)(EnsureSlot(slot.Slot, (this->*slot.Get)()));
}

void DockViewModel::NotifyAllDockProperties() {
    // The computed properties store nothing that could report its own change, so all of them are
    // announced without working out which ones differ.
    for (const std::string& name : DockPropertyNames()) OnPropertyChanged(name);
}

void DockViewModel::RememberZoneBeforeFloating(const std::string& panelName) {
    const std::string zone = ShownPanelZone(*this, panelName);
    // Only a real pane replaces what is remembered. A panel in RightBottom records that slot; if
    // it is already floating, the earlier record stands.
    if (zone != "Floating" && zone != "Hidden") {
        previousZones_[panelName] = zone;
    } else if (!previousZones_.contains(panelName)) {
        // With nothing remembered yet, a hidden Timeline gets "RightBottom", so it has a pane to
        // dock back to.
        previousZones_[panelName] = GetRestoreZone(panelName);
    }
}

std::string DockViewModel::ZoneToReturnTo(std::string_view panelName) const {
    return RememberedPaneZone(previousZones_, panelName, GetRestoreZone(panelName));
}

void DockViewModel::MoveAndReport(const std::string& panel, const std::string& zone) {
    SetPanelZone(panel, zone);
    SetStatusMessage(I18n::T("Code.Status.0MovedTo1", GetPanelTitle(panel), FormatZoneName(zone)));
}

// ---- Panel commands ------------------------------------------------------------

void DockViewModel::TogglePanel(const std::string& panelName) {
    const std::string zone = ShownPanelZone(*this, panelName);
    if (zone != "Hidden") {
        // Recorded before hiding, because the zone can no longer be read afterwards. "Floating" is
        // recorded here too, unlike in RememberZoneBeforeFloating.
        previousZones_[panelName] = zone;
        SetPanelZone(panelName, "Hidden");
        SetStatusMessage(I18n::T("Code.Status.0Hidden", GetPanelTitle(panelName)));
        return;
    }
    SetPanelZone(panelName, ZoneToReturnTo(panelName));
    // The zone is read again after the move, so the message gives the place where the panel now is
    // and not the one asked for.
    SetStatusMessage(I18n::T("Code.Status.0RestoredTo1", GetPanelTitle(panelName),
                             FormatZoneName(ShownPanelZone(*this, panelName))));
}

void DockViewModel::MovePanel(const std::string& parameter) {
    if (IsNullOrWhiteSpace(parameter)) return;
    const std::vector<std::string> parts = SplitOnce(parameter);
    const std::string& panel = parts[0];
    // "Layers:Left1Top" names its target. "Layers" and "Layers:" both mean the next zone, which
    // from RightBottom is Left1Bottom.
    const std::string zone = parts.size() > 1 && !parts[1].empty() ? parts[1] : GetNextZone(GetPanelZone(panel));
    MoveAndReport(panel, zone);
}

void DockViewModel::CyclePanel(const std::string& panelName) {
    if (IsNullOrWhiteSpace(panelName)) return;
    MoveAndReport(panelName, GetNextZone(GetPanelZone(panelName)));
}

void DockViewModel::SelectSlotTab(const std::string& parameter) {
    if (IsNullOrWhiteSpace(parameter)) return;
    const std::vector<std::string> parts = SplitOnce(parameter);
    // Both halves are needed, as in "RightTop:Color"; without a colon nothing is selected.
    if (parts.size() != 2) return;
    SetActiveTab(parts[0], parts[1]);
    SetStatusMessage(I18n::T("Code.Status.0ActiveTab1", parts[0], GetPanelTitle(parts[1])));
}

void DockViewModel::ToggleSlotCollapse(const std::string& slot) {
    if (const SlotProperty* property = FindSlot(slot)) (this->*property->SetCollapsed)(!(this->*property->Collapsed)());
}

// The parameter is the slot to take from and the zone to move to, as in "RightTop:Left1Top".
void DockViewModel::MoveActiveSlot(const std::string& parameter) {
    const std::vector<std::string> parts = SplitOnce(parameter);
    if (parts.size() != 2) return;
    const std::string* panel = ActiveTab(parts[0]);
    // Null stands for an unknown slot and an empty text for a slot with no active tab; neither
    // gives a panel to move.
    if (!panel || panel->empty()) return;
    MoveAndReport(*panel, parts[1]);
}

void DockViewModel::FloatActiveSlot(const std::string& slot) {
    if (const std::string* panel = ActiveTab(slot); panel && !panel->empty()) floating_.FloatPanel(*panel);
}

void DockViewModel::CloseActiveSlot(const std::string& slot) {
    // Goes through TogglePanel, so a shown panel's zone is remembered for its return.
    if (const std::string* panel = ActiveTab(slot); panel && !panel->empty()) TogglePanel(*panel);
}

void DockViewModel::CycleActiveSlot(const std::string& slot) {
    if (const std::string* panel = ActiveTab(slot); panel && !panel->empty()) CyclePanel(*panel);
}

void DockViewModel::SwapLeftPanels() {
    for (std::string_view panel : SlotPanels) {
        // Each panel is visited once and its zone is read before it moves, so one sent to the
        // other column is not sent back. The side prefix is five characters long: "Left1Top" keeps
        // "Top" and becomes "Left2Top".
        const std::string zone = GetPanelZone(panel);
        if (zone.starts_with("Left1"))
            SetPanelZone(panel, "Left2" + zone.substr(5));
        else if (zone.starts_with("Left2"))
            SetPanelZone(panel, "Left1" + zone.substr(5));
    }
    SetStatusMessage("Left dock columns swapped");
}

void DockViewModel::ActivatePanel(std::string_view panelName) {
    // Toggling is used only for a hidden panel, as it would hide one that is showing.
    if (ShownPanelZone(*this, panelName) == "Hidden") TogglePanel(std::string(panelName));
    // After showing it, so a panel that was hidden becomes the pane's active
    // tab too, not only when its pane had none.
    if (dockFactory_) dockFactory_->ActivatePanel(panelName);
    // Read after the panel has been shown, since that may have changed its zone. A floating panel
    // has no slot, so no tab is set for it.
    const std::string zone = GetPanelZone(panelName);
    if (FindSlot(zone)) SetActiveTab(zone, std::string(panelName));
    NotifyAllDockProperties();
}

// ---- Hiding all panels ---------------------------------------------------------

void DockViewModel::HideSidePanelsForShortcut() {
    // A second run would find everything hidden and replace the stored zones with an empty map,
    // leaving nothing to restore.
    if (shortcutHiddenZones_) return;
    // Taken before the panels are hidden, while the panes still have their tabs.
    shortcutHiddenTabs_ = dockFactory_ ? dockFactory_->CapturePaneTabs() : std::vector<ZamoDockFactory::PaneTabs>{};
    ZoneMap kept;
    // The shown panels are gathered first and hidden in a second loop, so the zones being walked
    // are not the ones SetPanelZone changes.
    for (const auto& [panel, zone] : GetCurrentDockZones())
        if (zone && *zone != "Hidden") kept.Set(panel, zone);
    for (const auto& [panel, zone] : kept) SetPanelZone(panel, "Hidden");
    // Set even when no panel was showing: the presence of the map, not its content, means that the
    // panels are hidden.
    shortcutHiddenZones_ = std::move(kept);
}

void DockViewModel::RestoreSidePanelsForShortcut() {
    const ZoneMap stored = shortcutHiddenZones_ ? std::move(*shortcutHiddenZones_) : ZoneMap{};
    // Moving the map out leaves the optional holding a value, so it has to be reset to end the
    // hidden state. That happens before the first panel returns, so code reached from SetPanelZone
    // already sees the panels as not hidden.
    shortcutHiddenZones_.reset();
    const ZoneMap current = GetCurrentDockZones();
    for (const auto& [panel, zone] : stored) {
        const auto* now = current.Find(panel);
        // Only a panel that is still hidden goes back. One that was shown or moved in the meantime
        // keeps its new place.
        if (now && *now && **now == "Hidden" && zone) SetPanelZone(panel, *zone);
    }
    if (!dockFactory_) return;
    // Takes the stored tabs and leaves the member empty, so they are applied once.
    const std::vector<ZamoDockFactory::PaneTabs> tabs = std::exchange(shortcutHiddenTabs_, {});
    dockFactory_->RestorePaneTabs(tabs);
    // Panels came back one by one, and EnsureSlot may have settled on another tab meanwhile. Each
    // slot's tab is set again from the panel the tree really has in front.
    for (const ZamoDockFactory::PaneTabs& pane : tabs)
        if (!pane.Front.empty() && dockFactory_->IsPanelInFront(pane.Front))
            SetActiveTab(GetPanelZone(pane.Front), pane.Front);
    NotifyAllDockProperties();
}

void DockViewModel::ToggleSidePanels() {
    if (shortcutHiddenZones_) {
        RestoreSidePanelsForShortcut();
        SetStatusMessage("Panels restored");
    } else {
        HideSidePanelsForShortcut();
        SetStatusMessage("Panels hidden (Shift+Tab restores)");
    }
}

void DockViewModel::ToggleAllPanels() {
    // Restores only when panels and toolbox are both hidden. After Shift+Tab has hidden the panels
    // alone, the first Tab hides the toolbox too, with the stored zones left as they are, and the
    // next Tab brings everything back.
    if (shortcutHiddenZones_ && !IsToolboxPanelVisible()) {
        RestoreSidePanelsForShortcut();
        SetIsToolboxPanelVisible(true);
        SetStatusMessage("All panels restored");
    } else {
        HideSidePanelsForShortcut();
        SetIsToolboxPanelVisible(false);
        SetStatusMessage("All panels hidden (Tab restores)");
    }
}

void DockViewModel::RestorePanelsIfHiddenByShortcut() {
    // With nothing hidden by a shortcut, the toolbox is left as it is too.
    if (!shortcutHiddenZones_) return;
    RestoreSidePanelsForShortcut();
    SetIsToolboxPanelVisible(true);
}

void DockViewModel::AdoptPanelZonesFromFactory() {
    if (!dockFactory_) return;
    for (const auto& [panel, zone] : dockFactory_->BuildPanelZoneMap()) {
        // The saved zone where it still stands (a second-column slot or a
        // floating panel), so those survive a restart.
        const std::string restored = dockFactory_->RestoredPanelZone(panel);
        // Panels whose property already agrees are skipped, so they are not placed again.
        if (GetPanelZone(panel) != restored) SetPanelZone(panel, restored);
    }
}

std::optional<std::string> DockViewModel::TrackedPanelZone(std::string_view panelId) const {
    // No value means that the panel has no zone property, which GetPanelZone alone could not tell
    // apart from "Hidden".
    if (!FindZoneProperty(panelId)) return std::nullopt;
    return GetPanelZone(panelId);
}

void DockViewModel::OnIsFullScreenActiveChanged(bool value) {
    if (value) {
        // The two flags record what full screen itself hid. If Shift+Tab had already hidden the
        // panels, only the toolbox is hidden here and only the toolbox returns on leaving.
        if (!shortcutHiddenZones_) {
            HideSidePanelsForShortcut();
            fullScreenHidPanels_ = true;
        }
        if (IsToolboxPanelVisible()) {
            SetIsToolboxPanelVisible(false);
            fullScreenHidToolbox_ = true;
        }
        SetStatusMessage("Full screen \xE2\x80\x94 press Esc to restore the menu bar, toolbars and panels");
        return;
    }
    // The stored zones are checked as well, because a shortcut may have brought the panels back
    // during full screen.
    if (fullScreenHidPanels_ && shortcutHiddenZones_) RestoreSidePanelsForShortcut();
    if (fullScreenHidToolbox_) SetIsToolboxPanelVisible(true);
    // Cleared on leaving, so the next full screen records afresh what it hides.
    fullScreenHidPanels_ = false;
    fullScreenHidToolbox_ = false;
    SetStatusMessage("Full screen off \xE2\x80\x94 menu bar, toolbars and panels restored");
}

}  // namespace zamo
