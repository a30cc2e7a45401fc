// Brush presets in the running window: what a saved or imported brush
// brings back when its card is picked again, after a restart, shown in the
// pixels of a stroke.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "app/RuntimeCanvasTestSupport.h"
#include "app/brush/BrushNameDialog.h"
#include "app/brush/BrushSettingsSection.h"
#include "app/brush/BrushesPanel.h"
#include "engine/Engine.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/tools/ToolKind.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

class BrushPresetsUiTest : public test::RuntimeCanvasTest {
protected:
    void SetUp() override {
        RemoveLibrary();
        test::RuntimeCanvasTest::SetUp();
    }
    void TearDown() override {
        test::RuntimeCanvasTest::TearDown();
        RemoveLibrary();
    }
    static fs::path LibraryPath() { return test::AppTestHome() / "config" / "Zamo" / "brush_library.json"; }
    static void RemoveLibrary() {
        std::error_code ignored;
        fs::remove_all(LibraryPath(), ignored);
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // The editor closed and started again on a new document.
    void Restart() {
        runtime.reset();
        runtime = test::StartShownRuntime();
        tab = test::OpenEmptyTab(*runtime, 120, 80);
        canvas = test::CanvasOf(*runtime, *tab);
        ASSERT_NE(canvas, nullptr);
        Settle();
    }
    BrushViewModel& Brush() { return vm().Features().BrushFeature(); }
    BrushesPanel& Panel() {
        auto* panel = runtime->Window()->findChild<BrushesPanel*>();
        if (!panel) {
            vm().FindCommand("ToggleBrushesPanelCommand")->Execute({});
            Settle();
            panel = runtime->Window()->findChild<BrushesPanel*>();
        }
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    QToolButton* Card(const QString& name) {
        for (QToolButton* button : Panel().cardButtons())
            if (button->text() == name) return button;
        ADD_FAILURE() << "no card " << name.toStdString();
        return nullptr;
    }
    // Runs the entry of the card's menu.
    void Trigger(QToolButton* card, const char* action) {
        ASSERT_NE(card, nullptr);
        std::unique_ptr<QMenu> menu = Panel().cardMenu(card);
        ASSERT_TRUE(menu);
        auto* item = menu->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
        Settle();
    }
    // Answers the open question with that button.
    void Answer(const char* button) {
        QPushButton* answer = nullptr;
        ASSERT_TRUE(SpinUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    if (auto* found = top->findChild<QPushButton*>(QString::fromLatin1(button))) answer = found;
            return answer != nullptr;
        }));
        QTest::mouseClick(answer, Qt::LeftButton);
        Settle();
    }
    void PickBlendMode(const QString& name) {
        QComboBox* box = Panel().settingsSection()->blendModeBox();
        box->setCurrentIndex(box->findText(name));
        Settle();
    }
    // The current brush saved under the name, through the panel's button and prompt.
    void SaveAs(const QString& name) {
        QTest::mouseClick(Panel().saveButton(), Qt::LeftButton);
        BrushNameDialogView* prompt = nullptr;
        ASSERT_TRUE(SpinUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* view = top->findChild<BrushNameDialogView*>(); view && top->isVisible()) prompt = view;
            return prompt != nullptr;
        }));
        prompt->nameBox()->selectAll();
        QTest::keyClicks(prompt->nameBox(), name);
        QTest::keyClick(prompt->nameBox(), Qt::Key_Return);
        Settle();
    }
    // A red band across a new layer, under a blue stroke of the current brush.
    Rgba BlueOverRed() {
        vm().Features().LayersFeature().AddLayer();
        Settle();
        const BlendMode mode = Brush().BrushBlendMode();
        const BrushStyle style = Brush().BrushStyle();
        Brush().SetBrushBlendMode(BlendMode::Normal);
        Brush().SetBrushStyle(BrushStyle::HardRound);
        Brush().SetStrokeSize(30);
        vm().Features().ColorsFeature().SetBrushColor(0xFFFF0000u);
        Drag(OnScreen(5, 40), OnScreen(115, 40));
        Settle();
        Brush().SetBrushStyle(style);
        Brush().SetBrushBlendMode(mode);
        vm().Features().ColorsFeature().SetBrushColor(0xFF0000FFu);
        Drag(OnScreen(20, 40), OnScreen(100, 40));
        Settle();
        return MutableEngine(tab->Engine()).GetDocument().GetLayerById(engine().ActiveLayerId())->GetPixel(60, 40);
    }
};

