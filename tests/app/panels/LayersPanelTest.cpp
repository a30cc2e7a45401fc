/*
 * Drives the layers and history panels with synthetic clicks, drags and keys, and checks what
 * reaches the engine's document, the undo history, the status line and the row widgets. Input goes
 * from a widget through the view models to the engine service, and the result is read at both
 * ends: the document's layers on one side, the rows shown on the other. Layers written straight
 * into the engine bypass the panels, so such writes are followed by a change notice and a run of
 * the event loop before the rows are read. Most cases compare the history position before and
 * after a command, since one user action should leave exactly one undo step. The fixture opens a
 * 16 x 12 document with layers A, B and C, and the start-up case at the end runs the whole
 * application window instead.
 */
#include <functional>
#include <map>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/main/MainWindow.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/LayersPanel.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/widgets/SvgIcon.h"
#include "app/widgets/ValueSlider.h"
#include "document/LayerEffect.h"
#include "document/TextData.h"
#include "engine/Engine.h"
#include "engine/EngineLayerList.h"
#include "shell/dock/DockTestSupport.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/support/ScopedLanguage.h"

namespace zamo {
namespace {

// The real panels over a real document: every check reads the engine's document.
class LayersPanelTest : public ::testing::Test {
protected:
    // The order matters: the application object must exist before a widget is made, and the
    // document must be open and have its tab before the panels are built on the view models. The
    // first layer is renamed directly in the document, so the notice after the two additions is
    // what tells the view models about all three names. The panel is shown because many checks ask
    // isVisible(), which is false for children of a hidden window.
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm = std::make_unique<MainViewModel>(engines, ui);
        service = engines.OpenEmpty(16, 12);
        vm->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        vm->Tabs().OnActiveDocumentChanged();
        doc().Layers.front()->Name = "A";
        service->AddLayer("B");
        service->AddLayer("C");
        service->NotifyDocumentChanged();
        panel = std::make_unique<LayersPanel>(vm->Features().LayersFeature(), *vm);
        panel->resize(320, 500);
        panel->show();
        history = std::make_unique<HistoryPanel>(vm->Features().HistoryFeature());
        history->show();
        QApplication::processEvents();
    }
    // The widgets were built from the view model's features, so they are destroyed, and the
    // pending events run, while vm and the engines still exist.
    void TearDown() override {
        history.reset();
        panel.reset();
        QApplication::processEvents();
    }
    // Gives write access to the engine's document without a history step or a change notice. A
    // caller that changes something through it has to call NotifyDocumentChanged before it looks
    // at the panel.
    Document& doc() { return MutableEngine(service).MutableDocument(); }
    // Finds the widget by the name its row model has now. Look it up again after an edit instead
    // of keeping the pointer, because some stack edits replace the row widgets. With no match it
    // records a failure and returns null, so a caller that dereferences the result at once crashes
    // on a wrong name.
    LayerRowWidget* RowWidget(const std::string& name) {
        for (const auto& row : panel->rowWidgets())
            if (row && row->row()->Name() == name) return row;
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }
    // Returns the first layer with the name, so the names in a test should be distinct. 0 stands
    // for no such layer, and LayerNamed then gives null, which the undo of a rename relies on to
    // show that the new name is gone.
    uint64_t Id(const std::string& name) {
        for (const auto& info : service->Layers())
            if (info.Name == name) return info.Id;
        return 0;
    }
    const Layer* LayerNamed(const std::string& name) { return doc().GetLayerById(Id(name)); }
    // The names in the order of the row models, top row first: C, B, A after SetUp. It reads the
    // view model, not the widgets, so widget order needs its own check where it matters.
    std::vector<std::string> Rows() const {
        std::vector<std::string> names;
        for (const auto& row : vm->Features().LayersFeature().Layers()) names.push_back(row->Name());
        return names;
    }
    // The document stores its layers bottom first, so they are walked backwards to compare with
    // the rows: stored A, B, C becomes C, B, A.
    std::vector<std::string> DocumentTopFirst() {
        std::vector<std::string> names;
        for (auto it = doc().Layers.rbegin(); it != doc().Layers.rend(); ++it) names.push_back((*it)->Name);
        return names;
    }
    QString LastStep() const {
        auto* steps = history->steps();
        return steps->count() ? steps->item(steps->count() - 1)->text() : QString();
    }
    // Sends one hand-made mouse event straight to the target, so a drag can be stopped between any
    // two events and inspected. The buttons argument is what is held after the event: left for a
    // press or a move, none for a release. The global position is derived from the local one, so
    // code that looks up what lies under the pointer sees matching coordinates.
    static void Send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF global = target->mapToGlobal(QPointF(local));
        // Qt reports no causing button for a move, only the buttons held, while a press and a
        // release name the left button.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(local), global, button, buttons, modifiers);
        QApplication::sendEvent(target, &event);
    }
    // Press on the row's free space, move by the steps (row coordinates) and release at the last.
    void Drag(LayerRowWidget* row, std::vector<QPoint> path) {
        // Six pixels from the right edge at mid height is clear of the eye, the thumbnails and the
        // name, which have click actions of their own. The path must hold at least one point,
        // since the release uses its last one.
        const QPoint start(row->width() - 6, row->height() / 2);
        Send(row, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // Every move goes to the row that was pressed, even when the point lies over another row,
        // as with a real mouse grab. The coordinates can therefore be negative or beyond the row's
        // height.
        for (const QPoint& p : path) Send(row, QEvent::MouseMove, p, Qt::LeftButton);
        Send(row, QEvent::MouseButtonRelease, path.back(), Qt::NoButton);
        QApplication::processEvents();
    }
    // A point of the row widget that lies over the other row at the fraction of its height.
    static QPoint Over(LayerRowWidget* from, LayerRowWidget* over, double fraction) {
        // The fraction picks the drop zone: 0.5 is the middle of a row, which on a group means
        // into it, 0.1 is near its top edge and 0.9 near its bottom edge. On a row 40 pixels high
        // these give y 20, 4 and 36.
        const QPoint global = over->mapToGlobal(QPoint(over->width() - 6, static_cast<int>(over->height() * fraction)));
        return from->mapFromGlobal(global);
    }

    // The order of the members carries their dependencies: engines is given ui, vm is given both,
    // and the panels are built from vm. Members are destroyed in reverse order, so one declared
    // later may refer to one declared earlier.
    test::StoreScope scope;
    ManualUiDispatcher ui;
    EngineManager engines{ui};
    std::unique_ptr<MainViewModel> vm;
    std::shared_ptr<EngineService> service;
    std::unique_ptr<LayersPanel> panel;
    std::unique_ptr<HistoryPanel> history;
};

// Rows count from the top, so A, the bottom layer, has index 2. The ids chosen with Ctrl come back
// in the order of the clicks, A then C, although C's row is above A's.
TEST_F(LayersPanelTest, ClickingCtrlAndShiftSelectLayers) {
    ASSERT_EQ(panel->rowWidgets().size(), 3u);
    QTest::mouseClick(RowWidget("A"), Qt::LeftButton, Qt::NoModifier, QPoint(RowWidget("A")->width() - 6, 8));
    EXPECT_EQ(service->ActiveLayerId(), Id("A"));
    EXPECT_EQ(vm->Features().LayersFeature().SelectedLayerIndex(), 2);
    QTest::mouseClick(RowWidget("C"), Qt::LeftButton, Qt::ControlModifier, QPoint(RowWidget("C")->width() - 6, 8));
    EXPECT_EQ(vm->Features().LayersFeature().SelectedLayerIds(), (std::vector<uint64_t>{Id("A"), Id("C")}));
    // A plain click drops the earlier choice and leaves B alone, so the Shift click on A covers
    // the range from B to A, two layers. The layer clicked last becomes the active one.
    QTest::mouseClick(RowWidget("B"), Qt::LeftButton, Qt::NoModifier, QPoint(RowWidget("B")->width() - 6, 8));
    QTest::mouseClick(RowWidget("A"), Qt::LeftButton, Qt::ShiftModifier, QPoint(RowWidget("A")->width() - 6, 8));
    EXPECT_EQ(vm->Features().LayersFeature().SelectedLayerIds().size(), 2u);
    EXPECT_EQ(service->ActiveLayerId(), Id("A"));
}

TEST_F(LayersPanelTest, EyeTogglesOneLayerAsOneStepAndAltClickSolos) {
    const int entries = service->HistoryLen();
    // click() toggles the button without a pointer or modifiers. The Alt click further down needs
    // QTest::mouseClick, which carries the modifier.
    RowWidget("B")->eye()->click();
    EXPECT_FALSE(LayerNamed("B")->Visible);
    EXPECT_EQ(service->HistoryLen(), entries + 1);
    EXPECT_EQ(LastStep(), QString::fromUtf8("\u25CF Toggle Visibility: B"));
    EXPECT_FALSE(RowWidget("B")->eye()->isChecked());
    RowWidget("B")->eye()->click();
    EXPECT_TRUE(LayerNamed("B")->Visible);

    // Alt on the eye hides the other layers and leaves A shown. Both toggles of B are finished by
    // now, so every layer starts visible and B and C must change.
    QTest::mouseClick(RowWidget("A")->eye(), Qt::LeftButton, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(LayerNamed("A")->Visible);
    EXPECT_FALSE(LayerNamed("B")->Visible);
    EXPECT_FALSE(LayerNamed("C")->Visible);
    EXPECT_EQ(LastStep(), QString::fromUtf8("\u25CF Layer Solo: A"));
    EXPECT_TRUE(RowWidget("A")->eye()->isChecked());
}

// A press on a row's eye and a drag over the other rows' eyes gives every
// row passed the state the press gave, the document following the drag, and
// the release records the sweep as one step. The eye holds the pointer from
// the press, so the moves reach it, as they do on screen.
TEST_F(LayersPanelTest, DraggingOverTheEyesSetsEveryRowPassedAsOneStep) {
    // Presses the first row's eye, moves over the points and releases at the last.
    const auto sweep = [this](const char* from, const std::vector<QPoint>& globals) {
        // The points are global because they lie over other rows, and each is mapped into the
        // pressed eye's coordinates before it is sent. The eye is looked up once and used for the
        // whole sweep.
        QToolButton* eye = RowWidget(from)->eye();
        Send(eye, QEvent::MouseButtonPress, eye->rect().center(), Qt::LeftButton);
        for (const QPoint& g : globals) Send(eye, QEvent::MouseMove, eye->mapFromGlobal(g), Qt::LeftButton);
        // With no points the release lands on the centre of the pressed eye, which makes the
        // gesture an ordinary click.
        Send(eye, QEvent::MouseButtonRelease,
             eye->mapFromGlobal(globals.empty() ? eye->mapToGlobal(eye->rect().center()) : globals.back()),
             Qt::NoButton);
        QApplication::processEvents();
    };
    // Global centre of a row's eye, looked up at the time of the call, so it stays right after the
    // rows have been moved or remade.
    const auto eyeOf = [this](const char* name) {
        QToolButton* eye = RowWidget(name)->eye();
        return eye->mapToGlobal(eye->rect().center());
    };
    // The states are listed top row first: C, B, A. The expected vectors below use the same order.
    const auto visible = [this] {
        return std::vector<bool>{LayerNamed("C")->Visible, LayerNamed("B")->Visible, LayerNamed("A")->Visible};
    };
    // Compares the check mark of each eye with the document, which catches a panel that shows the
    // sweep without writing it, or writes it without showing it.
    const auto eyesMatch = [this] {
        for (const char* name : {"A", "B", "C"})
            if (RowWidget(name)->eye()->isChecked() != LayerNamed(name)->Visible) return false;
        return true;
    };
    // Hides B first, so that the sweep meets a row that already has the wanted state. The history
    // position is used from here on because an undo moves it back, which lets every later gesture
    // be measured from where it starts.
    RowWidget("B")->eye()->click();
    ASSERT_FALSE(LayerNamed("B")->Visible);
    const int entries = service->HistoryCurrent();

    // From C straight to A's eye: B, skipped between two moves, stays hidden
    // as the press on C asked; the layers hide while the drag goes on.
    QToolButton* c = RowWidget("C")->eye();
    // C is visible, so the press hides it, and hidden is the state the whole sweep hands out. The
    // start is C shown, B hidden, A shown; the move reaches A in one jump, and the end is all
    // three hidden.
    Send(c, QEvent::MouseButtonPress, c->rect().center(), Qt::LeftButton);
    EXPECT_FALSE(LayerNamed("C")->Visible) << "the press hides at once";
    Send(c, QEvent::MouseMove, c->mapFromGlobal(eyeOf("A")), Qt::LeftButton);
    EXPECT_FALSE(LayerNamed("A")->Visible) << "the layer hides as the drag passes";
    EXPECT_EQ(service->HistoryCurrent(), entries) << "nothing recorded before the release";
    Send(c, QEvent::MouseButtonRelease, c->mapFromGlobal(eyeOf("A")), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(visible(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(eyesMatch());
    EXPECT_EQ(service->HistoryCurrent(), entries + 1);
    // A sweep over several rows gets a general name, while one that stays on its first row is
    // named after that layer, as the cases below show.
    EXPECT_EQ(LastStep(), QString::fromUtf8("\u25CF Hide Layers"));
    // The undo has to give back the mixed state from before the press, with B still hidden, and
    // not simply show all rows.
    vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, true})) << "one undo takes the sweep back";
    EXPECT_TRUE(eyesMatch());
    vm->Features().HistoryFeature().Redo();
    QApplication::processEvents();
    EXPECT_EQ(visible(), (std::vector<bool>{false, false, false}));
    // Returns to C shown, B hidden, A shown, the state that each case in the loop below asserts
    // before it starts.
    vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();

    struct Case {
        const char* From;
        std::vector<const char*> Over;  // eyes passed, in order
        bool OffTheEyes;                // the moves go over the rows' names instead
        std::vector<bool> After;        // C, B, A
        const char* Step;
    };
    // In the first case the press shows B, and A, passed next, is visible already; the step is
    // still called "Show Layers" because two rows were swept. In the second nothing is passed, so
    // only A is toggled. In the third the pointer crosses the names of B and C, not their eyes,
    // and both keep their state.
    for (const Case& k : {Case{"B", {"A"}, false, {true, true, true}, "Show Layers"},
                          Case{"A", {}, false, {true, false, false}, "Toggle Visibility: A"},
                          Case{"A", {"B", "C"}, true, {true, false, false}, "Toggle Visibility: A"}}) {
        SCOPED_TRACE(std::string(k.From) + (k.OffTheEyes ? " off the eyes" : ""));
        ASSERT_EQ(visible(), (std::vector<bool>{true, false, true}));
        const int before = service->HistoryCurrent();
        std::vector<QPoint> path;
        for (const char* name : k.Over) {
            // The label's centre lies on the same row as the eye but outside it, so the case tells
            // being over the eye from being merely over the row.
            QLabel* label = RowWidget(name)->nameLabel();
            path.push_back(k.OffTheEyes ? label->mapToGlobal(label->rect().center()) : eyeOf(name));
        }
        sweep(k.From, path);
        EXPECT_EQ(visible(), k.After);
        EXPECT_TRUE(eyesMatch());
        EXPECT_EQ(service->HistoryCurrent(), before + 1);
        EXPECT_EQ(LastStep(), QString::fromUtf8("\u25CF ") + QString::fromUtf8(k.Step));
        // Takes the case's single step back, which restores the start state for the next one.
        vm->Features().HistoryFeature().Undo();
        QApplication::processEvents();
    }
}

// A sweep that does not end with a release on its eye still ends once, and
// what it changed becomes the one step it would have been: the pointer grab
// going elsewhere, the window going inactive, Escape, the release landing
// on another widget, a key, the panel hiding or going away, another document
// becoming the active one. A release after that end records nothing more.
TEST_F(LayersPanelTest, ASweepCutShortIsRecordedOnceAsOneStep) {
    // The sweep's state belongs to the view model, not to the panel, so this reference stays
    // usable in the case that destroys the panel and builds a new one.
    auto& drag = vm->Features().LayersFeature().VisibilityDrag();
    const auto eyeOf = [this](const char* name) {
        QToolButton* eye = RowWidget(name)->eye();
        return eye->mapToGlobal(eye->rect().center());
    };
    const auto visible = [this] {
        return std::vector<bool>{LayerNamed("C")->Visible, LayerNamed("B")->Visible, LayerNamed("A")->Visible};
    };
    // Switching documents takes both calls: the engine manager makes the document active, then the
    // tabs are told so that the view models follow.
    const auto activate = [this](const std::shared_ptr<EngineService>& document) {
        engines.Activate(document);
        vm->Tabs().OnActiveDocumentChanged();
        QApplication::processEvents();
    };
    // The second document is opened only to have something to switch to. The first one is made
    // active again at once, so the sweeps run on the fixture's layers.
    std::shared_ptr<EngineService> other = engines.OpenEmpty(8, 8);
    vm->Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(other, std::nullopt));
    activate(service);
    // Cut runs between the last move and the checks, while the sweep is still open. It stands for
    // whatever ends the sweep in place of a release on the pressed eye.
    struct Case {
        const char* How;
        std::function<void()> Cut;
    };
    const std::vector<Case> cases{
        {"grab lost",
         [this] {
             // Qt sends UngrabMouse to a widget that loses the mouse grab, so it goes to C's eye,
             // the one that was pressed.
             QEvent ungrab(QEvent::UngrabMouse);
             QApplication::sendEvent(RowWidget("C")->eye(), &ungrab);
         }},
        {"window inactive",
         [this] {
             // WindowDeactivate is delivered to the top-level window rather than to the eye, so
             // the sweep has to end on an event that its own button does not get.
             QEvent off(QEvent::WindowDeactivate);
             QApplication::sendEvent(panel->window(), &off);
         }},
        {"Escape", [this] { QTest::keyClick(panel.get(), Qt::Key_Escape); }},
        // Any other key too, so that what it runs (an undo, say) finds the sweep recorded.
        {"a key", [this] { QTest::keyClick(panel.get(), Qt::Key_X); }},
        {"panel hidden",
         [this] {
             // The panel is shown again at once, because the checks after the cut work on visible
             // rows.
             panel->hide();
             panel->show();
         }},
        {"released elsewhere",
         [this] { Send(panel->searchBox(), QEvent::MouseButtonRelease, QPoint(2, 2), Qt::NoButton); }},
        {"panel closed",
         [this] {
             // Destroying the panel also destroys the pressed eye. The new panel is built on the
             // same view model, so the checks that follow find rows again under the same names.
             panel.reset();
             panel = std::make_unique<LayersPanel>(vm->Features().LayersFeature(), *vm);
             panel->resize(320, 500);
             panel->show();
         }},
        {"document switched",
         [&] {
             // Goes to the other document and straight back: leaving the document ends the sweep,
             // and coming back makes its rows available for the checks.
             activate(other);
             activate(service);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.How);
        // Each case relies on the undo at the end of the one before it, which shows all three
        // layers again.
        ASSERT_EQ(visible(), (std::vector<bool>{true, true, true}));
        const int before = service->HistoryCurrent();
        QToolButton* c = RowWidget("C")->eye();
        Send(c, QEvent::MouseButtonPress, c->rect().center(), Qt::LeftButton);
        Send(c, QEvent::MouseMove, c->mapFromGlobal(eyeOf("B")), Qt::LeftButton);
        // Two rows are swept, C by the press and B by the move, while A stays visible. That makes
        // the expected step "Hide Layers" and leaves A to reveal a sweep that goes on too long.
        ASSERT_EQ(visible(), (std::vector<bool>{false, false, true}));
        k.Cut();
        QApplication::processEvents();
        // The cut alone must have closed the sweep, since no release has reached the pressed eye.
        EXPECT_FALSE(drag.IsVisibilityDragActive());
        EXPECT_EQ(visible(), (std::vector<bool>{false, false, true}));
        ASSERT_EQ(service->HistoryCurrent(), before + 1);
        // The description comes from the engine, without the mark that the history panel adds
        // before the current step.
        EXPECT_EQ(service->HistoryDescription(service->HistoryCurrent()), "Hide Layers");
        // The pointer comes back over A's eye and lets go: the sweep is over.
        QToolButton* b = RowWidget("B")->eye();
        // The eye is looked up after the cut because the old widgets may be gone, as in the case
        // that closes the panel. A sweep still open would hide A here or record a second step on
        // the release.
        Send(b, QEvent::MouseMove, b->mapFromGlobal(eyeOf("A")), Qt::LeftButton);
        Send(b, QEvent::MouseButtonRelease, b->mapFromGlobal(eyeOf("A")), Qt::NoButton);
        QApplication::processEvents();
        EXPECT_TRUE(LayerNamed("A")->Visible);
        EXPECT_EQ(service->HistoryCurrent(), before + 1) << "recorded once";
        vm->Features().HistoryFeature().Undo();
        QApplication::processEvents();
        EXPECT_EQ(visible(), (std::vector<bool>{true, true, true})) << "one undo takes the sweep back";
    }

    // Closing the document under the sweep ends it as the other document
    // takes over, while the closing one can still record it; the closed
    // document's release leaves the sweep nothing to write to.
    const int before = service->HistoryCurrent();
    // Only the press happens here, without a move, so the step is named after C alone.
    QToolButton* c = RowWidget("C")->eye();
    Send(c, QEvent::MouseButtonPress, c->rect().center(), Qt::LeftButton);
    ASSERT_FALSE(LayerNamed("C")->Visible);
    // The fixture's document was given its tab first, so it is the front one. The fixture keeps
    // its own shared pointer to the service, which lets the history be read after the tab is
    // closed.
    vm->Tabs().CloseTab(vm->Tabs().OpenDocuments().front());
    QApplication::processEvents();
    EXPECT_FALSE(drag.IsVisibilityDragActive());
    EXPECT_EQ(service->HistoryCurrent(), before + 1);
    EXPECT_EQ(service->HistoryDescription(service->HistoryCurrent()), "Toggle Visibility: C");
}

// A group added through the engine lands on top of the stack. Only the group's row shows the arrow
// that opens and closes it.
TEST_F(LayersPanelTest, DraggingReordersIntoAndOutOfAGroup) {
    const uint64_t group = MutableEngine(service).LayerList().AddGroup("G");
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"G", "C", "B", "A"}));
    EXPECT_TRUE(RowWidget("G")->disclosure()->isVisible());
    EXPECT_FALSE(RowWidget("A")->disclosure()->isVisible());

    // 3 pixels is a click, 4 starts the drag and shows where the row would go.
    LayerRowWidget* a = RowWidget("A");
    // Both offsets stay over A's own row, so once the drag has started the drop changes nothing,
    // and what is checked is the distance alone: 3 pixels up show no drop mark, 4 do.
    const QPoint start(a->width() - 6, a->height() / 2);
    Send(a, QEvent::MouseButtonPress, start, Qt::LeftButton);
    Send(a, QEvent::MouseMove, start + QPoint(0, -3), Qt::LeftButton);
    EXPECT_FALSE(panel->dropIndicator()->isVisible());
    Send(a, QEvent::MouseMove, start + QPoint(0, -4), Qt::LeftButton);
    EXPECT_TRUE(panel->dropIndicator()->isVisible());
    Send(a, QEvent::MouseButtonRelease, start + QPoint(0, -4), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"G", "C", "B", "A"}));

    // Onto the middle of the group row: into the group, one undo step.
    const int entries = service->HistoryLen();
    // The middle of B's row is only a point on the way; the last point decides where the row goes.
    // On the middle of G, A becomes its child and sits right below it, so G, C, B, A turns into G,
    // A, C, B.
    a = RowWidget("A");
    Drag(a, {Over(a, RowWidget("B"), 0.5), Over(a, RowWidget("G"), 0.5)});
    EXPECT_EQ(LayerNamed("A")->ParentId, group);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"G", "A", "C", "B"}));
    EXPECT_EQ(service->HistoryLen(), entries + 1);
    EXPECT_EQ(Rows(), DocumentTopFirst());

    // To the gap below the last row: out of the group again? No: the gap is
    // outside A's level, so the drop snaps to the end of the group.
    a = RowWidget("A");
    Drag(a, {Over(a, RowWidget("B"), 0.9)});
    EXPECT_EQ(LayerNamed("A")->ParentId, group);
    EXPECT_EQ(Rows(), DocumentTopFirst());

    // A top-level layer dragged above the group moves above it.
    LayerRowWidget* b = RowWidget("B");
    // A tenth of the way down G's row counts as above the group, not into it. B moves from the
    // bottom to the top, and A stays below G as its child.
    Drag(b, {Over(b, RowWidget("C"), 0.5), Over(b, RowWidget("G"), 0.1)});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"B", "G", "A", "C"}));
    EXPECT_EQ(Rows(), DocumentTopFirst());
    // Takes back only the last drag, so A is still in the group afterwards.
    vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();
    EXPECT_EQ(Rows(), DocumentTopFirst());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"G", "A", "C", "B"}));
}

