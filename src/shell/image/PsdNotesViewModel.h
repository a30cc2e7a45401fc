#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "document/DocumentNotes.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {

// One annotation note as the notes dialog shows and edits it.
class PsdNoteItemViewModel final : public ObservableObject {
public:
    // By "User" at (0, 0), empty, yellow, open, stamped now.
    PsdNoteItemViewModel();

    double X() const { return x_; }
    double Y() const { return y_; }
    const std::string& Author() const { return author_; }
    const std::string& Text() const { return text_; }
    const std::string& Modified() const { return modified_; }
    // Red, green, blue fractions; a shorter list keeps the default hex
    // digits for the channels it lacks.
    const std::vector<float>& Color() const { return color_; }
    bool Open() const { return open_; }

    // A move of 0.001 pixels or less changes nothing.
    void SetX(double value);
    void SetY(double value);
    void SetAuthor(const std::string& value);
    void SetText(const std::string& value);
    void SetModified(const std::string& value);
    void SetColor(std::vector<float> value);
    void SetOpen(bool value);

    // "#RRGGBB" of the colour, each channel truncated and clamped.
    std::string ColorHex() const;
    // The body on one line, trimmed and cut after 32 characters with "…",
    // or "(Empty note)".
    std::string Snippet() const;
    // "Author (X, Y)" with whole numbers.
    std::string Summary() const;

    PsdNote ToModel() const;
    static std::shared_ptr<PsdNoteItemViewModel> FromModel(const PsdNote& model);

    static const std::vector<float>& DefaultColor();
    // The current UTC time as "yyyy-MM-dd HH:mm:ss".
    static std::string NowStamp();

private:
    double x_ = 0, y_ = 0;
    std::string author_ = "User";
    std::string text_;
    std::string modified_;
    std::vector<float> color_;
    bool open_ = true;
};

// The notes dialog's list: the notes in order, the selected one, and the
// commands that add, remove, recolour and clear them. Load copies a record
// in; Export makes a new one. It never touches a document.
class PsdNotesViewModel final : public ObservableObject {
public:
    PsdNotesViewModel();

    const std::vector<std::shared_ptr<PsdNoteItemViewModel>>& Notes() const { return notes_; }
    const std::shared_ptr<PsdNoteItemViewModel>& SelectedNote() const { return selected_; }
    void SetSelectedNote(std::shared_ptr<PsdNoteItemViewModel> note);
    bool HasSelection() const { return selected_ != nullptr; }
    int32_t TotalCount() const { return static_cast<int32_t>(notes_.size()); }
    bool HasNotes() const { return !notes_.empty(); }
    std::string NotesSummary() const;

    void Load(const PsdNotes* resource);
    PsdNotes Export() const;
    std::shared_ptr<PsdNoteItemViewModel> AddNewNote(double x, double y, const std::string& author,
                                                     const std::string& text);
    bool RemoveSelectedNote();
    void ClearAllNotes();
    void SetSelectedColor(float r, float g, float b);

    RelayCommand<>& AddNoteCommand() { return add_; }
    RelayCommand<>& RemoveNoteCommand() { return remove_; }
    RelayCommand<>& ClearAllNotesCommand() { return clear_; }
    RelayCommand<>& SetColorYellowCommand() { return yellow_; }
    RelayCommand<>& SetColorGreenCommand() { return green_; }
    RelayCommand<>& SetColorBlueCommand() { return blue_; }
    RelayCommand<>& SetColorRedCommand() { return red_; }

    // The list's rows were added, removed or cleared.
    Event<> NotesChanged;

    // The dialog's outcome: OK confirms the exported notes, Cancel none.
    void Confirm();
    void Cancel();
    RelayCommand<>& OkCommand() { return ok_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    bool Confirmed() const { return result_.has_value(); }
    const std::optional<PsdNotes>& Result() const { return result_; }
    Event<> RequestClose;

private:
    void RaiseNotesChanged();

    std::vector<std::shared_ptr<PsdNoteItemViewModel>> notes_;
    std::shared_ptr<PsdNoteItemViewModel> selected_;
    std::optional<std::vector<uint8_t>> originalRawBytes_;
    std::optional<PsdNotes> result_;
    RelayCommand<> add_, remove_, clear_, yellow_, green_, blue_, red_, ok_, cancel_;
};

}  // namespace zamo