// A brush saved with the Multiply mode multiplies again when its card is
// picked after a restart, whatever mode was chosen meanwhile.
TEST_F(BrushPresetsUiTest, ASavedBrushPaintsInTheBlendModeItWasSavedWith) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    Brush().SelectBrushStyle(BrushStyle::HardRound);
    Brush().SetStrokeSize(12);
    Brush().SetBrushHardness(100);
    PickBlendMode(QStringLiteral("Multiply"));
    SaveAs(QStringLiteral("Multiplied"));
    ASSERT_EQ(vm().StatusMessage(), "Saved brush 'Multiplied'");

    Restart();
    PickBlendMode(QStringLiteral("Normal"));
    QToolButton* card = Card(QStringLiteral("Multiplied"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    Settle();
    EXPECT_EQ(Panel().settingsSection()->blendModeBox()->currentText(), "Multiply");
    EXPECT_EQ(BlueOverRed(), (Rgba{0, 0, 0, 255})) << "blue multiplied over red";

    // A built-in card keeps the mode the user has chosen.
    PickBlendMode(QStringLiteral("Screen"));
    QTest::mouseClick(Card(QStringLiteral("Hard Round")), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Brush().BrushBlendMode(), BlendMode::Screen);
}

// A change the library file cannot take is reported as such, not as done:
// a brush deleted then would come back at the next start.
TEST_F(BrushPresetsUiTest, AChangeTheLibraryCannotKeepIsReportedAsNotSaved) {
    SaveAs(QStringLiteral("Kept"));
    ASSERT_EQ(vm().StatusMessage(), "Saved brush 'Kept'");
    // A folder where the file is, which a file cannot replace.
    fs::remove(LibraryPath());
    fs::create_directories(LibraryPath());
    std::ofstream(LibraryPath() / "inside") << "x";

    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"save", [&] { SaveAs(QStringLiteral("Other")); }},
        {"update", [&] { Trigger(Card(QStringLiteral("Kept")), "UpdateCard"); }},
        {"delete",
         [&] {
             Trigger(Card(QStringLiteral("Kept")), "DeleteCard");
             Answer("YesButton");
         }},
        {"restore", [&] { Trigger(Card(QStringLiteral("Other")), "RestoreDeletedBrush"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        vm().SetStatusMessage("");
        c.make();
        EXPECT_TRUE(vm().StatusMessage().starts_with("Could not save the brush library: ")) << vm().StatusMessage();
    }
    // The session keeps the changes; only the file missed them.
    EXPECT_NE(Card(QStringLiteral("Kept")), nullptr);
    EXPECT_NE(Card(QStringLiteral("Other")), nullptr);
}

// An imported preset with a blend mode of its own paints in it.
TEST_F(BrushPresetsUiTest, AnImportedBrushPaintsInItsOwnBlendMode) {
    vm().Features().ToolsFeature().SetCurrentTool(ToolKind::Brush);
    PickBlendMode(QStringLiteral("Normal"));
    ASSERT_EQ(vm().Features().Brushes().ImportBrushSetFromPath(std::string(ZAMO_TEST_DATA_DIR) +
                                                               "/io/abr/modern-v10-patterns.abr"),
              1);
    Restart();
    QToolButton* card = Card(QStringLiteral("Textured"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    Settle();
    EXPECT_EQ(Brush().BrushBlendMode(), BlendMode::Multiply);
    EXPECT_EQ(MutableEngine(tab->Engine()).Painting().GetBrushTip().BlendMode, BlendMode::Multiply);
}

}  // namespace
}  // namespace zamo