// The steps of a layer dragged to another place, of one dragged into a
// group and of a solo read in the interface's language in the history
// panel, and are named anew when it changes.
TEST_F(LayersPanelTest, LayerMovesAndTheSoloNameTheirStepsInTheInterfaceLanguage) {
    // Three gestures make the three steps: B dropped near the top edge of C gives G, B, C, A; A
    // dropped on the middle of G gives G, A, B, C; then C is shown alone. Each order is asserted
    // so that a drag that failed is not mistaken for a naming error.
    MutableEngine(service).LayerList().AddGroup("G");
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"G", "C", "B", "A"}));
    const int entries = service->HistoryLen();
    LayerRowWidget* b = RowWidget("B");
    Drag(b, {Over(b, RowWidget("C"), 0.5), Over(b, RowWidget("C"), 0.1)});
    ASSERT_EQ(Rows(), (std::vector<std::string>{"G", "B", "C", "A"}));
    LayerRowWidget* a = RowWidget("A");
    Drag(a, {Over(a, RowWidget("C"), 0.5), Over(a, RowWidget("G"), 0.5)});
    ASSERT_EQ(Rows(), (std::vector<std::string>{"G", "A", "B", "C"}));
    QTest::mouseClick(RowWidget("C")->eye(), Qt::LeftButton, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_EQ(service->HistoryLen(), entries + 3);
    // The list holds one line for each history entry, so starting at the old length yields just
    // the new steps. Trimming removes any padding around the lines, so those without the current
    // mark compare by their words.
    const auto steps = [&] {
        QApplication::processEvents();
        QStringList shown;
        for (int i = entries; i < history->steps()->count(); ++i) shown << history->steps()->item(i)->text().trimmed();
        return shown;
    };
    // Each language expects the layer's or group's name kept as typed while the words around it
    // change, and the mark on the last step, which is the current one throughout.
    const struct {
        const char* Language;
        QStringList Steps;
    } cases[] = {
        {"en", {"Move Layer: B", "Move Into Group: G", "\u25CF Layer Solo: C"}},
        {"de", {"Ebene verschieben: B", "In Gruppe verschieben: G", "\u25CF Ebene allein anzeigen: C"}},
        {"fr", {"D\u00E9placer le calque : B", "D\u00E9placer dans le groupe : G", "\u25CF Isoler le calque : C"}},
        {"es", {"Mover capa: B", "Mover al grupo: G", "\u25CF Aislar capa: C"}},
        {"it", {"Sposta livello: B", "Sposta nel gruppo: G", "\u25CF Isola livello: C"}},
        {"tr",
         {"Katman\u0131 ta\u015F\u0131: B", "Gruba ta\u015F\u0131: G",
          "\u25CF Katman\u0131 yaln\u0131z g\u00F6ster: C"}},
    };
    test::ScopedLanguage language("en");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // No edit is made between languages, so the lines must be renamed by the language change
        // alone.
        language.Switch(c.Language);
        EXPECT_EQ(steps(), c.Steps);
    }
}

