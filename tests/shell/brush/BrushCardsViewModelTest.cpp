/*
 * Drives the brush palette through a real view model and a library file in a temporary folder:
 * searching, pinning, saving, renaming, moving, updating and deleting cards. Start() builds a view
 * model over that file, so a second call in the same test plays a restart that knows only what the
 * first one wrote. A scripted dialog host, shared by the view models of a test, answers the
 * prompts and records what it was asked. The name dialog's own rules are tested at the end without
 * a view model.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "shell/brush/BrushCardsViewModel.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushNameDialogModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/TaskSource.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo::test {
namespace {

namespace fs = std::filesystem;

// Answers each name prompt with the next scripted entry (none cancels) and
// keeps the suggestion and the error shown.
class ScriptedBrushDialogs final : public IBrushDialogHost {
public:
    // Used up from the front, one entry for each prompt that is not held.
    std::vector<std::optional<std::string>> Answers;
    std::vector<std::string> Suggestions;
    std::vector<std::string> Errors;

    // With HoldNext, the next prompt stays open until the test answers it.
    bool HoldNext = false;
    // Keeps the model together with the source of the task, so that a test can fill in the name
    // and then finish the prompt itself.
    struct Open {
        std::shared_ptr<BrushNameDialogModel> Model;
        TaskSource<bool> Source;
    };
    std::optional<Open> Held;

    Task<bool> AskBrushName(std::shared_ptr<BrushNameDialogModel> model) override {
        // Recorded first, because the answer overwrites Name further down.
        Suggestions.push_back(model->Name);
        // The flag clears itself, so one prompt is held and the following ones go back to the
        // script. A held prompt takes no entry from Answers.
        if (HoldNext) {
            HoldNext = false;
            Held.emplace(Open{model, {}});
            return Held->Source.GetTask();
        }
        std::optional<std::string> answer = Answers.empty() ? std::nullopt : Answers.front();
        if (!Answers.empty()) Answers.erase(Answers.begin());
        if (answer) {
            model->Name = *answer;
            // A refused name is not asked for again: its error is noted and the prompt is
            // cancelled. Each scripted entry thus stands for one whole prompt.
            if (!model->Accept()) {
                Errors.push_back(model->ErrorKey);
                model->Cancel();
            }
        } else {
            model->Cancel();
        }
        return TaskSource<bool>::FromResult(model->Confirmed);
    }
    // Each delete question is answered with the next entry (none left: yes).
    std::vector<bool> DeleteAnswers;
    std::vector<std::string> DeleteQuestions;
    Task<bool> ConfirmDeleteBrush(std::string name) override {
        DeleteQuestions.push_back(name);
        // The answer is read before the entry is erased; with an empty list the short circuit
        // keeps front() from being called.
        const bool answer = DeleteAnswers.empty() || DeleteAnswers.front();
        if (!DeleteAnswers.empty()) DeleteAnswers.erase(DeleteAnswers.begin());
        return TaskSource<bool>::FromResult(answer);
    }
    int DynamicsShown = 0;
    Task<> ShowBrushDynamics(BrushDynamicsViewModel&) override {
        ++DynamicsShown;
        co_return;
    }
};

class BrushCardsViewModelTest : public ::testing::Test {
protected:
    // A view model over the library file in the test's folder.
    std::unique_ptr<MainViewModel> Start() {
        auto vm = std::make_unique<MainViewModel>(i18n_);
        // The storage has to be in place before LoadBrushLibrary(), since the load reads the
        // library from it.
        vm->Features().Brushes().SetLibraryStorage(std::make_unique<BrushLibraryStorage>(LibraryPath()));
        vm->Features().Brushes().SetDialogHost(&dialogs_);
        vm->Features().Brushes().LoadBrushLibrary();
        return vm;
    }
    // The file does not exist until a test writes it or a change is saved, so its absence shows
    // that nothing was stored.
    fs::path LibraryPath() const { return folder_.Path() / "brush_library.json"; }
    // Keeps the order of the cards, so comparing the names checks the sorting as well.
    static std::vector<std::string> Names(const std::vector<std::shared_ptr<BrushCardViewModel>>& cards) {
        std::vector<std::string> names;
        for (const auto& card : cards) names.push_back(card->DisplayName());
        return names;
    }
    // Finds a card by its exact name, or returns null. The pointer does not own the card, so the
    // tests look it up again after a change instead of holding on to it.
    static BrushCardViewModel* Card(MainViewModel& vm, std::string_view name) {
        for (const auto& card : vm.Features().Brushes().BrushCards())
            if (card->DisplayName() == name) return card.get();
        return nullptr;
    }

    void SetUp() override { i18n_.Initialize("en"); }

    ScopedMemoryStore store_;
    FakeEnvironment env_;
    // Built from env_, which therefore has to be declared before it. The view models take this
    // service and the address of dialogs_; as locals of the tests they are gone before the
    // fixture's members are.
    I18nService i18n_{env_, EmbeddedAssetSource::Instance()};
    TempFolder folder_;
    ScriptedBrushDialogs dialogs_;
};

TEST_F(BrushCardsViewModelTest, SearchAndCategoryFilterKeepPinnedCardsFirst) {
    auto vm = Start();
    BrushCardsViewModel& brushes = vm->Features().Brushes();
    // Without a library file the palette holds the 62 built-in cards. The counts in the other
    // tests build on this number, such as 63 after one saved brush.
    ASSERT_EQ(brushes.BrushCards().size(), 62u);
    EXPECT_EQ(brushes.FilteredBrushCards().size(), 62u);

    // The search ignores blanks at both ends and letter case.
    brushes.SetBrushSearchText("  ROUND  ");
    EXPECT_EQ(Names(brushes.FilteredBrushCards()),
              (std::vector<std::string>{"Round", "Hard Round", "Soft Round", "Round Fan"}));
    // Copies the shared pointer, so the card can still be compared after the lists have been
    // rebuilt.
    const auto last = brushes.BrushCards().back();
    last->TogglePinCommand().Execute({});
    EXPECT_EQ(brushes.FilteredBrushCards().front(), last);
    // The pinned card is shown although its name does not match the search: four hits and the pin
    // make 5.
    EXPECT_EQ(brushes.FilteredBrushCards().size(), 5u);

    brushes.SetBrushSearchText("");
    brushes.SetBrushCategoryFilter("Ink");
    EXPECT_EQ(Names(brushes.FilteredBrushCards()), (std::vector<std::string>{last->DisplayName(), "Ink", "Callig."}));
    brushes.SetBrushCategoryFilter("ink");  // categories compare exactly
    EXPECT_EQ(Names(brushes.FilteredBrushCards()), (std::vector<std::string>{last->DisplayName()}));

    // Once unpinned, the card returns to its old place at the end; pinning did not move it for
    // good.
    last->TogglePinCommand().Execute({});
    brushes.SetBrushCategoryFilter("All");
    EXPECT_EQ(brushes.FilteredBrushCards().back(), last);
}

TEST_F(BrushCardsViewModelTest, SaveAsAddsATrimmedCustomCardThatARestartFindsAgain) {
    auto vm = Start();
    // The command saves the brush as it is set at that moment, so style and size come first. The
    // style also appears in the suggested name.
    vm->Features().BrushFeature().SetBrushStyle(BrushStyle::SoftRound);
    vm->Features().BrushFeature().SetStrokeSize(55.0f);
    // "Soft Round" is the name of a built-in card and is refused; the second answer is stored
    // without its blanks.
    dialogs_.Answers = {std::string("Soft Round"), std::string("  Inky  ")};
    vm->Features().BrushFeature().SaveCurrentBrushAsCommand().Execute({});  // a taken name is refused
    EXPECT_EQ(dialogs_.Errors, (std::vector<std::string>{"Ui.BrushNameTaken"}));
    EXPECT_EQ(vm->Features().Brushes().BrushCards().size(), 62u);
    vm->Features().BrushFeature().SaveCurrentBrushAsCommand().Execute({});
    // The number in the suggestion stays at 1, because the refused attempt saved nothing.
    EXPECT_EQ(dialogs_.Suggestions, (std::vector<std::string>{"My SoftRound 1", "My SoftRound 1"}));
    EXPECT_EQ(vm->StatusMessage(), "Saved brush 'Inky'");

    // A reference into the first view model, which has to stay alive while the restarted one is
    // compared with it.
    const auto& entries = vm->Features().Brushes().CustomBrushes();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].DisplayName, "Inky");
    EXPECT_EQ(entries[0].Title, "Inky");
    // "custom-" has 7 characters and is followed by 32 hexadecimal digits. The digit check starts
    // at position 7, as the prefix holds letters outside that set.
    ASSERT_EQ(entries[0].Id.size(), 7u + 32u);
    EXPECT_TRUE(entries[0].Id.starts_with("custom-"));
    EXPECT_EQ(entries[0].Id.find_first_not_of("0123456789abcdef", 7), std::string::npos);
    EXPECT_EQ(entries[0].Tip->Size, 55.0f);
    EXPECT_EQ(entries[0].Tip->Style, BrushStyle::SoftRound);
    EXPECT_GT(entries[0].CreatedUnixMs, 1767225600000);

    auto restarted = Start();
    const auto& cards = restarted->Features().Brushes().BrushCards();
    ASSERT_EQ(cards.size(), 63u);
    // Custom cards come after the built-in ones, and the id is the same after a restart.
    EXPECT_EQ(cards.back()->Id(), entries[0].Id);
    EXPECT_TRUE(cards.back()->IsCustom());
    EXPECT_EQ(cards.back()->Description(),
              "A custom brush saved from the current brush settings. It paints with the parameters you captured and "
              "can be renamed, updated or deleted from the palette.");
    EXPECT_EQ(cards.back()->Item()->Parameters()->Size, 55.0f);
    // Picking it brings its settings back.
    restarted->Features().BrushFeature().SetStrokeSize(3.0f);
    // The stroke size was moved to 3 just before, so the 55 can only come from the card.
    cards.back()->SelectCommand().Execute({});
    EXPECT_EQ(restarted->Features().BrushFeature().StrokeSize(), 55.0f);
    EXPECT_EQ(restarted->Features().BrushFeature().BrushStyle(), BrushStyle::SoftRound);
}

TEST_F(BrushCardsViewModelTest, SaveCurrentAsBrushByNameIsTheBrushCommandAndRunsOnceAtATime) {
    auto vm = Start();
    ICommand* save = vm->FindCommand("SaveCurrentBrushAsCommand");
    ASSERT_NE(save, nullptr);
    // Compares addresses: the lookup by name and the brush's own accessor give one object. They
    // therefore share the running state, and a prompt opened through one blocks the other as well.
    EXPECT_EQ(save, &vm->Features().BrushFeature().SaveCurrentBrushAsCommand());
    dialogs_.HoldNext = true;
    save->Execute({});
    ASSERT_TRUE(dialogs_.Held);
    // While the name prompt is open the command cannot start again.
    EXPECT_FALSE(save->CanExecute({}));
    // Execute() must hold back by itself even when the caller ignores CanExecute(); the single
    // suggestion shows that no second prompt opened.
    save->Execute({});
    EXPECT_EQ(dialogs_.Suggestions.size(), 1u);

    // Does by hand what the dialog would do. The name must be accepted before the source is
    // completed, because the waiting command carries on from there with the model's result.
    dialogs_.Held->Model->Name = "Held";
    ASSERT_TRUE(dialogs_.Held->Model->Accept());
    dialogs_.Held->Source.SetResult(true);
    // No waiting is needed here: the command has finished by the time SetResult() returns.
    EXPECT_TRUE(save->CanExecute({}));
    EXPECT_EQ(vm->StatusMessage(), "Saved brush 'Held'");
    ASSERT_EQ(vm->Features().Brushes().CustomBrushes().size(), 1u);
    EXPECT_EQ(vm->Features().Brushes().CustomBrushes()[0].DisplayName, "Held");
}

TEST_F(BrushCardsViewModelTest, CancelBlankAndMissingHostChangeNothing) {
    auto vm = Start();
    // The first prompt is cancelled and leaves no error; the second gets only blanks and is
    // refused.
    dialogs_.Answers = {std::nullopt, std::string("   ")};
    vm->Features().BrushFeature().SaveCurrentBrushAsCommand().Execute({});
    vm->Features().BrushFeature().SaveCurrentBrushAsCommand().Execute({});
    EXPECT_EQ(dialogs_.Errors, (std::vector<std::string>{"Ui.BrushNameEmpty"}));
    EXPECT_EQ(vm->Features().Brushes().BrushCards().size(), 62u);
    EXPECT_FALSE(fs::exists(LibraryPath()));

    // Having no host is allowed: the command still runs and says in the status line why nothing
    // was saved.
    vm->Features().Brushes().SetDialogHost(nullptr);
    vm->Features().BrushFeature().SaveCurrentBrushAsCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Saving a brush needs a dialog host in this environment.");
    // Built-in cards cannot be renamed, updated or deleted.
    BrushCardViewModel* pen = Card(*vm, "Pen");
    ASSERT_NE(pen, nullptr);
    EXPECT_FALSE(pen->RenameCommand().CanExecute({}));
    EXPECT_FALSE(pen->DeleteCommand().CanExecute({}));
    // Run in spite of CanExecute() being false; the count must not change.
    pen->DeleteCommand().Execute({});
    EXPECT_EQ(vm->Features().Brushes().BrushCards().size(), 62u);
}

TEST_F(BrushCardsViewModelTest, PinsRenamesMovesAndDeletesArePersisted) {
    // Two proper custom entries and a third that takes the id of the built-in "Pen". 62 built-in
    // cards and two custom ones give the 64 below.
    WriteText(LibraryPath(), R"({"CustomBrushes": [
        {"Id": "custom-a", "DisplayName": "Alpha", "Title": "Alpha", "Style": 2},
        {"Id": "custom-b", "DisplayName": "Beta", "Title": "Beta", "Style": 3},
        {"Id": "Pen", "DisplayName": "Shadow"}], "PinnedIds": ["custom-b"]})");
    auto vm = Start();
    BrushCardsViewModel& brushes = vm->Features().Brushes();
    ASSERT_EQ(brushes.BrushCards().size(), 64u);  // no card for the entry that repeats a built-in id
    EXPECT_TRUE(Card(*vm, "Beta")->IsPinned());
    // A pin moves the card forward in the filtered list only; in BrushCards() it keeps its place
    // behind "Alpha".
    EXPECT_EQ(brushes.FilteredBrushCards().front()->Id(), "custom-b");

    Card(*vm, "Hard Round")->TogglePinCommand().Execute({});
    dialogs_.Answers = {std::string(" Gamma ")};
    Card(*vm, "Beta")->RenameCommand().Execute({});
    ASSERT_NE(Card(*vm, "Gamma"), nullptr);
    EXPECT_TRUE(Card(*vm, "Gamma")->IsPinned());
    EXPECT_EQ(brushes.BrushCards().back()->DisplayName(), "Gamma");  // kept its place
    // A step of -1 goes one place up, so "Gamma" now stands before "Alpha". After the restart that
    // is index 62, the first place behind the built-in cards, and "Alpha" is last.
    brushes.MoveCustomBrush(Card(*vm, "Gamma"), -1);
    brushes.MoveCustomBrush(Card(*vm, "Pen"), 1);  // built-in: nothing

    auto restarted = Start();
    EXPECT_EQ(Names(restarted->Features().Brushes().BrushCards()).back(), "Alpha");
    EXPECT_EQ(restarted->Features().Brushes().BrushCards()[62]->DisplayName(), "Gamma");
    // A built-in card has no entry in the library, yet its pin is stored there and comes back.
    EXPECT_TRUE(Card(*restarted, "Hard Round")->IsPinned());
    EXPECT_TRUE(Card(*restarted, "Gamma")->IsPinned());
    // The entry without a card is still written back.
    EXPECT_NE(ReadText(LibraryPath()).find("\"Shadow\""), std::string::npos);

    // DeleteAnswers is empty, so the host says yes to the question. One of 64 cards goes, which
    // leaves 63.
    Card(*restarted, "Gamma")->DeleteCommand().Execute({});
    EXPECT_EQ(restarted->StatusMessage(), "Deleted brush 'Gamma'");
    const std::string text = ReadText(LibraryPath());
    EXPECT_EQ(text.find("custom-b"), std::string::npos);  // neither entry nor pin
    EXPECT_NE(text.find("\"Hard Round\""), std::string::npos);
    EXPECT_EQ(restarted->Features().Brushes().BrushCards().size(), 63u);
}

TEST_F(BrushCardsViewModelTest, UpdateKeepsTheStoredSectionsAndFlagsTheCurrentCardDoesNotCarry) {
    // The library is written to disk before the view model starts, with sections and flags that
    // the brush picked later does not have.
    BrushLibraryStorage::LibraryData data;
    BrushLibraryStorage::CustomBrushData entry;
    entry.Id = "custom-u";
    entry.DisplayName = entry.Title = "Stored";
    // A newly made entry already has a tip, so it can be filled in without creating one.
    BrushTip& stored = *entry.Tip;
    DualBrushSettings dual;
    dual.Enabled = true;
    dual.Size = 77.0f;
    stored.DualBrush = std::make_shared<DualBrushSettings>(dual);
    stored.Noise = true;
    stored.WetEdges = true;
    data.CustomBrushes.push_back(entry);
    BrushLibraryStorage(LibraryPath()).Save(data);

    auto vm = Start();
    // A card with a scattering section of its own, no dual brush, no noise.
    auto params = std::make_shared<BrushCardParameters>();
    BrushScattering scattering;
    scattering.Enabled = true;
    scattering.Count = 5;
    params->Scattering = std::make_shared<BrushScattering>(scattering);
    // Picking this card makes it the current brush. The size set afterwards replaces the card's
    // own and is what the update has to store.
    vm->Features().BrushFeature().SelectBrushCard(
        std::make_shared<BrushCardItem>(BrushStyle::Pencil, "Tmp", "Tmp", "", 1.0f, 1.0f, params));
    vm->Features().BrushFeature().SetStrokeSize(12.0f);
    // The update merges two sources: style, size and scattering come from the current brush, while
    // the dual brush, noise and wet edges stay as stored because the current card says nothing
    // about them.
    Card(*vm, "Stored")->UpdateCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Updated brush 'Stored'");

    // Read through a storage of its own, so the check sees the file and not what the view model
    // holds in memory.
    const auto reread = BrushLibraryStorage(LibraryPath()).Load();
    const BrushTip& tip = *reread.CustomBrushes.at(0).Tip;
    EXPECT_EQ(reread.CustomBrushes[0].Style, BrushStyle::Pencil);
    EXPECT_EQ(tip.Size, 12.0f);
    ASSERT_TRUE(tip.DualBrush);
    EXPECT_EQ(tip.DualBrush->Size, 77.0f);
    ASSERT_TRUE(tip.Scattering);
    EXPECT_EQ(tip.Scattering->Count, 5);
    EXPECT_TRUE(tip.Noise);
    EXPECT_TRUE(tip.WetEdges);
    // The card in the running session has to carry the new section too, not just the file.
    EXPECT_EQ(Card(*vm, "Stored")->Item()->Parameters()->Scattering->Count, 5);
}

// Update with current settings: picking the card again gives the brush as it
// was updated, in this session as after a restart. The card kept the settings
// it was saved with until the next start, so the brush it gave back was the
// one before the update the status had just reported.
TEST_F(BrushCardsViewModelTest, AnUpdatedBrushIsPickedAsUpdatedBeforeARestartAsAfterIt) {
    auto vm = Start();
    BrushViewModel& brush = vm->Features().BrushFeature();
    brush.SetBrushStyle(BrushStyle::SoftRound);
    brush.SetStrokeSize(55.0f);
    brush.SetBrushHardness(40.0);
    dialogs_.Answers = {std::string("Inky")};
    brush.SaveCurrentBrushAsCommand().Execute({});
    ASSERT_NE(Card(*vm, "Inky"), nullptr);

    // All three values differ from the saved ones, so any setting that was not updated would show.
    brush.SetBrushStyle(BrushStyle::Pencil);
    brush.SetStrokeSize(12.0f);
    brush.SetBrushHardness(90.0);
    Card(*vm, "Inky")->UpdateCommand().Execute({});
    EXPECT_EQ(vm->StatusMessage(), "Updated brush 'Inky'");

    // Changes the size and picks another card first, so the values read at the end must come from
    // picking "Inky" again.
    const auto picked = [&](MainViewModel& m) {
        m.Features().BrushFeature().SetStrokeSize(3.0f);
        Card(m, "Pen")->SelectCommand().Execute({});
        Card(m, "Inky")->SelectCommand().Execute({});
        const BrushViewModel& b = m.Features().BrushFeature();
        return std::tuple{b.BrushStyle(), b.StrokeSize(), b.BrushHardness()};
    };
    EXPECT_EQ(picked(*vm), std::tuple(BrushStyle::Pencil, 12.0f, 90.0));
    auto restarted = Start();
    EXPECT_EQ(picked(*restarted), std::tuple(BrushStyle::Pencil, 12.0f, 90.0));
    EXPECT_EQ(Card(*vm, "Inky")->Item()->Style(), BrushStyle::Pencil);
}

// A brush saved or updated with its time dynamics on gives them back when
// it is picked, in this session as after a restart; the card left them off,
// so the saved brush painted without its size fade and angle swing.
TEST_F(BrushCardsViewModelTest, ACustomBrushGivesItsTimeDynamicsBack) {
    using Time = std::tuple<bool, double, double, double, double>;
    // The tuple's order is the on/off switch, size at start and end, then angle at start and end.
    // The lambda below reads the values back in the same order.
    const auto set = [](BrushViewModel& b, const Time& t) {
        b.SetTimeDynamics(std::get<0>(t));
        b.SetTimeSizeStart(std::get<1>(t));
        b.SetTimeSizeEnd(std::get<2>(t));
        b.SetTimeAngleStart(std::get<3>(t));
        b.SetTimeAngleEnd(std::get<4>(t));
    };
    // Picks "Pen" first, which switches the time dynamics off. Whatever is on after that was
    // brought back by the "Fading" card.
    const auto picked = [](MainViewModel& m) {
        BrushViewModel& b = m.Features().BrushFeature();
        Card(m, "Pen")->SelectCommand().Execute({});
        EXPECT_FALSE(b.TimeDynamics()) << "a built-in card has none";
        Card(m, "Fading")->SelectCommand().Execute({});
        return Time{b.TimeDynamics(), b.TimeSizeStart(), b.TimeSizeEnd(), b.TimeAngleStart(), b.TimeAngleEnd()};
    };
    auto vm = Start();
    BrushViewModel& brush = vm->Features().BrushFeature();
    // The four numbers are all different, so two swapped fields could not go unnoticed.
    const Time saved{true, 0.25, 1.5, 30.0, 90.0};
    set(brush, saved);
    dialogs_.Answers = {std::string("Fading")};
    brush.SaveCurrentBrushAsCommand().Execute({});
    ASSERT_NE(Card(*vm, "Fading"), nullptr);
    EXPECT_EQ(picked(*vm), saved);
    // The view model made by Start() lives until the end of this statement, long enough for
    // picked() to return its values as a copy.
    EXPECT_EQ(picked(*Start()), saved);

    // Both ranges now run downwards, from 2.0 to 0.0 and from 180 to 45: start and end must be
    // kept as given and not put in order.
    const Time updated{true, 2.0, 0.0, 180.0, 45.0};
    set(brush, updated);
    Card(*vm, "Fading")->UpdateCommand().Execute({});
    EXPECT_EQ(picked(*vm), updated);
    EXPECT_EQ(picked(*Start()), updated);

    set(brush, {false, 1.0, 1.0, 0.0, 0.0});
    Card(*vm, "Fading")->UpdateCommand().Execute({});
    // Compares the switch alone, after a restart. An update has to store "off" as well, instead of
    // keeping the "on" from before.
    EXPECT_FALSE(std::get<0>(picked(*Start()))) << "switched off stays off";
}

TEST_F(BrushCardsViewModelTest, AFailedSaveIsReportedAndTheChangeStaysInTheSession) {
    // Start() is not used, as it would set up a library path that can be written.
    auto vm = std::make_unique<MainViewModel>(i18n_);
    // The library's folder is a file, so it cannot be created.
    WriteText(folder_.Path() / "blocked", "");
    vm->Features().Brushes().SetLibraryStorage(
        std::make_unique<BrushLibraryStorage>(folder_.Path() / "blocked" / "lib.json"));
    // Loading from a place that cannot exist still leaves the built-in cards, which the next step
    // relies on.
    vm->Features().Brushes().LoadBrushLibrary();
    Card(*vm, "Pen")->TogglePinCommand().Execute({});
    // Only the beginning is compared; the reason that follows may differ between systems.
    EXPECT_TRUE(vm->StatusMessage().starts_with("Could not save the brush library: ")) << vm->StatusMessage();
    // The pin is not taken back when the save fails, so the user can go on working with it.
    EXPECT_TRUE(Card(*vm, "Pen")->IsPinned());
}

TEST(BrushNameDialogModelTest, NamesAreTrimmedBoundedAndUniqueUnlessRenaming) {
    // 24 characters of two UTF-16 units each make 48, the longest name allowed. The same text has
    // 24 code points and 96 bytes, so this case tells which unit the limit counts.
    const std::string astral48 = [] {
        std::string s;
        for (int i = 0; i < 24; ++i) s += "\xF0\x9F\x8E\xA8";  // U+1F3A8, two UTF-16 units
        return s;
    }();
    struct Case {
        std::string entry;
        bool allowExisting;
        std::optional<std::string> result;
        std::string error;
    };
    // 48 letters pass and 49 do not. "Soft" is taken unless existing names are allowed, while
    // "soft" is free because names are compared with their case.
    const Case cases[] = {
        {"  Ink  ", false, "Ink", ""},
        {"", false, std::nullopt, "Ui.BrushNameEmpty"},
        {"    ", false, std::nullopt, "Ui.BrushNameEmpty"},
        {std::string(49, 'a'), false, std::nullopt, "Ui.BrushNameTooLong"},
        {std::string(48, 'a'), false, std::string(48, 'a'), ""},
        {astral48, false, astral48, ""},
        {astral48 + "a", false, std::nullopt, "Ui.BrushNameTooLong"},
        {"Soft", false, std::nullopt, "Ui.BrushNameTaken"},
        {"Soft", true, "Soft", ""},
        {"soft", false, "soft", ""},
    };
    for (const Case& c : cases) {
        // A fresh model for each case, so no error or result carries over. It starts out with the
        // suggestion as its name.
        BrushNameDialogModel model("suggested", {"Soft", "Pen"}, c.allowExisting);
        EXPECT_EQ(model.Name, "suggested");
        model.Name = c.entry;
        EXPECT_EQ(model.Accept(), c.result.has_value()) << c.entry;
        // Result holds the trimmed name, for example "Ink" for "  Ink  ", and stays empty when the
        // entry is refused.
        EXPECT_EQ(model.Result, c.result) << c.entry;
        EXPECT_EQ(model.Confirmed, c.result.has_value());
        EXPECT_EQ(model.ErrorKey, c.error) << c.entry;
    }
    BrushNameDialogModel cancelled("x", {}, false);
    cancelled.Name = "";
    // Refused because the name is empty, which sets the error that the later Cancel() must leave
    // in place.
    cancelled.Accept();
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.Confirmed);
    EXPECT_FALSE(cancelled.Result);
    EXPECT_EQ(cancelled.ErrorKey, "Ui.BrushNameEmpty");  // the message stays shown
}

}  // namespace
}  // namespace zamo::test
