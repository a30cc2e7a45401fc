/*
 * Drives the brush panel with simulated clicks and keys, then checks the result in the widgets,
 * the view model, the engine and the stored library file. The fixture builds a view model, points
 * it at a library in a temporary folder, and only then makes the panel and the dialog host that
 * shows prompts in real windows. Dialogs open without blocking, so a test triggers an action,
 * pumps events, finds the open view and answers it. Disk checks go through a new storage object,
 * so they see what was written and not what the session holds in memory.
 */
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/brush/BrushNameDialog.h"
#include "app/brush/BrushesPanel.h"
#include "app/documents/FilePrompts.h"
#include "app/mvvm/EditorDialog.h"
#include "app/mvvm/EditorHosts.h"
#include "app/widgets/SvgIcon.h"
#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushPreviewCache.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;

// Editor dialogs in a window of their own, as the main window shows them.
class WindowDialogHost final : public IEditorDialogHost {
public:
    explicit WindowDialogHost(QWidget* owner) : owner_(owner) {}
    void ShowDialogAsync(EditorDialog* dialog) override { ShowInWindow(owner_, dialog); }

private:
    // Not owned. The fixture passes its panel here, so no dialog may be shown through this host
    // once the panel is gone.
    QWidget* owner_;
};

// Holds one panel on one view model for each test. Cards are addressed by id through Button, menu
// entries by object name through Trigger, and dialogs are picked up afterwards with OpenPrompt or
// OpenView.
class BrushLibraryPanelTest : public test::ToolsViewModelTest {
protected:
    // The order matters: the Qt application must exist before any widget, and the library is
    // loaded from the temporary path before the panel is built on it. The dialog host comes last
    // because it needs both the view model and a window owner.
    void SetUp() override {
        QtTestApplication::Ensure();
        I18nService::Instance().Initialize("en");
        vm_ = MakeViewModel();
        vm_->Features().Brushes().SetLibraryStorage(std::make_unique<BrushLibraryStorage>(LibraryPath()));
        vm_->Features().Brushes().LoadBrushLibrary();
        panel_ =
            std::make_unique<BrushesPanel>(*vm_, vm_->Features().BrushFeature(), vm_->Features().ToolSettingsFeature());
        panel_->resize(260, 700);
        panel_->show();
        host_ = std::make_unique<WindowDialogHost>(panel_.get());
        dialogs_ = std::make_unique<QtBrushDialogHost>(vm_->Features().Brushes(), *vm_, *host_, nullptr);
    }
    void TearDown() override {
        // Renders still running finish before the dispatcher goes.
        if (const auto& cache = vm_->Features().Brushes().PreviewCache())
            ui_.RunUntil([&] { return cache->InFlightCount() == 0; });
        // The dialog host holds references to the view model and to host_, so it goes first, while
        // both still exist. The panel follows, and the view model outlives them as a member.
        dialogs_.reset();
        panel_.reset();
        // The language service is one shared instance, so it is put back to English for whichever
        // test runs next.
        I18nService::Instance().Initialize("en");
    }
    fs::path LibraryPath() const { return folder_.Path() / "brush_library.json"; }

    // The open name prompt, after the events that show it.
    static BrushNameDialogView* OpenPrompt() {
        QCoreApplication::processEvents();
        // Closed dialogs may linger as hidden top-level widgets, so a view counts as open only
        // when its window is visible. A null result is how the tests confirm that a prompt has
        // closed.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* view = top->findChild<BrushNameDialogView*>(); view && top->isVisible()) return view;
        return nullptr;
    }
    // The same search as OpenPrompt for a view of any type, used here for the delete question.
    template <typename View>
    static View* OpenView() {
        QCoreApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* view = top->findChild<View*>(); view && top->isVisible()) return view;
        return nullptr;
    }
    static void Type(BrushNameDialogView* view, const QString& text) {
        // Selecting everything first makes the typed text replace the suggested name instead of
        // being added to it.
        view->nameBox()->selectAll();
        QTest::keyClicks(view->nameBox(), text);
    }
    // Looks cards up by id, which stays the same through renames and language changes, unlike the
    // text on the button. It searches the shown cards only, so a deleted or filtered-out card
    // gives null.
    QToolButton* Button(const std::string& id) const {
        for (QToolButton* b : panel_->cardButtons())
            if (b->objectName() == QString::fromStdString(id)) return b;
        return nullptr;
    }
    // Returns the names in panel order, so comparing the list checks the sorting as well as the
    // filter.
    std::vector<QString> ShownNames() const {
        std::vector<QString> names;
        for (QToolButton* b : panel_->cardButtons()) names.push_back(b->text());
        return names;
    }
    // A failed ASSERT here leaves only this helper, not the calling test. The menu is destroyed on
    // return, so callers must not keep its actions; a dialog the action opens is looked up
    // separately.
    void Trigger(QToolButton* button, const char* action) {
        std::unique_ptr<QMenu> menu = panel_->cardMenu(button);
        ASSERT_TRUE(menu);
        auto* item = menu->findChild<QAction*>(QString::fromUtf8(action));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
    }

    // Declared first and therefore destroyed last of these members, so the folder is still there
    // while the view model and the panel go away.
    test::TempFolder folder_;
    std::unique_ptr<MainViewModel> vm_;
    std::unique_ptr<BrushesPanel> panel_;
    std::unique_ptr<WindowDialogHost> host_;
    std::unique_ptr<QtBrushDialogHost> dialogs_;
};

