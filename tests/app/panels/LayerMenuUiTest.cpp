#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/AppTestEnvironment.h"
#include "app/MenuDialogTestSupport.h"
#include "app/QtTestApplication.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/main/MainWindow.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/LayersPanel.h"
#include "app/startup/ApplicationRuntime.h"
#include "engine/Engine.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModel.h"
#include "shell/menus/CommandSearch.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {
namespace {

const bool homeIsSet = !test::AppTestHome().empty();

constexpr int W = 16, H = 12;

// The real window over one document, bottom to top: "A" (red on the left),
// a group "G" holding "g1" (blue in the middle), and "C" (green at the top
// right), with "C" active.
class LayerMenuUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        runtime_ = std::make_unique<ApplicationRuntime>([](int) {});
        runtime_->Start({});
        tab_ = test::OpenEmptyTab(*runtime_, W, H);
        zamo::Engine& engine = Core();
        Fill(*Doc().Layers.front(), {220, 30, 30, 255}, 0, 0, 9, 12);
        Doc().Layers.front()->Name = "A";
        const uint64_t g1 = engine.LayerList().AddLayer("g1");
        Fill(*Doc().GetLayerByIdMut(g1), {20, 40, 220, 255}, 3, 3, 13, 10);
        const uint64_t ids[] = {g1};
        ASSERT_NE(engine.LayerList().GroupLayers(ids, "G"), 0u);
        const uint64_t c = engine.LayerList().AddLayer("C");
        Fill(*Doc().GetLayerByIdMut(c), {30, 200, 60, 255}, 5, 0, 16, 7);
        Service().NotifyDocumentChanged();
        Service().RefreshComposite();
        QApplication::processEvents();
        layers_ = runtime_->Window()->findChild<LayersPanel*>();
        history_ = runtime_->Window()->findChild<HistoryPanel*>();
    }
    void TearDown() override {
        tab_.reset();
        runtime_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void Fill(Layer& layer, Rgba colour, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) layer.SetPixel(x, y, colour);
        layer.MarkContentChanged();
    }
    // A yellow layer "D" over "C", active, as the panel shows it.
    void AddLayerD() {
        const uint64_t d = Core().LayerList().AddLayer("D");
        Fill(*Doc().GetLayerByIdMut(d), {240, 240, 0, 255}, 0, 8, 16, 12);
        Service().NotifyDocumentChanged();
        QApplication::processEvents();
    }
    MainViewModel& vm() { return runtime_->ViewModel(); }
    EngineService& Service() { return *tab_->Engine(); }
    zamo::Engine& Core() { return MutableEngine(tab_->Engine()); }
    Document& Doc() { return Core().MutableDocument(); }
    std::vector<uint8_t> Canvas() { return Core().Rendering().GetCompositePixels(); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& layer : Doc().Layers) names.push_back(layer->Name);
        return names;
    }
    void Trigger(const char* command) { TriggerCommand(runtime_->Window(), command); }
    // The rows the layers panel highlights, by layer id.
    std::vector<uint64_t> Highlighted() const {
        std::vector<uint64_t> ids;
        for (const auto& row : layers_->rowWidgets())
            if (row && row->isSelected()) ids.push_back(row->row()->Id());
        return ids;
    }
    // A click on the row's free space, as a user chooses a layer.
    void Click(const std::string& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (const auto& row : layers_->rowWidgets())
            if (row && row->row()->Name() == name) {
                QTest::mouseClick(row, Qt::LeftButton, modifiers, QPoint(row->width() - 6, 8));
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }
    // The History panel's current step as it reads.
    QString CurrentStep() const {
        QListWidget* steps = history_->steps();
        return steps->currentItem() ? steps->currentItem()->text() : QString();
    }

    // Without the start-up splash, which holds back every key while it shows.
    test::NoSplash noSplash_;
    std::unique_ptr<ApplicationRuntime> runtime_;
    std::shared_ptr<DocumentViewModel> tab_;
    LayersPanel* layers_ = nullptr;
    HistoryPanel* history_ = nullptr;
};

