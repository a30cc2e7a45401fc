// The History panel of the running window through a session of edits: the
// names its steps show in the interface's language, and snapshots that are
// restored as they were taken or refused with the reason.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/MenuDialogTestSupport.h"
#include "app/RuntimeCanvasTestSupport.h"
#include "app/panels/HistoryPanel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/main/EditorLanguage.h"

namespace zamo {
namespace {

class HistorySessionTest : public test::KeyedRuntimeCanvasTest {
protected:
    void SetUp() override {
        test::KeyedRuntimeCanvasTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The status texts below are read in English.
        vm().Features().Language().SetCurrentLanguage("en");
        vm().Features().ColorsFeature().SetBrushColor(0xFF2040C0u);
        test::UseHardBrush(vm(), 6);
        panel = runtime->Window()->findChild<HistoryPanel*>();
        ASSERT_NE(panel, nullptr);
        Settle();
    }
    void TearDown() override {
        if (runtime) vm().Features().Language().SetCurrentLanguage("en");
        test::KeyedRuntimeCanvasTest::TearDown();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // The menu bar's entry, run as a click on it does.
    void Run(const char* command, const char* parameter = nullptr) {
        QAction* action = CommandAction(runtime->Window(), command, parameter);
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
        Settle();
    }
    void Stroke(float y) {
        Drag(OnScreen(10, y), OnScreen(100, y));
        Settle();
    }
    void ClickRow(QListWidget* list, int row) {
        ASSERT_LT(row, list->count());
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
        Settle();
    }
    // Names the snapshot in the panel's box and takes it with Enter.
    void TakeSnapshot(const char* name) {
        QTest::keyClicks(panel->snapshotName(), name);
        QTest::keyClick(panel->snapshotName(), Qt::Key_Return);
        Settle();
    }
    void Restore(int row) {
        ClickRow(panel->snapshots(), row);
        QTest::mouseClick(panel->restoreButton(), Qt::LeftButton);
        Settle();
    }
    std::vector<uint8_t> Composite() { return *engine().DocumentCompositeBytes(); }
    QString StepText(int row) { return panel->steps()->item(row)->text(); }

    HistoryPanel* panel = nullptr;
};

// A full history lets its oldest steps go: a snapshot taken among the steps
// it keeps comes back as it was, one taken before them cannot, and says so
// instead of claiming a restore over a canvas that still carries the steps
// let go.
TEST_F(HistorySessionTest, ASnapshotFromBeforeTheStepsLetGoIsRefusedAndTheDocumentStays) {
    Stroke(10);
    TakeSnapshot("Old");
    for (int k = 0; k < 20; ++k) Run("ApplySimpleImageFilterCommand", "invert");
    TakeSnapshot("Late");
    const std::vector<uint8_t> late = Composite();
    // An odd count in all, so the canvas after them differs from both.
    for (int k = 0; k < 111; ++k) Run("ApplySimpleImageFilterCommand", "invert");
    ASSERT_EQ(engine().HistoryLen(), Document::HistoryMaxEntries);
    ASSERT_EQ(panel->snapshots()->count(), 2);

    Restore(1);
    EXPECT_EQ(Composite(), late);
    EXPECT_EQ(vm().StatusMessage(), "History snapshot \"Late\" restored");

    const std::vector<uint8_t> before = Composite();
    const int32_t current = engine().HistoryCurrent();
    Restore(0);
    EXPECT_EQ(Composite(), before);
    EXPECT_EQ(engine().HistoryCurrent(), current);
    EXPECT_EQ(engine().HistoryLen(), Document::HistoryMaxEntries);
    EXPECT_EQ(panel->steps()->currentRow(), current);
    EXPECT_EQ(vm().StatusMessage(),
              "History snapshot \"Old\" can no longer be restored: its steps have left the history");
}

// A stroke's step names its brush style, and a plugin filter's step its
// filter, as the interface names them in the user's language; the Fade
// entry of the Edit menu names the stroke the same way.
TEST_F(HistorySessionTest, StepsNameTheBrushStyleAndThePluginFilterInTheInterfaceLanguage) {
    struct Case {
        const char* Language;
        const char* Stroke;
        const char* Filter;
        const char* Fade;
    };
    for (const Case& c : {
             Case{"en", "Brush Stroke (Default)", "Filter: Sepia (Plugin)", "Fade Brush Stroke (Default)\u2026"},
             Case{"de", "Pinselstrich (Standard)", "Filter: Sepia (Plug-in)",
                  "Verblassen Pinselstrich (Standard)\u2026"},
             Case{"fr", "Coup de pinceau (Standard)", "Filtre : Sépia (module)",
                  "Atténuer Coup de pinceau (Standard)\u2026"},
             Case{"tr", "Fırça darbesi (Varsayılan)", "Filtre: Sepya (Eklenti)",
                  "Soldur Fırça darbesi (Varsayılan)\u2026"},
         }) {
        SCOPED_TRACE(c.Language);
        vm().Features().Language().SetCurrentLanguage(c.Language);
        tab = test::OpenEmptyTab(*runtime, 120, 80);
        canvas = test::CanvasOf(*runtime, *tab);
        ASSERT_NE(canvas, nullptr);
        Stroke(20);
        QAction* fade = CommandAction(runtime->Window(), "OpenFadeDialogCommand");
        ASSERT_NE(fade, nullptr);
        // The entry's text before the tab that sets its shortcut apart.
        EXPECT_EQ(fade->text().section(QLatin1Char('\t'), 0, 0), QString::fromUtf8(c.Fade));
        Run("ApplyFilterCommand", "sepia");
        // The filter runs beside the interface.
        SpinUntil([&] { return panel->steps()->count() == 2; });
        ASSERT_EQ(panel->steps()->count(), 2);
        EXPECT_EQ(StepText(0), QStringLiteral("  ") + QString::fromUtf8(c.Stroke));
        EXPECT_EQ(StepText(1), QString::fromUtf8("\u25CF ") + QString::fromUtf8(c.Filter));
    }
}

}  // namespace
}  // namespace zamo
