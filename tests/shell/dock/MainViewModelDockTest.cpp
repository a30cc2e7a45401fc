/*
 * Drives the docking commands through a complete MainViewModel and checks where their results
 * show: the zones and status text of the view model, the panes of the dock factory, and the calls
 * recorded by a fake window host. A stored zone and the pane a panel sits in can differ, so
 * several tests compare both. The fixture installs an empty settings store and English texts
 * before the view model is built. Steps within a test build on the state left by earlier steps, so
 * reordering them changes what must be expected.
 */
#include <gtest/gtest.h>

#include "shell/canvas/ViewViewModel.h"
#include "shell/dock/DockTestSupport.h"
#include "shell/dock/DockViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// Closing only clears the visible flag and activating only counts, so a test can tell a reused
// window from a newly opened one. The dock-back request comes from the interface; tests emit it by
// hand.
class FakeWindow final : public IFloatingPanelWindow {
public:
    bool IsVisible() const override { return visible; }
    void Activate() override { ++activations; }
    void Close() override { visible = false; }
    bool visible = true;
    int activations = 0;
};

// Records an opening as "id|title" and shares the window with the caller, so a test can reach the
// very window the view model holds. Opening the same id again adds a second record and replaces
// the window in the map.
class FakeFloatingHost final : public IFloatingPanelHost {
public:
    std::shared_ptr<IFloatingPanelWindow> OpenFloatingPanel(const std::string& panelId, const std::string& title,
                                                            const FloatingPanelOptions& options) override {
        opened.push_back(panelId + "|" + title);
        lastOptions = options;
        windows[panelId] = std::make_shared<FakeWindow>();
        return windows[panelId];
    }
    std::vector<std::string> opened;
    FloatingPanelOptions lastOptions;
    std::map<std::string, std::shared_ptr<FakeWindow>> windows;
};

// The store scope is a member, so it is in place before a test body builds its view model and is
// removed after that view model is gone. English is set for each test because the expected
// messages are literal English text.
class DockViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { I18nService::Instance().Initialize("en"); }

    // Reads the zone from the dock's own panes instead of the view model's stored zone. The panel
    // must be one the dock knows, as the result of the lookup is used unchecked.
    std::string Zone(MainViewModel& vm, std::string_view panel) {
        return vm.Features().DockFeature().DockFactory()->BuildPanelZoneMap().Find(panel)->value();
    }

    test::StoreScope scope;
};

TEST_F(DockViewModelTest, ToggleRemembersWhereAPanelWas) {
    MainViewModel vm;
    vm.Features().DockFeature().TogglePanel("Filters");  // hidden from the start, nothing remembered
    EXPECT_EQ(vm.Features().DockFeature().FiltersZone(), "RightTop");
    EXPECT_EQ(vm.StatusMessage(), "Filters restored to Right Dock (Top)");
    EXPECT_EQ(Zone(vm, "Filters"), "RightTop");
    vm.Features().DockFeature().TogglePanel("Filters");
    // Hiding reports a different text from restoring and must also take the tab out of its pane,
    // which the next check reads from the dock.
    EXPECT_EQ(vm.StatusMessage(), "Filters hidden");
    EXPECT_EQ(Zone(vm, "Filters"), "Hidden");

    // The remembered zone is the last one used, not the opening one: Layers is moved to
    // Left1Bottom, hidden, shown again, and lands in Left1Bottom.
    vm.Features().DockFeature().MovePanel("Layers:Left1Bottom");
    vm.Features().DockFeature().TogglePanel("Layers");
    vm.Features().DockFeature().TogglePanel("Layers");
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "Left1Bottom");
    // Panels without a zone property only move in the dock.
    vm.Features().DockFeature().SetPanelZone("Histogram", "Left1Top");
    // GetPanelZone answers Hidden for the histogram although the dock shows it in Left1Top, so it
    // cannot be used to locate such a panel.
    EXPECT_EQ(vm.Features().DockFeature().GetPanelZone("Histogram"), "Hidden");
    EXPECT_EQ(Zone(vm, "Histogram"), "Left1Top");
}

