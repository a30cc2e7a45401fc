/*
 * Checks the palette view against the view model it shows: filtering, dimming by swatch set,
 * picking colours, naming sets and letting go of subscriptions. Either input goes in through the
 * widgets and the view model is read, or the view model is changed and the widgets are read.
 * Refreshes arrive through the view model's PropertyChanged signal. The fixture installs the
 * dialog commands before their window exists, which works because the owner is looked up only when
 * it is asked for; dialogs are then found as visible children of that window.
 */
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

#include "app/QtTestApplication.h"
#include "app/color/ColorDialogCommands.h"
#include "app/color/ColorPaletteView.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

class ColorPaletteViewTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        // As the application installs them, over this test's window.
        vm_->InstallFeature(CommandFeature::ColorDialogs,
                            std::make_shared<ColorDialogCommands>(vm_->Features().ColorsFeature(), *vm_, [this] {
                                // Reads owner_ at each call instead of copying the pointer now,
                                // when it is still null: the window is made just below.
                                return static_cast<QWidget*>(owner_.get());
                            }));
        owner_ = std::make_unique<QWidget>();
        owner_->resize(400, 400);
        view_ = new ColorPaletteView(&vm_->Features().ColorsFeature(), vm_.get(), owner_.get());
        view_->resize(300, 220);
        owner_->show();
    }
    PaletteSwatch* Swatch(const char* hex) {
        // The match is exact, so the hex needs its # and upper-case digits as the swatch spells
        // them. A miss is recorded as a failure naming the hex, and the caller gets null.
        for (PaletteSwatch* s : view_->swatches())
            if (s->hex() == QLatin1String(hex)) return s;
        ADD_FAILURE() << "no swatch " << hex;
        return nullptr;
    }
    // Lists the codes in grid order. It asks isHidden, not isVisible, so the answer depends on the
    // swatch itself and not on whether the window around it is on screen.
    QStringList Visible() const {
        QStringList shown;
        for (PaletteSwatch* s : view_->swatches())
            if (!s->isHidden()) shown.push_back(s->hex());
        return shown;
    }
    QDialog* OpenDialog() const {
        for (QDialog* d : owner_->findChildren<QDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    // A set named `name` holding the given swatches, selected.
    void MakeSet(const std::string& name, std::initializer_list<const char*> members) {
        // Creating a set also selects it, and the toggles below rely on that because they act on
        // the active set. The set starts empty, so each toggle adds its swatch.
        vm_->Features().ColorsFeature().CreateSwatchSet(name);
        for (const char* hex : members) vm_->Features().ColorsFeature().ToggleSwatchInActiveSet(hex);
    }

    // Destroyed last of the three members, after the window and the palette in it, which still
    // point at this view model.
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<QWidget> owner_;
    // Owned by owner_, its Qt parent, so the fixture never deletes it.
    ColorPaletteView* view_ = nullptr;
};

TEST_F(ColorPaletteViewTest, TheFilterBoxNarrowsTheGridAsYouType) {
    EXPECT_EQ(view_->swatches().size(), 64u);
    QTest::keyClicks(view_->filterBox(), QStringLiteral("e6"));
    // The filter ignores case and matches anywhere in the code: e6 is found in the middle of
    // #B3E666 and at the end of #66BFE6.
    EXPECT_EQ(Visible(), (QStringList{"#FFE666", "#B3E666", "#66E6C4", "#66BFE6", "#B366E6"}));
    // The # sign is part of every swatch's code, so it matches the whole palette.
    view_->filterBox()->setText(QStringLiteral("#"));
    EXPECT_EQ(Visible().size(), 64);
    // Hidden swatches keep their cells: the visible ones do not move.
    const QRect where = Swatch("#FFE666")->geometry();
    view_->filterBox()->setText(QStringLiteral("E666"));
    EXPECT_EQ(Swatch("#FFE666")->geometry(), where);
}

// Every tip the palette shows, the grid's among them, reads in the
// interface's language and follows a change of it.
TEST_F(ColorPaletteViewTest, ItsTipsReadInTheInterfaceLanguage) {
    test::ScopedLanguage language("en");
    QCoreApplication::processEvents();
    // Collects the tips by object name. Widgets that share a name fall into one entry, so the size
    // of the map counts names and not widgets.
    const auto tips = [this] {
        std::map<QString, QString> shown;
        for (QWidget* widget : view_->findChildren<QWidget*>())
            if (!widget->toolTip().isEmpty()) shown[widget->objectName()] = widget->toolTip();
        return shown;
    };
    const std::map<QString, QString> english = tips();
    // Asserted first because at() throws for a missing name.
    ASSERT_TRUE(english.count(QStringLiteral("PaletteFrame")));
    EXPECT_EQ(english.at(QStringLiteral("PaletteFrame")).toStdString(), I18n::Get("Ui.PaletteClickHint"));
    for (const char* code : {"de", "es", "fr", "it", "tr"}) {
        SCOPED_TRACE(code);
        language.Switch(code);
        QCoreApplication::processEvents();
        const std::map<QString, QString> shown = tips();
        // A tip that vanishes or appears in one language changes the count and stops the test
        // before the look-ups by name.
        ASSERT_EQ(shown.size(), english.size());
        // Each language is compared with the English tips, not with the language before it. This
        // proves only that the text changed; the frame's tip is also checked against its exact
        // text.
        for (const auto& [name, tip] : english) EXPECT_NE(shown.at(name), tip) << name.toStdString();
        EXPECT_EQ(shown.at(QStringLiteral("PaletteFrame")).toStdString(), I18n::Get("Ui.PaletteClickHint"));
    }
}

TEST_F(ColorPaletteViewTest, ASelectedSetDimsOrHidesTheSwatchesOutsideIt) {
    MakeSet("Warm", {"#FFE666", "#FF8040"});
    for (PaletteSwatch* s : view_->swatches()) {
        EXPECT_FALSE(s->isHidden()) << s->hex().toStdString();
        // With an empty filter a set hides nothing: its members stay at full opacity and the
        // others fade to 0.3.
        const bool member = s->hex() == "#FFE666" || s->hex() == "#FF8040";
        EXPECT_EQ(s->opacity(), member ? 1.0 : 0.3) << s->hex().toStdString();
    }
    // With a filter typed, a swatch has to match it and belong to the set. Five codes contain E6,
    // but of the two in Warm only #FFE666 does, so it alone stays.
    view_->filterBox()->setText(QStringLiteral("e6"));
    EXPECT_EQ(Visible(), QStringList{"#FFE666"});
    EXPECT_EQ(Swatch("#FFE666")->opacity(), 1.0);
    // Back to the whole palette: nothing is dimmed.
    view_->swatchSetBox()->setCurrentText(QStringLiteral("All"));
    EXPECT_EQ(vm_->Features().ColorsFeature().SelectedSwatchSet(), "All");
    view_->filterBox()->clear();
    for (PaletteSwatch* s : view_->swatches()) EXPECT_EQ(s->opacity(), 1.0);
}

TEST_F(ColorPaletteViewTest, PressesPickForegroundBackgroundOrSetMembership) {
    // Two different colours, neither of them pressed below, so a press that reaches the wrong one
    // of the pair shows.
    vm_->Features().ColorsFeature().SetBrushColor(0xFF102030u);
    vm_->Features().ColorsFeature().SetSecondaryColor(0xFF405060u);
    // Ctrl+click with no set selected only says what to do.
    QTest::mouseClick(Swatch("#66BFE6"), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(vm_->StatusMessage(), "Select a swatch set, then Ctrl+click a swatch to add or remove it.");
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF102030u);
    // An empty set dims the whole grid, so the swatch added next is the one that returns to full
    // opacity.
    MakeSet("Cool", {});
    QTest::mouseClick(Swatch("#66BFE6"), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(vm_->Features().ColorsFeature().IsSwatchInActiveSet("#66BFE6"));
    EXPECT_EQ(Swatch("#66BFE6")->opacity(), 1.0);
    EXPECT_EQ(Swatch("#66E6C4")->opacity(), 0.3);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF102030u) << "the Ctrl+click does not also pick";
    // Right press (with or without Ctrl) sets the background only.
    QTest::mouseClick(Swatch("#992E00"), Qt::RightButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFF992E00u);
    QTest::mouseClick(Swatch("#001826"), Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFF001826u);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFF102030u);
    QTest::mouseClick(Swatch("#FF3366"), Qt::LeftButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().BrushColor(), 0xFFFF3366u);
    // The set row's buttons take no colour from a right press.
    for (QToolButton* button : {view_->newSetButton(), view_->renameSetButton(), view_->deleteSetButton()})
        QTest::mouseClick(button, Qt::RightButton);
    EXPECT_EQ(vm_->Features().ColorsFeature().SecondaryColor(), 0xFF001826u);
    // The right presses do not work as clicks either: New and Rename opened no dialog, and Delete
    // left the set Cool in place.
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_EQ(vm_->Features().ColorsFeature().SelectedSwatchSet(), "Cool");
}

