/*
 * Checks that the view model's features are joined correctly: that an interface looked up in the
 * editor context leads to the feature meant to supply it, and that the layer and history panels
 * show the active document. The first test builds the view model from the language service alone
 * and compares addresses. The second opens real documents through the engine manager, edits them
 * directly on their engines and then reads the panels. Its expectations are relative to a snapshot
 * taken after the first tab opens, so they do not depend on what a new document contains.
 */
#include <gtest/gtest.h>

#include "shell/ai/AiSettingsViewModel.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/brush/IBrushSettings.h"
#include "shell/canvas/ICanvasView.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/color/IPalette.h"
#include "shell/dock/DockViewModel.h"
#include "shell/dock/IPanelDock.h"
#include "shell/documents/FilesViewModel.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/filters/FiltersViewModel.h"
#include "shell/filters/IFilterTarget.h"
#include "shell/main/IAiBusy.h"
#include "shell/main/IDocumentFileOptions.h"
#include "shell/main/IPreferencesHost.h"
#include "shell/main/KeyboardShortcuts.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/ILayerSelection.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ShellTestSupport.h"
#include "shell/svg/ISvgEditing.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/text/ITextEditing.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/tools/CustomShapesViewModel.h"
#include "shell/tools/ICustomShapeLibrary.h"
#include "shell/tools/IShapeSelection.h"
#include "shell/tools/IToolSelection.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// What the editor hands out for an interface, and the provider it should be.
struct OfferCase {
    // Label used to trace a failing row of the table; it plays no part in the comparison.
    const char* name;
    // Both pointers are untyped so that rows for unrelated interfaces fit in one array.
    const void* found;
    const void* expected;
};

// The cast to Interface comes before the loss of type for a reason: a class with several bases may
// keep each at a different address. Comparing the plain provider address with what the context
// found could then fail although the object is the right one.
template <typename Interface, typename Provider>
OfferCase Offered(const char* name, const EditorContext& context, Provider& provider) {
    return OfferCase{name, context.Find<Interface>(), static_cast<Interface*>(&provider)};
}

class FeatureJoinsTest : public ::testing::Test {
protected:
    // Order matters here: the manager opens the engine first, then the tab that wraps it is
    // listed, and the last call lets the tab list match the active engine with its new tab.
    std::shared_ptr<DocumentViewModel> OpenTab(MainViewModel& vm) {
        auto tab = std::make_shared<DocumentViewModel>(engines_.OpenEmpty(32, 24), std::nullopt);
        vm.Tabs().AddOpenDocument(tab);
        // The tab exists only now; the active-document change ran before it.
        vm.Tabs().OnActiveDocumentChanged();
        return tab;
    }
    // Names come back in the order of the panel's rows, so comparing two results checks the order
    // of the layers as well as which ones exist.
    static std::vector<std::string> RowNames(const MainViewModel& vm) {
        std::vector<std::string> names;
        for (const auto& row : vm.Features().LayersFeature().Layers()) names.push_back(row->Name());
        return names;
    }

    // Members are built from top to bottom and destroyed in reverse. The language service takes
    // the environment and the engine manager takes the dispatcher, so those two must stay declared
    // before their users.
    test::ScopedMemoryStore store_;
    test::FakeEnvironment env_;
    I18nService i18n_{env_, EmbeddedAssetSource::Instance()};
    ManualUiDispatcher ui_;
    EngineManager engines_{ui_};
};