TEST_F(LayerMenuUiTest, MergeVisibleKeepsTheCanvasAndUndoesInOneStep) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    ASSERT_NE(history_, nullptr);
    const std::vector<std::string> before = Names();
    const std::vector<uint8_t> canvas = Canvas();
    const int32_t entries = Service().HistoryLen();

    Trigger("MergeVisibleCommand");
    // The group lay between the two layers: it goes into the merged layer
    // rather than over the layer that was above it.
    EXPECT_EQ(Names(), std::vector<std::string>{"Merged"});
    EXPECT_EQ(Canvas(), canvas);
    EXPECT_EQ(vm().StatusMessage(), "Visible layers merged");
    EXPECT_EQ(Service().HistoryLen(), entries + 1);
    EXPECT_EQ(history_->steps()->count(), Service().HistoryLen());
    EXPECT_TRUE(CurrentStep().endsWith("Merge Visible")) << CurrentStep().toStdString();
    EXPECT_EQ(Highlighted(), std::vector<uint64_t>{Doc().Layers.front()->Id});

    Trigger("UndoCommand");
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Canvas(), canvas);
    EXPECT_EQ(Service().HistoryLen(), entries + 1);
    EXPECT_EQ(Highlighted(), std::vector<uint64_t>{Service().ActiveLayerId()});
}

// Layer > Align lines up the layers chosen in the layers panel by what they
// hold, as one step that undo takes back; Distribute asks for three; the
// command search finds the items under Layer > Align.
TEST_F(LayerMenuUiTest, AlignAndDistributeLineUpTheChosenLayers) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    ASSERT_NE(history_, nullptr);
    Click("A");
    Click("C", Qt::ControlModifier);
    ASSERT_EQ(vm().Features().LayersFeature().SelectedLayerIds().size(), 2u);
    const uint64_t a = Doc().Layers.front()->Id, c = Doc().Layers.back()->Id;
    const std::vector<uint8_t> canvas = Canvas();
    const int32_t entries = Service().HistoryLen();

    QAction* right = CommandAction(runtime_->Window(), "AlignLayersCommand", "Right");
    ASSERT_NE(right, nullptr);
    auto* submenu = qobject_cast<QMenu*>(right->parent());
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(submenu->title().remove(QLatin1Char('&')).toStdString(), "Align");
    EXPECT_EQ(right->text().section(QLatin1Char('\t'), 0, 0).toStdString(), "Right Edges");
    right->trigger();
    QApplication::processEvents();
    // "A" (0..9) ends where "C" (5..16) does; "C" stays.
    EXPECT_EQ(Doc().GetLayerById(a)->OffsetX, 7);
    EXPECT_EQ(Doc().GetLayerById(c)->OffsetX, 0);
    EXPECT_EQ(vm().StatusMessage(), "Aligned 1 layer");
    EXPECT_EQ(Service().HistoryLen(), entries + 1);
    EXPECT_TRUE(CurrentStep().endsWith("Align Right Edges")) << CurrentStep().toStdString();
    Trigger("UndoCommand");
    EXPECT_EQ(Doc().GetLayerById(a)->OffsetX, 0);
    EXPECT_EQ(Canvas(), canvas);

    QAction* spread = CommandAction(runtime_->Window(), "DistributeLayersCommand", "Horizontal");
    ASSERT_NE(spread, nullptr);
    EXPECT_EQ(spread->text().section(QLatin1Char('\t'), 0, 0).toStdString(), "Horizontally (Equal Gaps)");
    spread->trigger();
    QApplication::processEvents();
    EXPECT_EQ(vm().StatusMessage(), "Distribute needs three or more layers");
    EXPECT_EQ(Canvas(), canvas);

    // The command search lists the item under its menu, and its row runs
    // the menu's command.
    CommandPalette& palette = runtime_->Window()->Palette();
    palette.SetText("left edges");
    ASSERT_FALSE(palette.Results().empty());
    const CommandSearchEntry found = palette.Results().front();
    EXPECT_EQ(found.Title, "Left Edges");
    EXPECT_EQ(found.Path, "Layer > Align");
    palette.Reset();
    QAction* left = CommandAction(runtime_->Window(), found.Command.c_str(), found.Parameter.c_str());
    ASSERT_NE(left, nullptr);
    left->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Doc().GetLayerById(c)->OffsetX, -5);
    EXPECT_TRUE(CurrentStep().endsWith("Align Left Edges")) << CurrentStep().toStdString();
}