TEST_F(ColorPaletteViewTest, TheGridRefreshesOnRevisionsOnlyAndFollowsOneViewModel) {
    MakeSet("Set", {});
    // Counts are compared with a value taken here, since building the view and making the set may
    // already have refreshed the grid.
    const int before = view_->refreshCount();
    // Names a property that does not concern the grid's contents, so no refresh follows.
    vm_->PropertyChanged.Emit("SelectedSwatchSet");
    EXPECT_EQ(view_->refreshCount(), before);
    vm_->Features().ColorsFeature().ToggleSwatchInActiveSet("#000000");
    EXPECT_EQ(view_->refreshCount(), before + 1);
    // An empty property name stands for a change of everything and refreshes the grid once.
    vm_->PropertyChanged.Emit(std::string_view());
    EXPECT_EQ(view_->refreshCount(), before + 2);

    auto other = MakeViewModel();
    view_->setViewModel(&other->Features().ColorsFeature(), other.get());
    other->Features().ColorsFeature().CreateSwatchSet("Elsewhere");
    EXPECT_EQ(view_->swatchSetBox()->currentText(), QStringLiteral("Elsewhere"));
    const int moved = view_->refreshCount();
    // The view now follows the other view model, so a change in the first must not reach it.
    vm_->Features().ColorsFeature().ToggleSwatchInActiveSet("#FFFFFF");
    EXPECT_EQ(view_->refreshCount(), moved);
    // Goes back to the fixture's view model, because the other one is destroyed at the end of this
    // test, before the view is. It also puts the view's own subscription into the baseline counted
    // next.
    view_->setViewModel(&vm_->Features().ColorsFeature(), vm_.get());

    // Palettes opened and closed as dialogs leave no subscription behind.
    const size_t baseline = vm_->PropertyChanged.Count();
    for (int i = 0; i < 100; ++i) {
        OpenColorPalette(vm_->Features().ColorsFeature(), *vm_, owner_.get());
        QDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->findChild<ColorPaletteView*>(), nullptr);
        dialog->close();
        // A deferred delete is only a posted event, and no event loop runs here to deliver it.
        // Without this line the closed dialogs would pile up under the owner, and their
        // subscriptions with them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(vm_->PropertyChanged.Count(), baseline);
}

