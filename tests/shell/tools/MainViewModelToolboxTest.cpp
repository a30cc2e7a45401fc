/*
 * Drives the toolbox side of the main view model from outside: a test sets a property, executes a
 * command or changes the plugin host, then reads back the state, the status message and the
 * property names collected in changed_. The plugin host and the current settings store are shared
 * by the whole process, so they are reset or restored around the tests that touch them. Delayed
 * saves and queued command work go through ui_, a dispatcher moved by hand, and advance when a
 * test calls AdvanceBy or RunPending.
 */
#include <gtest/gtest.h>

#include "shell/ai/AiSettingsViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/plugins/PluginToolHost.h"
#include "shell/settings/AppPreferencesStorage.h"
#include "shell/settings/ColorText.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

class FakeToolPlugin final : public IToolPlugin {
public:
    FakeToolPlugin(std::string id, std::string label, std::string icon)
        : id_(std::move(id)), label_(std::move(label)), icon_(std::move(icon)) {}
    std::string Id() const override { return id_; }
    std::string Label() const override { return label_; }
    std::string Icon() const override { return icon_; }

private:
    std::string id_, label_, icon_;
};

// The default label and icon serve tests that care about the id alone.
std::shared_ptr<IToolPlugin> Plugin(std::string id, std::string label = "Tool", std::string icon = "*") {
    return std::make_shared<FakeToolPlugin>(std::move(id), std::move(label), std::move(icon));
}

using test::CountingStore;

class MainViewModelToolboxTest : public test::ToolsViewModelTest {
protected:
    // Registrations outlive a view model, so the host is emptied on both sides of each test; a
    // leftover "grid" would make the next test's registration of that id a refused duplicate.
    void SetUp() override { PluginToolHost::ResetForTesting(); }
    void TearDown() override { PluginToolHost::ResetForTesting(); }
};

TEST_F(MainViewModelToolboxTest, PluginToolsAreSnapshotsOfTheHostRefreshedOnReload) {
    EXPECT_TRUE(PluginToolHost::Register(Plugin("grid", "Grid Snap", "#")));
    // The first registration of an id wins. The list read below still says "Grid Snap", so the
    // refused duplicate did not overwrite the label either.
    EXPECT_FALSE(PluginToolHost::Register(Plugin("grid", "Second")));
    EXPECT_FALSE(PluginToolHost::Register(Plugin("  ")));
    EXPECT_FALSE(PluginToolHost::Register(nullptr));
    // Built after the registration: the view model takes its first snapshot of the host without a
    // refresh call.
    auto vm = MakeViewModel();
    ASSERT_TRUE(vm->Features().ToolsFeature().Plugins().HasPluginTools());
    EXPECT_EQ(vm->Features().ToolsFeature().Plugins().PluginTools(),
              (std::vector<PluginToolEntry>{{"grid", "Grid Snap", "#"}}));

    PluginToolHost::Register(Plugin("ruler", "Ruler", "R"));
    EXPECT_EQ(vm->Features().ToolsFeature().Plugins().PluginTools().size(), 1u) << "the list changes only on a refresh";
    // Cleared so that the name searched for below can only come from the reload, not from
    // construction.
    changed_.clear();
    vm->Features().ToolsFeature().Plugins().OnPluginsReloaded();
    EXPECT_EQ(vm->Features().ToolsFeature().Plugins().PluginTools().size(), 2u);
    EXPECT_EQ(vm->Features().ToolsFeature().Plugins().PluginTools()[1].Id, "ruler");
    EXPECT_EQ(vm->StatusMessage(), "Plugins reloaded");
    EXPECT_NE(std::find(changed_.begin(), changed_.end(), "HasPluginTools"), changed_.end());

    // Emptying the host leaves the view model's own copy alone, so the refresh is what makes the
    // list empty.
    PluginToolHost::ResetForTesting();
    vm->Features().ToolsFeature().Plugins().RefreshPluginTools();
    EXPECT_FALSE(vm->Features().ToolsFeature().Plugins().HasPluginTools());
}