TEST_F(DockViewModelTest, MoveCycleAndSlotCommands) {
    MainViewModel vm;
    struct Case {
        const char* command;
        const char* parameter;
        const char* panel;
        const char* zone;
    };
    // The cases share one view model, so each starts from the zones the earlier ones left. Layers
    // shows this: without a zone it moves on to Left1Bottom, then "Layers:" with an empty zone
    // moves it on to Left2Bottom, and only a named zone such as RightTop is taken literally.
    // Reordering the rows would change the expected zones.
    const Case cases[] = {
        {"cycle", "Brushes", "Brushes", "Left1Top"},       {"cycle", "Brushes", "Brushes", "Left2Top"},
        {"cycle", "Filters", "Filters", "RightBottom"},    {"move", "Layers", "Layers", "Left1Bottom"},
        {"move", "Layers:", "Layers", "Left2Bottom"},      {"move", "Layers:RightTop", "Layers", "RightTop"},
        {"move", "History:Nowhere", "History", "Nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        if (std::string(c.command) == "cycle")
            vm.Features().DockFeature().CyclePanel(c.parameter);
        else
            vm.Features().DockFeature().MovePanel(c.parameter);
        EXPECT_EQ(vm.Features().DockFeature().GetPanelZone(c.panel), c.zone);
        // The expected text is built from the same title and zone formatting the view model
        // offers, so this checks the sentence around them and also covers the unlisted zone
        // "Nowhere".
        EXPECT_EQ(vm.StatusMessage(), vm.Features().DockFeature().GetPanelTitle(c.panel) + " moved to " +
                                          vm.Features().DockFeature().FormatZoneName(c.zone));
    }
    // A zone outside the list is kept, shows the panel nowhere, and still counts as visible.
    EXPECT_EQ(Zone(vm, "History"), "Hidden");
    // Visibility goes by the stored zone: "Nowhere" is not "Hidden", so the panel counts as
    // visible without having a pane.
    EXPECT_TRUE(vm.Features().DockFeature().IsPanelVisible("History"));

    // Cleared so that the next check proves a parameter without a colon and panel leaves the
    // message alone.
    vm.SetStatusMessage("");
    vm.Features().DockFeature().SelectSlotTab("RightTop");
    EXPECT_EQ(vm.StatusMessage(), "");
    // The slot name is not matched against the known slots before the message is written, so an
    // unknown one is reported as it was given.
    vm.Features().DockFeature().SelectSlotTab("Nowhere:Layers");
    EXPECT_EQ(vm.StatusMessage(), "Nowhere active tab: Layers");
    // Layers is in RightTop because of the "move" rows above; without them this slot would not
    // show it.
    vm.Features().DockFeature().SelectSlotTab("RightTop:Layers");
    EXPECT_EQ(vm.Features().DockFeature().RightTopActivePanel(), "Layers");
    EXPECT_TRUE(vm.Features().DockFeature().ShowSlotPanel("RightTop", "Layers"));

    // Moving a slot's active tab away picks the slot's first remaining panel.
    vm.Features().DockFeature().MoveActiveSlot("RightTop:Left1Top");
    // The part before the colon names the slot and the part after it the target zone; the panel
    // that moves is the slot's active one, here Layers.
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "Left1Top");
    EXPECT_EQ(vm.Features().DockFeature().RightTopActivePanel(), "ToolSettings");
    // A slot left empty keeps its old text.
    vm.Features().DockFeature().SelectSlotTab("Left1Bottom:Gone");
    // Layers became the tab of Left1Top through the move above, so closing that slot's active
    // panel hides Layers.
    vm.Features().DockFeature().CloseActiveSlot("Left1Top");
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "Hidden");

    vm.Features().DockFeature().ToggleSlotCollapse("RightBottom");
    // An unknown slot name must leave the collapse made one line earlier as it is.
    vm.Features().DockFeature().ToggleSlotCollapse("Middle");
    EXPECT_TRUE(vm.Features().DockFeature().IsRightBottomCollapsed());
}

// The swap exchanges the columns but keeps the row: Left1Top becomes Left2Top and Left2Bottom
// becomes Left1Bottom. Color stays in RightTop to show that right zones are left alone.
TEST_F(DockViewModelTest, SwapLeftColumnsTouchesOnlyLeftZones) {
    MainViewModel vm;
    vm.Features().DockFeature().SetPanelZone("Brushes", "Left1Top");
    vm.Features().DockFeature().SetPanelZone("Properties", "Left2Bottom");
    vm.Features().DockFeature().SwapLeftPanels();
    EXPECT_EQ(vm.Features().DockFeature().BrushesZone(), "Left2Top");
    EXPECT_EQ(vm.Features().DockFeature().PropertiesZone(), "Left1Bottom");
    EXPECT_EQ(vm.Features().DockFeature().ColorZone(), "RightTop");
    EXPECT_EQ(vm.StatusMessage(), "Left dock columns swapped");
    // One panel ends up in each left column, so both must report themselves visible.
    EXPECT_TRUE(vm.Features().DockFeature().IsLeftCol1Visible());
    EXPECT_TRUE(vm.Features().DockFeature().IsLeftCol2Visible());
}

