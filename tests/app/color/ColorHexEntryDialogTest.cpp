/*
 * Drives the hex colour dialog with simulated keys and clicks and checks what reaches the colours
 * view model. The parser has a table of its own; the other tests share a fixture that builds a
 * view model and a visible owner widget, opens the dialog over it and finds the dialog's view
 * among the owner's children. Where a dialog opens, the brush colour is set first, since the first
 * text comes from it; the test then edits, confirms or cancels and reads the brush back. Result
 * and Confirmed are read from the view even after its dialog has closed.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/color/ColorHexEntryDialogView.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

TEST(ColorHexEntryParse, AcceptsThreeSixOrEightDigitsOnly) {
    struct Case {
        const char* Text;
        std::optional<uint32_t> Color;
    };
    // Each of three digits is doubled, so f84 gives FF8844, and three or six digits get the alpha
    // FF. Eight digits carry their own alpha in front, as 80FF8040 does. Outer spaces and leading
    // # signs are dropped. 0xFF8040 has eight characters, so it is the x and not the length that
    // makes it fail.
    const Case cases[] = {
        {"f84", 0xFFFF8844u},      {"99580D", 0xFF99580Du},   {"  #FF8040  ", 0xFFFF8040u}, {"##FF8040", 0xFFFF8040u},
        {"80FF8040", 0x80FF8040u}, {"abcdef", 0xFFABCDEFu},   {"", std::nullopt},           {"FF80", std::nullopt},
        {"FF804", std::nullopt},   {"FF80401", std::nullopt}, {"0xFF8040", std::nullopt},   {"FF 8040", std::nullopt},
        {"GG8040", std::nullopt},  {"#", std::nullopt},       {"FF8040FF00", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorHexEntryDialogView::TryParseHex(c.Text), c.Color) << '"' << c.Text << '"';
}

class ColorHexEntryDialogTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        // A QWidget needs a running QApplication, so this comes before the owner is made. English
        // is set because the tests compare whole English texts.
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        owner_ = std::make_unique<QWidget>();
        owner_->resize(400, 300);
        owner_->show();
    }
    // The body of the dialog the opener showed, if one is open.
    ColorHexEntryDialogView* OpenView() {
        // The opener returns while the dialog is still up, which lets the test go on to drive it.
        OpenColorHexEntry(vm_->Features().ColorsFeature(), *vm_, owner_.get());
        // A closed dialog can still be a child of the owner, so only a visible one counts.
        for (QDialog* window : owner_->findChildren<QDialog*>())
            if (window->isVisible()) return window->findChild<ColorHexEntryDialogView*>();
        return nullptr;
    }
    bool DialogOpen() {
        // Lets queued events run first, so that a close still under way is not taken for an open
        // dialog.
        QCoreApplication::processEvents();
        for (QDialog* d : owner_->findChildren<QDialog*>())
            if (d->isVisible()) return true;
        return false;
    }

    // Declared before owner_ and so destroyed after it: dialogs parented to the owner go while
    // their view model still exists.
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QWidget> owner_;
};

TEST_F(ColorHexEntryDialogTest, OpensWithTheCurrentCodeSelectedAndPreviewed) {
    vm_->Features().ColorsFeature().SetBrushColor(0xFF99580Du);
    ColorHexEntryDialogView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window()->windowTitle(), QStringLiteral("Hex Color"));
    EXPECT_EQ(view->hexBox()->text(), QStringLiteral("99580D"));
    EXPECT_EQ(view->hexBox()->selectedText(), QStringLiteral("99580D"));
    EXPECT_EQ(view->previewColor(), 0xFF99580Du);
    view->SetHexValue("#123");
    EXPECT_EQ(view->hexBox()->text(), QStringLiteral("#123")) << "written as given";
    EXPECT_EQ(view->previewColor(), 0xFF112233u);
}

TEST_F(ColorHexEntryDialogTest, OkAppliesSixDigitsKeepingAlphaAndEightSettingIt) {
    // The alpha 0x40 tells preview and result apart: f84 previews as the opaque 0xFFFF8844, but
    // applying it replaces only the colour channels and gives 0x40FF8844.
    vm_->Features().ColorsFeature().SetBrushColor(0x40102030u);
    ColorHexEntryDialogView* view = OpenView();
    view->hexBox()->selectAll();
    QTest::keyClicks(view->hexBox(), QStringLiteral("f84"));
    EXPECT_EQ(view->previewColor(), 0xFFFF8844u);
    QTest::keyClick(view->hexBox(), Qt::Key_Return);
    EXPECT_TRUE(view->Confirmed());
    // The result is the expanded code in the case it was typed, while HexCode gives it in upper
    // case.
    EXPECT_EQ(view->Result(), std::optional<std::string>("ff8844"));
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0x40FF8844u);
    EXPECT_EQ(vm_->Features().ColorsFeature().HexCode(), "FF8844");

    view = OpenView();
    view->SetHexValue("80FF8040");
    QTest::mouseClick(view->okButton(), Qt::LeftButton);
    EXPECT_EQ(view->Result(), std::optional<std::string>("80FF8040"));
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0x80FF8040u);
}

TEST_F(ColorHexEntryDialogTest, TheSameColourInLowerCaseLeavesTheCodeUpperCase) {
    // The typed code means the colour already set, so the brush value cannot show a difference;
    // only the case of HexCode could.
    vm_->Features().ColorsFeature().SetBrushColor(0xFFFF8844u);
    ColorHexEntryDialogView* view = OpenView();
    view->SetHexValue("ff8844");
    QTest::mouseClick(view->okButton(), Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFFFF8844u);
    EXPECT_EQ(vm_->Features().ColorsFeature().HexCode(), "FF8844");
}

TEST_F(ColorHexEntryDialogTest, InvalidTextKeepsTheDialogOpenWithTheError) {
    vm_->Features().ColorsFeature().SetBrushColor(0xFF010203u);
    ColorHexEntryDialogView* view = OpenView();
    view->SetHexValue("FF804");
    EXPECT_EQ(view->previewColor(), std::nullopt);
    QTest::mouseClick(view->okButton(), Qt::LeftButton);
    EXPECT_TRUE(DialogOpen());
    EXPECT_FALSE(view->Confirmed());
    EXPECT_TRUE(view->errorText()->isVisible());
    EXPECT_EQ(view->errorText()->text(), QStringLiteral("Enter 3, 6 or 8 hex digits, for example FF8040."));
    // Correcting the text previews it; the error stays until the dialog closes.
    view->SetHexValue("00FF00");
    EXPECT_EQ(view->previewColor(), 0xFF00FF00u);
    EXPECT_TRUE(view->errorText()->isVisible());
    QTest::mouseClick(view->okButton(), Qt::LeftButton);
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF00FF00u);

    // The error reads in the user's language.
    test::ScopedLanguage language("de");
    view = OpenView();
    view->SetHexValue("FF804");
    QTest::mouseClick(view->okButton(), Qt::LeftButton);
    // Copied while the dialog is open and compared once English is back, so a failed check cannot
    // leave German set.
    const QString german = view->errorText()->text();
    QTest::keyClick(view->hexBox(), Qt::Key_Escape);
    language.Switch("en");
    EXPECT_EQ(german, QStringLiteral("Geben Sie 3, 6 oder 8 Hexadezimalziffern ein, zum Beispiel FF8040."));
}

TEST_F(ColorHexEntryDialogTest, EscapeAndCancelApplyNothing) {
    vm_->Features().ColorsFeature().SetBrushColor(0xFF010203u);
    // The brush is set once, outside the loop, so the second round also shows that the first
    // changed nothing.
    for (bool escape : {true, false}) {
        ColorHexEntryDialogView* view = OpenView();
        view->SetHexValue("FFFFFF");
        if (escape)
            QTest::keyClick(view->hexBox(), Qt::Key_Escape);
        else
            QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(DialogOpen()) << escape;
        EXPECT_FALSE(view->Confirmed());
        EXPECT_EQ(view->Result(), std::nullopt);
        EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF010203u);
    }
}

TEST_F(ColorHexEntryDialogTest, WithoutAnOwnerTheStatusSaysSo) {
    OpenColorHexEntry(vm_->Features().ColorsFeature(), *vm_, nullptr);
    EXPECT_EQ(vm_->StatusMessage(), "The hex editor needs a dialog host in this environment.");
}

}  // namespace
}  // namespace zamo