// After each merge the History panel's current step names it, the layers
// panel highlights the layer it left active and nothing else, and Edit's
// Fade is offered only after Merge Down, for it.
TEST_F(LayerMenuUiTest, AfterAMergeThePanelsAndFadeShowWhatHappened) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    ASSERT_NE(history_, nullptr);
    struct Case {
        const char* Command;
        const char* Step;
        const char* Result;
        bool Fades;
    };
    for (const Case& c : {Case{"MergeVisibleCommand", "Merge Visible", "Merged", false},
                          Case{"FlattenLayersCommand", "Flatten Image", "Flattened", false},
                          Case{"MergeDownCommand", "Merge Down", "C", true}}) {
        SCOPED_TRACE(c.Command);
        // A layer over "C", active, for Merge Down to merge into it.
        AddLayerD();
        const std::vector<uint8_t> canvas = Canvas();

        Trigger(c.Command);
        EXPECT_EQ(Canvas(), canvas);
        EXPECT_EQ(history_->steps()->count(), Service().HistoryLen());
        EXPECT_TRUE(CurrentStep().endsWith(c.Step)) << CurrentStep().toStdString();
        const Layer* active = Doc().GetLayerById(Service().ActiveLayerId());
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->Name, c.Result);
        EXPECT_EQ(Highlighted(), std::vector<uint64_t>{active->Id});
        QAction* fade = CommandAction(runtime_->Window(), "OpenFadeDialogCommand");
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->isEnabled(), c.Fades);
        if (c.Fades) {
            EXPECT_EQ(fade->text().section(QLatin1Char('\t'), 0, 0).toStdString(),
                      std::string("Fade ") + c.Step + "\u2026");
        }

        Trigger("UndoCommand");
        EXPECT_EQ(Canvas(), canvas);
        EXPECT_EQ(Highlighted(), std::vector<uint64_t>{Service().ActiveLayerId()});
        EXPECT_FALSE(fade->isEnabled()) << "undone, there is nothing to fade";
        Trigger("UndoCommand");
    }
}

// Undo of an edit of the stack gives the layers panel back the layers chosen
// before it, the active one among them, and redo those the edit left chosen:
// the document's history keeps both with the edit.
TEST_F(LayerMenuUiTest, UndoAndRedoOfAStackEditChooseTheLayersOnEitherSideOfIt) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    // "D" over "C", for Merge Down to merge into "C".
    AddLayerD();
    struct Case {
        const char* Command;
        // The first is clicked, the others added with Ctrl.
        std::vector<std::string> Chosen;
    };
    const auto sorted = [](std::vector<uint64_t> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    for (const Case& c : {Case{"GroupLayersCommand", {"C", "A"}}, Case{"UngroupLayersCommand", {"G"}},
                          Case{"MergeDownCommand", {"D"}}, Case{"DeleteLayerCommand", {"C", "A"}},
                          Case{"DuplicateLayerCommand", {"A"}}, Case{"MoveLayerDownCommand", {"C", "A"}},
                          Case{"NewGroupCommand", {"D"}}, Case{"NewLayerCommand", {"C", "A"}}}) {
        SCOPED_TRACE(c.Command);
        Click(c.Chosen.front());
        for (size_t i = 1; i < c.Chosen.size(); ++i) Click(c.Chosen[i], Qt::ControlModifier);
        std::vector<uint64_t> before;
        for (const std::string& name : c.Chosen)
            for (const auto& layer : Doc().Layers)
                if (layer->Name == name) before.push_back(layer->Id);
        const uint64_t activeBefore = Service().ActiveLayerId();
        ASSERT_EQ(sorted(Highlighted()), sorted(before));
        const std::vector<std::string> names = Names();

        Trigger(c.Command);
        ASSERT_NE(Names(), names);
        const uint64_t activeAfter = Service().ActiveLayerId();
        const std::vector<uint64_t> after = sorted(Highlighted());
        EXPECT_EQ(sorted(Doc().ChosenLayerIds), after);
        EXPECT_NE(std::find(after.begin(), after.end(), activeAfter), after.end());

        Trigger("UndoCommand");
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(Service().ActiveLayerId(), activeBefore);
        EXPECT_EQ(sorted(Doc().ChosenLayerIds), sorted(before));
        EXPECT_EQ(sorted(Highlighted()), sorted(before));

        Trigger("RedoCommand");
        EXPECT_EQ(Service().ActiveLayerId(), activeAfter);
        EXPECT_EQ(sorted(Doc().ChosenLayerIds), after);
        EXPECT_EQ(sorted(Highlighted()), after);
        Trigger("UndoCommand");
    }
}