TEST_F(ColorPaletteViewTest, TheSetSelectorFollowsTheViewModelBothWays) {
    vm_->Features().ColorsFeature().CreateSwatchSet("Skin");
    vm_->Features().ColorsFeature().CreateSwatchSet("Sky");
    QComboBox* box = view_->swatchSetBox();
    // The entries are All, Skin and Sky in order of creation, so index 1 below is Skin.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), QStringLiteral("Sky"));
    box->setCurrentIndex(1);
    EXPECT_EQ(vm_->Features().ColorsFeature().SelectedSwatchSet(), "Skin");
    view_->deleteSetButton()->click();
    EXPECT_EQ(vm_->StatusMessage(), "Swatch set deleted: Skin");
    // Deleting the selected set falls back to All, with Sky still in the list.
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), QStringLiteral("All"));
}

TEST_F(ColorPaletteViewTest, SetsAreNamedInADialogThatRefusesBadNames) {
    vm_->Features().ColorsFeature().CreateSwatchSet("Skin");
    view_->newSetButton()->click();
    QDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Swatch Set"));
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("SwatchSetNameBox"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OkButton"));
    ASSERT_TRUE(box && ok);
    // The name is trimmed before it is compared, so the spaces do not get it past the existing
    // Skin.
    box->setText(QStringLiteral(" Skin "));
    ok->click();
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("SwatchSetNameError"));
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("That name is already used by another swatch set."));
    EXPECT_TRUE(dialog->isVisible());
    // The refused dialog is still the same one, so its box and button can be used again.
    box->setText(QStringLiteral("Leaves"));
    ok->click();
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_EQ(vm_->Features().ColorsFeature().SelectedSwatchSet(), "Leaves");
    EXPECT_EQ(vm_->StatusMessage(), "Swatch set created: Leaves");

    // Rename offers the current name; its own name is not a clash.
    view_->renameSetButton()->click();
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    box = dialog->findChild<QLineEdit*>(QStringLiteral("SwatchSetNameBox"));
    EXPECT_EQ(box->text(), QStringLiteral("Leaves"));
    box->setText(QStringLiteral("Moss"));
    QTest::keyClick(box, Qt::Key_Return);
    // Renaming keeps the set's place: Moss stands where Leaves stood, after Skin.
    EXPECT_EQ(vm_->Features().ColorsFeature().SwatchSetNames(), (std::vector<std::string>{"All", "Skin", "Moss"}));
    // Escape gives up without a change.
    view_->renameSetButton()->click();
    dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("SwatchSetNameBox"))->setText(QStringLiteral("Other"));
    // Escape goes to the dialog's body and not to the name box, so the key has to work there too.
    QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("SwatchSetNameView")), Qt::Key_Escape);
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_EQ(vm_->Features().ColorsFeature().SelectedSwatchSet(), "Moss");
}

