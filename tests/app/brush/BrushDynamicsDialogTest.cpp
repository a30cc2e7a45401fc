/*
 * Opens the brush dynamics dialog on a real view model with an open document and drives it with
 * keys, clicks and direct view model calls. Expectations are read at three places: the widgets,
 * the view model and the engine's brush tip, so a broken link between any two shows up. A selected
 * card supplies the starting values, and an edit session spans the time from showing the dialog to
 * closing it. The later tests cover button widths and the style name under several interface
 * languages.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "app/QtTestApplication.h"
#include "app/brush/BrushDynamicsDialog.h"
#include "app/brush/BrushNameDialog.h"
#include "app/panels/PanelTestSupport.h"
#include "app/widgets/ValueSlider.h"
#include "brush/BrushTipParameters.h"
#include "shell/brush/BrushCardItem.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushNameDialogModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// Only the parameters vary between tests; the other card values are fixed filler. The argument is
// taken by value, so a caller passing a local keeps its own copy unchanged.
std::shared_ptr<BrushCardItem> Card(BrushCardParameters parameters) {
    return std::make_shared<BrushCardItem>(BrushStyle::Round, "Imported", "Imported", "", 1.0f, 1.0f,
                                           std::make_shared<const BrushCardParameters>(std::move(parameters)));
}

class BrushDynamicsDialogTest : public test::ToolsViewModelTest {
protected:
    // The application object must exist before any widget is built. English is set before the view
    // model is made, because most expected texts below are English, and the document is opened on
    // that finished view model.
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        engine_ = OpenDocument(*vm_);
    }
    // Looks through all descendants by object name and type. The result is null if either doesn't
    // match, and it stays owned by the view, so it must not outlive it.
    template <typename T>
    static T* Find(QWidget& view, const char* name) {
        return view.findChild<T*>(QString::fromLatin1(name));
    }

    // The dialogs hold raw pointers into this object. They are locals of the test bodies, so they
    // are gone before the fixture releases it.
    std::unique_ptr<MainViewModel> vm_;
    std::shared_ptr<EngineService> engine_;
};

TEST_F(BrushDynamicsDialogTest, CardsShowWhatTheSelectedBrushCarries) {
    BrushDynamicsDialogView view(&vm_->Features().BrushDynamicsFeature(), vm_.get());
    view.resize(520, 420);
    view.show();
    ASSERT_EQ(view.tabs()->count(), 5);
    EXPECT_EQ(view.tabs()->tabText(4), "Imported Dynamics");
    // "&" in a label is a character, not a mnemonic.
    EXPECT_EQ(view.tabs()->tabText(1), QString::fromUtf8("\u26A1 Dynamics && Stabilizer"));
    // The text is compared in its raw form, where a doubled ampersand is Qt's escape for one that
    // is drawn.
    EXPECT_EQ(view.applyCloseButton()->text(), "Apply && Close");
    // No card chosen: every hint, every body dimmed and disabled, no lock.
    for (const char* hint : {"ShapeDynamicsHint", "TransferHint", "ScatteringHint", "TextureHint", "DualBrushHint",
                             "ColorDynamicsHint", "PoseHint", "SmoothingHint", "MixerHint"}) {
        QLabel* label = Find<QLabel>(view, hint);
        ASSERT_NE(label, nullptr) << hint;
        // isHidden reads the widget's own flag, whereas isVisible would also be false for a hint
        // on a tab that isn't the current one.
        EXPECT_FALSE(label->isHidden()) << hint;
    }
    EXPECT_FALSE(Find<QWidget>(view, "TextureBody")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(view, "TextureLockIndicator")->isHidden());
    // Without a name, findChild accepts a label at any depth, so null proves the card holds none
    // at all.
    EXPECT_EQ(Find<QWidget>(view, "LocksCard")->findChild<QLabel*>(), nullptr);

    // A card with a locked, switched-on texture: body live, hint gone, lock shown.
    BrushCardParameters p;
    BrushTexture texture;
    texture.Enabled = true;
    texture.Scale = 2.0f;
    p.Texture = std::make_shared<const BrushTexture>(texture);
    BrushSectionLocks locks;
    locks.Texture = true;
    p.Locks = std::make_shared<const BrushSectionLocks>(locks);
    // The view is already open here, so the checks below show that it follows a change of
    // selection.
    vm_->Features().BrushFeature().SelectBrushCard(Card(p));
    EXPECT_TRUE(Find<QWidget>(view, "TextureBody")->isEnabled());
    EXPECT_TRUE(Find<QLabel>(view, "TextureHint")->isHidden());
    EXPECT_FALSE(Find<QWidget>(view, "TextureLockIndicator")->isHidden());
    // A scale factor of 2.0 appears as 200 percent.
    EXPECT_EQ(Find<ValueSlider>(view, "TextureScale")->value(), 200);
    EXPECT_TRUE(Find<QCheckBox>(view, "LocksToggle")->isChecked());
    // Switching the section off from its card dims the body without the hint.
    QCheckBox* toggle = Find<QCheckBox>(view, "TextureToggle");
    ASSERT_TRUE(toggle->isChecked());
    // The click is aimed at the left edge, where the indicator sits. The default centre of a
    // stretched check box can lie outside the area that reacts to clicks.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(6, toggle->height() / 2));
    EXPECT_FALSE(vm_->Features().BrushDynamicsFeature().TextureEnabled());
    EXPECT_FALSE(vm_->Features().BrushFeature().BrushCardExtras()->Texture->Enabled);
    EXPECT_FALSE(Find<QWidget>(view, "TextureBody")->isEnabled());
    EXPECT_TRUE(Find<QLabel>(view, "TextureHint")->isHidden());
    // The dual brush modes are the view model's names.
    QComboBox* modes = Find<QComboBox>(view, "DualBrushMode");
    ASSERT_EQ(modes->count(), 10);
    EXPECT_EQ(modes->itemText(4), "Color Dodge");
}

// Three dialogs run in turn on one selected card, each starting from what the last one left:
// jitter 0.2 after the cancel, 0.7 after the apply, and still 0.7 after the final hide.
TEST_F(BrushDynamicsDialogTest, EscapeCancelsApplyAndCloseKeepsAndBothAskToClose) {
    BrushCardParameters p;
    BrushTransfer transfer;
    transfer.Enabled = true;
    transfer.OpacityDynamic.Jitter = 0.2f;
    p.Transfer = std::make_shared<const BrushTransfer>(transfer);
    vm_->Features().BrushFeature().SelectBrushCard(Card(p));
    {
        BrushDynamicsDialogView view(&vm_->Features().BrushDynamicsFeature(), vm_.get());
        QSignalSpy closes(&view, &EditorDialogView::CloseRequested);
        view.show();
        EXPECT_TRUE(vm_->Features().BrushDynamicsFeature().IsDynamicsDialogSessionOpen());
        ValueSlider* jitter = Find<ValueSlider>(view, "TransferOpacityJitter");
        ASSERT_NE(jitter, nullptr);
        jitter->setFocus();
        QTest::keyClick(jitter, Qt::Key_Up);
        // The edit reaches the engine while the session is still open, so cancelling has to undo
        // it there too. Only the direction is checked, not the size of a key step.
        EXPECT_GT(MutableEngine(engine_).Painting().GetBrushTip().Transfer->OpacityDynamic.Jitter, 0.2f);
        QTest::keyClick(&view, Qt::Key_Escape);
        EXPECT_EQ(closes.count(), 1);
        EXPECT_FALSE(vm_->Features().BrushDynamicsFeature().IsDynamicsDialogSessionOpen());
        EXPECT_FLOAT_EQ(MutableEngine(engine_).Painting().GetBrushTip().Transfer->OpacityDynamic.Jitter, 0.2f);
        // 0.2f widened to double is slightly more than 0.2, giving about 20.0000003. The expected
        // value repeats that arithmetic, since a plain 20.0 would be too far off for this
        // comparison.
        EXPECT_DOUBLE_EQ(jitter->value(), static_cast<double>(0.2f) * 100);
    }
    {
        BrushDynamicsDialogView view(&vm_->Features().BrushDynamicsFeature(), vm_.get());
        QSignalSpy closes(&view, &EditorDialogView::CloseRequested);
        view.show();
        vm_->Features().BrushDynamicsFeature().SetTransferOpacityJitter(70);
        QTest::mouseClick(view.applyCloseButton(), Qt::LeftButton);
        EXPECT_EQ(closes.count(), 1);
        EXPECT_FALSE(vm_->Features().BrushDynamicsFeature().IsDynamicsDialogSessionOpen());
        view.hide();  // the host takes it away: nothing to cancel
        EXPECT_FLOAT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->Transfer->OpacityDynamic.Jitter, 0.7f);
    }
    {
        // Closed by its host some other way: the session is cancelled on the way out.
        BrushDynamicsDialogView view(&vm_->Features().BrushDynamicsFeature(), vm_.get());
        view.show();
        // 10 percent would be stored as 0.1; finding 0.7 afterwards proves the edit was dropped.
        vm_->Features().BrushDynamicsFeature().SetTransferOpacityJitter(10);
        view.hide();
        EXPECT_FALSE(vm_->Features().BrushDynamicsFeature().IsDynamicsDialogSessionOpen());
        EXPECT_FLOAT_EQ(vm_->Features().BrushFeature().BrushCardExtras()->Transfer->OpacityDynamic.Jitter, 0.7f);
    }
}

TEST_F(BrushDynamicsDialogTest, TheFirstTabsBindTheBrushSettings) {
    BrushDynamicsDialogView view(&vm_->Features().BrushDynamicsFeature(), vm_.get());
    view.show();
    ValueSlider* size = Find<ValueSlider>(view, "StrokeSize");
    ASSERT_NE(size, nullptr);
    // The range is the one the brush tip declares.
    EXPECT_EQ(size->minimum(), BrushTipParameters::Size.Minimum);
    EXPECT_EQ(size->maximum(), BrushTipParameters::Size.Maximum);
    EXPECT_EQ(size->value(), vm_->Features().BrushFeature().StrokeSize());
    // First the view model moves the slider, then a key on the slider moves the view model and the
    // engine.
    vm_->Features().BrushFeature().SetStrokeSize(77);
    EXPECT_EQ(size->value(), 77);
    size->setFocus();
    QTest::keyClick(size, Qt::Key_Up);
    EXPECT_GT(vm_->Features().BrushFeature().StrokeSize(), 77);
    EXPECT_EQ(MutableEngine(engine_).Painting().GetBrushTip().Size, vm_->Features().BrushFeature().StrokeSize());
    // The time sizes are factors, shown and entered in percent.
    ValueSlider* start = Find<ValueSlider>(view, "TimeSizeStart");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->value(), 100);
    // Typing 150 must arrive as the factor 1.5, and below 0.25 must come back as 25.
    test::TypeInto(start, QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(vm_->Features().BrushFeature().TimeSizeStart(), 1.5);
    EXPECT_FLOAT_EQ(MutableEngine(engine_).Painting().GetBrushTip().TimeSizeStart, 1.5f);
    vm_->Features().BrushFeature().SetTimeSizeEnd(0.25);
    EXPECT_EQ(Find<ValueSlider>(view, "TimeSizeEnd")->value(), 25);
    QCheckBox* cyclic = Find<QCheckBox>(view, "CyclicColor");
    ASSERT_NE(cyclic, nullptr);
    // setChecked emits toggled but not clicked, so the binding has to react to the state change
    // itself.
    cyclic->setChecked(true);
    EXPECT_TRUE(vm_->Features().BrushDynamicsFeature().CyclicColor());
    // A view without a view model still shows and closes.
    BrushDynamicsDialogView bare(nullptr, nullptr);
    QSignalSpy closes(&bare, &EditorDialogView::CloseRequested);
    bare.show();
    QTest::keyClick(&bare, Qt::Key_Escape);
    EXPECT_EQ(closes.count(), 1);
}

// The brush dialogs' buttons are as wide as their texts need in every
// language, at least their English width.
TEST_F(BrushDynamicsDialogTest, TheBrushDialogsButtonsHoldTheirTextsInEveryLanguage) {
    for (const char* language : {"de", "fr", "tr", "es", "it", "en"}) {
        SCOPED_TRACE(language);
        // Declared ahead of the dialogs, so they are built in this language and destroyed before
        // the object goes out of scope.
        const test::ScopedLanguage shown(language);
        BrushDynamicsDialogView dynamics(&vm_->Features().BrushDynamicsFeature(), vm_.get());
        dynamics.resize(520, 420);
        dynamics.show();
        BrushNameDialogView name(std::make_shared<BrushNameDialogModel>("Mine", std::vector<std::string>{}, false));
        name.show();
        // Lets pending layout work finish, so the widths measured below are the final ones.
        QCoreApplication::processEvents();
        for (QWidget* view : {static_cast<QWidget*>(&dynamics), static_cast<QWidget*>(&name)})
            for (QPushButton* button : view->findChildren<QPushButton*>()) {
                // Buttons on tabs that aren't current may not have been laid out yet, so their
                // width means nothing.
                if (!button->isVisible()) continue;
                SCOPED_TRACE(button->objectName().toStdString());
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            }
    }
}

// The header names the brush style in the user's language, and follows a
// change of style and of language while the dialog is open.
TEST_F(BrushDynamicsDialogTest, TheHeaderNamesTheStyleInTheUsersLanguage) {
    test::ScopedLanguage shown("de");
    BrushDynamicsDialogView view(&vm_->Features().BrushDynamicsFeature(), vm_.get());
    view.show();
    QLabel* style = Find<QLabel>(view, "BrushStyleName");
    ASSERT_NE(style, nullptr);
    BrushViewModel& brush = vm_->Features().BrushFeature();
    // Neighbouring rows separate the two triggers: the first two differ only in style, the two
    // Smudge rows only in language, and the last two steps change both.
    const struct {
        BrushStyle style;
        const char* language;
        const char* shown;
    } cases[] = {
        {BrushStyle::Oil, "de", "Öl"},
        {BrushStyle::WetPaint, "de", "Nasse Farbe"},
        {BrushStyle::Smudge, "de", "Ölverwischer"},
        {BrushStyle::Smudge, "fr", "Estompe à l’huile"},
        {BrushStyle::Calligraphy, "tr", "Kaligrafi"},
        {BrushStyle::WetPaint, "en", "Wet Paint"},
    };
    for (const auto& c : cases) {
        // For the second Smudge row the style call sets the value already in place, so the French
        // text depends on the language switch.
        shown.Switch(c.language);
        brush.SetBrushStyle(c.style);
        EXPECT_EQ(style->text(), QString::fromUtf8(c.shown)) << c.language;
    }
}

}  // namespace
}  // namespace zamo