// Delete and Duplicate act on every chosen layer, whichever way they are
// asked for, as one step that one undo takes back whole: the same layers in
// the same order under the same ids, the same layer active and chosen. A
// chosen layer inside a chosen group goes with the group, once.
TEST_F(LayerMenuUiTest, DeleteAndDuplicateTakeEveryChosenLayerAsOneStep) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    AddLayerD();
    const auto ids = [this] {
        std::vector<uint64_t> all;
        for (const auto& layer : Doc().Layers) all.push_back(layer->Id);
        return all;
    };
    const auto sorted = [](std::vector<uint64_t> list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    const auto idOf = [this](const std::string& name) {
        for (const auto& layer : Doc().Layers)
            if (layer->Name == name) return layer->Id;
        return uint64_t{0};
    };
    // Each way in: the Layer menu, Ctrl+J pressed in the window over the
    // panel where the layers were chosen, the panel's button, the row's menu.
    using Way = std::function<void(const char* command)>;
    const Way menu = [this](const char* command) { Trigger(command); };
    const Way ctrlJ = [this](const char*) {
        QTest::keyClick(layers_, Qt::Key_J, Qt::ControlModifier);
        QApplication::processEvents();
    };
    const Way button = [this](const char* command) {
        const bool deleting = std::string(command) == "DeleteLayerCommand";
        auto* b = layers_->findChild<QToolButton*>(deleting ? "DeleteLayerButton" : "DuplicateLayerButton");
        ASSERT_NE(b, nullptr);
        b->click();
        QApplication::processEvents();
    };
    const Way rowMenu = [this](const char* command) {
        LayerRowWidget* row = nullptr;
        for (const auto& r : layers_->rowWidgets())
            if (r && r->row()->Name() == "D") row = r;
        ASSERT_NE(row, nullptr);
        std::unique_ptr<QMenu> m(layers_->contextMenuFor(row->row()));
        const bool deleting = std::string(command) == "DeleteLayerCommand";
        QAction* action = m->findChild<QAction*>(deleting ? "Delete" : "DuplicateLayer");
        ASSERT_NE(action, nullptr);
        action->trigger();
        QApplication::processEvents();
    };
    struct Case {
        const char* Command;
        Way In;
        std::vector<std::string> After;  // bottom first
        std::vector<std::string> ChosenAfter;
        const char* Step;
    };
    const std::vector<std::string> duplicated{"A", "A copy", "g1", "G", "g1", "G copy", "C", "D", "D copy"};
    const std::vector<std::string> copies{"A copy", "G copy", "D copy"};
    for (const Case& c : {Case{"DeleteLayerCommand", menu, {"C"}, {"C"}, "Delete Layers"},
                          Case{"DeleteLayerCommand", button, {"C"}, {"C"}, "Delete Layers"},
                          Case{"DeleteLayerCommand", rowMenu, {"C"}, {"C"}, "Delete Layers"},
                          Case{"DuplicateLayerCommand", menu, duplicated, copies, "Duplicate Layers"},
                          Case{"DuplicateLayerCommand", ctrlJ, duplicated, copies, "Duplicate Layers"},
                          Case{"DuplicateLayerCommand", button, duplicated, copies, "Duplicate Layers"},
                          Case{"DuplicateLayerCommand", rowMenu, duplicated, copies, "Duplicate Layers"}}) {
        SCOPED_TRACE(c.Command);
        // Two runs of the stack, with C between them left out.
        Click("D");
        for (const char* more : {"A", "G", "g1"}) Click(more, Qt::ControlModifier);
        const std::vector<uint64_t> before = ids();
        const std::vector<std::string> names = Names();
        const std::vector<uint64_t> chosen = sorted(Highlighted());
        ASSERT_EQ(chosen.size(), 4u);
        const int32_t entries = Service().HistoryCurrent();

        c.In(c.Command);
        EXPECT_EQ(Names(), c.After);
        EXPECT_EQ(Service().HistoryCurrent(), entries + 1);
        EXPECT_EQ(CurrentStep().toStdString(), std::string("\u25CF ") + c.Step);
        std::vector<uint64_t> chosenAfter;
        for (const std::string& name : c.ChosenAfter) chosenAfter.push_back(idOf(name));
        EXPECT_EQ(sorted(Highlighted()), sorted(chosenAfter));
        EXPECT_EQ(Service().ActiveLayerId(), idOf(c.ChosenAfter.back()));
        const std::vector<uint64_t> after = ids();

        Trigger("UndoCommand");
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(ids(), before);
        EXPECT_EQ(Service().ActiveLayerId(), idOf("D"));
        EXPECT_EQ(sorted(Highlighted()), chosen);
        Trigger("RedoCommand");
        EXPECT_EQ(ids(), after);
        EXPECT_EQ(sorted(Highlighted()), sorted(chosenAfter));
        Trigger("UndoCommand");
        EXPECT_EQ(ids(), before);
    }

    // Every layer chosen: deleting them would leave no layer, so nothing goes.
    Click("D");
    for (const char* more : {"A", "G", "C"}) Click(more, Qt::ControlModifier);
    const std::vector<uint64_t> before = ids();
    const int32_t entries = Service().HistoryCurrent();
    Trigger("DeleteLayerCommand");
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(Service().HistoryCurrent(), entries);
    EXPECT_EQ(vm().StatusMessage(), "An image keeps at least one layer: the chosen layers are all it has");
}