// Follows one panel from hidden to floating and back. The zone remembered when Layers was hidden
// has to survive the floating state, since Hidden itself is no place to dock back to.
TEST_F(DockViewModelTest, FloatingPanelsDockBackWhereTheyCameFrom) {
    MainViewModel vm;
    FakeFloatingHost host;
    vm.Features().DockFeature().Floating().FloatingPanelHost = &host;

    vm.Features().DockFeature().TogglePanel("Layers");  // hidden, remembering RightBottom
    vm.Features().DockFeature().Floating().FloatPanel("Layers");
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "Floating");
    // The dock has no pane for a floating panel, so its map says Hidden while the view model says
    // Floating. Code that needs to tell the two apart has to ask the view model.
    EXPECT_EQ(Zone(vm, "Layers"), "Hidden");
    EXPECT_EQ(host.opened, std::vector<std::string>{"Layers|Layers"});
    EXPECT_EQ(vm.StatusMessage(), "Layers popped out to floating window");

    // Floating it again only brings the open window to the front.
    vm.SetStatusMessage("");
    vm.Features().DockFeature().Floating().FloatPanel("Layers");
    // The count of one activation and the unchanged list of openings together show that the
    // existing window was reused.
    EXPECT_EQ(host.windows["Layers"]->activations, 1);
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(vm.StatusMessage(), "");

    // A preset saved now records the floating panel as hidden.
    ASSERT_TRUE(vm.Features().DockFeature().Workspaces().SaveWorkspacePreset("Float"));
    // Reading the preset back by name shows the stored zone directly, without applying it and
    // disturbing the floating window.
    EXPECT_EQ(vm.Features().DockFeature().Workspaces().GetWorkspacePresetZones("Float")->Find("Layers")->value(),
              "Hidden");

    // Emitting the signal plays the part of a user asking the window to dock. Layers returns to
    // RightBottom, the zone remembered before it was hidden, and not to Hidden, from which it was
    // floated.
    host.windows["Layers"]->DockBackRequested.Emit();
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "RightBottom");
    EXPECT_EQ(vm.StatusMessage(), "Layers docked back to Right Dock (Bottom)");
    // Docking back also drops the window from the floating list; an entry left behind would still
    // be found here.
    EXPECT_FALSE(vm.Features().DockFeature().Floating().GetFloatingWindow("Layers"));

    // This window gets its own size options, which the host keeps from the latest call only, so
    // they are checked before anything else is opened.
    vm.Features().DockFeature().Floating().FloatLayerStyle();
    EXPECT_EQ(host.lastOptions.Width, 524);
    EXPECT_EQ(host.lastOptions.MinHeight, 240);
    EXPECT_EQ(vm.StatusMessage(), "Layer Style FX window opened");
    // Docking back must also release a window opened through FloatLayerStyle and not through
    // FloatPanel.
    host.windows["LayerStyle"]->DockBackRequested.Emit();
    EXPECT_FALSE(vm.Features().DockFeature().Floating().GetFloatingWindow("LayerStyle"));
}

// A panel the dock places without a zone setting of its own (the histogram)
// docks back to the pane it was floated from, not to its opening pane.
TEST_F(DockViewModelTest, APanelWithoutAZoneSettingDocksBackWhereItFloatedFrom) {
    MainViewModel vm;
    FakeFloatingHost host;
    DockViewModel& dock = vm.Features().DockFeature();
    dock.Floating().FloatingPanelHost = &host;
    dock.MovePanel("Histogram:Left1Top");
    // An assertion that ends the test, because the final check means nothing unless the histogram
    // really left its opening pane. The dock is asked because the view model has no stored zone
    // for this panel.
    ASSERT_EQ(Zone(vm, "Histogram"), "Left1Top");
    dock.Floating().FloatPanel("Histogram");
    // Floating removes the histogram from its pane, so the later return to Left1Top must come from
    // a remembered zone.
    EXPECT_EQ(Zone(vm, "Histogram"), "Hidden");
    host.windows["Histogram"]->DockBackRequested.Emit();
    EXPECT_EQ(Zone(vm, "Histogram"), "Left1Top");
    EXPECT_EQ(vm.StatusMessage(), "Histogram docked back to Left Dock 1 (Top)");
}

