/*
 * Tests the dock factory without a view model: which pane a panel is in, how column widths become
 * proportions, how documents are closed, and how layouts and presets are saved and loaded. A
 * factory needs CreateLayout before its panes can be used, and UpdatePanelProportions before pixel
 * widths mean anything. Most tests use an in-memory store whose entries and write count show what
 * was saved. The last one goes through the real file store.
 */
#include "shell/dock/ZamoDockFactory.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/Json.h"
#include "shell/dock/DockTestSupport.h"
#include "shell/platform/AppPaths.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/FileSettingsStore.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo {
namespace {

using test::StoreScope;

// Gives an empty string when nothing has been saved, and leaves an empty entry behind in that
// case.
std::string LayoutFile(test::RecordingStore& store) { return store.Entries["layout_settings.json"]; }

class DockFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { I18nService::Instance().Initialize("en"); }
    StoreScope scope;
    // Declared after the scope because it refers to the store the scope owns; members are
    // initialised in the order they are declared.
    test::RecordingStore& store = scope.Store();
};

TEST_F(DockFactoryTest, LayoutStartsWithTheSpecifiedPanes) {
    ZamoDockFactory factory;
    auto root = factory.CreateLayout();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->ActiveDockable(), factory.MainLayout());
    // The panes sit at positions 0, 2 and 4, so the entries between them have to be counted when
    // indexing.
    ASSERT_EQ(factory.MainLayout()->VisibleDockables().size(), 5u);
    EXPECT_EQ(factory.MainLayout()->VisibleDockables()[0], factory.LeftPane());
    EXPECT_EQ(factory.MainLayout()->VisibleDockables()[2], factory.DocumentsPane());
    EXPECT_EQ(factory.MainLayout()->VisibleDockables()[4], factory.RightPane());
    EXPECT_EQ(factory.RightTopPane()->ActiveDockable()->Id, "Color");
    EXPECT_EQ(factory.RightBottomPane()->ActiveDockable()->Id, "Layers");
    // The two right panes open with 5 + 11 = 16 tabs, which leaves two of the 18 registered panels
    // outside them.
    EXPECT_EQ(factory.RightTopPane()->VisibleDockables().size(), 5u);
    EXPECT_EQ(factory.RightBottomPane()->VisibleDockables().size(), 11u);
    EXPECT_EQ(factory.FindPanel("ToolSettings")->Title(), "Settings");
    // The left column starts empty, so it is collapsed; Filters is in no pane.
    EXPECT_TRUE(factory.IsLeftColumnCollapsed());
    EXPECT_EQ(factory.LeftPane()->MinWidth(), 0);
    EXPECT_EQ(factory.BuildPanelZoneMap().Find("Filters")->value(), "Hidden");
}

TEST_F(DockFactoryTest, ProportionsFollowTheColumnWidthsAndTheCap) {
    ZamoDockFactory factory;
    factory.CreateLayout();
    factory.ApplyPanelZone("Brushes", "Left1Top");  // opens the left column
    factory.UpdatePanelProportions(1000);
    // 8 px of the reported width are not available to the columns, so 280 is divided by 992 and
    // not by 1000, giving about 0.28. The documents get the rest, about 0.44.
    EXPECT_DOUBLE_EQ(factory.LeftPane()->Proportion(), 280.0 / 992);
    EXPECT_DOUBLE_EQ(factory.RightPane()->Proportion(), 280.0 / 992);
    EXPECT_DOUBLE_EQ(factory.DocumentsPane()->Proportion(), 1 - 560.0 / 992);

    // Reporting the same width again (or within 0.4 px) raises nothing.
    int changes = 0;
    // Subscribed only after the first update, so that the changes it caused are not counted.
    ScopedSubscription counter(factory.LeftPane()->PropertyChanged, [&](std::string_view) { ++changes; });
    factory.UpdatePanelProportions(1000);
    factory.UpdatePanelProportions(1000.4);
    EXPECT_EQ(changes, 0);

    factory.SetPanelWidth(800);
    factory.UpdatePanelProportions(1200);
    // Two columns of 800 do not fit into 1200 - 8 = 1192, so the share is cut to 595 while the
    // requested width is larger.
    EXPECT_DOUBLE_EQ(factory.LeftPane()->Proportion(), 595.0 / 1192);
}