TEST_F(MainViewModelToolboxTest, APluginToolIsActiveUntilTheToolChanges) {
    PluginToolHost::Register(Plugin("grid"));
    PluginToolHost::Register(Plugin("gone"));
    auto vm = MakeViewModel();
    // Unregistered after the view model took its snapshot, so "gone" is still in the copied list
    // but no longer in the host. Selecting it has to be ignored just like a blank or unknown id.
    PluginToolHost::Unregister("gone");
    const ToolKind tool = vm->Features().ToolsFeature().CurrentTool();
    for (const char* ignored : {"", "  ", "missing", "gone"}) {
        // A known text beforehand shows that an ignored id writes no status message at all.
        vm->SetStatusMessage("before");
        vm->Features().ToolsFeature().Plugins().SelectPluginToolCommand().Execute(std::string(ignored));
        EXPECT_EQ(vm->Features().ToolsFeature().Plugins().ActivePluginToolId(), std::nullopt) << ignored;
        EXPECT_EQ(vm->StatusMessage(), "before") << ignored;
    }
    vm->Features().ToolsFeature().Plugins().SelectPluginToolCommand().Execute(std::string("grid"));
    EXPECT_EQ(vm->Features().ToolsFeature().Plugins().ActivePluginToolId(), NullableString("grid"));
    EXPECT_EQ(vm->StatusMessage(), "Plugin tool: grid");
    // A plugin tool lies over the toolbox's tool instead of replacing it, so CurrentTool keeps its
    // value; setting a toolbox tool is what ends the plugin tool.
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), tool);
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Eraser);
    EXPECT_EQ(vm->Features().ToolsFeature().Plugins().ActivePluginToolId(), std::nullopt);
}

// A reload that no longer has the picked tool (its module removed or changed)
// ends it: the canvas goes back to the toolbox's tool, and the tool does not
// take over the canvas again when a later reload brings it back.
TEST_F(MainViewModelToolboxTest, APluginToolGoneInAReloadIsNoLongerActive) {
    PluginToolHost::Register(Plugin("grid"));
    PluginToolHost::Register(Plugin("ruler"));
    auto vm = MakeViewModel();
    PluginToolsViewModel& plugins = vm->Features().ToolsFeature().Plugins();
    plugins.SelectPluginTool("grid");
    // Removing the other tool makes this reload change the list, so keeping "grid" active is
    // tested against a real change.
    PluginToolHost::Unregister("ruler");
    plugins.OnPluginsReloaded();
    EXPECT_EQ(plugins.ActivePluginToolId(), NullableString("grid")) << "a reload that keeps the tool keeps it active";

    PluginToolHost::Unregister("grid");
    plugins.OnPluginsReloaded();
    EXPECT_EQ(plugins.ActivePluginToolId(), std::nullopt);
    // The same id comes back. It would turn active again here if the earlier reload had merely
    // hidden the selection instead of clearing it.
    PluginToolHost::Register(Plugin("grid"));
    plugins.OnPluginsReloaded();
    EXPECT_EQ(plugins.ActivePluginToolId(), std::nullopt);
}

TEST_F(MainViewModelToolboxTest, StatusTextsReadInTheInterfaceLanguage) {
    auto vm = MakeViewModel();
    // The language changes after the view model exists, so both messages must be looked up when
    // they are written; texts fetched at construction would still be English.
    language_.Show("de");
    vm->Features().ToolsFeature().ExpandColorHistoryCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Farbhistorie erweitert");
    vm->Features().ToolsFeature().Plugins().OnPluginsReloaded();
    EXPECT_EQ(vm->StatusMessage(), "Plug-ins neu geladen");
}