// Several layers chosen with Ctrl move together, each among the layers of
// its level, as one step per command that keeps them chosen; undo puts back
// the exact order and the choice.
TEST_F(LayersPanelTest, ArrangingSeveralChosenLayersMovesThemAllAsOneStep) {
    // Each new layer goes on top, so the rows read H down to A. G, E and B are neither next to
    // each other nor at the same distance from the ends, so each can meet a limit at a different
    // time.
    for (const char* name : {"D", "E", "F", "G", "H"}) service->AddLayer(name);
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    const std::vector<std::string> start{"H", "G", "F", "E", "D", "C", "B", "A"};
    ASSERT_EQ(DocumentTopFirst(), start);
    auto click = [&](const char* name, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(RowWidget(name), Qt::LeftButton, modifiers, QPoint(RowWidget(name)->width() - 6, 8));
    };
    click("G", Qt::NoModifier);
    click("E", Qt::ControlModifier);
    click("B", Qt::ControlModifier);
    LayersViewModel& layers = vm->Features().LayersFeature();
    // Every step below compares against these ids in the order they were clicked, so a command
    // that drops or reorders the choice shows up.
    const std::vector<uint64_t> chosen{Id("G"), Id("E"), Id("B")};
    ASSERT_EQ(layers.SelectedLayerIds(), chosen);
    // Reads the highlight from the widgets, while SelectedLayerIds reads the view model. Both are
    // needed to see that the panel follows the choice.
    auto chosenRows = [&] {
        std::vector<std::string> names;
        for (const auto& row : panel->rowWidgets())
            if (row && row->isSelected()) names.push_back(row->row()->Name());
        return names;
    };
    // The menu of a chosen row acts on every chosen layer, and its row becomes the active one.
    auto fromMenu = [&](const char* row, const char* item) {
        // The caller owns the menu, so the unique pointer deletes it after the action has run.
        // Items are found by object name, which does not depend on the language.
        std::unique_ptr<QMenu> menu(panel->contextMenuFor(RowWidget(row)->row()));
        menu->findChild<QAction*>(item)->trigger();
        QApplication::processEvents();
    };
    auto* up = panel->findChild<QToolButton*>("MoveLayerUpButton");
    auto* down = panel->findChild<QToolButton*>("MoveLayerDownButton");
    ASSERT_TRUE(up && down);
    struct Step {
        std::function<void()> Run;
        std::vector<std::string> Wanted;
        const char* Name;
        const char* Active;
    };
    // In the first step G, E and B each pass one neighbour: H, F and C. In the second G is already
    // on top and stays, E passes H and B passes D. Moving down from G, E, H, F puts G and E below
    // H together, giving H, G, E, F. The two menu steps gather the three at the bottom and then at
    // the top, keeping their order G, E, B.
    const Step steps[] = {
        {[&] { up->click(); }, {"G", "H", "E", "F", "D", "B", "C", "A"}, "Move Layer Up", "G"},
        {[&] { up->click(); }, {"G", "E", "H", "F", "B", "D", "C", "A"}, "Move Layer Up", "G"},
        {[&] { down->click(); }, {"H", "G", "E", "F", "D", "B", "C", "A"}, "Move Layer Down", "G"},
        {[&] { fromMenu("E", "MoveLayerToBottom"); }, {"H", "F", "D", "C", "A", "G", "E", "B"}, "Send to Back", "E"},
        {[&] { fromMenu("E", "MoveLayerToTop"); }, {"G", "E", "B", "H", "F", "D", "C", "A"}, "Bring to Front", "E"},
    };
    std::vector<std::vector<std::string>> orders{start};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        const int entries = service->HistoryLen();
        step.Run();
        QApplication::processEvents();
        EXPECT_EQ(DocumentTopFirst(), step.Wanted);
        EXPECT_EQ(Rows(), DocumentTopFirst());
        EXPECT_EQ(service->HistoryLen(), entries + 1);
        EXPECT_EQ(LastStep(), QString::fromUtf8("\u25CF ") + QString::fromLatin1(step.Name));
        EXPECT_EQ(service->ActiveLayerId(), Id(step.Active));
        EXPECT_EQ(layers.SelectedLayerIds(), chosen);
        // After the loop, orders holds the start and one order for each step, six in all, with the
        // last one being the current document.
        orders.push_back(step.Wanted);
    }
    EXPECT_EQ(chosenRows(), (std::vector<std::string>{"G", "E", "B"}));
    // Nothing left to move: no step, and the status line says so.
    const int entries = service->HistoryLen();
    // G, E and B already fill the top three places, so the command must leave the history alone.
    fromMenu("B", "MoveLayerToTop");
    EXPECT_EQ(service->HistoryLen(), entries);
    EXPECT_EQ(vm->StatusMessage(), "The chosen layers are already at the top of their levels");

    // The test in the loop condition also counts down, so with six orders the body sees 4, 3, 2,
    // 1, 0. The first undo therefore compares with the order before the last step, and the last
    // one with the start.
    for (size_t i = orders.size() - 1; i-- > 0;) {
        vm->Features().HistoryFeature().Undo();
        QApplication::processEvents();
        EXPECT_EQ(DocumentTopFirst(), orders[i]) << "undo " << i;
        EXPECT_EQ(Rows(), DocumentTopFirst());
        EXPECT_EQ(layers.SelectedLayerIds(), chosen);
    }
    EXPECT_EQ(chosenRows(), (std::vector<std::string>{"G", "E", "B"}));
    // The last menu was opened on B's row, yet the undos bring back G, the active layer of the
    // earliest step.
    EXPECT_EQ(service->ActiveLayerId(), Id("G"));
}