TEST_F(BrushLibraryPanelTest, SavingTheCurrentBrushThroughThePromptWritesTheLibraryAndShowsTheCard) {
    auto engine = OpenDocument(*vm_);
    vm_->Features().BrushFeature().SetBrushStyle(BrushStyle::Charcoal);
    vm_->Features().BrushFeature().SetStrokeSize(64.0f);
    QTest::mouseClick(panel_->saveButton(), Qt::LeftButton);
    BrushNameDialogView* prompt = OpenPrompt();
    ASSERT_NE(prompt, nullptr);
    // The suggestion is built from the current style, here Charcoal, with a number after it. It
    // comes up selected, so the user can type over it at once.
    EXPECT_EQ(prompt->nameBox()->text(), "My Charcoal 1");
    EXPECT_EQ(prompt->nameBox()->selectedText(), "My Charcoal 1");
    EXPECT_EQ(prompt->window()->windowTitle(), "Save Brush");

    // Pen is the name of a built-in card, so custom brushes may not take it either.
    Type(prompt, QStringLiteral("Pen"));
    QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    // Comparing the pointer shows that this is the same prompt still waiting, not a new one opened
    // after a refusal.
    ASSERT_EQ(OpenPrompt(), prompt) << "a taken name keeps the prompt open";
    EXPECT_TRUE(prompt->errorText()->isVisible());
    EXPECT_EQ(prompt->errorText()->text(), "That name is already used by another brush.");
    // The spaces around the name are dropped before saving: every check below expects plain
    // "Smoky". Return accepts the prompt just as the OK button does.
    Type(prompt, QStringLiteral("  Smoky  "));
    QTest::keyClick(prompt->nameBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenPrompt(), nullptr);

    EXPECT_EQ(vm_->StatusMessage(), "Saved brush 'Smoky'");
    const auto saved = BrushLibraryStorage(LibraryPath()).Load();
    ASSERT_EQ(saved.CustomBrushes.size(), 1u);
    EXPECT_EQ(saved.CustomBrushes[0].DisplayName, "Smoky");
    EXPECT_EQ(saved.CustomBrushes[0].Tip->Size, 64.0f);
    EXPECT_EQ(saved.CustomBrushes[0].Tip->Style, BrushStyle::Charcoal);
    // The id is made during the save, so it is read back from the file to find the card.
    QToolButton* card = Button(saved.CustomBrushes[0].Id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(), "Smoky");

    // Picking the new card paints with what was saved.
    vm_->Features().BrushFeature().SetBrushStyle(BrushStyle::Round);
    // Style and size are moved away from the saved values first. Otherwise the engine would still
    // hold Charcoal at 64 and the checks would pass even if the click did nothing.
    vm_->Features().BrushFeature().SetStrokeSize(5.0f);
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(MutableEngine(engine).Painting().GetBrushTip().Size, 64.0f);
    EXPECT_EQ(MutableEngine(engine).Painting().GetBrushTip().Style, BrushStyle::Charcoal);
}