TEST_F(MainViewModelToolboxTest, AiRetouchToolsFollowTheProviderAndSelectionToolsAreAlwaysThere) {
    auto vm = MakeViewModel();
    EXPECT_TRUE(vm->Features().ToolsFeature().AreSelectionToolsAvailable());
    // A local fill method needs no provider; a cloud one needs its key.
    vm->Features().AiSettings().SetSelectedInpaintMethodIndex(1);
    EXPECT_TRUE(vm->Features().ToolsFeature().AreAiRetouchToolsAvailable());
    vm->Features().AiSettings().SetGeminiApiKey("");
    vm->Features().AiSettings().SetSelectedInpaintMethodIndex(7);
    EXPECT_FALSE(vm->Features().ToolsFeature().AreAiRetouchToolsAvailable());
    // The same value is also reachable by property name, and both ways have to agree before and
    // after the key changes.
    EXPECT_EQ(vm->ReadComputedProperty("AreAiRetouchToolsAvailable"), MainViewModel::ComputedValue(false));
    changed_.clear();
    vm->Features().AiSettings().SetGeminiApiKey("key-1");
    EXPECT_TRUE(vm->Features().ToolsFeature().AreAiRetouchToolsAvailable());
    EXPECT_EQ(vm->ReadComputedProperty("AreAiRetouchToolsAvailable"), MainViewModel::ComputedValue(true));
    // Availability is derived from the key, so setting the key must announce the derived names
    // too; a listener bound to them would otherwise keep the old value.
    for (const char* name : {"IsAiProviderReady", "AreAiRetouchToolsAvailable"})
        EXPECT_NE(std::find(changed_.begin(), changed_.end(), name), changed_.end()) << name;
    vm->Features().AiSettings().ForgetGeminiKeyCommand().Execute({});
    EXPECT_FALSE(vm->Features().ToolsFeature().AreAiRetouchToolsAvailable());
}

TEST_F(MainViewModelToolboxTest, LensCorrectionLightsItsToolOnlyWhileTheDialogIsOpen) {
    auto vm = MakeViewModel();
    vm->Features().ToolsFeature().SetCurrentTool(ToolKind::Eraser);
    vm->Features().ToolsFeature().OpenLensCorrectionCommand().Execute({});
    // The command's work is queued on the dispatcher, so its results are read after the queue has
    // run.
    ui_.RunPending();
    EXPECT_EQ(vm->StatusMessage(), "Lens correction needs an open document.");
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Eraser);

    // With a document but no dialog callback the command gets one step further and stops with a
    // different message, again without touching the tool.
    const auto engine = OpenDocument(*vm);
    vm->Features().ToolsFeature().OpenLensCorrectionCommand().Execute({});
    ui_.RunPending();
    EXPECT_EQ(vm->StatusMessage(), "Lens correction needs a dialog host in this environment.");
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Eraser);

    // Stands for the user closing the dialog: the callback stays suspended until SetResult, which
    // lets the test look at the state while the dialog is open. The lambda is a coroutine using
    // reference captures, so closed and shown must outlive it.
    TaskSource<bool> closed;
    std::shared_ptr<EngineService> shown;
    vm->Features().ToolsFeature().LensCorrectionDialog = [&](std::shared_ptr<EngineService> document) -> Task<> {
        shown = document;
        co_await closed.GetTask();
    };
    vm->Features().ToolsFeature().OpenLensCorrectionCommand().Execute({});
    ui_.RunPending();
    EXPECT_EQ(shown, engine);
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::LensCorrection);
    // The family button takes the icon of the tool that is lit, not of the one used last.
    EXPECT_EQ(vm->Features().ToolsFeature().Families().FilterFamilyIconSource(),
              ToolFamiliesViewModel::FamilyIconSource(ToolKind::LensCorrection));
    closed.SetResult(true);
    ui_.RunPending();
    // Closing returns to the tool that was current before the dialog opened, here the eraser.
    EXPECT_EQ(vm->Features().ToolsFeature().CurrentTool(), ToolKind::Eraser);
}