// The menus' and command search's commands open the dialogs the panel's
// buttons open, over the window the focus is in.
TEST_F(ColorPaletteViewTest, TheColourCommandsOpenTheDialogsTheButtonsOpen) {
    // The rename command needs a selected set; without one it would only report a status and open
    // nothing.
    MakeSet("Skin", {});
    const struct {
        const char* Command;
        QString Title;
        // Text the name box must offer; empty where the case has no such check.
        QString Field;
    } cases[] = {
        {"OpenColorPaletteCommand", QStringLiteral("Palette"), {}},
        {"OpenColorHexEntryCommand", QStringLiteral("Hex Color"), {}},
        {"PromptNewSwatchSetCommand", QStringLiteral("Swatch Set"), {}},
        {"PromptRenameSwatchSetCommand", QStringLiteral("Swatch Set"), QStringLiteral("Skin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        ICommand* command = vm_->FindCommand(c.Command);
        ASSERT_NE(command, nullptr);
        // Emptied first, so that a still empty status afterwards shows that the command opened its
        // dialog without reporting a problem.
        vm_->SetStatusMessage("");
        command->Execute({});
        QDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr) << vm_->StatusMessage();
        EXPECT_EQ(dialog->windowTitle(), c.Title);
        if (!c.Field.isEmpty()) {
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("SwatchSetNameBox"))->text(), c.Field);
        }
        EXPECT_EQ(vm_->StatusMessage(), "");
        // Closed before the next round, or OpenDialog could return this dialog for the next
        // command.
        dialog->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(ColorPaletteViewTest, WithoutAnOwnerTheDialogsReportWhatTheyNeed) {
    struct Case {
        // A callable, so that each case runs in the loop and in table order. The order matters:
        // the third case expects that no set is selected, and the fourth creates one.
        std::function<void()> Open;
        const char* Status;
    };
    const Case cases[] = {
        {[this] { OpenColorPalette(vm_->Features().ColorsFeature(), *vm_, nullptr); },
         "The palette needs a dialog host in this environment."},
        {[this] { PromptNewSwatchSet(vm_->Features().ColorsFeature(), *vm_, nullptr); },
         "Creating a swatch set needs a dialog host in this environment."},
        {[this] { PromptRenameSwatchSet(vm_->Features().ColorsFeature(), *vm_, owner_.get()); },
         "Select a swatch set to rename."},
        {[this] {
             // With a set selected, the rename gets past the check for one and reaches the check
             // for an owner.
             vm_->Features().ColorsFeature().CreateSwatchSet("Set");
             PromptRenameSwatchSet(vm_->Features().ColorsFeature(), *vm_, nullptr);
         },
         "Renaming a swatch set needs a dialog host in this environment."},
    };
    for (const Case& c : cases) {
        c.Open();
        EXPECT_EQ(vm_->StatusMessage(), c.Status);
        EXPECT_EQ(OpenDialog(), nullptr) << c.Status;
    }
}

}  // namespace
}  // namespace zamo
