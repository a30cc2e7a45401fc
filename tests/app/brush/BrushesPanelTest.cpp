/*
 * Tests the brush card panel: what a click on a card does to the current tool and the engine's
 * brush, how labels follow the language, and how the panel's width sets the number of columns.
 * Cards are found by an object name that stays English, and results are read from the view model's
 * features and the engine. A last test builds the panel through its factory.
 */
#include <cmath>
#include <limits>

#include <QGridLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/brush/BrushesPanel.h"
#include "shell/brush/BrushCatalog.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// Holds just the view model; a test that needs a panel makes it as a local, which therefore goes
// before vm_ does.
class BrushesPanelTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
    }
    std::unique_ptr<MainViewModel> vm_;
};

TEST_F(BrushesPanelTest, ClickingACardPaintsWithIt) {
    auto engine = OpenDocument(*vm_);
    BrushesPanel panel(*vm_, vm_->Features().BrushFeature(), vm_->Features().ToolSettingsFeature());
    panel.resize(260, 600);
    panel.show();
    // With no filter set, the panel has one button for each catalog entry.
    ASSERT_EQ(panel.cardButtons().size(), BrushCatalog::All().size());
    // Starting from Move means that the Brush tool found after the click can only have been chosen
    // by that click.
    vm_->Features().ToolsFeature().SetCurrentTool(ToolKind::Move);
    QToolButton* chalk = panel.findChild<QToolButton*>(QStringLiteral("Chalk Tip"));
    ASSERT_NE(chalk, nullptr);
    QTest::mouseClick(chalk, Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ToolsFeature().CurrentTool(), ToolKind::Brush);
    const BrushTip& tip = MutableEngine(engine).Painting().GetBrushTip();
    EXPECT_EQ(tip.Style, BrushStyle::Bitmap);
    EXPECT_EQ(tip.Size, 46.0f);
    // The mask is compared by content. Index 60 ties the check to the catalog's order: a preset
    // inserted before it would shift the expected entry.
    EXPECT_EQ(tip.TipMask, *BrushCatalog::All()[60]->Parameters()->TipMask);
}

TEST_F(BrushesPanelTest, TheDynamicsButtonShowsItsAmpersandAsAWord) {
    BrushesPanel panel(*vm_, vm_->Features().BrushFeature(), vm_->Features().ToolSettingsFeature());
    auto* button = panel.findChild<QPushButton*>(QStringLiteral("EditDynamicsButton"));
    ASSERT_NE(button, nullptr);
    // No letter of it becomes a shortcut, and what shows is the table's text.
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty()) << button->text().toStdString();
    // Qt draws a doubled ampersand in a button text as a single one, so the pairs are folded back
    // before comparing with what the user reads.
    EXPECT_EQ(QString(button->text()).replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString(),
              "Edit Dynamics & Curves\u2026");
}

TEST_F(BrushesPanelTest, CardsRelabelOnALanguageSwitchAndTheChosenCardStays) {
    auto engine = OpenDocument(*vm_);
    BrushesPanel panel(*vm_, vm_->Features().BrushFeature(), vm_->Features().ToolSettingsFeature());
    panel.show();
    QToolButton* chalk = panel.findChild<QToolButton*>(QStringLiteral("Chalk Tip"));
    ASSERT_NE(chalk, nullptr);
    EXPECT_EQ(chalk->text(), "Chalk Tip");
    EXPECT_TRUE(chalk->toolTip().contains("Chalk Bitmap Tip"));
    QTest::mouseClick(chalk, Qt::LeftButton);

    // The chalk pointer is used again after the switch, so the panel must relabel its buttons in
    // place; recreating them would leave the pointer dangling.
    test::ScopedLanguage language("de");
    EXPECT_EQ(chalk->text(), "Kreide");
    EXPECT_TRUE(chalk->toolTip().contains("Kreide-Bitmapspitze")) << chalk->toolTip().toStdString();
    EXPECT_TRUE(chalk->toolTip().contains("Ein körniger Kreidestempel"));
    EXPECT_EQ(chalk->objectName(), "Chalk Tip");
    EXPECT_EQ(panel.cardButtons()[0]->text(), "Stift");
    // The recent tool entry identifies the preset by its language-independent name, not by the
    // German label now on the card.
    EXPECT_EQ(
        std::get<BrushPayload>(*vm_->Features().ToolsFeature().Recent().CaptureRecentToolSnapshot().Payload).PresetId,
        std::optional<std::string>("Chalk Tip"));
    EXPECT_EQ(MutableEngine(engine).Painting().GetBrushTip().Size, 46.0f);
    language.Switch("en");
    EXPECT_EQ(chalk->text(), "Chalk Tip");
}

TEST_F(BrushesPanelTest, TheGridTakesItsColumnsFromThePanelWidth) {
    // These figures, and the 7 columns for 392 pixels below, agree with (width + 2) / 50 rounded
    // down: 99 / 50 gives 1, 100 / 50 gives 2, 394 / 50 gives 7 and 1002 / 50 gives 20.
    EXPECT_EQ(BrushViewModel::BrushCardsPerRow(97), 1);
    EXPECT_EQ(BrushViewModel::BrushCardsPerRow(98), 2);
    EXPECT_EQ(BrushViewModel::BrushCardsPerRow(1000), 20);
    // Zero, negative, NaN and infinite widths all fall back to one column, so the count stays a
    // usable positive number.
    for (double w : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(BrushViewModel::BrushCardsPerRow(w), 1) << w;

    BrushesPanel panel(*vm_, vm_->Features().BrushFeature(), vm_->Features().ToolSettingsFeature());
    panel.show();
    panel.resize(400, 600);
    // Lets the events posted by the resize run before the column counts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(vm_->Features().BrushFeature().BrushColumns(), 7) << "392 pixels for the cards";
    EXPECT_EQ(panel.columnCount(), 7);
    panel.resize(5, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm_->Features().BrushFeature().BrushColumns(), 1);
    EXPECT_EQ(panel.columnCount(), 1);
    panel.resize(0, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm_->Features().BrushFeature().BrushColumns(), 1) << "a zero width is ignored";
}

TEST_F(BrushesPanelTest, TheFactoryGivesThePanelWithItsSettings) {
    // No parent is passed to the factory, so the unique_ptr is what deletes the panel.
    std::unique_ptr<QWidget> widget(
        CreateBrushesPanel(*vm_, vm_->Features().BrushFeature(), vm_->Features().ToolSettingsFeature()));
    auto* panel = qobject_cast<BrushesPanel*>(widget.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->settingsSection(), nullptr);
    EXPECT_EQ(panel->objectName(), "BrushesRoot");
}

}  // namespace
}  // namespace zamo