// Moving the bottom layer down or the top one up changes nothing, records
// nothing and says why.
TEST_F(LayerMenuUiTest, MovingALayerPastTheEndOfTheStackSaysItIsThereAlready) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    for (const auto& [layer, command, status] :
         {std::tuple{"A", "MoveLayerDownCommand", "The layer is already at the bottom of its level"},
          std::tuple{"C", "MoveLayerUpCommand", "The layer is already at the top of its level"}}) {
        SCOPED_TRACE(command);
        Click(layer);
        const std::vector<std::string> names = Names();
        const int32_t entries = Service().HistoryCurrent();
        vm().SetStatusMessage("");
        Trigger(command);
        EXPECT_EQ(Names(), names);
        EXPECT_EQ(Service().HistoryCurrent(), entries);
        EXPECT_EQ(vm().StatusMessage(), status);
    }
}

// A layer that blends in a mode of its own keeps its look when it is put
// into a group, whichever way the group is made: a new group blends its
// layers with what lies beneath it (Pass Through), as they blended before.
TEST_F(LayerMenuUiTest, GroupingKeepsTheLookOfALayerInABlendMode) {
    ASSERT_TRUE(homeIsSet);
    ASSERT_NE(layers_, nullptr);
    Layer& c = *Doc().Layers.back();
    c.BlendMode = BlendMode::Multiply;
    Service().NotifyDocumentChanged();
    Service().RefreshComposite();
    QApplication::processEvents();
    const std::vector<uint8_t> canvas = Canvas();
    using Way = std::function<void()>;
    const Way ctrlG = [this] {
        QTest::keyClick(layers_, Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
    };
    const Way menu = [this] { Trigger("GroupLayersCommand"); };
    for (const Way& group : {ctrlG, menu}) {
        Click("C");
        group();
        ASSERT_EQ(Names(), (std::vector<std::string>{"A", "g1", "G", "C", "Group 2"}));
        const Layer& made = *Doc().Layers.back();
        EXPECT_EQ(made.BlendMode, BlendMode::PassThrough);
        EXPECT_EQ(Doc().GetLayerById(c.Id)->ParentId, made.Id);
        Service().RefreshComposite();
        EXPECT_EQ(Canvas(), canvas);
        Trigger("UndoCommand");
        EXPECT_EQ(Canvas(), canvas);
    }

    // The panel's New Group button makes one the same way.
    auto* newGroup = layers_->findChild<QToolButton*>("NewGroupButton");
    ASSERT_NE(newGroup, nullptr);
    newGroup->click();
    QApplication::processEvents();
    ASSERT_EQ(Doc().Layers.back()->Type, LayerType::Group);
    EXPECT_EQ(Doc().Layers.back()->BlendMode, BlendMode::PassThrough);
    EXPECT_EQ(Canvas(), canvas);
}

}  // namespace
}  // namespace zamo