// A Shift range over a group takes the group with its layers: Group Layers
// gathers the group and the layers beside it into a new group, as one step
// that undo takes back whole.
TEST_F(LayersPanelTest, GroupingAShiftRangeOverAGroupGathersTheGroupWhole) {
    // B is moved into G before anything is chosen, so the rows are G, B, C, A, and a range from G
    // to C includes a child together with its parent.
    const uint64_t group = MutableEngine(service).LayerList().AddGroup("G");
    ASSERT_TRUE(MutableEngine(service).LayerList().ReparentLayer(Id("B"), true, group));
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    ASSERT_EQ(DocumentTopFirst(), (std::vector<std::string>{"G", "B", "C", "A"}));
    QTest::mouseClick(RowWidget("G"), Qt::LeftButton, Qt::NoModifier, QPoint(RowWidget("G")->width() - 6, 8));
    QTest::mouseClick(RowWidget("C"), Qt::LeftButton, Qt::ShiftModifier, QPoint(RowWidget("C")->width() - 6, 8));
    ASSERT_EQ(vm->Features().LayersFeature().SelectedLayerIds().size(), 3u);
    const int entries = service->HistoryLen();
    // C's row is part of the choice, so opening its menu keeps all three layers chosen.
    std::unique_ptr<QMenu> menu(panel->contextMenuFor(RowWidget("C")->row()));
    menu->findChild<QAction*>("GroupLayers")->trigger();
    QApplication::processEvents();

    EXPECT_EQ(vm->StatusMessage(), "Layers grouped");
    ASSERT_EQ(DocumentTopFirst(), (std::vector<std::string>{"Group 2", "G", "B", "C", "A"}));
    // G and C, the outermost of the chosen layers, become children of the new group. B must keep G
    // as its parent: moving it as well would empty the old group.
    const uint64_t gathered = Id("Group 2");
    EXPECT_EQ(LayerNamed("G")->ParentId, gathered);
    EXPECT_EQ(LayerNamed("C")->ParentId, gathered);
    EXPECT_EQ(LayerNamed("B")->ParentId, group);
    EXPECT_FALSE(LayerNamed("A")->ParentId.has_value());
    EXPECT_EQ(service->HistoryLen(), entries + 1);
    EXPECT_EQ(service->ActiveLayerId(), gathered);
    EXPECT_EQ(Rows(), DocumentTopFirst());

    vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();
    EXPECT_EQ(DocumentTopFirst(), (std::vector<std::string>{"G", "B", "C", "A"}));
    EXPECT_FALSE(LayerNamed("G")->ParentId.has_value());
    EXPECT_FALSE(LayerNamed("C")->ParentId.has_value());
    EXPECT_EQ(LayerNamed("B")->ParentId, group);
    EXPECT_EQ(Rows(), DocumentTopFirst());
}

TEST_F(LayersPanelTest, DoubleClickRenamesAsOneUndoStep) {
    LayerRowWidget* b = RowWidget("B");
    // The event goes to the row, not to the label, so the point is the centre of the label's
    // geometry, which is given in its parent's coordinates.
    QTest::mouseDClick(b, Qt::LeftButton, Qt::NoModifier, b->nameLabel()->geometry().center());
    ASSERT_TRUE(b->renameEditor()->isVisible());
    // Selecting the text first makes the typed name replace the old one instead of adding to it.
    // Return then commits, and from here the row can be found only under its new name.
    b->renameEditor()->selectAll();
    QTest::keyClicks(b->renameEditor(), "Sky");
    QTest::keyClick(b->renameEditor(), Qt::Key_Return);
    EXPECT_EQ(LayerNamed("Sky") != nullptr, true);
    EXPECT_EQ(RowWidget("Sky")->nameLabel()->text(), "Sky");
    EXPECT_EQ(LastStep(), QString::fromUtf8("\u25CF Rename Layer: Sky"));
    vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(RowWidget("B")->nameLabel()->text(), "B");
}

TEST_F(LayersPanelTest, StackButtonsEditTheDocumentOneStepEach) {
    struct Case {
        const char* button;
        int layerDelta;
    };
    // The cases build on each other: three layers become 4, 5 and 6, then 5 and 4 again. Changing
    // their order or dropping one changes what the later buttons act on.
    for (const Case c : {Case{"NewLayerButton", 1}, Case{"NewGroupButton", 1}, Case{"DuplicateLayerButton", 1},
                         Case{"DeleteLayerButton", -1}, Case{"MergeDownButton", -1}}) {
        const size_t layers = doc().Layers.size();
        const int entries = service->HistoryLen();
        // Merging needs a layer below the chosen one, so the top row is chosen rather than
        // whatever the deletion left selected.
        if (std::string(c.button) == "MergeDownButton") vm->Features().LayersFeature().SetSelectedLayerIndex(0);
        auto* button = panel->findChild<QToolButton*>(QString::fromLatin1(c.button));
        ASSERT_TRUE(button) << c.button;
        button->click();
        QApplication::processEvents();
        // The sizes are cast to int because two of the deltas are -1, and adding a negative number
        // to an unsigned size would wrap around.
        EXPECT_EQ(static_cast<int>(doc().Layers.size()), static_cast<int>(layers) + c.layerDelta) << c.button;
        EXPECT_EQ(service->HistoryLen(), entries + 1) << c.button;
        EXPECT_EQ(history->steps()->count(), service->HistoryLen()) << c.button;
        EXPECT_EQ(Rows(), DocumentTopFirst()) << c.button;
        EXPECT_EQ(panel->rowWidgets().size(), doc().Layers.size()) << c.button;
    }
    // Runs on what the buttons above left over, four layers including a group, and has to end with
    // a single one.
    panel->findChild<QToolButton*>("FlattenImageButton")->click();
    QApplication::processEvents();
    EXPECT_EQ(vm->StatusMessage(), "Image flattened");
    EXPECT_EQ(doc().Layers.size(), 1u);
    EXPECT_EQ(Rows(), DocumentTopFirst());
}

// What a row shows of its layer follows the document, and its switches edit it.
// A group's Pass Through shows in the blend box and can be chosen again
// after another mode: the box left it out, so a group opened in Pass Through
// showed an empty box and, once set to another mode (which undo does not
// take back), could not have it again.
TEST_F(LayersPanelTest, TheBlendBoxOffersAGroupPassThrough) {
    const uint64_t group = MutableEngine(service).LayerList().AddGroup("G");
    // The mode is set through the engine, as an opened file would have it, so the box has to take
    // it from the document and not from a choice made in the panel.
    MutableEngine(service).LayerProperties().SetLayerBlendMode(group, BlendMode::PassThrough);
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    auto* box = panel->findChild<QComboBox*>(QStringLiteral("LayerBlendMode"));
    ASSERT_NE(box, nullptr);
    // The map leads from a layer's id to its row index. Its at() throws for an id without a row,
    // so a missing row ends the test here.
    vm->Features().LayersFeature().SelectLayerRow(vm->Features().LayersFeature().BuildRowIndexMap().at(group));
    QApplication::processEvents();
    ASSERT_GE(box->currentIndex(), 0) << "the box shows the group's mode";
    EXPECT_EQ(box->currentData().toInt(), static_cast<int>(BlendMode::PassThrough));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand. A failed assertion inside leaves only the lambda, not the
    // test.
    const auto choose = [&](BlendMode mode) {
        const int index = box->findData(static_cast<int>(mode));
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
        QApplication::processEvents();
    };
    choose(BlendMode::Multiply);
    EXPECT_EQ(doc().GetLayerById(group)->BlendMode, BlendMode::Multiply);
    choose(BlendMode::PassThrough);
    EXPECT_EQ(doc().GetLayerById(group)->BlendMode, BlendMode::PassThrough);

    // A painted layer has no Pass Through: choosing it leaves Normal.
    vm->Features().LayersFeature().SelectLayerRow(vm->Features().LayersFeature().BuildRowIndexMap().at(Id("B")));
    QApplication::processEvents();
    choose(BlendMode::PassThrough);
    EXPECT_EQ(LayerNamed("B")->BlendMode, BlendMode::Normal);
    EXPECT_EQ(box->currentData().toInt(), static_cast<int>(BlendMode::Normal));
}

TEST_F(LayersPanelTest, RowsShowMaskLinkNotesEffectsAndKindAndTheirSwitchesEditTheDocument) {
    Engine& e = MutableEngine(service);
    const uint64_t text = e.LayerList().AddTextLayer("T");
    // The note, the link and the effect are placed on different layers through the engine, so that
    // each mark can be checked on a row that has it and on one that does not. A single notice
    // afterwards brings them all to the panel.
    doc().GetLayerByIdMut(Id("A"))->ImportNotes = std::vector<std::string>{"EffectsDropped"};
    e.Files().RebuildImportNotes({});
    const std::vector<uint64_t> pair{Id("A"), Id("B")};
    ASSERT_TRUE(e.LayerList().LinkLayers(pair));
    auto glow = std::make_shared<LayerEffect>();
    glow->SetKind("OuterGlow");
    glow->SetEnabled(true);
    e.Effects().CommitLayerEffects(Id("C"), {glow});
    service->NotifyDocumentChanged();
    QApplication::processEvents();

    EXPECT_TRUE(RowWidget("A")->linkMark()->isVisible());
    EXPECT_TRUE(RowWidget("B")->linkMark()->isVisible());
    EXPECT_FALSE(RowWidget("C")->linkMark()->isVisible());
    EXPECT_TRUE(RowWidget("A")->importNotesBadge()->isVisible());
    // A is the bottom layer and the row models run from the top, so back() is A's.
    EXPECT_EQ(RowWidget("A")->importNotesBadge()->toolTip().toStdString(),
              vm->Features().LayersFeature().Layers().back()->Marks().ImportNotesTooltip());
    EXPECT_FALSE(RowWidget("B")->importNotesBadge()->isVisible());
    EXPECT_TRUE(RowWidget("T")->typeIcon()->isVisible());
    EXPECT_EQ(RowWidget("T")->typeIcon()->toolTip(), QStringLiteral("T"));
    EXPECT_FALSE(RowWidget("A")->typeIcon()->isVisible());
    (void)text;

    // The effect's switch turns it off in the document, one step.
    LayerRowWidget* c = RowWidget("C");
    // The block that holds the effects is shown from the start, but its switches stay hidden until
    // the arrow is clicked.
    EXPECT_TRUE(c->effectsBadge()->isVisible());
    EXPECT_TRUE(c->effectsBlock()->isVisible());
    ASSERT_EQ(c->effectToggles().size(), 1u);
    EXPECT_FALSE(c->effectToggles()[0]->isVisible());
    c->effectsDisclosure()->click();
    QApplication::processEvents();
    ASSERT_TRUE(c->effectToggles()[0]->isVisible());
    int entries = service->HistoryLen();
    c->effectToggles()[0]->click();
    QApplication::processEvents();
    EXPECT_FALSE(LayerNamed("C")->Effects[0]->Enabled());
    EXPECT_EQ(service->HistoryLen(), entries + 1);
    // The row is fetched again after the edit instead of through the old pointer, so the check
    // holds whether or not the widget was replaced.
    ASSERT_EQ(RowWidget("C")->effectToggles().size(), 1u);
    EXPECT_FALSE(RowWidget("C")->effectToggles()[0]->isChecked());
    EXPECT_TRUE(RowWidget("C")->effectToggles()[0]->isVisible());  // the list stays open

    // The panel's mask button masks the chosen layer from the selection;
    // the row shows the mask and its switch turns it off.
    const std::vector<std::string> rows = Rows();
    // The index is found by name because the text layer added a row. The cast distance from the
    // beginning is the row index, counted from the top.
    vm->Features().LayersFeature().SetSelectedLayerIndex(
        static_cast<int32_t>(std::find(rows.begin(), rows.end(), "B") - rows.begin()));
    // The canvas is 16 x 12, so this selects its left half. The mask made from it must equal the
    // selection byte for byte.
    e.Selection().CreateSelectionRect(0, 0, 8, 12, SelectionMode::Replace);
    EXPECT_FALSE(RowWidget("B")->maskCell()->isVisible());
    entries = service->HistoryLen();
    panel->findChild<QToolButton*>("AddLayerMaskButton")->click();
    QApplication::processEvents();
    ASSERT_TRUE(LayerNamed("B")->Mask);
    EXPECT_EQ(*LayerNamed("B")->Mask, *service->Engine().Selection().GetSelectionMask());
    EXPECT_EQ(service->HistoryLen(), entries + 1);
    LayerRowWidget* b = RowWidget("B");
    EXPECT_TRUE(b->maskCell()->isVisible());
    ASSERT_FALSE(b->maskThumbnail()->pixmap().isNull());
    // Left half revealed: light on the left of the picture, dark on the right.
    const QImage picture = b->maskThumbnail()->pixmap().toImage();
    // The samples are taken at index 2 from the left and two pixels short of the last column on
    // the right, so they miss a thin frame at the edges. The limits 200 and 60 leave room for the
    // blending that scaling brings.
    EXPECT_GT(qGray(picture.pixel(2, picture.height() / 2)), 200);
    EXPECT_LT(qGray(picture.pixel(picture.width() - 3, picture.height() / 2)), 60);
    EXPECT_TRUE(b->maskToggle()->isChecked());
    b->maskToggle()->click();
    QApplication::processEvents();
    EXPECT_TRUE(LayerNamed("B")->MaskDisabled);
    // Two steps since entries was read: adding the mask and switching it off.
    EXPECT_EQ(service->HistoryLen(), entries + 2);
    EXPECT_FALSE(RowWidget("B")->maskToggle()->isChecked());
}

