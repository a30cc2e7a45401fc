// The layer comps a PSD file brought, listed in the panel that Window >
// Layer Comps shows in the running window and applied from it; comps
// captured in the panel (Enter in its boxes doing what the buttons beside
// them do) put every layer back where it was, shapes and texts included.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/panels/LayerCompsPanel.h"
#include "engine/Engine.h"
#include "engine/EngineTestAccess.h"
#include "engine/LayeredDocument.h"
#include "io/psd/PsdFixtures.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/MainViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Takes the comps of a PSD file through the running window: the menu entry opens the panel, each
// row is applied in turn, and the status line, the undo step and the hiding of the panel are
// checked on the way. Without the fixture file or a test home it skips.
TEST(LayerCompsPanelTest, APsdFilesCompsAreListedAndAppliedFromTheWindowMenu) {
    const auto dir = test::PsdFixtureDir();
    if (!dir || !std::filesystem::exists(*dir / "layer_comps.psd")) GTEST_SKIP() << "no PSD fixtures";
    if (test::AppTestHome().empty()) GTEST_SKIP() << "no test home";
    auto runtime = test::StartShownRuntime();
    auto service = runtime->Engines().OpenFromFile(*dir / "layer_comps.psd");
    ASSERT_NE(service, nullptr);
    runtime->ViewModel().Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
    runtime->ViewModel().Tabs().OnActiveDocumentChanged();
    QCoreApplication::processEvents();

    QAction* item = test::FindMenuAction(runtime->Window(), "Ui.LayerComps.Title");
    ASSERT_NE(item, nullptr);
    item->trigger();
    QCoreApplication::processEvents();
    auto* panel = runtime->Window()->findChild<LayerCompsPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    QListWidget* list = panel->List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Cheeky"));
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("LayerCompsStatus"))
                    ->text()
                    .startsWith(QStringLiteral("Loaded 2 layer comps from PSD.")));

    // One flag per layer in document order, read from the engine rather than from the panel, so it
    // shows what applying really did.
    auto visibility = [&] {
        std::vector<bool> v;
        for (const auto& layer : service->Engine().GetDocument().Layers) v.push_back(layer->Visible);
        return v;
    };
    auto* apply = panel->findChild<QPushButton*>(QStringLiteral("LayerCompsApply"));
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(apply->isEnabled()) << "nothing selected yet";
    // Holds the layer visibility after each comp. The two entries must differ, or the undo check
    // further down would pass without undo doing anything.
    std::vector<std::vector<bool>> shown;
    for (int row : {0, 1}) {
        list->setCurrentRow(row);
        QCoreApplication::processEvents();
        ASSERT_TRUE(apply->isEnabled());
        const int history = service->HistoryLen();
        apply->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(service->HistoryLen(), history + 1) << "each apply is one undoable entry";
        shown.push_back(visibility());
    }
    EXPECT_NE(shown[0], shown[1]);
    // The status line speaks the chosen language and follows a switch.
    auto* status = panel->findChild<QLabel*>(QStringLiteral("LayerCompsStatus"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Applied '"))) << status->text().toStdString();
    // Nothing is applied again after the switch, so the panel has to word its last message anew by
    // itself.
    test::ScopedLanguage language("fr");
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->text().contains(QStringLiteral("appliqu\u00E9e : visibilit\u00E9")))
        << status->text().toStdString();
    language.Switch("en");
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Applied '")));
    // Takes back only the second apply, so the layers return to what the first comp left, not to
    // the state the file opened with.
    runtime->ViewModel().Features().HistoryFeature().Undo();
    EXPECT_EQ(visibility(), shown[0]);
    // The menu entry hides the window it showed, and shows it again.
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->isVisible());
    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
}

// Drives the panel and the move tool as a user would. Each helper settles the event loop before it
// returns, so a check can follow it directly.
class LayerCompsCaptureTest : public test::KeyedRuntimeCanvasTest {
protected:
    // Several passes, so that events posted while others are handled also get their turn before a
    // result is read.
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // The menu entry toggles the panel, so this is meant for a hidden one; a second call would
    // hide it again.
    LayerCompsPanel& ShowPanel() {
        test::FindMenuAction(runtime->Window(), "Ui.LayerComps.Title")->trigger();
        Settle();
        return *runtime->Window()->findChild<LayerCompsPanel*>();
    }
    void Click(LayerCompsPanel& panel, const char* button) {
        panel.findChild<QPushButton*>(button)->click();
        Settle();
    }
    // A drag of the move tool over the layer, chosen in the layers panel.
    void MoveLayer(uint64_t id, QPoint by) {
        // The layer is made active and the rows are refreshed before the id is looked up, because
        // the row index has to come from the current list, which includes layers a test added
        // directly to the engine.
        MutableEngine(tab->Engine()).LayerList().SetActiveLayer(id);
        LayersViewModel& layers = vm().Features().LayersFeature();
        layers.RefreshLayers();
        layers.SelectLayerRow(layers.BuildRowIndexMap().at(id));
        FocusCanvas();
        // The start is a document point mapped to the screen, while the offset is added after the
        // mapping. An offset of (20, 9) is therefore 20 and 9 screen pixels, whatever that comes
        // to in the document.
        const QPoint from = OnScreen(45, 35);
        Drag(from, from + by);
        Settle();
    }
};

