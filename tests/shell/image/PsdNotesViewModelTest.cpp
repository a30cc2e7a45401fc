/*
 * Covers document notes at three levels: a single note's derived texts, the list with its
 * selection and commands, and the dialog command that stores the result in the document. Load
 * fills the list from a record, edits act on the selected note, and OK puts an export into Result,
 * which Cancel leaves empty. The last test scripts the dialog's answers through a fake dialog host
 * and follows the stored notes through history, undo and redo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/image/ImageViewModel.h"
#include "shell/image/PsdNotesViewModel.h"
#include "shell/startup/ScriptedApplicationDialogs.h"
#include "shell/tools/MainViewModelToolsTestSupport.h"

namespace zamo {
namespace {

// Returns the names raised while change runs, in order. The subscription ends with the function,
// so no later change can reach the local vector.
std::vector<std::string> Heard(ObservableObject& source, const std::function<void()>& change) {
    std::vector<std::string> names;
    const ScopedSubscription heard(source.PropertyChanged, [&](std::string_view name) { names.emplace_back(name); });
    change();
    return names;
}

// Builds a note with a fixed y of 5 and a fixed time. The colour sits behind a shared pointer, so
// two notes could share one array; the export test checks that they do not.
PsdNote Note(double x, const std::string& author, const std::string& text, std::array<float, 3> color) {
    return PsdNote{x,   5, author, text, "2026-01-02 03:04:05", std::make_shared<const std::array<float, 3>>(color),
                   true};
}

TEST(PsdNotesViewModelTest, ANoteShowsItsSummarySnippetAndColourAndIgnoresTinyMoves) {
    PsdNoteItemViewModel note;
    EXPECT_EQ(note.Author(), "User");
    EXPECT_EQ(note.ColorHex(), "#FFE066");
    EXPECT_EQ(note.Snippet(), "(Empty note)");
    EXPECT_EQ(note.Summary(), "User (0, 0)");
    // 19 characters is the length of a date and time written the way Note writes it.
    EXPECT_EQ(note.Modified().size(), 19u);
    // A move of 0.0005 is within the tolerance and raises nothing. The move to 99.6 also raises
    // Summary, which shows the position rounded to 100.
    EXPECT_TRUE(Heard(note, [&] { note.SetX(0.0005); }).empty());
    EXPECT_EQ(Heard(note, [&] { note.SetX(99.6); }), (std::vector<std::string>{"X", "Summary"}));
    EXPECT_EQ(note.Summary(), "User (100, 0)");
    EXPECT_EQ(Heard(note, [&] { note.SetText("a\r\nb"); }), (std::vector<std::string>{"Text", "Summary", "Snippet"}));
    // Line breaks turn into spaces, the ends are trimmed, and what is longer than 32 characters is
    // cut there and given an ellipsis. Trimming comes before the length test: the last row has 34
    // characters, is trimmed to exactly 32 and gets no ellipsis. Text with nothing but white space
    // shows the placeholder.
    const struct {
        const char* Text;
        const char* Snippet;
    } snippets[] = {
        {"  \r\n \n", "(Empty note)"},
        {"line one\nline two", "line one line two"},
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901\u2026"},
        {" 01234567890123456789012345678901 ", "01234567890123456789012345678901"},
    };
    for (const auto& s : snippets) {
        note.SetText(s.Text);
        EXPECT_EQ(note.Snippet(), s.Snippet) << s.Text;
    }
    // Each component is clamped to 0..1, multiplied by 255 and cut: 0.5 gives 127.5, so 7F, and
    // 0.9 gives E5. NaN counts as 0. Missing components come from the default FFE066, so {0.5}
    // becomes 7FE066 and an empty colour is the default itself.
    const struct {
        std::vector<float> Color;
        const char* Hex;
    } colours[] = {
        {{0.5f}, "#7FE066"},
        {{NAN, 1.2f, 0.4f}, "#00FF66"},
        {{0.4f, 0.9f, 0.5f}, "#66E57F"},
        {{-1.0f, 0.0f, 1.0f}, "#0000FF"},
        {{}, "#FFE066"},
    };
    for (const auto& c : colours) {
        EXPECT_EQ(Heard(note, [&] { note.SetColor(c.Color); }), (std::vector<std::string>{"Color", "ColorHex"}));
        EXPECT_EQ(note.ColorHex(), c.Hex);
    }
}

TEST(PsdNotesViewModelTest, TheListAddsRemovesRecoloursAndClearsWithItsSummary) {
    PsdNotesViewModel list;
    EXPECT_EQ(list.NotesSummary(), "No annotations in document");
    EXPECT_FALSE(list.RemoveNoteCommand().CanExecute({}));
    EXPECT_FALSE(list.ClearAllNotesCommand().CanExecute({}));
    list.SetColorRedCommand().Execute({});  // nothing selected: nothing happens
    // Adding also selects the new note, so the names about the list come first and those about the
    // selection follow.
    const auto names = Heard(list, [&] { list.AddNoteCommand().Execute({}); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"TotalCount", "HasNotes", "NotesSummary", "SelectedNote", "HasSelection"}));
    ASSERT_EQ(list.TotalCount(), 1);
    EXPECT_EQ(list.SelectedNote(), list.Notes()[0]);
    // The command places its note at (100, 100) with the default author; AddNewNote takes both
    // from the caller.
    EXPECT_EQ(list.Notes()[0]->Summary(), "User (100, 100)");
    EXPECT_EQ(list.NotesSummary(), "1 annotation note");
    EXPECT_TRUE(list.RemoveNoteCommand().CanExecute({}));
    EXPECT_TRUE(list.ClearAllNotesCommand().CanExecute({}));

    list.AddNewNote(1, 2, "B", "second");
    list.AddNewNote(3, 4, "C", "third");
    EXPECT_EQ(list.NotesSummary(), "3 annotation notes");
    // The colour commands act on the selected note, so the middle one is selected before it is
    // turned blue.
    list.SetSelectedNote(list.Notes()[1]);
    list.SetColorBlueCommand().Execute({});
    EXPECT_EQ(list.Notes()[1]->ColorHex(), "#66B2FF");
    // Removing the middle note selects the first, not a neighbour.
    EXPECT_TRUE(list.RemoveSelectedNote());
    ASSERT_EQ(list.TotalCount(), 2);
    EXPECT_EQ(list.SelectedNote(), list.Notes()[0]);
    // The third note has moved up from index 2 to index 1.
    EXPECT_EQ(list.Notes()[1]->Author(), "C");
    list.ClearAllNotesCommand().Execute({});
    EXPECT_EQ(list.TotalCount(), 0);
    EXPECT_FALSE(list.HasSelection());
    // With nothing selected the call removes nothing and reports false.
    EXPECT_FALSE(list.RemoveSelectedNote());
}

TEST(PsdNotesViewModelTest, ExportAfterLoadGivesTheSameNotesAndBytesWithColoursOfItsOwn) {
    PsdNotesViewModel empty;
    // A null record stands for a document without notes, and exporting it gives no notes and no
    // Extra.
    empty.Load(nullptr);
    EXPECT_FALSE(empty.Export().Extra);
    EXPECT_TRUE(empty.Export().Notes.empty());

    PsdNotes record({Note(10, "Ann", "Fix the sky", {0.4f, 0.9f, 0.5f}), Note(20, "Bo", "", {1, 0.45f, 0.45f})});
    // Open and Extra are given values unlike those of a new note or an empty list, so losing them
    // between Load and Export would show.
    record.Notes[1].Open = false;
    record.Extra = std::vector<uint8_t>{1, 2, 3};
    PsdNotesViewModel list;
    list.Load(&record);
    EXPECT_EQ(list.SelectedNote(), list.Notes()[0]);
    const PsdNotes exported = list.Export();
    // True although the colour pointers differ, as checked below, so this comparison does not go
    // by pointer.
    EXPECT_TRUE(SameNoteContent(exported, record));
    EXPECT_EQ(exported.Extra, record.Extra);
    ASSERT_EQ(exported.Notes.size(), 2u);
    EXPECT_NE(exported.Notes[0].Color, record.Notes[0].Color) << "a copy, not the loaded array";
    // Load selected the first note, so this recolours the very note whose exported colour is
    // checked next. The export must keep its old values.
    list.SetColorRedCommand().Execute({});
    EXPECT_EQ(*exported.Notes[0].Color, (std::array<float, 3>{0.4f, 0.9f, 0.5f}));

    // OK hands the export on; Cancel hands nothing.
    int closes = 0;
    const ScopedSubscription closed(list.RequestClose, [&] { ++closes; });
    list.OkCommand().Execute({});
    ASSERT_TRUE(list.Result());
    EXPECT_EQ(list.Result()->Notes.size(), 2u);
    // Cancel also clears the Result left by the OK before it.
    list.CancelCommand().Execute({});
    EXPECT_FALSE(list.Result());
    EXPECT_EQ(closes, 2);
}

// Fixture that opens the notes dialog through its command, with dialogs_ giving the scripted
// answer. The view model is handed a pointer to dialogs_, which is declared before vm_ and
// therefore destroyed after it.
class NotesCommandTest : public test::ToolsViewModelTest {
protected:
    void SetUp() override {
        vm_ = MakeViewModel();
        vm_->Context().SetApplicationDialogHost(&dialogs_);
    }
    void TearDown() override { vm_->Context().SetApplicationDialogHost(nullptr); }
    void Open() {
        // The command leaves work queued for the UI thread. Running that queue here lets the
        // checks after Open see the finished result.
        vm_->Features().ImageFeature().OpenNotesDialogCommand().Execute({});
        ui_.RunPending();
    }
    test::ScriptedApplicationDialogs dialogs_;
    std::unique_ptr<MainViewModel> vm_;
};

TEST_F(NotesCommandTest, TheDocumentKeepsTheConfirmedNotesAsOneUndoableEntry) {
    Open();
    EXPECT_EQ(vm_->StatusMessage(), "No open document");
    // There is still no document, yet the message is now about the host, so the host is checked
    // before the document.
    vm_->Context().SetApplicationDialogHost(nullptr);
    Open();
    EXPECT_EQ(vm_->StatusMessage(), "Notes dialog needs a dialog host in this environment");
    vm_->Context().SetApplicationDialogHost(&dialogs_);

    auto engine = OpenDocument(*vm_, 8, 8);
    // Cleared so that the unedited OK below can show that it does not mark the document.
    MutableEngine(engine).MutableDocument().Modified = false;
    const int32_t entries = engine->HistoryLen();
    // Cancelled: nothing.
    dialogs_.NotesAnswer = [](PsdNotesViewModel& model) {
        model.AddNoteCommand().Execute({});
        model.Cancel();
    };
    Open();
    EXPECT_FALSE(engine->Engine().GetDocument().Notes);
    EXPECT_EQ(engine->HistoryLen(), entries);

    // Unedited OK: no entry, nothing marked.
    dialogs_.NotesAnswer = [](PsdNotesViewModel& model) { model.Confirm(); };
    Open();
    // The status is written even when nothing changed; history and the Modified flag are what stay
    // untouched.
    EXPECT_EQ(vm_->StatusMessage(), "Updated annotations (0 notes)");
    EXPECT_EQ(engine->HistoryLen(), entries);
    EXPECT_FALSE(engine->Engine().GetDocument().Modified);

    dialogs_.NotesAnswer = [](PsdNotesViewModel& model) {
        model.AddNewNote(4, 5, "Ann", "Brighten");
        model.Confirm();
    };
    Open();
    EXPECT_EQ(vm_->StatusMessage(), "Updated annotations (1 note)");
    ASSERT_TRUE(engine->Engine().GetDocument().Notes);
    ASSERT_EQ(engine->Engine().GetDocument().Notes->Notes.size(), 1u);
    EXPECT_EQ(engine->Engine().GetDocument().Notes->Notes[0].Text, "Brighten");
    EXPECT_TRUE(engine->Engine().GetDocument().Modified);
    ASSERT_EQ(engine->HistoryLen(), entries + 1);
    // History indexes start at 0, so the entry just added sits at the old length.
    EXPECT_EQ(engine->HistoryDescription(entries), "Notes");

    // The next showing starts from the stored notes; editing one and
    // deleting it are entries of their own.
    dialogs_.NotesAnswer = [](PsdNotesViewModel& model) {
        // A failed ASSERT leaves just this lambda, without confirming; the test itself goes on.
        ASSERT_EQ(model.TotalCount(), 1);
        // Loading selects the first note, so this edits the stored "Brighten".
        model.SelectedNote()->SetText("Darken");
        model.AddNewNote(1, 1, "Bo", "");
        model.Confirm();
    };
    Open();
    EXPECT_EQ(vm_->StatusMessage(), "Updated annotations (2 notes)");
    EXPECT_EQ(engine->Engine().GetDocument().Notes->Notes[0].Text, "Darken");
    dialogs_.NotesAnswer = [](PsdNotesViewModel& model) {
        model.ClearAllNotes();
        model.Confirm();
    };
    Open();
    // Confirming an empty list leaves the document with no notes record at all, not an empty one.
    EXPECT_FALSE(engine->Engine().GetDocument().Notes);
    // One entry for each confirmed change: the first note, the edit together with the second note,
    // and the clearing.
    EXPECT_EQ(engine->HistoryLen(), entries + 3);
    // Going back entry by entry gives two notes, then the single "Brighten", then none. The redo
    // brings "Brighten" back.
    engine->Undo();
    ASSERT_TRUE(engine->Engine().GetDocument().Notes);
    EXPECT_EQ(engine->Engine().GetDocument().Notes->Notes.size(), 2u);
    engine->Undo();
    EXPECT_EQ(engine->Engine().GetDocument().Notes->Notes[0].Text, "Brighten");
    engine->Undo();
    EXPECT_FALSE(engine->Engine().GetDocument().Notes);
    engine->Redo();
    EXPECT_EQ(engine->Engine().GetDocument().Notes->Notes[0].Text, "Brighten");
}

}  // namespace
}  // namespace zamo