// The highlighted row is the layer the next stroke paints on, after every stack edit and its undo.
TEST_F(LayersPanelTest, TheHighlightFollowsTheActiveLayerAfterStackEdits) {
    // Collects every highlighted row, so comparing with a list of one id also catches a second row
    // left highlighted.
    auto highlighted = [this] {
        std::vector<uint64_t> ids;
        for (const auto& row : panel->rowWidgets())
            if (row && row->isSelected()) ids.push_back(row->row()->Id());
        return ids;
    };
    // Each pass ends with an undo and therefore starts from the same three layers. B is in the
    // middle, so it has a neighbour on both sides and both move buttons have something to do.
    for (const char* button : {"NewLayerButton", "NewGroupButton", "DuplicateLayerButton", "MoveLayerDownButton",
                               "MoveLayerUpButton", "DeleteLayerButton"}) {
        QTest::mouseClick(RowWidget("B"), Qt::LeftButton, Qt::NoModifier, QPoint(RowWidget("B")->width() - 6, 8));
        const int current = service->HistoryCurrent();
        panel->findChild<QToolButton*>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
        // Asserted rather than expected, because without a new step the undo below would take back
        // one of the fixture's own edits.
        ASSERT_EQ(service->HistoryCurrent(), current + 1) << button;
        EXPECT_EQ(highlighted(), std::vector<uint64_t>{service->ActiveLayerId()}) << button;
        vm->Features().HistoryFeature().Undo();
        QApplication::processEvents();
        EXPECT_EQ(highlighted(), std::vector<uint64_t>{service->ActiveLayerId()}) << button << " undone";
    }
}

// A row's import notes read in the interface's language: a KRA adjustment
// layer's note by its sentence, a key no table knows without the key.
TEST_F(LayersPanelTest, ImportNotesReadInTheInterfacesLanguageAndNeverShowAKey) {
    // The first note has the form of a known key with details: "blur" and 0 appear in the sentence
    // as the filter's name and its version. The second key is in no table, so a general sentence
    // is used, with its detail "Sky" in brackets.
    doc().SourceFormat = DocumentFormatKind::Kra;
    doc().GetLayerByIdMut(Id("A"))->ImportNotes =
        std::vector<std::string>{"kra.adjustment.unsupported:blur->0", "kra.someday.lost:Sky"};
    MutableEngine(service).Files().RebuildImportNotes({});
    test::ScopedLanguage language("de");
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    // The tooltip is copied before the language goes back to English, so the checks below still
    // read the German text.
    const QString tip = RowWidget("A")->importNotesBadge()->toolTip();
    language.Switch("en");
    EXPECT_TRUE(
        tip.contains(QString::fromUtf8("Der KRA-Korrekturfilter \"blur\" (Version 0) wird nicht unterst\xC3\xBCtzt")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Ein Teil der Datei konnte nicht genau importiert werden (Sky).")))
        << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("kra."))) << tip.toStdString();
    // The document keeps the notes as the importer wrote them.
    EXPECT_EQ(LayerNamed("A")->ImportNotes->front(), "kra.adjustment.unsupported:blur->0");
}

TEST_F(LayersPanelTest, SearchFiltersAtOnceAndShowsTheEmptyNote) {
    // The lower-case "b" finds layer B, so the search ignores case. No events are processed
    // between typing and checking: the rows must be filtered as the text changes.
    QTest::keyClicks(panel->searchBox(), "b");
    EXPECT_TRUE(RowWidget("B")->isVisible());
    EXPECT_FALSE(RowWidget("A")->isVisible());
    // The letters are added to what is there, so the box now holds "bzz", which matches no layer.
    // Clearing it brings the rows back.
    QTest::keyClicks(panel->searchBox(), "zz");
    EXPECT_TRUE(panel->emptyFilterNote()->isVisible());
    EXPECT_EQ(panel->emptyFilterNote()->text(), "No layers match this filter");
    panel->searchBox()->clear();
    EXPECT_FALSE(panel->emptyFilterNote()->isVisible());
    EXPECT_TRUE(RowWidget("A")->isVisible());
}

TEST_F(LayersPanelTest, KindButtonsFilterTheRowsAndShowWhichKindIsActive) {
    MutableEngine(service).LayerList().AddGroup("G");
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    // The buttons and the entries of the filter box share one numbering: 0 is all, 1 pixel layers,
    // 5 groups. A change in the order of either breaks the link between them.
    const auto& buttons = panel->kindButtons();
    ASSERT_EQ(buttons.size(), 7u);
    EXPECT_EQ(buttons[0]->text(), "All");
    EXPECT_EQ(buttons[5]->toolTip(), "Show groups");
    EXPECT_TRUE(buttons[0]->isChecked());

    QTest::mouseClick(buttons[5], Qt::LeftButton);  // groups
    EXPECT_EQ(vm->Features().LayersFeature().Filter().SelectedLayerKindFilter(), LayerKindFilter::Group);
    EXPECT_TRUE(RowWidget("G")->isVisible());
    EXPECT_FALSE(RowWidget("A")->isVisible());
    EXPECT_EQ(panel->kindFilter()->currentIndex(), 5);
    // Goes over all seven buttons, so a button that stayed checked beside the new one is found
    // too.
    for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->isChecked(), i == 5) << i;

    // The box and the buttons are one filter: choosing in the box moves the buttons.
    panel->kindFilter()->setCurrentIndex(1);  // pixel layers
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[5]->isChecked());
    EXPECT_TRUE(RowWidget("A")->isVisible());
    EXPECT_FALSE(RowWidget("G")->isVisible());

    // The first button lifts the filter, and the group and the pixel layers must both come back.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(vm->Features().LayersFeature().Filter().SelectedLayerKindFilter(), LayerKindFilter::All);
    EXPECT_TRUE(RowWidget("G")->isVisible());
    EXPECT_TRUE(RowWidget("A")->isVisible());
}

// The All button's word is longer in some languages ("Tümü", "Todas"):
// the button grows to show it whole, beside the icon buttons' fixed size.
TEST_F(LayersPanelTest, TheAllKindButtonShowsItsWordWholeInEveryLanguage) {
    QToolButton* all = panel->kindButtons()[0];
    test::ScopedLanguage shown("en");
    // Runs over every language the application offers, so a new translation with a longer word is
    // covered without a change here.
    for (const auto& language : I18nService::Instance().SupportedLanguages()) {
        SCOPED_TRACE(language.Code);
        shown.Switch(language.Code);
        QApplication::processEvents();
        // sizeHint is the room the current text asks for, so a smaller width would mean that the
        // word is cut. The height must stay that of the icon button beside it.
        EXPECT_GE(all->width(), all->sizeHint().width()) << all->text().toStdString();
        EXPECT_EQ(all->height(), panel->kindButtons()[1]->height());
    }
}

TEST_F(LayersPanelTest, HistoryStepsJumpAndUndoKeepsRowsInStep) {
    vm->Features().LayersFeature().AddLayer();
    vm->Features().LayersFeature().AddLayer();
    QApplication::processEvents();
    ASSERT_EQ(history->steps()->count(), service->HistoryLen());
    // The last index is the length minus one, the state after both additions. Two less than that
    // is the state before the first of them, so the jump goes back over two steps at once.
    const int target = service->HistoryLen() - 3;
    history->steps()->setCurrentRow(target);
    QApplication::processEvents();
    EXPECT_EQ(service->HistoryCurrent(), target);
    EXPECT_EQ(Rows(), DocumentTopFirst());
    EXPECT_EQ(panel->rowWidgets().size(), doc().Layers.size());
    // The current mark must have moved to the step that was jumped to.
    EXPECT_TRUE(history->steps()->item(target)->text().startsWith(QString::fromUtf8("\u25CF ")));

    history->snapshotName()->setText("Keep");
    history->newSnapshotButton()->click();
    EXPECT_EQ(history->snapshots()->count(), 1);
    // The name box is emptied once the snapshot is taken, so the next snapshot does not get the
    // old name by accident.
    EXPECT_TRUE(history->snapshotName()->text().isEmpty());
    EXPECT_EQ(history->branchLine()->text(), "Branches: 0");
    // The branch count reads in the language chosen, also after a switch.
    test::ScopedLanguage language("tr");
    QApplication::processEvents();
    EXPECT_EQ(history->branchLine()->text(), "Dallar: 0");
    language.Switch("en");
    QApplication::processEvents();
    EXPECT_EQ(history->branchLine()->text(), "Branches: 0");
    // Enter after a typed name takes the snapshot as the button does.
    QTest::keyClicks(history->snapshotName(), "Typed");
    QTest::keyClick(history->snapshotName(), Qt::Key_Return);
    ASSERT_EQ(history->snapshots()->count(), 2);
    // Only the beginning is compared, which leaves the list free to add more after the name.
    EXPECT_TRUE(history->snapshots()->item(1)->text().startsWith("Typed"));
    EXPECT_TRUE(history->snapshotName()->text().isEmpty());
}