// What a comp must give back, the anchor a text lays itself out from too.
struct Placed {
    test::SeenDocument Seen;
    // One X and Y pair per text layer, in layer order; other layers add nothing.
    std::vector<std::pair<float, float>> Anchors;
    // Compares the seen document and the anchors together. The floats must match exactly, so a
    // restore that is only close counts as different.
    friend bool operator==(const Placed&, const Placed&) = default;
    static Placed Of(Engine& e) {
        Placed placed{test::SeenDocument::Of(e), {}};
        for (const auto& layer : e.GetDocument().Layers)
            if (const auto* text = std::get_if<TextData>(&layer->Data)) placed.Anchors.emplace_back(text->X, text->Y);
        return placed;
    }
};

// Compares three states: captured before any move, moved after the drags, and applied after the
// comp is put back. Applying must give captured again, undo must give moved, and redo must give
// applied.
TEST_F(LayerCompsCaptureTest, ACompPutsShapesAndTextsBackWhereItSawThemInOneStep) {
    Engine& e = MutableEngine(tab->Engine());
    const test::LayeredDocument made = test::LayeredDocument::Make(e);
    const uint64_t text = test::LayeredDocument::AddText(e);
    // The layers were added straight to the engine, so the composite is brought up to date before
    // the panel and the canvas are used.
    tab->Engine()->RefreshComposite();
    Settle();

    // Enter in the name box captures as New comp does, and in the comment
    // box saves as Save does; a comment saved keeps what the comp captured.
    LayerCompsPanel& panel = ShowPanel();
    auto* name = panel.findChild<QLineEdit*>("LayerCompsName");
    QTest::keyClicks(name, "Layout A");
    QTest::keyClick(name, Qt::Key_Return);
    Settle();
    ASSERT_EQ(panel.List()->count(), 1);
    EXPECT_EQ(panel.List()->item(0)->text(), QStringLiteral("Layout A"));
    EXPECT_TRUE(name->text().isEmpty());
    auto* comment = panel.findChild<QLineEdit*>("LayerCompsComment");
    QTest::keyClicks(comment, "first layout");
    QTest::keyClick(comment, Qt::Key_Return);
    Settle();
    EXPECT_EQ(panel.findChild<QLabel*>("LayerCompsStatus")->text(),
              QStringLiteral("Saved the comment for 'Layout A'."));
    // Taken before any layer moves, so it stands for what the comp saw; saving the comment in
    // between changes no layer.
    const Placed captured = Placed::Of(e);

    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    for (const uint64_t id : {made.Shapes, made.Paint, text}) MoveLayer(id, QPoint(20, 9));
    // Commits history still pending from the drags before the moved state and the history position
    // are read, so that a late drag entry cannot be mistaken for the step that applying adds.
    e.History().CommitPendingStrokeHistory();
    const Placed moved = Placed::Of(e);
    // Makes sure the drags had an effect, since a comp applied over unmoved layers would prove
    // nothing. The text is checked by its anchor instead.
    for (size_t i = 1; i <= 2; ++i)
        ASSERT_NE(moved.Seen.Layers[i], captured.Seen.Layers[i]) << "the drag moved layer " << i;
    ASSERT_NE(moved.Anchors, captured.Anchors) << "the drag moved the text";

    panel.List()->setCurrentRow(0);
    Settle();
    // Read after the row is selected and just before the click, so only applying is counted: from
    // position 3 it must lead to 4, however many layers the comp puts back.
    const int32_t at = e.GetDocument().History.Current();
    Click(panel, "LayerCompsApply");
    const Placed applied = Placed::Of(e);
    // Goes layer by layer, so a failure names the layer that did not return.
    for (size_t i = 0; i < captured.Seen.Layers.size(); ++i)
        EXPECT_EQ(applied.Seen.Layers[i], captured.Seen.Layers[i]) << captured.Seen.Layers[i].Name;
    EXPECT_EQ(applied.Anchors, captured.Anchors);
    EXPECT_EQ(applied.Seen.Composite, captured.Seen.Composite);
    EXPECT_EQ(e.GetDocument().History.Current(), at + 1) << "applying is one step";
    // Undo has to bring back the dragged positions of every layer at once, which also shows that
    // the apply was a single step.
    vm().FindCommand("UndoCommand")->Execute({});
    Settle();
    EXPECT_TRUE(Placed::Of(e) == moved) << "undone";
    vm().FindCommand("RedoCommand")->Execute({});
    Settle();
    EXPECT_TRUE(Placed::Of(e) == applied) << "redone";
}

}  // namespace
}  // namespace zamo
