/*
 * Tests the part of the main view model that presents plugins: running actions by id, listing
 * entries per menu, opening panels in windows, and refreshing the lists after a reload. Commands
 * are found by name and run with a string parameter, and their outcome is read from the status
 * message, the menu tables or a fake window. The plugin tables are static and shared by the whole
 * process, so the fixture empties them around each test. Work queued for the user-interface thread
 * runs only when a test pumps it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/Errors.h"
#include "filter/PluginRegistry.h"
#include "shell/dock/FloatingPanelHost.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/plugins/PluginActionRegistry.h"
#include "shell/plugins/PluginMenuHost.h"
#include "shell/plugins/PluginPanelHost.h"
#include "shell/plugins/PluginsViewModel.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo::test {
namespace {

// Every process-wide plugin table empty before and after.
class PluginsViewModelTest : public ToolsViewModelTest {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        PluginActionRegistry::Clear();
        PluginPanelHost::Clear();
        PluginMenuHost::Clear();
        PluginsViewModel::ClearPluginMenuDiagnosticsForTesting();
    }
    void Run(MainViewModel& vm, const std::string& command, const std::string& parameter) {
        ICommand* found = vm.FindCommand(command);
        // An assertion ends only this helper, not the calling test, but it does keep the null
        // pointer from being used.
        ASSERT_NE(found, nullptr) << command;
        found->Execute(CommandParameter(parameter));
    }
};

TEST_F(PluginsViewModelTest, PluginActionsRunByIdAndReportTheirErrors) {
    auto vm = MakeViewModel();
    int ran = 0;
    ASSERT_TRUE(PluginActionRegistry::Register("acme.count", [&] { ++ran; }));
    EXPECT_FALSE(PluginActionRegistry::Register("acme.count", [] {})) << "an id is taken once";
    ASSERT_TRUE(PluginActionRegistry::Register("acme.broken", [] { throw std::runtime_error("Acme has no canvas"); }));
    const struct {
        const char* Id;
        const char* Status;
    } cases[] = {
        {"acme.count", ""},
        {"acme.missing", "Unknown plugin action: acme.missing"},
        {"  ", "Plugin action id is empty."},
        {"acme.broken", "Plugin action 'acme.broken' failed: Acme has no canvas"},
    };
    for (const auto& c : cases) {
        // The first case expects an empty status: a successful action writes nothing. Clearing it
        // first keeps an earlier message from hiding that.
        vm->SetStatusMessage("");
        Run(*vm, "InvokePluginActionCommand", c.Id);
        EXPECT_EQ(vm->StatusMessage(), c.Status) << c.Id;
    }
    // Of the four cases only one names this action, so it ran exactly once.
    EXPECT_EQ(ran, 1);
    // In the user's language, the plugin's own words kept as it wrote them.
    language_.Show("de");
    const struct {
        const char* Id;
        const char* Status;
    } german[] = {
        {"acme.missing", "Unbekannte Plug-in-Aktion: acme.missing"},
        {"  ", "Die Kennung der Plug-in-Aktion ist leer."},
        {"acme.broken", "Plug-in-Aktion 'acme.broken' ist fehlgeschlagen: Acme has no canvas"},
    };
    for (const auto& c : german) {
        Run(*vm, "InvokePluginActionCommand", c.Id);
        EXPECT_EQ(vm->StatusMessage(), c.Status) << c.Id;
    }
}

TEST_F(PluginsViewModelTest, MenuNamesFindTheirEntriesAndUnknownOnesAreNoted) {
    EXPECT_TRUE(PluginsViewModel::FilterMenuItemsFor("File").empty());
    EXPECT_TRUE(PluginsViewModel::PluginMenuDiagnostics().empty()) << "a known menu without entries";
    ASSERT_TRUE(PluginMenuHost::Add("ImageMenuPluginItems", {"acme.level", "Level Horizon"}));
    ASSERT_TRUE(PluginMenuHost::Add("PluginMenuItems", {"acme.glow", "Glow"}));
    // Menu names are matched without regard to case and translated to a table name: "image" reads
    // ImageMenuPluginItems, and "FILTER" reads PluginMenuItems.
    EXPECT_EQ(PluginsViewModel::FilterMenuItemsFor("image"),
              (std::vector<PluginMenuItem>{{"acme.level", "Level Horizon"}}));
    EXPECT_EQ(PluginsViewModel::FilterMenuItemsFor("FILTER"), (std::vector<PluginMenuItem>{{"acme.glow", "Glow"}}));
    EXPECT_TRUE(PluginsViewModel::HasPluginMenuItemsFor("Image"));
    EXPECT_FALSE(PluginsViewModel::HasPluginMenuItemsFor("Plugins"));
    EXPECT_TRUE(PluginsViewModel::PluginMenuDiagnostics().empty());

    EXPECT_TRUE(PluginsViewModel::FilterMenuItemsFor("Tool").empty());
    EXPECT_TRUE(PluginsViewModel::FilterMenuItemsFor(" ").empty());
    const std::vector<std::string> notes = PluginsViewModel::PluginMenuDiagnostics();
    EXPECT_EQ(notes, (std::vector<std::string>{"Unknown plugin menu: 'Tool'", "Unknown plugin menu: ' '"}));
    // At most 32 kept, the oldest going first; a copy does not follow.
    for (int i = 0; i < 31; ++i) PluginsViewModel::ReportUnknownPluginMenu("M" + std::to_string(i));
    const std::vector<std::string> kept = PluginsViewModel::PluginMenuDiagnostics();
    // Two notes from before and 31 new ones make 33, one more than fits. The note about 'Tool'
    // drops out, so the blank name is now the oldest.
    ASSERT_EQ(kept.size(), PluginsViewModel::MaxPluginMenuDiagnostics);
    EXPECT_EQ(kept.front(), "Unknown plugin menu: ' '");
    EXPECT_EQ(kept.back(), "Unknown plugin menu: 'M30'");
    EXPECT_EQ(notes.size(), 2u);
}

// A window that is shown until it is closed or docked back.
class FakePanelWindow final : public IFloatingPanelWindow {
public:
    // Visibility is a plain field, so a test can hide the window without the view model being
    // told.
    bool IsVisible() const override { return Visible; }
    void Activate() override { ++Activations; }
    void Close() override { Visible = false; }
    bool Visible = true;
    int Activations = 0;
};

class Gauges final : public IPanelPlugin {
public:
    std::string Id() const override { return "acme.gauges"; }
    std::string Title() const override { return "Acme Gauges"; }
    // Built anew from Reading on each call, so the text shows when the rows were fetched.
    std::vector<PluginPanelRow> Rows() const override { return {{"Temperature", std::to_string(Reading) + " C"}}; }
    int Reading = 20;
};

TEST_F(PluginsViewModelTest, APluginPanelOpensOnceAndAgainAfterItCloses) {
    auto vm = MakeViewModel();
    PluginsViewModel& plugins = vm->Features().PluginsFeature();
    auto gauges = std::make_shared<Gauges>();
    ASSERT_TRUE(PluginPanelHost::Register(gauges));
    // Registering the panel is followed by this refresh, which puts it into the menu table under
    // its id and title.
    plugins.RefreshPluginPanels();
    EXPECT_EQ(PluginMenuHost::Items("PluginPanels"), (std::vector<PluginMenuItem>{{"acme.gauges", "Acme Gauges"}}));

    // No window factory has been set yet, so the command can only explain itself in the status.
    Run(*vm, "TogglePluginPanelCommand", "acme.gauges");
    EXPECT_EQ(vm->StatusMessage(), "Acme Gauges needs a window in this environment");

    std::vector<std::shared_ptr<FakePanelWindow>> windows;
    std::vector<std::vector<PluginPanelRow>> shownRows;
    // Keeps each window and the rows it was given, so the size of the list tells how many were
    // opened.
    plugins.OpenPanelWindow = [&](const std::string& title, const std::vector<PluginPanelRow>& rows) {
        EXPECT_EQ(title, "Acme Gauges");
        shownRows.push_back(rows);
        windows.push_back(std::make_shared<FakePanelWindow>());
        return windows.back();
    };
    Run(*vm, "TogglePluginPanelCommand", "acme.gauges");
    Run(*vm, "TogglePluginPanelCommand", "acme.gauges");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->Activations, 1) << "the second request brings it forward";
    EXPECT_EQ(vm->StatusMessage(), "Plugin panel: Acme Gauges");

    // Closed: the next request shows a new window with the current rows.
    windows[0]->Visible = false;
    // Tells the view model that the window has been given up. Further down a window is hidden
    // without this signal, and there its visibility alone has to decide.
    windows[0]->DockBackRequested.Emit();
    gauges->Reading = 31;
    Run(*vm, "TogglePluginPanelCommand", "acme.gauges");
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(shownRows.back(), (std::vector<PluginPanelRow>{{"Temperature", "31 C"}}));
    // A hidden window still in the table is replaced, not activated.
    windows[1]->Visible = false;
    Run(*vm, "TogglePluginPanelCommand", "acme.gauges");
    EXPECT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[1]->Activations, 0);

    // Cleared so that a message from either of the next two calls would show. An unknown id and an
    // empty one open nothing and say nothing.
    vm->SetStatusMessage("");
    Run(*vm, "TogglePluginPanelCommand", "acme.unknown");
    Run(*vm, "TogglePluginPanelCommand", "");
    EXPECT_EQ(windows.size(), 3u);
    EXPECT_EQ(vm->StatusMessage(), "");
}

class Warmth final : public IFilterPlugin {
public:
    std::string Id() const override { return "acme.warmth"; }
    std::string Label() const override { return "Warmth (Acme)"; }
    void Apply(std::vector<uint8_t>& rgba, int32_t, int32_t, const JsonValue*) override {
        // Steps from pixel to pixel and sets only the first byte, the red one, so the effect is
        // easy to tell from the other channels.
        for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 255;
    }
};

// The plugin host reloads on a worker of its own: the lists and the status
// change only once the user-interface thread runs the refresh.
TEST_F(PluginsViewModelTest, AReloadOnAWorkerRefreshesTheListsOnTheUiThread) {
    auto vm = MakeViewModel();
    const std::vector<PluginMenuItem> before = PluginMenuHost::Items("PluginFilters");
    ASSERT_TRUE(PluginRegistry::RegisterDynamicFilter(std::make_shared<Warmth>()));
    std::vector<std::string> heard;
    // Records only the two properties that concern the plugin lists; other changes of the view
    // model are ignored. The list is declared first, so it outlives the subscription that writes
    // to it.
    ScopedSubscription listen(vm->PropertyChanged, [&](std::string_view name) {
        if (name == "PluginFilters" || name == "HasPluginsMenuContent") heard.emplace_back(name);
    });
    std::thread worker([&] { vm->Features().PluginsFeature().OnPluginsReloaded(); });
    // Once the worker has ended, its call is complete. That the menu is still the old one shows
    // that the refresh was queued and not run on the worker.
    worker.join();
    EXPECT_EQ(PluginMenuHost::Items("PluginFilters"), before);
    EXPECT_TRUE(heard.empty());
    // Runs the queued refresh on this thread; only now do the list, the notifications and the
    // status change.
    ui_.RunPending();
    std::vector<PluginMenuItem> expected = before;
    expected.push_back({"acme.warmth", "Warmth (Acme)"});
    EXPECT_EQ(PluginMenuHost::Items("PluginFilters"), expected) << "after the registry's other filters";
    EXPECT_FALSE(heard.empty());
    EXPECT_EQ(vm->StatusMessage(), "Plugins reloaded");

    // The Plugins menu's entry applies the filter as one history entry.
    const auto service = OpenDocument(*vm, 4, 2);
    Layer& layer = *MutableEngine(service).MutableDocument().ActiveLayerRef();
    // Fills the lower of the two rows with a known colour. The filter must turn 10, 20, 30 into
    // 255, 20, 30 and leave the alpha at 255.
    for (int32_t x = 0; x < 4; ++x) layer.SetPixel(x, 1, Rgba{10, 20, 30, 255});
    const int32_t entries = service->Engine().GetDocument().History.EntryCount();
    Task<> run =
        vm->Features().FiltersFeature().ApplyFilterCommand().ExecuteAsync(CommandParameter(std::string("acme.warmth")));
    // The filter finishes asynchronously, so the queue has to be pumped until the task is done
    // before the pixels can be read.
    ASSERT_TRUE(ui_.RunUntil([&] { return run.IsCompleted(); }));
    EXPECT_EQ(layer.GetPixel(1, 1), (Rgba{255, 20, 30, 255}));
    EXPECT_EQ(service->Engine().GetDocument().History.EntryCount(), entries + 1);

    // The fixture's Reset does not touch the filter registry, so the test removes its filter
    // itself. The refresh then brings the menu back to its first state.
    PluginRegistry::ClearDynamic();
    vm->Features().PluginsFeature().RefreshPluginFilters();
    EXPECT_EQ(PluginMenuHost::Items("PluginFilters"), before);
}

}  // namespace
}  // namespace zamo::test