TEST_F(LayersPanelTest, OneLayerChangeAmongFiveHundredRebuildsNoRow) {
    // 497 layers on top of A, B and C make 500.
    for (int i = 0; i < 497; ++i) MutableEngine(service).LayerList().AddLayer("L" + std::to_string(i));
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    ASSERT_EQ(panel->rowWidgets().size(), 500u);
    const int rebuilds = panel->rowRebuildCount();
    // The widget in the middle of the list serves as a witness: the count shows that no rebuild
    // was reported, and the pointer shows that the widget really is the same one.
    const auto* first = panel->rowWidgets()[250].data();
    MutableEngine(service).LayerProperties().SetLayerOpacity(Id("L100"), 0.25f);
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    EXPECT_EQ(panel->rowRebuildCount(), rebuilds);
    EXPECT_EQ(panel->rowWidgets()[250].data(), first);
    // The row index is the mirror of the engine index: 500 - 1 - 103 = 396. A, B and C have engine
    // indexes 0 to 2, so L100 has 3 + 100 = 103, and this is the layer whose opacity was just
    // changed.
    vm->Features().LayersFeature().SetSelectedLayerIndex(static_cast<int32_t>(Rows().size()) - 1 -
                                                         103);  // engine index 103
    EXPECT_DOUBLE_EQ(panel->opacitySlider()->value(),
                     vm->Features().LayersFeature().Properties().SelectedLayerOpacityPercent());
    // The list scrolls rather than growing the panel.
    EXPECT_GT(panel->scrollArea()->widget()->height(), panel->scrollArea()->viewport()->height());
}

// Arranging among five hundred layers, and undoing it, moves the rows and
// their widgets into the document's order rather than making them anew.
TEST_F(LayersPanelTest, AnArrangeAmongFiveHundredLayersAndItsUndoMoveTheRowsTheyHave) {
    for (int i = 0; i < 497; ++i) MutableEngine(service).LayerList().AddLayer("L" + std::to_string(i));
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    LayersViewModel& layers = vm->Features().LayersFeature();
    ASSERT_EQ(panel->rowWidgets().size(), 500u);
    // Maps each name to the address of its widget, so two maps are equal only if every layer still
    // has the same widget, wherever it now stands.
    auto widgetsByName = [&] {
        std::map<std::string, const LayerRowWidget*> widgets;
        for (const auto& row : panel->rowWidgets()) widgets[row->row()->Name()] = row.data();
        return widgets;
    };
    // Each widget must lie strictly below the one before it. Checking the list's order alone would
    // miss widgets that were sorted in the list but not placed again on screen.
    auto shownInOrder = [&] {
        for (size_t i = 1; i < panel->rowWidgets().size(); ++i)
            if (panel->rowWidgets()[i]->y() <= panel->rowWidgets()[i - 1]->y()) return false;
        return Rows() == DocumentTopFirst();
    };
    const auto widgets = widgetsByName();
    // The row models and the widgets have separate counters, and both have to stay still through
    // the arrange and the undo.
    const int64_t rowRebuilds = layers.LayerRowRebuildCount();
    const int widgetRebuilds = panel->rowRebuildCount();
    QTest::mouseClick(RowWidget("L300"), Qt::LeftButton, Qt::NoModifier, QPoint(RowWidget("L300")->width() - 6, 8));
    QTest::mouseClick(RowWidget("L20"), Qt::LeftButton, Qt::ControlModifier, QPoint(RowWidget("L20")->width() - 6, 8));
    const std::vector<std::string> before = DocumentTopFirst();
    layers.MoveLayerToTop();
    QApplication::processEvents();
    const std::vector<std::string> arranged = DocumentTopFirst();
    // L300 was added after L20 and so lies above it, and the two keep that order at the top.
    EXPECT_EQ(std::vector<std::string>(arranged.begin(), arranged.begin() + 2),
              (std::vector<std::string>{"L300", "L20"}));
    EXPECT_TRUE(shownInOrder());
    vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();
    EXPECT_EQ(DocumentTopFirst(), before);
    EXPECT_TRUE(shownInOrder());
    EXPECT_EQ(widgetsByName(), widgets);
    EXPECT_EQ(layers.LayerRowRebuildCount(), rowRebuilds);
    EXPECT_EQ(panel->rowRebuildCount(), widgetRebuilds);
}

// Edits that leave the stack as it was (a key typed into a text, a rename, an
// eye, an opacity) update the rows they touch in place, and each row shows its
// layer as the document has it, also after an undo; an edit of the stack
// makes the rows anew.
TEST_F(LayersPanelTest, RowsFollowABurstOfEditsAndAnUndoAndAreMadeAnewForTheStack) {
    LayersViewModel& layers = vm->Features().LayersFeature();
    // Compares size, names, order and eyes with the document. Layers are looked up by name, so
    // this needs distinct names in the stack.
    auto rowsMatchTheDocument = [&] {
        const std::vector<std::string> names = DocumentTopFirst();
        if (panel->rowWidgets().size() != names.size()) return false;
        for (size_t i = 0; i < names.size(); ++i) {
            const LayerRowWidget* row = panel->rowWidgets()[i];
            const Layer* layer = LayerNamed(names[i]);
            if (!row || !layer || row->nameLabel()->text().toStdString() != names[i] ||
                row->eye()->isChecked() != layer->Visible)
                return false;
        }
        return true;
    };
    TextData text;
    text.Text = "H";
    text.X = 1;
    text.Y = 1;
    text.Size = 6;
    // With 0 as the id the call makes a new text layer and returns its id; with that id it writes
    // to the same layer and returns it again. The layer is in place before the counters are read,
    // so its own rebuild is not counted.
    const uint64_t id = service->WriteTextEdit(0, text);
    ASSERT_NE(id, 0u);
    service->AcceptTextEdit(id, false, {});
    QApplication::processEvents();
    const std::string textName = doc().GetLayerById(id)->Name;
    ASSERT_TRUE(rowsMatchTheDocument());

    const int rebuilds = panel->rowRebuildCount();
    const int32_t before = service->HistoryCurrent();
    for (const char* typed : {"He", "Hel", "Hell", "Hello"}) {
        text.Text = typed;
        // Counts refreshes for this one pass and hides the history position of the same name,
        // which the undo loop uses later. Each key typed must cause exactly one refresh.
        const int64_t before = layers.LayerRefreshCount;
        ASSERT_EQ(service->WriteTextEdit(id, text), id);
        EXPECT_EQ(layers.LayerRefreshCount, before + 1) << typed;
    }
    // Goes from the layer's id to its row index and from there to the row model that the rename
    // expects. The label is read without processing events, so the update must happen within the
    // call.
    layers.RenameLayer(*layers.Layers()[static_cast<size_t>(layers.BuildRowIndexMap().at(Id("B")))], "Bee");
    EXPECT_EQ(RowWidget("Bee")->nameLabel()->text(), "Bee") << "a rename shows at once";
    RowWidget("A")->eye()->click();
    ASSERT_FALSE(LayerNamed("A")->Visible);
    layers.SelectLayerRow(layers.BuildRowIndexMap().at(Id("C")));
    // The view model takes percent and the document stores a fraction: 40 becomes 0.4. It is
    // stored as a float, hence the small tolerance where the slider is read.
    layers.Properties().SetSelectedLayerOpacityPercent(40);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(LayerNamed("C")->Opacity, 0.4f);
    EXPECT_NEAR(panel->opacitySlider()->value(), 40, 1e-4);
    EXPECT_TRUE(rowsMatchTheDocument());
    EXPECT_EQ(panel->rowRebuildCount(), rebuilds) << "the stack stayed";

    // Back over every step the burst recorded: the rename and the eye among them.
    while (service->HistoryCurrent() > before) vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();
    EXPECT_TRUE(LayerNamed("A")->Visible);
    EXPECT_EQ(LayerNamed("Bee"), nullptr);
    EXPECT_NE(LayerNamed("B"), nullptr);
    EXPECT_TRUE(rowsMatchTheDocument());
    // C is still the chosen layer, so the slider must show the opacity that the undo gave back to
    // it.
    EXPECT_NEAR(panel->opacitySlider()->value(), LayerNamed("C")->Opacity * 100.0, 1e-4);
    // The typed text is still there after the undos, so the text writes of the burst were not
    // among the steps taken back.
    EXPECT_EQ(std::get<TextData>(doc().GetLayerById(id)->Data).Text, "Hello");
    EXPECT_EQ(panel->rowRebuildCount(), rebuilds);

    layers.NewGroup();
    QApplication::processEvents();
    // One rebuild for the new group and one more for the deletion: an edit of the stack must not
    // make the rows anew twice.
    EXPECT_EQ(panel->rowRebuildCount(), rebuilds + 1);
    EXPECT_TRUE(rowsMatchTheDocument());
    layers.DeleteLayer();
    QApplication::processEvents();
    EXPECT_EQ(panel->rowRebuildCount(), rebuilds + 2);
    EXPECT_TRUE(rowsMatchTheDocument());
    // The deletion has to take the group just made and leave the text layer alone.
    EXPECT_NE(LayerNamed(textName), nullptr);
}

TEST_F(LayersPanelTest, LockAndDisclosureFollowTheDocument) {
    const int entries = service->HistoryLen();
    // The lock button on a row is checked against the engine's own answer, and after the undo both
    // the engine and the button must be open again.
    RowWidget("B")->lock()->click();
    EXPECT_TRUE(MutableEngine(service).Masks().IsLayerLocked(Id("B")));
    EXPECT_EQ(service->HistoryLen(), entries + 1);
    EXPECT_EQ(LastStep(), QString::fromUtf8("\u25CF Lock Layer"));
    vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();
    EXPECT_FALSE(MutableEngine(service).Masks().IsLayerLocked(Id("B")));
    EXPECT_FALSE(RowWidget("B")->lock()->isChecked());

    const uint64_t group = MutableEngine(service).LayerList().AddGroup("G");
    // With A inside the group, closing G hides A's row, while B at the top level stays visible.
    MutableEngine(service).LayerList().ReparentLayer(Id("A"), true, group);
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    RowWidget("G")->disclosure()->click();
    EXPECT_FALSE(RowWidget("A")->isVisible());
    EXPECT_TRUE(RowWidget("B")->isVisible());
    // A change elsewhere in the stack keeps the group closed.
    vm->Features().LayersFeature().AddLayer();
    QApplication::processEvents();
    EXPECT_FALSE(RowWidget("A")->isVisible());
    // The group's row is looked up again, since adding a layer may have replaced it.
    RowWidget("G")->disclosure()->click();
    EXPECT_TRUE(RowWidget("A")->isVisible());
}