// A drag runs as start, updates, end. It changes a zone only when the last update named one and
// the end call passes true. The four drags cover no zone, a cancelled drop, a committed drop and a
// drop into a floating window.
TEST_F(DockViewModelTest, DragCommitsOnlyOverAZone) {
    MainViewModel vm;
    FakeFloatingHost host;
    vm.Features().DockFeature().Floating().FloatingPanelHost = &host;
    vm.Features().DockFeature().Drag().StartDockDrag("Color", 10, 20);
    EXPECT_TRUE(vm.Features().DockFeature().Drag().IsDockDragging());
    EXPECT_EQ(vm.Features().DockFeature().Drag().DraggingPanelTitle(), "Color");
    // The preview depends on the zone name, not on the rectangle: 100 by 100 is passed here, yet
    // with an empty zone nothing is shown.
    vm.Features().DockFeature().Drag().UpdateDockDrag(30, 40, "", "", 0, 0, 100, 100);
    EXPECT_FALSE(vm.Features().DockFeature().Drag().IsDropPreviewVisible());
    // The end call asks for a commit, but with no zone under the pointer Color stays in RightTop
    // and the drag still ends.
    vm.Features().DockFeature().Drag().EndDockDrag(true);
    EXPECT_EQ(vm.Features().DockFeature().ColorZone(), "RightTop");
    EXPECT_FALSE(vm.Features().DockFeature().Drag().IsDockDragging());

    vm.Features().DockFeature().Drag().StartDockDrag("Color", 10, 20);
    // After the pointer position and the zone with its label comes the preview rectangle as x, y,
    // width and height, so 400 is the value DropPreviewY must return.
    vm.Features().DockFeature().Drag().UpdateDockDrag(30, 40, "Left1Bottom", "Left Dock 1 (Bottom)", 0, 400, 280, 300);
    EXPECT_TRUE(vm.Features().DockFeature().Drag().IsDropPreviewVisible());
    EXPECT_EQ(vm.Features().DockFeature().Drag().DropPreviewY(), 400);
    // Passing false discards the drop although a zone is hovered. The hovered zone is cleared as
    // well, so it cannot carry over into the next drag.
    vm.Features().DockFeature().Drag().EndDockDrag(false);
    EXPECT_EQ(vm.Features().DockFeature().ColorZone(), "RightTop");
    EXPECT_EQ(vm.Features().DockFeature().Drag().HoveredDropZone(), "");

    vm.Features().DockFeature().Drag().StartDockDrag("Color", 10, 20);
    // The same update as in the cancelled drag; only the flag passed to the end call differs,
    // which makes that flag the cause of the move.
    vm.Features().DockFeature().Drag().UpdateDockDrag(30, 40, "Left1Bottom", "Left Dock 1 (Bottom)", 0, 400, 280, 300);
    vm.Features().DockFeature().Drag().EndDockDrag(true);
    EXPECT_EQ(vm.Features().DockFeature().ColorZone(), "Left1Bottom");
    EXPECT_EQ(vm.StatusMessage(), "Color docked to Left Dock 1 (Bottom)");

    vm.Features().DockFeature().Drag().StartDockDrag("Color", 10, 20);
    // Floating is accepted as a drop zone even with an empty label and a preview rectangle of no
    // size.
    vm.Features().DockFeature().Drag().UpdateDockDrag(30, 40, "Floating", "", 0, 0, 0, 0);
    vm.Features().DockFeature().Drag().EndDockDrag(true);
    EXPECT_EQ(vm.Features().DockFeature().ColorZone(), "Floating");
}

// Three ways of hiding are run one after another: side panels, all panels including the toolbox,
// and full screen. They have to share what they remember, because a later hide must not overwrite
// the stored zones with Hidden.
TEST_F(DockViewModelTest, HidingAllPanelsAndBringingThemBack) {
    MainViewModel vm;
    vm.Features().DockFeature().ToggleSidePanels();
    EXPECT_EQ(vm.StatusMessage(), "Panels hidden (Shift+Tab restores)");
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "Hidden");
    EXPECT_EQ(Zone(vm, "Paths"), "Hidden");
    // Both right panes have lost their tabs, so the column collapses too.
    EXPECT_TRUE(vm.Features().DockFeature().DockFactory()->IsRightColumnCollapsed());

    // With the toolbox still shown, Tab hides it and keeps the stored zones.
    vm.Features().DockFeature().ToggleAllPanels();
    // The side panels are already hidden at this point, so the toolbox is what is left for this
    // toggle to hide.
    EXPECT_FALSE(vm.Features().DockFeature().IsToolboxPanelVisible());
    EXPECT_EQ(vm.StatusMessage(), "All panels hidden (Tab restores)");
    vm.Features().DockFeature().SetPanelZone("Color", "Left1Top");  // shown elsewhere meanwhile: stays there
    vm.Features().DockFeature().ToggleAllPanels();
    EXPECT_EQ(vm.StatusMessage(), "All panels restored");
    EXPECT_TRUE(vm.Features().DockFeature().IsToolboxPanelVisible());
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "RightBottom");
    // The restore skips panels that are no longer hidden: Color was in RightTop before, was placed
    // in Left1Top in between, and is not pulled back.
    EXPECT_EQ(vm.Features().DockFeature().ColorZone(), "Left1Top");
    // Paths is checked through the dock, to show that the tab itself came back and not just a
    // stored value.
    EXPECT_EQ(Zone(vm, "Paths"), "RightBottom");

    // Full screen hides the panels and the toolbox as a side effect of the flag, and clearing the
    // flag restores them: Layers goes from RightBottom to Hidden and back.
    vm.Features().DockFeature().SetIsFullScreenActive(true);
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "Hidden");
    EXPECT_FALSE(vm.Features().DockFeature().IsToolboxPanelVisible());
    vm.Features().DockFeature().SetIsFullScreenActive(false);
    EXPECT_EQ(vm.Features().DockFeature().LayersZone(), "RightBottom");
    EXPECT_TRUE(vm.Features().DockFeature().IsToolboxPanelVisible());
    EXPECT_EQ(vm.StatusMessage(), "Full screen off \xE2\x80\x94 menu bar, toolbars and panels restored");
}