TEST_F(DockFactoryTest, EmptiedColumnCollapsesAndComesBack) {
    ZamoDockFactory factory;
    factory.CreateLayout();
    factory.ApplyPanelZone("Brushes", "Left1Top");
    factory.UpdatePanelProportions(1000);
    // Sends every registered panel to one left pane, which empties both right panes.
    for (const auto& panel : factory.Panels()) factory.ApplyPanelZone(panel->Id, "Left1Bottom");
    EXPECT_TRUE(factory.IsRightColumnCollapsed());
    EXPECT_EQ(factory.RightPane()->Proportion(), 0);
    // The minimum width has to drop to 0 as well, or the empty column would still take up room.
    EXPECT_EQ(factory.RightPane()->MinWidth(), 0);
    // The documents take over the share of the collapsed column, so only the left 280 is
    // subtracted.
    EXPECT_DOUBLE_EQ(factory.DocumentsPane()->Proportion(), 1 - 280.0 / 992);

    factory.ApplyPanelZone("Layers", "RightBottom");
    EXPECT_FALSE(factory.IsRightColumnCollapsed());
    EXPECT_EQ(factory.RightPane()->MinWidth(), 140);
    // The column returns with its width of 280 without a new call to UpdatePanelProportions, so
    // the factory keeps both the width and the last reported window size.
    EXPECT_DOUBLE_EQ(factory.RightPane()->Proportion(), 280.0 / 992);
}

// Setting a proportion on a pane imitates a splitter drag; CapturePanelWidthsFromLayout then turns
// it back into pixels and decides whether it is worth recording.
TEST_F(DockFactoryTest, SplitterDragsAreRecordedWithinBounds) {
    struct Case {
        double leftPixels;
        double recorded;
        bool saved;
    };
    const Case cases[] = {
        {60, 280, false},     // squeezed to almost nothing: not recorded
        {1000, 900, true},    // beyond the maximum: clamped
        {280.5, 280, false},  // less than a pixel: nothing saved
        {400, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftPixels);
        // The count and the entries are reset for each case, so a new factory starts from the
        // width of 280 and not from the previous case's result.
        store.Writes = 0;
        store.Entries.clear();
        ZamoDockFactory factory;
        factory.CreateLayout();
        factory.ApplyPanelZone("Brushes", "Left1Top");
        // 2008 - 8 leaves 2000 px for the columns, so dividing by 2000 below gives the exact
        // proportion for the wanted pixels.
        factory.UpdatePanelProportions(2008);
        factory.LeftPane()->SetProportion(c.leftPixels / 2000);
        factory.CapturePanelWidthsFromLayout();
        EXPECT_DOUBLE_EQ(factory.Layout().Data().LeftPanelWidth, c.recorded);
        // The count covers everything since the factory was built, so creating the layout and
        // moving a panel must not write either.
        EXPECT_EQ(store.Writes > 0, c.saved);
        if (c.saved) {
            EXPECT_DOUBLE_EQ(factory.Layout().Data().PanelWidth, c.recorded);
        }
    }
}

TEST_F(DockFactoryTest, PanelWidthIsClampedOrDefaulted) {
    ZamoDockFactory factory;
    factory.CreateLayout();
    // NaN fails every comparison, so clamping alone would not handle it and the default of 280 is
    // used. 50 and 5000 go to the limits 140 and 900, and 333 passes unchanged.
    const std::pair<double, double> cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 280}, {50, 140}, {5000, 900}, {333, 333}};
    for (const auto& [input, applied] : cases) {
        EXPECT_EQ(factory.SetPanelWidth(input), applied);
        EXPECT_EQ(factory.Layout().Data().LeftPanelWidth, applied);
        EXPECT_EQ(factory.Layout().Data().RightPanelWidth, applied);
    }
}