TEST_F(LayersPanelTest, RowMenuSelectsItsRowAndActsOnItAfterTheSelectionMoved) {
    // Building the menu is enough to make its row the active one; it is not opened on screen.
    std::unique_ptr<QMenu> menu(panel->contextMenuFor(RowWidget("B")->row()));
    EXPECT_EQ(service->ActiveLayerId(), Id("B"));
    // The keyboard moves the selection while the menu is open.
    vm->Features().LayersFeature().SetSelectedLayerIndex(0);
    auto* merge = menu->findChild<QAction*>("MergeDown");
    ASSERT_TRUE(merge);
    merge->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(vm->StatusMessage(), "Layer merged down");
    EXPECT_EQ(Rows(), DocumentTopFirst());

    std::unique_ptr<QMenu> bottom(panel->contextMenuFor(RowWidget("C")->row()));
    bottom->findChild<QAction*>("MoveLayerToBottom")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Rows(), DocumentTopFirst());

    // An item of another feature runs its command by name, on the menu's row.
    const uint64_t shape = MutableEngine(service).LayerList().AddVectorLayer("S");
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    std::unique_ptr<QMenu> shapeMenu(panel->contextMenuFor(RowWidget("S")->row()));
    // Moves the selection to the bottom row, away from S, before the command runs. Afterwards S
    // must be the raster layer and the active one, with the id it had before.
    vm->Features().LayersFeature().SetSelectedLayerIndex(static_cast<int32_t>(Rows().size()) - 1);
    shapeMenu->findChild<QAction*>("RasterizeLayer")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(LayerNamed("S")->Type, LayerType::Raster);
    EXPECT_EQ(service->ActiveLayerId(), shape);
}

// The row menu offers the mask items that fit the row's mask.
TEST_F(LayersPanelTest, RowMenuAddsAMaskOrAppliesAndDeletesTheOneItHas) {
    // The items are chosen when the menu is built, so each new state of the mask needs a new menu.
    // A missing item is found as null, which the checks read as false.
    std::unique_ptr<QMenu> plain(panel->contextMenuFor(RowWidget("B")->row()));
    EXPECT_FALSE(plain->findChild<QAction*>("ApplyLayerMask"));
    auto* add = plain->findChild<QAction*>("AddLayerMask");
    ASSERT_TRUE(add);
    add->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(LayerNamed("B")->Mask);
    std::unique_ptr<QMenu> masked(panel->contextMenuFor(RowWidget("B")->row()));
    EXPECT_FALSE(masked->findChild<QAction*>("AddLayerMask"));
    ASSERT_TRUE(masked->findChild<QAction*>("ApplyLayerMask"));
    auto* remove = masked->findChild<QAction*>("DeleteLayerMask");
    ASSERT_TRUE(remove);
    remove->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(LayerNamed("B")->Mask);
    EXPECT_EQ(vm->StatusMessage(), "Layer mask deleted");
}

// A picture of another shape than its cell is framed tightly: the spare
// band above and below shows the row's own colour, not a dark bar inside
// the frame, for the layer and for its mask, edited or not.
TEST_F(LayersPanelTest, PicturesOfAWideLayerAreFramedTightlyOnTheRowsColour) {
    // A mask that hides the right half, where the pictures are read.
    const std::vector<std::string> rows = Rows();
    // B's row is found by name, and the selection of the left 8 of 16 columns becomes its mask, so
    // the right half of the mask picture is dark.
    vm->Features().LayersFeature().SetSelectedLayerIndex(
        static_cast<int32_t>(std::find(rows.begin(), rows.end(), "B") - rows.begin()));
    MutableEngine(service).Selection().CreateSelectionRect(0, 0, 8, 12, SelectionMode::Replace);
    panel->findChild<QToolButton*>("AddLayerMaskButton")->click();
    QApplication::processEvents();
    ASSERT_TRUE(LayerNamed("B")->Mask);
    const auto bandAndFrame = [](QLabel* cell, QRgb frame, int frameWidth) {
        const QImage picture = cell->pixmap().toImage();
        // The picture must be as large as its cell, with the spare band as transparent pixels in
        // it, so that the row's colour shows through.
        ASSERT_EQ(picture.size(), cell->size());
        // Three quarters across lies in the half that the mask hides, so below the frame the
        // picture is dark and differs from a grey or a white frame.
        const int column = picture.width() * 3 / 4;
        // The 16 x 12 canvas fills the width and leaves a band above and below.
        int top = 0;
        while (top < picture.height() && qAlpha(picture.pixel(column, top)) == 0) ++top;
        // The scan stops at the first pixel that is not fully transparent, the frame's outer edge.
        // In a square cell of 32 pixels, for example, a 16 x 12 picture would take 32 x 24 and
        // leave 4 rows above and 4 below.
        ASSERT_GE(top, 2) << "no spare band above the frame";
        EXPECT_EQ(qAlpha(picture.pixel(column, picture.height() - 1)), 0) << "nor below it";
        // The frame must be exactly as thick as asked: each ring has its colour, and the next
        // pixel inward does not.
        for (int ring = 0; ring < frameWidth; ++ring) EXPECT_EQ(picture.pixel(column, top + ring), frame) << ring;
        EXPECT_NE(picture.pixel(column, top + frameWidth), frame) << "the picture starts inside the frame";
    };
    const QRgb grey = qRgb(0x55, 0x55, 0x55);
    bandAndFrame(RowWidget("B")->thumbnail(), grey, 1);
    bandAndFrame(RowWidget("B")->maskThumbnail(), grey, 1);
    // A click on the mask's picture starts editing the mask, and its frame changes from one grey
    // pixel to two white ones.
    QTest::mouseClick(RowWidget("B")->maskThumbnail(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MutableEngine(service).Masks().EditingMask(), Id("B"));
    bandAndFrame(RowWidget("B")->maskThumbnail(), qRgb(255, 255, 255), 2);
}

// The header's four lock toggles write the selected layer's aspects and show them.
TEST_F(LayersPanelTest, LockTogglesSetTheSelectedLayersAspectsAndFollowTheDocument) {
    using F = LayerLockFlags;
    QTest::mouseClick(RowWidget("B"), Qt::LeftButton, Qt::NoModifier, QPoint(RowWidget("B")->width() - 6, 8));
    // Writes the four toggles as digits in the order all, transparency, paint, position, so "1010"
    // means that all and paint are checked.
    auto shown = [&] {
        std::string checked;
        for (QToolButton* t : {panel->lockAllToggle(), panel->lockTransparencyToggle(), panel->lockPaintToggle(),
                               panel->lockPositionToggle()})
            checked += t->isChecked() ? '1' : '0';
        return checked;
    };
    struct Step {
        QToolButton* toggle;
        F flags;  // the document layer's effective flags after the click
        const char* shown;
    };
    // The first toggle is checked as soon as one aspect is locked, which is why paint alone gives
    // "1010". Clicking it while checked clears every aspect, and clicking it again sets all of
    // them. Taking transparency off from there leaves paint and position. Each step starts from
    // the result of the one before.
    const Step steps[] = {
        {panel->lockPaintToggle(), F::Paint, "1010"},
        {panel->lockPositionToggle(), F::Paint | F::Position, "1011"},
        {panel->lockPaintToggle(), F::Position, "1001"},
        // Off as a whole: every aspect goes.
        {panel->lockAllToggle(), F::None, "0000"},
        {panel->lockAllToggle(), F::All, "1111"},
        {panel->lockTransparencyToggle(), F::Paint | F::Position, "1011"},
    };
    for (const Step& step : steps) {
        const int entries = service->HistoryLen();
        step.toggle->click();
        QApplication::processEvents();
        EXPECT_EQ(LayerNamed("B")->EffectiveLockFlags(), step.flags) << step.toggle->objectName().toStdString();
        EXPECT_EQ(shown(), step.shown) << step.toggle->objectName().toStdString();
        // The row has one lock for the four aspects, and it is checked when at least one of them
        // is set.
        EXPECT_EQ(RowWidget("B")->lock()->isChecked(), step.flags != F::None);
        EXPECT_EQ(service->HistoryLen(), entries + 1);
        EXPECT_EQ(LastStep(), QString::fromUtf8("\u25CF Lock Layer"));
    }
    // The lock holds: a paint-locked layer takes no stroke, a position-locked one no transform.
    EXPECT_FALSE(Engine::CanEditRasterLayer(LayerNamed("B")));
    EXPECT_FALSE(MutableEngine(service).Transforms().BeginTransformPreview(Id("B")));
    // The undo takes back only the transparency click and returns to all aspects locked.
    vm->Features().HistoryFeature().Undo();
    QApplication::processEvents();
    EXPECT_EQ(shown(), "1111");
    // Another row shows its own; none selected shows them off and idle.
    QTest::mouseClick(RowWidget("A"), Qt::LeftButton, Qt::NoModifier, QPoint(RowWidget("A")->width() - 6, 8));
    EXPECT_EQ(shown(), "0000");
    // -1 stands for no selected row. The toggles must then be unchecked and disabled, as there is
    // no layer to write to.
    vm->Features().LayersFeature().SetSelectedLayerIndex(-1);
    QApplication::processEvents();
    EXPECT_EQ(shown(), "0000");
    EXPECT_FALSE(panel->lockPaintToggle()->isEnabled());
}

TEST_F(LayersPanelTest, ToolbarAddsVectorAndTextLayersAndTogglesVisibilityAndEffects) {
    struct Case {
        const char* button;
        LayerType kind;
        const char* name;
    };
    // The numbers in the names go on from the three layers of the fixture, so the vector layer
    // must come first to be 4 and the text layer second to be 5.
    for (const Case c : {Case{"NewVectorLayerButton", LayerType::Vector, "Vector Layer 4"},
                         Case{"NewTextLayerButton", LayerType::Text, "Text Layer 5"}}) {
        const int entries = service->HistoryLen();
        panel->findChild<QToolButton*>(c.button)->click();
        QApplication::processEvents();
        // back() is the top of the stack, where a new layer goes, and the new layer also becomes
        // the active one.
        EXPECT_EQ(doc().Layers.back()->Type, c.kind) << c.button;
        EXPECT_EQ(doc().Layers.back()->Name, c.name);
        EXPECT_EQ(service->ActiveLayerId(), doc().Layers.back()->Id);
        EXPECT_EQ(service->HistoryLen(), entries + 1);
        EXPECT_EQ(Rows(), DocumentTopFirst());
    }
    // Chooses B again, because the toolbar buttons below act on the chosen layer and the last one
    // added is a text layer.
    QTest::mouseClick(RowWidget("B"), Qt::LeftButton, Qt::NoModifier, QPoint(RowWidget("B")->width() - 6, 8));
    auto* visibility = panel->findChild<QToolButton*>("ToggleVisibilityButton");
    visibility->click();
    QApplication::processEvents();
    EXPECT_FALSE(LayerNamed("B")->Visible);
    EXPECT_FALSE(RowWidget("B")->eye()->isChecked());
    visibility->click();
    EXPECT_TRUE(LayerNamed("B")->Visible);

    auto glow = std::make_shared<LayerEffect>();
    glow->SetKind("OuterGlow");
    glow->SetEnabled(true);
    // The toolbar button has no effect to switch until the layer has one, so an enabled glow is
    // added through the engine first.
    MutableEngine(service).Effects().CommitLayerEffects(Id("B"), {glow});
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    auto* effects = panel->findChild<QToolButton*>("ToggleLayerEffectsButton");
    effects->click();
    QApplication::processEvents();
    EXPECT_FALSE(LayerNamed("B")->Effects[0]->Enabled());
    EXPECT_EQ(vm->StatusMessage(), "Layer effects disabled");
    effects->click();
    EXPECT_TRUE(LayerNamed("B")->Effects[0]->Enabled());
    EXPECT_EQ(vm->StatusMessage(), "Layer effects enabled");
}

// The row menu's layer entries act on the right-clicked row, and its colour labels show the row's own.
TEST_F(LayersPanelTest, RowMenuSelectsPixelsClipsLocksAndLabelsItsRow) {
    auto run = [&](const char* row, const char* item) {
        std::unique_ptr<QMenu> menu(panel->contextMenuFor(RowWidget(row)->row()));
        // Row 0 is C, so for the items run on B the selection and the menu's row differ, and an
        // action that followed the selection would change the wrong layer.
        vm->Features().LayersFeature().SetSelectedLayerIndex(0);  // the selection moves while the menu is open
        auto* action = menu->findChild<QAction*>(item);
        // The check does not stop the test, so the guard below keeps a missing item from being
        // dereferenced.
        EXPECT_TRUE(action) << item;
        if (action) action->trigger();
        QApplication::processEvents();
    };
    Layer& b = *doc().GetLayerByIdMut(Id("B"));
    b.Pixels.assign(b.Pixels.size(), 0);
    // Makes a single pixel opaque, at x 3 and y 2. In a layer 16 wide that is pixel 2 * 16 + 3 =
    // 35, and its alpha is the fourth of four bytes: 35 * 4 + 3 = 143. The selection has one byte
    // for each pixel, so there the same spot is index 35.
    b.Pixels[(2 * b.Width + 3) * 4 + 3] = 255;
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    run("B", "SelectPixels");
    const std::vector<uint8_t>* mask = service->GetSelectionMask();
    ASSERT_TRUE(mask);
    EXPECT_EQ(std::count_if(mask->begin(), mask->end(), [](uint8_t v) { return v > 0; }), 1);
    EXPECT_EQ((*mask)[2 * b.Width + 3], 255);
    run("B", "ClippingMask");
    EXPECT_TRUE(service->GetLayerClippingMask(Id("B")));
    EXPECT_EQ(vm->StatusMessage(), "Clipping mask enabled");

    // Lock Transparency runs its command on the selection, as the Layer menu's item does.
    std::unique_ptr<QMenu> menu(panel->contextMenuFor(RowWidget("A")->row()));
    // The selection is not moved this time. The command acts on the selected layer, and building
    // the menu has just selected A.
    menu->findChild<QAction*>("LayerCtxLockTransparency")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(LayerNamed("A")->EffectiveLockFlags(), LayerLockFlags::Transparency);

    // Every entry reads as its label: "&" is not taken for a mnemonic.
    std::vector<std::string> effectLabels;
    // iconText falls back to the action's text with the mnemonic marks removed: "Bevel && Emboss"
    // reads "Bevel & Emboss", while a single "&" would disappear.
    for (QAction* a : menu->findChild<QMenu*>("LayerEffectKindsMenu")->actions())
        effectLabels.push_back(a->iconText().toStdString());
    ASSERT_EQ(effectLabels.size(), 11u);
    EXPECT_EQ(effectLabels.front(), "Bevel & Emboss");
    EXPECT_EQ(effectLabels.back(), "3D Extrude");

    // Builds a new menu for each call, since the check marks are set for the row's label at that
    // time. It returns every checked entry, so two marks at once would show.
    auto checkedLabel = [&](const char* row) {
        std::unique_ptr<QMenu> labels(panel->contextMenuFor(RowWidget(row)->row()));
        auto* submenu = labels->findChild<QMenu*>("ColorLabelSubmenu");
        std::vector<std::string> checked;
        for (QAction* a : submenu->actions())
            if (a->isChecked()) checked.push_back(a->text().toStdString());
        EXPECT_EQ(submenu->actions().size(), 8);
        return checked;
    };
    EXPECT_EQ(checkedLabel("C"), (std::vector<std::string>{"None"}));
    // The number in the item's name is the label's value: 6 is Violet and 0 clears the label.
    run("C", "ColorLabel:6");
    EXPECT_EQ(LayerNamed("C")->ColorLabel, LayerColorLabel::Violet);
    EXPECT_EQ(vm->StatusMessage(), "Color label: Violet");
    EXPECT_EQ(checkedLabel("C"), (std::vector<std::string>{"Violet"}));
    // isVisibleTo asks whether the strip would show if its row did, so the answer does not depend
    // on the visibility of the widgets above the row.
    EXPECT_TRUE(RowWidget("C")->colorStrip()->isVisibleTo(RowWidget("C")));
    run("C", "ColorLabel:0");
    EXPECT_EQ(LayerNamed("C")->ColorLabel, LayerColorLabel::None);
    EXPECT_EQ(vm->StatusMessage(), "Color label cleared");
    EXPECT_FALSE(RowWidget("C")->colorStrip()->isVisibleTo(RowWidget("C")));
}

// Select Pixels on an adjustment layer selects what the adjustment acts on:
// the whole canvas, then only where its mask lets it through, and the whole
// canvas again once the mask is switched off. Its own pixels are never drawn.
TEST_F(LayersPanelTest, SelectPixelsOnAnAdjustmentLayerSelectsWhatItActsOn) {
    const uint64_t id =
        service->AddAdjustmentLayer("Curves 1", EngineLayerList::NeutralAdjustment(AdjustmentKind::Curves));
    // Without a selection the new mask covers the whole canvas, which the return value confirms.
    ASSERT_EQ(service->AddLayerMask(id), AddedLayerMask::Whole);
    Layer& curves = *doc().GetLayerByIdMut(id);
    ASSERT_TRUE(curves.Mask && curves.MaskBounds);
    // The mask has its own bounds, so its row length comes from them and not from the canvas.
    // Index modulo width is the column, and columns 0 to 3 are set to 0, hidden.
    const int32_t width = curves.MaskBounds->Right - curves.MaskBounds->Left;
    for (size_t i = 0; i < curves.Mask->size(); ++i)
        if (static_cast<int32_t>(i) % width < 4) (*curves.Mask)[i] = 0;
    // The mask is switched off before the first pass, so the layer has one that must be ignored.
    // The second pass switches it on.
    ASSERT_TRUE(service->SetLayerMaskEnabled(id, false));
    QApplication::processEvents();
    const size_t area = static_cast<size_t>(doc().Width) * doc().Height;
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "no mask");
        if (masked) {
            ASSERT_TRUE(service->SetLayerMaskEnabled(id, true));
        }
        QApplication::processEvents();
        std::unique_ptr<QMenu> menu(panel->contextMenuFor(RowWidget("Curves 1")->row()));
        menu->findChild<QAction*>("SelectPixels")->trigger();
        QApplication::processEvents();
        const std::vector<uint8_t>* selection = service->GetSelectionMask();
        ASSERT_TRUE(selection);
        ASSERT_EQ(selection->size(), area);
        // For a canvas 16 wide, index 18 is column 2 and must be unselected once the mask counts,
        // while index 20 is column 4 and stays 255. With the mask off every value is 255.
        for (size_t i = 0; i < area; ++i)
            ASSERT_EQ((*selection)[i], masked && static_cast<int32_t>(i % doc().Width) < 4 ? 0 : 255) << i;
    }
}