// What a feature asks for through the editor is the feature that provides
// it, so a provider left out or offering the wrong object shows here rather
// than as a null dereference in the middle of a command.
TEST_F(FeatureJoinsTest, EveryInterfaceAFeatureAsksForIsOfferedByItsProvider) {
    // No engine manager is passed, so the lookups are tested without an open document.
    MainViewModel vm(i18n_);
    const EditorContext& context = vm.Context();
    const OfferCase cases[] = {
        Offered<ILayerSelection>("layer selection", context, vm.Features().LayersFeature()),
        Offered<ITextEditing>("text editing", context, vm.Features().TextEditFeature()),
        Offered<ISvgEditing>("SVG editing", context, vm.Features().SvgEditFeature()),
        Offered<IShapeSelection>("shape selection", context, vm.Features().ShapeInspectorFeature()),
        Offered<IToolSelection>("tool selection", context, vm.Features().ToolsFeature()),
        Offered<IBrushSettings>("brush settings", context, vm.Features().BrushFeature()),
        Offered<IPalette>("palette", context, vm.Features().ColorsFeature()),
        Offered<IPanelDock>("panel dock", context, vm.Features().DockFeature()),
        Offered<ICanvasView>("canvas view", context, vm.Features().ViewFeature()),
        Offered<ICustomShapeLibrary>("custom shapes", context, vm.Features().CustomShapesFeature()),
        Offered<IFilterTarget>("filter target", context, vm.Features().FiltersFeature()),
        Offered<AiSettingsViewModel>("AI settings", context, vm.Features().AiSettings()),
        Offered<BrushViewModel>("brush", context, vm.Features().BrushFeature()),
        Offered<BrushDynamicsViewModel>("brush dynamics", context, vm.Features().BrushDynamicsFeature()),
        Offered<ToolsViewModel>("tools", context, vm.Features().ToolsFeature()),
        Offered<ToolSettingsViewModel>("tool settings", context, vm.Features().ToolSettingsFeature()),
        Offered<RecentFilesViewModel>("recent files", context, vm.Features().RecentFilesFeature()),
        Offered<FilesViewModel>("document files", context, vm.Features().FilesFeature()),
        Offered<KeyboardShortcuts>("keyboard shortcuts", context, vm.Shortcuts()),
    };
    // A missing provider fails here too, since the expected address belongs to a live object and
    // cannot be null. EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, c.expected);
    }
    // The editor's own state, offered by the root.
    EXPECT_NE(context.Find<IAiBusy>(), nullptr);
    // These are checked for presence alone, with no provider address to compare against.
    EXPECT_NE(context.Find<IDocumentFileOptions>(), nullptr);
    EXPECT_NE(context.Find<IPreferencesHost>(), nullptr);
}

// The layer rows and the history rows follow the active document's own
// change events: an edit made outside the panels shows in them, an edit of a
// document in the background does not, and switching to that document shows
// it.
TEST_F(FeatureJoinsTest, ThePanelsFollowTheActiveDocumentWhoeverEditsIt) {
    MainViewModel vm(engines_, ui_, i18n_);
    auto first = OpenTab(vm);
    // Snapshot of a new document's rows. It serves as the baseline for the first tab and later for
    // the second one, which is opened in the same way.
    const std::vector<std::string> before = RowNames(vm);
    const size_t steps = vm.Features().HistoryFeature().HistorySteps().size();

    // The layer is added on the engine and not through a panel command, so the rows can change
    // only by following the document.
    first->Engine()->AddLayer("Sketch");
    std::vector<std::string> expected = before;
    // A new layer appears as the first row, so the expected list grows at its front.
    expected.insert(expected.begin(), "Sketch");
    EXPECT_EQ(RowNames(vm), expected);
    ASSERT_EQ(vm.Features().HistoryFeature().HistorySteps().size(), steps + 1);
    EXPECT_TRUE(vm.Features().HistoryFeature().CanUndo());

    // Opening a second tab makes it active and sends the first document to the background.
    OpenTab(vm);
    EXPECT_EQ(RowNames(vm), before) << "the new document's own stack";
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps().size(), steps);
    first->Engine()->AddLayer("Behind");
    EXPECT_EQ(RowNames(vm), before) << "an edit in the background leaves the active document's rows";
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps().size(), steps);

    // On return the panels must catch up with the edit they ignored: the rows read Behind, Sketch
    // and then the original ones, and the history holds two steps more than at the start.
    vm.Tabs().ActivateEngineFromDock(first->Engine());
    expected.insert(expected.begin(), "Behind");
    EXPECT_EQ(RowNames(vm), expected);
    EXPECT_EQ(vm.Features().HistoryFeature().HistorySteps().size(), steps + 2);
    // The selected row has to move with the document as well, so its id is compared with the
    // engine's own active layer.
    ASSERT_NE(vm.Features().LayersFeature().SelectedLayer(), nullptr);
    EXPECT_EQ(vm.Features().LayersFeature().SelectedLayerId(), first->Engine()->ActiveLayerId());
}

}  // namespace
}  // namespace zamo