// Tab hides every panel and brings them back as the user had them: each pane
// keeps its tabs in their order with the same tab in front.
TEST_F(DockViewModelTest, PanelsComeBackInTheirTabOrderWithTheirFrontTab) {
    MainViewModel vm;
    ZamoDockFactory& dock = *vm.Features().DockFeature().DockFactory();
    // Collects the ids in tab order, so comparing two lists catches a changed order as well as a
    // lost tab.
    auto tabs = [](const ToolDock& pane) {
        std::vector<std::string> ids;
        for (const auto& d : pane.VisibleDockables()) ids.push_back(d->Id);
        return ids;
    };
    vm.Features().DockFeature().ActivatePanel("Color");
    // History is put in front on purpose. A fresh layout has Layers in front in this pane, so a
    // restore that fell back to the opening tab would be noticed.
    vm.Features().DockFeature().ActivatePanel("History");
    const std::vector<std::string> top = tabs(*dock.RightTopPane()), bottom = tabs(*dock.RightBottomPane());
    // With very few tabs a wrong order could go unnoticed, so the test stops if the panes hold
    // fewer than three.
    ASSERT_GE(top.size(), 3u);
    ASSERT_GE(bottom.size(), 3u);

    // The second round starts from a restored layout and so reveals damage that the first restore
    // left in the remembered order.
    for (int round = 0; round < 2; ++round) {
        vm.Features().DockFeature().ToggleAllPanels();
        // Proves that the panels really went away; without it a toggle that did nothing would pass
        // the checks below.
        EXPECT_TRUE(dock.RightTopPane()->VisibleDockables().empty());
        vm.Features().DockFeature().ToggleAllPanels();
        EXPECT_EQ(tabs(*dock.RightTopPane()), top);
        EXPECT_EQ(tabs(*dock.RightBottomPane()), bottom);
        EXPECT_EQ(dock.RightTopPane()->ActiveDockable()->Id, "Color");
        EXPECT_EQ(dock.RightBottomPane()->ActiveDockable()->Id, "History");
        // The view model keeps its own text for a slot's active panel, which has to agree with the
        // active tab in the dock after the restore.
        EXPECT_EQ(vm.Features().DockFeature().RightTopActivePanel(), "Color");
        EXPECT_EQ(vm.Features().DockFeature().RightBottomActivePanel(), "History");
    }
    // The side panel toggle has to preserve the order and the front tab just as the toggle for all
    // panels does.
    vm.Features().DockFeature().ToggleSidePanels();
    vm.Features().DockFeature().ToggleSidePanels();
    EXPECT_EQ(tabs(*dock.RightTopPane()), top);
    EXPECT_EQ(dock.RightBottomPane()->ActiveDockable()->Id, "History");
}

// Activating does more than select a tab: for a hidden panel it first restores the remembered
// zone, with the same message as toggling, and then brings the panel to the front in both the view
// model and the dock.
TEST_F(DockViewModelTest, ActivatingAHiddenPanelShowsItAsTheActiveTab) {
    MainViewModel vm;
    vm.Features().DockFeature().TogglePanel("Properties");
    vm.Features().DockFeature().ActivatePanel("Properties");
    EXPECT_EQ(vm.Features().DockFeature().PropertiesZone(), "RightTop");
    EXPECT_EQ(vm.StatusMessage(), "Properties restored to Right Dock (Top)");
    EXPECT_EQ(vm.Features().DockFeature().RightTopActivePanel(), "Properties");
    EXPECT_EQ(vm.Features().DockFeature().DockFactory()->RightTopPane()->ActiveDockable()->Id, "Properties");
}

TEST_F(DockViewModelTest, DockPropertiesAreAnnouncedInTheirFixedOrder) {
    MainViewModel vm;
    std::vector<std::string> names;
    // The subscription is declared after the list it fills, so it ends before that list is
    // destroyed.
    ScopedSubscription s(vm.PropertyChanged, [&](std::string_view name) { names.emplace_back(name); });
    vm.Features().DockFeature().NotifyAllDockProperties();
    // Stops the test on a wrong count, because the highest index read below is 99.
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names[0], "HasLeft1Top");
    EXPECT_EQ(names[1], "HasLeft1TopBrushes");
    // The slot's own entry is followed by seven Has entries at 1 to 7 and seven Show entries from
    // 8, so a slot takes 1 + 7 + 7 = 15 names and the next one starts at 15. Six slots fill 0 to
    // 89, three names follow from 90 and the last seven from 93, which gives 100. Adding a panel
    // or a slot shifts all later indexes.
    EXPECT_EQ(names[8], "ShowLeft1TopBrushes");
    EXPECT_EQ(names[15], "HasLeft1Bottom");
    EXPECT_EQ(names[89], "ShowRightBottomHistory");
    EXPECT_EQ(names[90], "IsLeftCol1Visible");
    EXPECT_EQ(names[93], "IsBrushesPanelVisible");
    EXPECT_EQ(names[99], "IsHistoryVisible");
}