TEST_F(LayersPanelTest, AltClickOnAThumbnailSelectsItsRowAndAsksTheCanvasToFitTheLayer) {
    Layer& a = *doc().GetLayerByIdMut(Id("A"));
    a.Pixels.assign(a.Pixels.size(), 0);
    // Alpha is set for x 2 to 9 and y 4 to 6, a block of 8 by 3 pixels, which gives the bounds
    // expected below: X 2, Y 4, width 8, height 3.
    for (int y = 4; y < 7; ++y)
        for (int x = 2; x < 10; ++x) a.Pixels[(static_cast<size_t>(y) * a.Width + x) * 4 + 3] = 200;
    service->NotifyDocumentChanged();
    QApplication::processEvents();
    // Declared before the subscription, whose callback writes into it, so the list is destroyed
    // after the subscription has ended.
    std::vector<CanvasRect> asked;
    ScopedSubscription follow(vm->Features().LayersFeature().BoundsZoom().ZoomToBoundsRequested,
                              [&](const CanvasRect& r) { asked.push_back(r); });
    const int entries = service->HistoryLen();
    QTest::mouseClick(RowWidget("A")->thumbnail(), Qt::LeftButton, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].X, 2);
    EXPECT_EQ(asked[0].Y, 4);
    EXPECT_EQ(asked[0].Width, 8);
    EXPECT_EQ(asked[0].Height, 3);
    EXPECT_EQ(vm->StatusMessage(), "Zoomed to bounds of 'A' (8x3)");
    EXPECT_EQ(service->ActiveLayerId(), Id("A"));
    // Zooming and selecting change nothing in the document, so the history must not grow.
    EXPECT_EQ(service->HistoryLen(), entries);
    // A plain click on the thumbnail only selects the row.
    QTest::mouseClick(RowWidget("C")->thumbnail(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(service->ActiveLayerId(), Id("C"));
}

// Files opened at start-up: the active layer's row of the shown document is both highlighted and marked as
// the painting target, also after switching to the other document's tab.
TEST(LayersPanelStartupTest, TheShownDocumentsActiveLayerIsHighlightedAndMarked) {
    QtTestApplication::Ensure();
    // The runtime takes a callback with an int, which this test has no use for. No fixture is
    // involved: the runtime provides the window and the view models.
    ApplicationRuntime runtime([](int) {});
    runtime.Start({std::string(ZAMO_TEST_DATA_DIR) + "/io/inspection/imagemagick.psd",
                   std::string(ZAMO_TEST_DATA_DIR) + "/app/red-3x2.png"});
    // The files open while the event loop runs, so the test spins it until the opening is
    // complete; before that the tabs and rows may not be there.
    ASSERT_TRUE(SpinUntil([&] { return runtime.Opening().IsCompleted(); }));
    auto* panel = runtime.Window()->findChild<LayersPanel*>();
    auto* documents = runtime.Window()->findChild<QTabWidget*>(QStringLiteral("DocumentsPane"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(documents, nullptr);
    ASSERT_EQ(documents->count(), 2);
    // Goes over the visible rows and expects the highlight and the bold name on the active layer's
    // row and on no other. Counting the matches makes sure that the active layer has a row at all,
    // since the comparisons alone would pass with none.
    auto check = [&](const char* when) {
        const uint64_t active = runtime.ViewModel().ActiveEngine()->ActiveLayerId();
        ASSERT_NE(active, 0u) << when;
        int found = 0;
        for (const auto& row : panel->rowWidgets()) {
            if (!row || !row->isVisible()) continue;
            const bool isActive = row->row()->Id() == active;
            found += isActive ? 1 : 0;
            EXPECT_EQ(row->isSelected(), isActive) << when << ": " << row->row()->Name();
            EXPECT_EQ(row->nameLabel()->font().bold(), isActive) << when << ": " << row->row()->Name();
        }
        EXPECT_EQ(found, 1) << when;
    };
    check("at start");
    // With two tabs, 1 minus the index turns 0 into 1 and 1 into 0, so it does not matter which
    // document was shown first.
    documents->setCurrentIndex(1 - documents->currentIndex());
    QApplication::processEvents();
    check("after switching tabs");
}

}  // namespace
}  // namespace zamo