TEST_F(DockFactoryTest, ZonesMoveTabsAndKeepActiveTabsSensible) {
    ZamoDockFactory factory;
    factory.CreateLayout();
    // Left2 zones share the Left1 panes, and the dock reports them as Left1.
    factory.ApplyPanelZone("Brushes", "Left2Top");
    EXPECT_EQ(factory.BuildPanelZoneMap().Find("Brushes")->value(), "Left1Top");
    // Brushes is the only tab in the pane, so it becomes the active one without being activated.
    EXPECT_EQ(factory.LeftTopPane()->ActiveDockable()->Id, "Brushes");

    // A zone for the pane that already holds the panel leaves the active tab.
    factory.ApplyPanelZone("Navigator", "RightTop");
    EXPECT_EQ(factory.RightTopPane()->ActiveDockable()->Id, "Color");
    factory.ActivatePanel("Navigator");
    factory.ApplyPanelZone("Navigator", "RightTop");
    EXPECT_EQ(factory.RightTopPane()->ActiveDockable()->Id, "Navigator");

    // Moving the active panel out makes the first remaining one active.
    factory.ApplyPanelZone("Navigator", "Hidden");
    EXPECT_EQ(factory.RightTopPane()->ActiveDockable()->Id, "Color");

    // Unknown ids and zones: an unregistered id is ignored, an unknown zone hides.
    factory.ApplyPanelZone("Nothing", "RightTop");
    factory.ApplyPanelZone("Color", "Sideways");
    EXPECT_EQ(factory.BuildPanelZoneMap().Find("Color")->value(), "Hidden");
    // The ignored id "Nothing" must not show up as an entry; the map covers the 18 registered
    // panels, hidden ones included.
    EXPECT_EQ(factory.BuildPanelZoneMap().Size(), 18u);

    const auto active = factory.GetActivePanelIds();
    // The left bottom pane has no tabs and so no entry, which leaves three.
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0], (std::pair<std::string, std::string>{"LeftTopPane", "Brushes"}));
    // Navigator and Color have both left the right top pane, and Properties is its first remaining
    // tab.
    EXPECT_EQ(active[1].second, "Properties");
}

TEST_F(DockFactoryTest, ClosingDocumentsMovesTheActiveTab) {
    ZamoDockFactory factory;
    factory.CreateLayout();
    auto a = std::make_shared<DocumentDockable>("a", "A");
    auto b = std::make_shared<DocumentDockable>("b", "B");
    auto c = std::make_shared<DocumentDockable>("c", "C");
    for (const auto& d : {a, b, c}) factory.AddDocument(d);
    factory.ActivateDocument(a);
    std::vector<std::string> removed;
    ScopedSubscription s(factory.DocumentRemoved, [&](DocumentDockable& d) { removed.push_back(d.Id); });
    factory.RemoveDocument(a);
    // The active document was closed and the last one takes over, not the neighbour b.
    EXPECT_EQ(factory.ActiveDocument(), c.get());
    // Closing a document that is not active leaves the active one alone.
    factory.RemoveDocument(b);
    EXPECT_EQ(factory.ActiveDocument(), c.get());
    factory.RemoveDocument(c);
    EXPECT_EQ(factory.ActiveDocument(), nullptr);
    EXPECT_EQ(removed, (std::vector<std::string>{"a", "b", "c"}));
    // The test still holds the document, so the link to its former pane has to be cleared or it
    // would point at a pane that may be gone.
    EXPECT_EQ(c->Owner, nullptr);
}

TEST_F(DockFactoryTest, SavedLayoutRestoresTheSameZonesSplitsAndWidths) {
    std::string first;
    {
        ZamoDockFactory factory;
        factory.CreateLayout();
        // The window width has to be known before the drags below, because the capture converts
        // proportions to pixels with it: 1400 - 8 = 1392.
        factory.UpdatePanelProportions(1400);
        factory.ApplyPanelZone("Brushes", "Left1Top");
        factory.ApplyPanelZone("Paths", "Left1Bottom");
        factory.ApplyPanelZone("History", "Hidden");
        factory.RightTopPane()->SetProportion(0.3);
        factory.RightPane()->SetProportion(350.0 / 1392);
        // Records the dragged 350 px first; the save that follows stores the layout with that
        // width.
        factory.CapturePanelWidthsFromLayout();
        ASSERT_TRUE(factory.CaptureAndSaveLayout());
        first = LayoutFile(store);
    }
    ZamoDockFactory restarted;
    restarted.CreateLayout();
    restarted.UpdatePanelProportions(1400);
    EXPECT_EQ(restarted.BuildPanelZoneMap().Find("Paths")->value(), "Left1Bottom");
    EXPECT_EQ(restarted.BuildPanelZoneMap().Find("History")->value(), "Hidden");
    EXPECT_DOUBLE_EQ(restarted.RightTopPane()->Proportion(), 0.3);
    // The division and multiplication by 1392 can round, so a tiny difference is allowed.
    EXPECT_NEAR(restarted.RightPane()->Proportion() * 1392, 350, 1e-9);
    ASSERT_TRUE(restarted.CaptureAndSaveLayout());
    // Saving an unchanged restored layout must give exactly the same text, so repeated restarts do
    // not slowly alter the file.
    EXPECT_EQ(LayoutFile(store), first);
}