TEST_F(BrushLibraryPanelTest, TheSaveButtonRunsTheSaveCurrentBrushCommand) {
    ICommand* save = vm_->FindCommand("SaveCurrentBrushAsCommand");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(panel_->saveButton()->isEnabled());
    QTest::mouseClick(panel_->saveButton(), Qt::LeftButton);
    BrushNameDialogView* prompt = OpenPrompt();
    ASSERT_NE(prompt, nullptr);
    // One run at a time, whether started by the button or by name.
    EXPECT_FALSE(save->CanExecute({}));
    EXPECT_FALSE(panel_->saveButton()->isEnabled());
    // Cancelling must end the run too, or the command and the button would stay disabled for the
    // rest of the session.
    QTest::keyClick(prompt, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenPrompt(), nullptr);
    EXPECT_TRUE(save->CanExecute({}));
    EXPECT_TRUE(panel_->saveButton()->isEnabled());

    // Execute returns while the prompt is still open, which lets the test go on and answer it.
    // Starting by name must disable the button just as a click does.
    save->Execute({});
    prompt = OpenPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(panel_->saveButton()->isEnabled());
    Type(prompt, QStringLiteral("Named"));
    QTest::keyClick(prompt->nameBox(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(vm_->StatusMessage(), "Saved brush 'Named'");
    EXPECT_TRUE(panel_->saveButton()->isEnabled());
}

TEST_F(BrushLibraryPanelTest, SearchAndCategoryNarrowTheCardsShown) {
    BrushLibraryStorage::LibraryData data;
    BrushLibraryStorage::CustomBrushData mine;
    mine.Id = "custom-m";
    mine.DisplayName = mine.Title = "Mine";
    data.CustomBrushes.push_back(mine);
    BrushLibraryStorage(LibraryPath()).Save(data);
    vm_->Features().Brushes().ReloadBrushLibrary();
    // The 62 built-in cards and the one custom brush just written to the file.
    ASSERT_EQ(panel_->cardButtons().size(), 63u);

    // The search ignores case and outer spaces and matches anywhere in the name, so " ROUND "
    // finds both "Hard Round" and "Round Fan".
    QTest::keyClicks(panel_->searchBox(), QStringLiteral(" ROUND "));
    EXPECT_EQ(ShownNames(), (std::vector<QString>{"Round", "Hard Round", "Soft Round", "Round Fan"}));
    // Cleared so that the category filters alone; "Mine" does not contain "round" and would
    // otherwise stay hidden.
    panel_->searchBox()->clear();
    // The entry is found by its data, which does not depend on the language, rather than by the
    // text shown.
    panel_->categoryBox()->setCurrentIndex(panel_->categoryBox()->findData(QStringLiteral("Custom")));
    EXPECT_EQ(ShownNames(), (std::vector<QString>{"Mine"}));
    EXPECT_EQ(panel_->categoryBox()->currentText(), "Custom");
    EXPECT_TRUE(Button("custom-m")->isVisible());

    // The panel already exists when the language changes, so the following checks show that it
    // translates its texts in place.
    const test::ScopedLanguage language("de");
    EXPECT_EQ(panel_->categoryBox()->currentText(), "Eigene");
    EXPECT_EQ(panel_->saveButton()->text(),
              QString::fromStdString(I18nService::Instance().GetString("Ui.SaveCurrentAsBrush")));
    // The comparison above would also hold if the lookup fell back to English, so this makes sure
    // the text really differs.
    EXPECT_NE(panel_->saveButton()->text(), "Save current as brush");
}

// A card is found by the name its tile shows in the user's language, and
// still by its English one.
TEST_F(BrushLibraryPanelTest, SearchFindsCardsByTheirNamesInTheUsersLanguage) {
    const test::ScopedLanguage language("tr");
    QTest::keyClicks(panel_->searchBox(), QStringLiteral("Wet"));
    const std::vector<QString> wet = ShownNames();
    // Fixes the count before the list is used as the expected value; two empty lists would
    // otherwise compare equal.
    ASSERT_EQ(wet.size(), 2u) << "Wet Paint and Wet Edge";
    panel_->searchBox()->clear();
    QTest::keyClicks(panel_->searchBox(), QStringLiteral(" islak "));
    EXPECT_EQ(ShownNames(), wet);
}

TEST_F(BrushLibraryPanelTest, TheCardMenuPinsRenamesMovesAndDeletes) {
    BrushLibraryStorage::LibraryData data;
    for (const char* name : {"One", "Two"}) {
        BrushLibraryStorage::CustomBrushData entry;
        entry.Id = std::string("custom-") + name;
        entry.DisplayName = entry.Title = name;
        data.CustomBrushes.push_back(entry);
    }
    BrushLibraryStorage(LibraryPath()).Save(data);
    vm_->Features().Brushes().ReloadBrushLibrary();

    // Built-in cards can only be pinned.
    std::unique_ptr<QMenu> penMenu = panel_->cardMenu(Button("Pen"));
    EXPECT_TRUE(penMenu->findChild<QAction*>(QStringLiteral("PinCard"))->isEnabled());
    for (const char* name : {"RenameCard", "UpdateCard", "DeleteCard", "MoveCardUp"})
        EXPECT_FALSE(penMenu->findChild<QAction*>(QString::fromUtf8(name))->isEnabled()) << name;

    Trigger(Button("custom-Two"), "PinCard");
    // Pinning moves a card to the front: custom-Two now stands before all the built-in cards.
    EXPECT_EQ(panel_->cardButtons().front()->objectName(), "custom-Two");
    EXPECT_EQ(panel_->cardMenu(Button("custom-Two"))->findChild<QAction*>(QStringLiteral("PinCard"))->text(), "Unpin");
    EXPECT_EQ(BrushLibraryStorage(LibraryPath()).Load().PinnedIds, (std::vector<std::string>{"custom-Two"}));

    Trigger(Button("custom-One"), "RenameCard");
    BrushNameDialogView* prompt = OpenPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->nameBox()->text(), "One");
    // Escape leaves the name alone and frees the rename command, so the same entry can be run
    // again straight away.
    QTest::keyClick(prompt, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenPrompt(), nullptr);
    Trigger(Button("custom-One"), "RenameCard");
    prompt = OpenPrompt();
    ASSERT_NE(prompt, nullptr);
    Type(prompt, QStringLiteral("Uno"));
    QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The card is still found under "custom-One": a rename changes the shown name and leaves the
    // id as it was.
    EXPECT_EQ(Button("custom-One")->text(), "Uno");

    // The pin already puts Two first in the panel, so the move is checked in the stored order,
    // which goes from One, Two to Two, One.
    Trigger(Button("custom-Two"), "MoveCardUp");
    auto stored = BrushLibraryStorage(LibraryPath()).Load();
    ASSERT_EQ(stored.CustomBrushes.size(), 2u);
    EXPECT_EQ(stored.CustomBrushes[0].Id, "custom-Two");
    EXPECT_EQ(stored.CustomBrushes[1].DisplayName, "Uno");

    // Delete asks first: No keeps the brush, Yes removes it with its pin.
    EXPECT_FALSE(panel_->cardMenu(Button("custom-Two"))
                     ->findChild<QAction*>(QStringLiteral("RestoreDeletedBrush"))
                     ->isEnabled());
    // "No" has to come first, because the second pass needs the card to be there still to open its
    // menu.
    for (const char* answer : {"NoButton", "YesButton"}) {
        Trigger(Button("custom-Two"), "DeleteCard");
        ConfirmRemoveView* question = OpenView<ConfirmRemoveView>();
        ASSERT_NE(question, nullptr) << answer;
        EXPECT_EQ(question->window()->windowTitle(), "Delete Brush");
        EXPECT_TRUE(question->Message().startsWith("Delete the brush 'Two'?")) << question->Message().toStdString();
        QTest::mouseClick(question->findChild<QPushButton*>(QString::fromUtf8(answer)), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(OpenView<ConfirmRemoveView>(), nullptr);
    }
    EXPECT_EQ(Button("custom-Two"), nullptr);
    EXPECT_EQ(vm_->StatusMessage(), "Deleted brush 'Two'");
    stored = BrushLibraryStorage(LibraryPath()).Load();
    ASSERT_EQ(stored.CustomBrushes.size(), 1u);
    EXPECT_TRUE(stored.PinnedIds.empty());
    // Back to 62 built-in cards plus one custom brush, now that only custom-One is left.
    EXPECT_EQ(panel_->cardButtons().size(), 63u);

    // The card menu puts it back, first in the library and pinned again.
    Trigger(Button("custom-One"), "RestoreDeletedBrush");
    // The entry was run from the menu of custom-One, since the deleted brush has no card. It
    // restores the last deleted brush, not the card it was opened on.
    EXPECT_EQ(vm_->StatusMessage(), "Restored brush 'Two'");
    ASSERT_NE(Button("custom-Two"), nullptr);
    EXPECT_EQ(panel_->cardButtons().front()->objectName(), "custom-Two");
    stored = BrushLibraryStorage(LibraryPath()).Load();
    ASSERT_EQ(stored.CustomBrushes.size(), 2u);
    EXPECT_EQ(stored.CustomBrushes[0].Id, "custom-Two");
    EXPECT_EQ(stored.PinnedIds, (std::vector<std::string>{"custom-Two"}));
    // The restore used up the one deletion there was, so the entry is disabled again.
    EXPECT_FALSE(panel_->cardMenu(Button("custom-Two"))
                     ->findChild<QAction*>(QStringLiteral("RestoreDeletedBrush"))
                     ->isEnabled());
}

TEST_F(BrushLibraryPanelTest, CardsAndTheCurrentBrushShowTheirEngineRenderedPreviews) {
    BrushCardsViewModel& brushes = vm_->Features().Brushes();
    const std::shared_ptr<BrushPreviewCache>& cache = brushes.PreviewCache();
    ASSERT_NE(cache, nullptr);
    // An in-flight count of zero could also mean that nothing has started yet, so the wait asks
    // for the pictures themselves as well.
    ASSERT_TRUE(ui_.RunUntil([&] {
        return cache->InFlightCount() == 0 && brushes.SelectedBrushPreview() &&
               std::all_of(brushes.BrushCards().begin(), brushes.BrushCards().end(),
                           [](const auto& card) { return card->Preview() && card->TipThumbnail(); });
    }));
    const int64_t rendered = cache->RenderCount();
    // Each of the 62 cards takes two renders, a stroke and a tip, and the current brush takes one:
    // 62 * 2 + 1 = 125.
    EXPECT_EQ(rendered, 62 * 2 + 1);
    QCoreApplication::processEvents();
    for (QToolButton* button : panel_->cardButtons())
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    EXPECT_FALSE(panel_->brushPreview()->pixmap().isNull());

    // The card's picture is the engine's stroke for the card.
    const auto& pencil = *std::find_if(brushes.BrushCards().begin(), brushes.BrushCards().end(),
                                       [](const auto& c) { return c->Id() == "Pencil"; });
    const auto& item = *pencil->Item();
    // Renders the stroke directly with the card's own style, scales and parameters and the current
    // colour at 46 by 24, then compares the pixels exactly. A difference in any of these inputs
    // could make the images differ.
    EXPECT_EQ(pencil->Preview()->Rgba,
              BrushPreviewCache::RenderRgba(
                  item.Style(), vm_->Features().ColorsFeature().BrushColor(), 46, 24,
                  BrushPreviewCache::EffectivePreview::From(item.Style(), item.HardnessScale(), item.SizeScale(),
                                                            item.Parameters().get())));

    // A settings change renders the current brush again; the cards stay cached.
    const BrushPreviewImagePtr before = brushes.SelectedBrushPreview();
    vm_->Features().BrushFeature().SetBrushHardness(5.0);
    ASSERT_TRUE(ui_.RunUntil([&] { return brushes.SelectedBrushPreview() != before; }));
    // One more render makes 126. If the cards were drawn again as well, the count would rise far
    // beyond that.
    EXPECT_EQ(cache->RenderCount(), rendered + 1);
    // Picking a card (a dozen settings at once) renders the current brush once.
    QTest::mouseClick(Button("Pencil"), Qt::LeftButton);
    // Lets the queued refresh start first; without it the in-flight count could be zero before the
    // render has begun, and the wait would end too early.
    ui_.RunPending();
    ASSERT_TRUE(ui_.RunUntil([&] { return cache->InFlightCount() == 0; }));
    EXPECT_EQ(cache->RenderCount(), rendered + 2);
}

TEST_F(BrushLibraryPanelTest, TheLayoutSwitchShowsOneHostWithTheSameFilteredCardsAsRows) {
    // "10 px" is a variation of the default brush; pinned, it leads the list.
    const auto& cards = vm_->Features().Brushes().BrushCards();
    const auto small = std::find_if(cards.begin(), cards.end(), [](const auto& c) { return c->Id() == "10 px"; });
    ASSERT_NE(small, cards.end());
    ASSERT_TRUE((*small)->IsVariation());
    (*small)->TogglePinCommand().Execute({});

    EXPECT_TRUE(panel_->gridHost()->isVisible());
    EXPECT_FALSE(panel_->stackedHost()->isVisible());
    EXPECT_TRUE(panel_->cardRows().empty()) << "rows are built when the list is first shown";
    EXPECT_EQ(panel_->layoutToggle()->text(), "Grid");

    QTest::mouseClick(panel_->layoutToggle(), Qt::LeftButton);
    EXPECT_TRUE(vm_->Features().BrushFeature().BrushStackedLayout());
    EXPECT_FALSE(panel_->gridHost()->isVisible());
    EXPECT_TRUE(panel_->stackedHost()->isVisible());
    EXPECT_EQ(panel_->layoutToggle()->text(), "Stacked");
    // Asserted before the loop, which uses one index for both lists. Each row carries its card's
    // id with "Row" added, so "Pencil" becomes "PencilRow".
    ASSERT_EQ(panel_->cardRows().size(), panel_->cardButtons().size());
    for (size_t i = 0; i < panel_->cardRows().size(); ++i)
        EXPECT_EQ(panel_->cardRows()[i]->objectName(), panel_->cardButtons()[i]->objectName() + "Row");

    // The pinned variation leads, indented under its corner mark and starred.
    QPushButton* first = panel_->cardRows().front();
    EXPECT_EQ(first->objectName(), "10 pxRow");
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("BrushRowName"))->text(), QString::fromUtf8("└ ★ 10 px"));
    QPushButton* pen = panel_->findChild<QPushButton*>(QStringLiteral("PenRow"));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->findChild<QLabel*>(QStringLiteral("BrushRowName"))->text(), "Pen");
    EXPECT_EQ(pen->findChild<SvgIcon*>()->source().toStdString(),
              vm_->Features().Brushes().BrushCards().front()->IconSource());

    // The filter narrows both hosts alike; a row picks its brush and has the card's menu.
    QTest::keyClicks(panel_->searchBox(), QStringLiteral("pencil"));
    ASSERT_EQ(panel_->cardRows().size(), panel_->cardButtons().size());
    // Equal sizes would also hold for two empty lists, so the filter must leave at least one row.
    ASSERT_FALSE(panel_->cardRows().empty());
    QPushButton* pencil = panel_->findChild<QPushButton*>(QStringLiteral("PencilRow"));
    ASSERT_NE(pencil, nullptr);
    EXPECT_TRUE(pencil->isVisible());
    // A filtered-out row is hidden, not deleted: PenRow can still be found as a child of the
    // panel.
    EXPECT_FALSE(panel_->findChild<QPushButton*>(QStringLiteral("PenRow"))->isVisible());
    QTest::mouseClick(pencil, Qt::LeftButton);
    // The recent-tool snapshot records which preset was picked, so this shows that the row
    // selected the Pencil card itself and not just a brush with similar settings.
    EXPECT_EQ(
        std::get<BrushPayload>(*vm_->Features().ToolsFeature().Recent().CaptureRecentToolSnapshot().Payload).PresetId,
        std::optional<std::string>("Pencil"));
    EXPECT_TRUE(panel_->cardMenu(pencil));

    // Pictures arrive in the rows as the renders finish.
    const auto& cache = vm_->Features().Brushes().PreviewCache();
    ASSERT_TRUE(ui_.RunUntil([&] { return cache->InFlightCount() == 0; }));
    // The renders are finished, but the labels get their pictures through events that still have
    // to run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(pencil->findChild<QLabel*>(QStringLiteral("BrushRowPreview"))->pixmap().isNull());
    EXPECT_FALSE(pencil->findChild<QLabel*>(QStringLiteral("BrushRowTip"))->pixmap().isNull());

    const test::ScopedLanguage language("de");
    EXPECT_EQ(panel_->layoutToggle()->text(), QString::fromStdString(I18nService::Instance().GetString("Ui.Stacked")));
    // Set on the view model this time, not through the button, to show that the toggle and both
    // hosts follow the setting wherever it is changed.
    vm_->Features().BrushFeature().SetBrushStackedLayout(false);
    EXPECT_FALSE(panel_->layoutToggle()->isChecked());
    EXPECT_TRUE(panel_->gridHost()->isVisible());
    EXPECT_FALSE(panel_->stackedHost()->isVisible());
}

}  // namespace
}  // namespace zamo