// The inner block ends the first view model before the second one is built, so what the second
// knows comes from the settings store they share.
TEST_F(DockViewModelTest, SecondColumnAndFloatingZonesSurviveARestart) {
    {
        MainViewModel vm;
        FakeFloatingHost host;
        vm.Features().DockFeature().Floating().FloatingPanelHost = &host;
        // The dock reports Left2 zones as Left1, so a restart can bring back Left2Top only if the
        // saved data holds more than the pane.
        vm.Features().DockFeature().SetPanelZone("Brushes", "Left2Top");
        vm.Features().DockFeature().SetPanelZone("Paths", "Left1Bottom");
        vm.Features().DockFeature().Floating().FloatPanel("History");
        // The layout is saved explicitly here; the test stops if that fails, as the second half
        // would then have nothing to load.
        ASSERT_TRUE(vm.Features().DockFeature().DockFactory()->CaptureAndSaveLayout());
    }
    MainViewModel vm;
    EXPECT_EQ(vm.Features().DockFeature().BrushesZone(), "Left2Top");
    EXPECT_EQ(vm.Features().DockFeature().PathsZone(), "Left1Bottom");
    // The Floating zone is restored as a stored value before a host exists. The window itself
    // opens only when ReopenFloatingPanels is called with a host in place.
    EXPECT_EQ(vm.Features().DockFeature().HistoryZone(), "Floating");
    FakeFloatingHost host;
    vm.Features().DockFeature().Floating().FloatingPanelHost = &host;
    vm.Features().DockFeature().Floating().ReopenFloatingPanels();
    EXPECT_EQ(host.opened, std::vector<std::string>{"History|History"});
    host.windows["History"]->DockBackRequested.Emit();
    // The reopened window must dock back to a real pane although the only zone loaded for the
    // panel was Floating.
    EXPECT_EQ(vm.Features().DockFeature().HistoryZone(), "RightBottom");
}

// Applying a preset by name changes just the zones that preset lists. The separate Painting and
// Default workspace calls go further and also set the toolbox, and Default resets the panel width.
TEST_F(DockViewModelTest, WorkspacesSetOnlyTheirPanels) {
    MainViewModel vm;
    // Navigator's zone and the width of 500 are changed first, so there is something a named
    // preset could wrongly overwrite.
    vm.Features().DockFeature().SetPanelZone("Navigator", "Left1Bottom");
    vm.Features().DockFeature().DockFactory()->SetPanelWidth(500);
    vm.Features().DockFeature().Workspaces().ApplyWorkspacePreset("Painting");
    EXPECT_EQ(vm.StatusMessage(), "Workspace: Painting");
    for (const char* panel : {"ToolSettings", "Filters", "Properties", "History"})
        EXPECT_EQ(vm.Features().DockFeature().GetPanelZone(panel), "Hidden");
    EXPECT_EQ(vm.Features().DockFeature().BrushesZone(), "Left1Top");
    EXPECT_EQ(vm.Features().DockFeature().NavigatorZone(), "Left1Bottom");
    // Painting by name leaves the toolbox expanded; the call after it collapses it to a width of
    // 34.
    EXPECT_TRUE(vm.Features().DockFeature().ToolboxColumn().IsToolboxExpanded());
    vm.Features().DockFeature().Workspaces().ApplyPaintingWorkspace();
    EXPECT_FALSE(vm.Features().DockFeature().ToolboxColumn().IsToolboxExpanded());
    EXPECT_EQ(vm.Features().DockFeature().ToolboxColumn().ToolboxWidth(), 34);

    vm.Features().DockFeature().Workspaces().ApplyWorkspacePreset("Default");
    EXPECT_EQ(vm.Features().DockFeature().NavigatorZone(), "Left1Bottom");
    // Default by name keeps the 500 set earlier. ApplyDefaultWorkspace below puts the width back
    // to 280 and Navigator back to RightTop.
    EXPECT_EQ(vm.Features().DockFeature().DockFactory()->Layout().Data().LeftPanelWidth, 500);
    vm.Features().DockFeature().Workspaces().ApplyDefaultWorkspace();
    EXPECT_EQ(vm.Features().DockFeature().NavigatorZone(), "RightTop");
    EXPECT_EQ(vm.Features().DockFeature().DockFactory()->Layout().Data().LeftPanelWidth, 280);
    EXPECT_TRUE(vm.Features().DockFeature().ToolboxColumn().IsToolboxExpanded());
    EXPECT_EQ(vm.StatusMessage(), "Workspace: Default Studio");

    // An unknown name is answered with a message that repeats it, so the caller needs no check of
    // its own beforehand.
    vm.Features().DockFeature().Workspaces().ApplyWorkspacePreset("Nope");
    EXPECT_EQ(vm.StatusMessage(), "Workspace preset not found: Nope");
}