TEST_F(MainViewModelToolboxTest, SwatchSizesFollowTheDensityWhileExpanded) {
    auto vm = MakeViewModel();
    struct Case {
        bool Expanded;
        const char* Density;
        double Front, Back, Grid;
    };
    // Density counts only while the toolbox is expanded: the foreground swatch goes from 28 to 22
    // with "Compact", but both collapsed cases give 16, 12 and 24.
    for (const Case& c : {Case{true, "Comfortable", 28, 22, 44}, Case{true, "Compact", 22, 16, 32},
                          Case{false, "Compact", 16, 12, 24}, Case{false, "Comfortable", 16, 12, 24}}) {
        vm->Features().DockFeature().ToolboxColumn().SetIsToolboxExpanded(c.Expanded);
        changed_.clear();
        vm->Features().ViewFeature().SetUiDensity(c.Density);
        EXPECT_EQ(vm->Features().DockFeature().ToolboxColumn().SwatchForegroundSize(), c.Front)
            << c.Density << c.Expanded;
        EXPECT_EQ(vm->Features().DockFeature().ToolboxColumn().SwatchBackgroundSize(), c.Back)
            << c.Density << c.Expanded;
        EXPECT_EQ(vm->Features().DockFeature().ToolboxColumn().SwatchGridSize(), c.Grid) << c.Density << c.Expanded;
    }
    // The loop ends collapsed and "Comfortable", so after expanding, "Compact" is a real change
    // from 28 to 22 and has to be announced. Clearing comes after expanding so that expanding
    // cannot supply the name.
    vm->Features().DockFeature().ToolboxColumn().SetIsToolboxExpanded(true);
    changed_.clear();
    vm->Features().ViewFeature().SetUiDensity("Compact");
    EXPECT_NE(std::find(changed_.begin(), changed_.end(), "SwatchForegroundSize"), changed_.end());
}

TEST_F(MainViewModelToolboxTest, DraggingAColourWritesThePreferencesOnceItSettles) {
    auto store = std::make_shared<CountingStore>();
    const auto previous = SettingsStoreHost::Current();
    SettingsStoreHost::SetCurrent(store);
    {
        auto vm = MakeViewModel();
        // Writes made during construction are not part of the drag.
        store->PreferenceWrites = 0;
        // A drag of 100 steps at 16 ms is 1600 ms of dispatcher time with 200 colour assignments.
        // The limit of two writes fails if each assignment saves by itself.
        for (int i = 0; i < 100; ++i) {
            vm->Features().ColorsFeature().SetColorRed(i * 2);
            vm->Features().ColorsFeature().SetSecondaryColor(0xFF000000u | static_cast<uint32_t>(i));
            ui_.AdvanceBy(std::chrono::milliseconds(16));
        }
        EXPECT_LE(store->PreferenceWrites, 2);
        // One full delay without a further change lets the last pending save run, which may add
        // one write to the earlier two.
        ui_.AdvanceBy(std::chrono::milliseconds(EditorPreferences::ColorPreferenceSaveDelayMilliseconds));
        EXPECT_LE(store->PreferenceWrites, 3);
        EXPECT_FALSE(vm->PreferencesFile().IsColorPreferenceSavePending());
        AppPreferencesData saved = AppPreferencesStorage::Load();
        EXPECT_EQ(saved.PrimaryColorHex, NullableString(FormatArgbHex(vm->Features().ColorsFeature().BrushColor())));
        // The last step has i = 99, which is 0x63, so the stored value must be the final colour
        // and not one from the middle of the drag.
        EXPECT_EQ(saved.SecondaryColorHex, NullableString(FormatArgbHex(0xFF000063u)));

        // A colour picked just before the window closes is not lost.
        vm->Features().ColorsFeature().SetColorRed(7);
        EXPECT_TRUE(vm->PreferencesFile().IsColorPreferenceSavePending());
        const uint32_t last = vm->Features().ColorsFeature().BrushColor();
        vm->Detach();
        EXPECT_EQ(AppPreferencesStorage::Load().PrimaryColorHex, NullableString(FormatArgbHex(last)));
    }
    SettingsStoreHost::SetCurrent(previous);
}

}  // namespace
}  // namespace zamo