TEST_F(DockFactoryTest, DamagedOrForeignLayoutFilesAreKeptAside) {
    struct Case {
        const char* text;
        bool keptAside;
    };
    // Broken JSON, an unknown panel and an unknown zone each make the file unreadable as a whole.
    // A width outside the limits does not, so the last row gives no notice and no copy.
    const Case cases[] = {
        {"{\"Version\": 2, \"PanelZones\": {\"Layers\": \"RightTop\"}", true},  // truncated
        {"{\"Version\": 2, \"PanelZones\": {\"Layers\": \"RightTop\", \"Gadget\": \"RightTop\"}}", true},
        {"{\"Version\": 2, \"PanelZones\": {\"Layers\": \"Upstairs\"}}", true},
        {"{\"Version\": 2, \"PanelWidth\": 5000, \"PanelZones\": {\"Layers\": \"RightTop\"}}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store.Entries.clear();
        store.Entries["layout_settings.json"] = c.text;
        // The saved layout is read during construction, so the notice and the copy exist without
        // CreateLayout.
        ZamoDockFactory factory;
        EXPECT_EQ(!factory.Layout().LoadNotice().empty(), c.keptAside);
        size_t aside = 0;
        for (const auto& [key, payload] : store.Entries)
            if (key.rfind("layout_settings.json.unreadable-", 0) == 0) {
                ++aside;
                // The copy has to hold the text exactly as it was found, so that nothing in it is
                // lost.
                EXPECT_EQ(payload, c.text);
            }
        EXPECT_EQ(aside, c.keptAside ? 1u : 0u);
        EXPECT_EQ(store.Entries["layout_settings.json"], c.text);  // the original stays until the next save
    }
}

TEST_F(DockFactoryTest, WorkspacePresetsRespectNamesAndLimits) {
    ZamoDockFactory factory;
    factory.CreateLayout();
    const ZoneMap zones = factory.BuildPanelZoneMap();
    EXPECT_FALSE(factory.Layout().SaveWorkspacePreset(std::string(65, 'x'), zones));
    EXPECT_FALSE(factory.Layout().SaveWorkspacePreset("   ", zones));
    EXPECT_FALSE(factory.Layout().SaveWorkspacePreset("Classic", zones));
    // A map that names only unknown panels has nothing worth saving and is refused like a bad
    // name.
    EXPECT_FALSE(factory.Layout().SaveWorkspacePreset("Only unknowns", ZoneMap{{"Gadget", std::string("RightTop")}}));
    // The names carry blanks on purpose; they are trimmed on saving. 32 is the most that can be
    // saved, so the next new name fails.
    for (int i = 1; i <= 32; ++i)
        ASSERT_TRUE(factory.Layout().SaveWorkspacePreset(" P" + std::to_string(i) + " ", zones));
    EXPECT_FALSE(factory.Layout().SaveWorkspacePreset("P33", zones));
    // Replacing an existing preset adds none, so it works even at the limit.
    EXPECT_TRUE(factory.Layout().SaveWorkspacePreset("P7", ZoneMap{{"Layers", std::string("Left1Top")}}));
    EXPECT_EQ(factory.Layout().GetWorkspacePreset("P7")->Find("Layers")->value(), "Left1Top");
    // The five supplied presets come first and the 32 saved ones after them, which makes 37 and
    // puts P1 at index 5.
    EXPECT_EQ(factory.Layout().GetWorkspacePresetNames().size(), 37u);
    EXPECT_EQ(factory.Layout().GetWorkspacePresetNames()[5], "P1");
    EXPECT_FALSE(factory.Layout().GetWorkspacePreset(" P7"));  // lookups are not trimmed

    EXPECT_FALSE(factory.Layout().DeleteWorkspacePreset("Default"));
    // A failed write keeps the preset in the live settings too.
    store.FailWrites = true;
    EXPECT_FALSE(factory.Layout().DeleteWorkspacePreset("P7"));
    EXPECT_TRUE(factory.Layout().GetWorkspacePreset("P7"));
    store.FailWrites = false;
    // Deleting trims the name, unlike the lookup above, and leaves 32 - 1 = 31 saved presets.
    EXPECT_TRUE(factory.Layout().DeleteWorkspacePreset(" P7 "));
    EXPECT_FALSE(factory.Layout().GetWorkspacePreset("P7"));
    EXPECT_EQ(factory.Layout().GetDeletableWorkspacePresetNames().size(), 31u);
}

// After detaching, the factory has no panes, so zone, activation and width calls must do nothing
// instead of reaching for one. The zone map comes back empty, not full of Hidden entries.
TEST_F(DockFactoryTest, DetachedLayoutIgnoresZoneOperations) {
    ZamoDockFactory factory;
    factory.CreateLayout();
    auto doc = std::make_shared<DocumentDockable>("d", "D");
    factory.AddDocument(doc);
    factory.DetachLayout();
    EXPECT_FALSE(factory.Root());
    EXPECT_FALSE(factory.DocumentsPane());
    factory.ApplyPanelZone("Layers", "RightTop");
    factory.ActivatePanel("Layers");
    factory.UpdatePanelProportions(1000);
    EXPECT_TRUE(factory.BuildPanelZoneMap().Empty());
    // The document outlives the layout because the test holds it, so its owner link must be
    // cleared on detaching.
    EXPECT_EQ(doc->Owner, nullptr);
}

// The values are window width and height, whether a working area is known, the area's width and
// height, and its scale. At scale 1.5 an area of 1920 by 1080 offers 1280 by 720, so 1400 is too
// wide while 1280.4 passes within a small tolerance. A scale of 0 counts as 1, and without a known
// area the window fits.
TEST(DockWindowFit, WindowMustFitTheScaledWorkingArea) {
    EXPECT_TRUE(ZamoDockFactory::WindowFitsWorkingArea({1400, 900, false, 0, 0, 1}));
    EXPECT_FALSE(ZamoDockFactory::WindowFitsWorkingArea({1400, 700, true, 1920, 1080, 1.5}));
    EXPECT_TRUE(ZamoDockFactory::WindowFitsWorkingArea({1280.4, 720, true, 1920, 1080, 1.5}));
    EXPECT_TRUE(ZamoDockFactory::WindowFitsWorkingArea({1920, 1080, true, 1920, 1080, 0}));
}

}  // namespace
}  // namespace zamo