TEST_F(DockViewModelTest, PresetMessagesAndNames) {
    MainViewModel vm;
    // Names are trimmed first, and the message shows the trimmed form: two blanks leave nothing
    // after the colon, and " Mine " is saved as "Mine". 65 characters are one over the limit of
    // 64, and "Classic" is a name that cannot be saved over.
    const std::pair<std::string, std::string> saves[] = {
        {std::string(65, 'a'), "Could not save workspace preset: " + std::string(65, 'a')},
        {"  ", "Could not save workspace preset: "},
        {"Classic", "Could not save workspace preset: Classic"},
        {" Mine ", "Workspace preset saved: Mine"},
    };
    for (const auto& [name, message] : saves) {
        vm.Features().DockFeature().Workspaces().SaveWorkspacePreset(name);
        EXPECT_EQ(vm.StatusMessage(), message);
    }
    vm.Features().DockFeature().Workspaces().DeleteWorkspacePreset("Default");
    EXPECT_EQ(vm.StatusMessage(), "Cannot delete workspace preset: Default");
    // Relies on the last row above having saved "Mine"; unlike "Default" it may be deleted.
    vm.Features().DockFeature().Workspaces().DeleteWorkspacePreset("Mine");
    EXPECT_EQ(vm.StatusMessage(), "Workspace preset deleted: Mine");

    EXPECT_EQ(DockWorkspacesViewModel::SuggestWorkspacePresetName({}), "Workspace 1");
    // Takes the first free number: 1 and 2 are used, so 3 is offered.
    EXPECT_EQ(DockWorkspacesViewModel::SuggestWorkspacePresetName({"Workspace 1", "Workspace 2"}), "Workspace 3");
    // The suggestion speaks the interface's language.
    {
        test::ScopedLanguage language("de");
        // Only names in the current language count as used. "Arbeitsbereich 1" blocks number 1,
        // but "Workspace 2" does not block number 2.
        EXPECT_EQ(DockWorkspacesViewModel::SuggestWorkspacePresetName({"Arbeitsbereich 1", "Workspace 2"}),
                  "Arbeitsbereich 2");
        language.Switch("tr");
        EXPECT_EQ(DockWorkspacesViewModel::SuggestWorkspacePresetName({}), "Çalışma Alanı 1");
    }
    // Validation returns the text to show to the user, and an empty result means the name is
    // acceptable. The list holds the names already used, and blank, too long and duplicate names
    // each have their own message.
    EXPECT_EQ(DockWorkspacesViewModel::ValidateWorkspacePresetName(" ", {}), "Enter a name for the workspace preset.");
    EXPECT_EQ(DockWorkspacesViewModel::ValidateWorkspacePresetName(std::string(65, 'x'), {}),
              "The name must be at most 64 characters.");
    EXPECT_EQ(DockWorkspacesViewModel::ValidateWorkspacePresetName("Default", {"Default"}),
              "That name is already used by another preset.");
    EXPECT_EQ(DockWorkspacesViewModel::ValidateWorkspacePresetName("New", {"Default"}), "");
}

TEST_F(DockViewModelTest, SaveAsAsksForANameThroughThePrompt) {
    MainViewModel vm;
    // With no prompt installed the command saves nothing and says so, instead of making up a name.
    vm.Features().DockFeature().Workspaces().SaveWorkspacePresetAsCommand().Execute(CommandParameter());
    EXPECT_EQ(vm.StatusMessage(), "Save Workspace needs a dialog host in this environment");

    std::string suggested;
    // The prompt is a coroutine, so it takes its arguments by value; references could outlive what
    // they point to if it were ever suspended. It finishes without waiting, so the results can be
    // checked right after Execute.
    vm.Features().DockFeature().Workspaces().WorkspacePresetNamePrompt =
        [&](std::string s, std::vector<std::string> taken) -> Task<std::optional<std::string>> {
        suggested = s;
        // With nothing saved yet, the five taken names are the ones that come with the program.
        EXPECT_EQ(taken.size(), 5u);
        co_return std::optional<std::string>("Evening");
    };
    vm.Features().DockFeature().Workspaces().SaveWorkspacePresetAsCommand().Execute(CommandParameter());
    EXPECT_EQ(suggested, "Workspace 1");
    EXPECT_EQ(vm.StatusMessage(), "Workspace preset saved: Evening");
    // The five supplied names are left out of the deletable list, which therefore holds only the
    // new one.
    EXPECT_EQ(vm.Features().DockFeature().Workspaces().GetDeletableWorkspacePresetNames(),
              std::vector<std::string>{"Evening"});
}