namespace zamo {
namespace {

// Through the real file store: the layout file is private and written in
// the current version, with every dock panel's zone.
TEST(DockLayoutFile, IsPrivateVersionTwoAndNamesEveryPanel) {
    I18nService::Instance().Initialize("en");
    test::TempFolder temp;
    test::FakeEnvironment env;
    // Points the configuration folder into the temporary one, so the user's own settings are not
    // touched.
    env.Variables["XDG_CONFIG_HOME"] = (temp.Path() / "config").string();
    AppPaths paths(env);
    // StoreScope would install the in-memory store, so the file store is swapped in and out by
    // hand here.
    const auto previous = SettingsStoreHost::Current();
    SettingsStoreHost::SetCurrent(std::make_shared<FileSettingsStore>(paths));
    {
        ZamoDockFactory factory;
        factory.CreateLayout();
        factory.ApplyPanelZone("Slices", "Left1Top");
        EXPECT_TRUE(factory.CaptureAndSaveLayout());
    }
    SettingsStoreHost::SetCurrent(previous);
    const auto file = *paths.GetConfigDirectory() / "layout_settings.json";
    // 0600 lets only the owner read and write the file.
    EXPECT_EQ(test::ModeOf(file), 0600u);
    const JsonValue json = ParseJson(test::ReadText(file));
    EXPECT_EQ(json.Find("Version")->NumberText(), "2");
    EXPECT_EQ(json.Find("PanelZones")->Members().size(), 18u);
    EXPECT_EQ(json.Find("PanelZones")->Find("Slices")->GetString(), "Left1Top");
}

}  // namespace
}  // namespace zamo