TEST_F(DockViewModelTest, GridAndSnapSettingsFromText) {
    MainViewModel vm;
    struct Case {
        const char* text;
        double spacing;
        const char* message;
    };
    // The rows run in order on one view model. The first sets 12.5, and the rejected rows must
    // leave that value alone. Surrounding blanks are allowed, "1e999" is too large for a double, a
    // comma is not a decimal point, and "+4E1" is 4 times 10, so 40.
    const Case grid[] = {
        {" 12.5 ", 12.5, "Grid spacing: 12.5 px (session only)."},
        {"0", 12.5, "Grid spacing expects a positive number of pixels (got \"0\")."},
        {"-3", 12.5, "Grid spacing expects a positive number of pixels (got \"-3\")."},
        {"abc", 12.5, "Grid spacing expects a positive number of pixels (got \"abc\")."},
        {"1e999", 12.5, "Grid spacing expects a positive number of pixels (got \"1e999\")."},
        {"Infinity", 12.5, "Grid spacing expects a positive number of pixels (got \"Infinity\")."},
        {"2,5", 12.5, "Grid spacing expects a positive number of pixels (got \"2,5\")."},
        {"+4E1", 40, "Grid spacing: 40 px (session only)."},
    };
    for (const Case& c : grid) {
        SCOPED_TRACE(c.text);
        vm.Features().ViewFeature().SetGridSpacingCommand().Execute(CommandParameter(std::string(c.text)));
        // An exact comparison is fine here, as 12.5 and 40 have exact binary forms.
        EXPECT_EQ(vm.Features().ViewFeature().GridSpacing(), c.spacing);
        EXPECT_EQ(vm.StatusMessage(), c.message);
    }

    vm.Features().ViewFeature().Aids().SetSnapDistance("2.345");
    // Only the message is rounded, to 2.35; the stored distance stays 2.345.
    EXPECT_EQ(vm.StatusMessage(), "SVG snap distance: 2.35 user units.");
    EXPECT_EQ(vm.Features().ViewFeature().Aids().SvgSnap.Distance, 2.345);
    // Zero is valid for the snap distance and switches to automatic, whereas the grid spacing
    // above rejects it.
    vm.Features().ViewFeature().Aids().SetSnapDistance("0");
    EXPECT_EQ(vm.StatusMessage(), "SVG snap distance: auto (the screen-converted radius).");
    vm.Features().ViewFeature().Aids().SetSnapDistance("-1");
    EXPECT_EQ(vm.StatusMessage(), "Snap distance expects zero or a positive number of user units (got \"-1\").");

    // The message names the sources that are still on, so switching off three leaves the path
    // anchors and guides listed.
    vm.Features().ViewFeature().Aids().SetSnapToGrid(false);
    vm.Features().ViewFeature().Aids().SetSnapToCanvas(false);
    vm.Features().ViewFeature().Aids().SetSnapToObjects(false);
    EXPECT_EQ(vm.StatusMessage(), "SVG snap sources: PathAnchors, Guides (session only).");
    vm.Features().ViewFeature().Aids().SetSnapToAnchors(false);
    vm.Features().ViewFeature().Aids().SetSnapToGuides(false);
    // With the last two off the mode set is empty, and the message changes to a warning instead of
    // showing an empty list.
    EXPECT_EQ(vm.Features().ViewFeature().Aids().SvgSnap.Modes, SvgSnapMode::None);
    EXPECT_EQ(vm.StatusMessage(), "SVG snap sources: none \xE2\x80\x94 SVG dragging will not snap.");

    vm.Features().ViewFeature().ToggleGrid();
    vm.Features().ViewFeature().Aids().ToggleGuides();
    // The two toggles end on opposite values because the grid starts off and the guides start on.
    EXPECT_TRUE(vm.Features().ViewFeature().GridEnabled());
    EXPECT_FALSE(vm.Features().ViewFeature().Aids().GuidesEnabled());
}

// Runs without the fixture, so it installs the store and the language itself, both before the view
// model is built.
TEST(DockLanguage, PanelTitlesFollowTheLanguage) {
    test::StoreScope scope;
    I18nService::Instance().Initialize("en");
    MainViewModel vm;
    EXPECT_EQ(vm.Features().DockFeature().DockFactory()->FindPanel("Layers")->Title(), "Layers");
    test::ScopedLanguage language("de");
    // The title is looked up when asked for: the panel was created under English and still answers
    // in German after the switch.
    EXPECT_EQ(vm.Features().DockFeature().DockFactory()->FindPanel("Layers")->Title(), "Ebenen");
    vm.Features().DockFeature().TogglePanel("Layers");
    EXPECT_EQ(vm.StatusMessage(), "Ebenen ausgeblendet");  // the message around the title is German too
    language.Switch("en");
    EXPECT_EQ(vm.Features().DockFeature().DockFactory()->FindPanel("Layers")->Title(), "Layers");
}

}  // namespace
}  // namespace zamo
