/*
 * Turns a document's annotation notes into editable rows and back again. Load builds one row per
 * stored note, the commands and setters change the rows, and Export rebuilds the stored form from
 * them in list order. Rows are held by shared pointer, so the list and the selection refer to the
 * same object and an edit to the selected note shows up in the export. Confirm leaves an export as
 * the result, Cancel leaves none, and both then ask the dialog to close.
 */
#include "shell/image/PsdNotesViewModel.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/NumberText.h"
#include "core/Numerics.h"
#include "core/Unicode.h"

namespace zamo {

namespace {

// Counted in UTF-16 units, not bytes; the ellipsis comes on top, so a shortened snippet is 33
// units long.
constexpr size_t SnippetLength = 32;

// A channel's hex digits: the fraction × 255 cut toward zero (NaN 0), kept in
// 0..255; a missing channel gives its fallback.
void AppendChannel(std::string& out, const std::vector<float>& color, size_t index, int fallback) {
    int value = fallback;
    if (index < color.size()) {
        // For the default yellow, 0.88 gives 224.4, cut to 224 and written as E0, while 0.4 gives
        // 102, written as 66; the whole colour reads #FFE066.
        const double scaled = static_cast<double>(color[index]) * 255.0;
        value = std::isnan(scaled) ? 0 : std::clamp(SaturateToInt32(scaled), 0, 255);
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    // Both indexes stay within the sixteen digits only because the value is in 0..255, so a
    // fallback must keep to that range too.
    out += digits[value >> 4];
    out += digits[value & 15];
}

}  // namespace

// ---- One note ----

PsdNoteItemViewModel::PsdNoteItemViewModel() : modified_(NowStamp()), color_(DefaultColor()) {}

const std::vector<float>& PsdNoteItemViewModel::DefaultColor() {
    static const std::vector<float> yellow{1.0f, 0.88f, 0.4f};
    return yellow;
}

// The stamp is in UTC but carries no zone mark.
std::string PsdNoteItemViewModel::NowStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

void PsdNoteItemViewModel::SetX(double value) {
    // The negated comparison also turns away NaN, which a plain "<= 0.001" test would let through
    // to be stored.
    if (!(std::abs(value - x_) > 0.001)) return;
    x_ = value;
    OnPropertyChanged("X");
    OnPropertyChanged("Summary");
}

void PsdNoteItemViewModel::SetY(double value) {
    if (!(std::abs(value - y_) > 0.001)) return;
    y_ = value;
    OnPropertyChanged("Y");
    OnPropertyChanged("Summary");
}

void PsdNoteItemViewModel::SetAuthor(const std::string& value) {
    if (author_ == value) return;
    author_ = value;
    OnPropertyChanged("Author");
    OnPropertyChanged("Summary");
}

void PsdNoteItemViewModel::SetText(const std::string& value) {
    if (text_ == value) return;
    text_ = value;
    OnPropertyChanged("Text");
    OnPropertyChanged("Summary");
    OnPropertyChanged("Snippet");
}

void PsdNoteItemViewModel::SetModified(const std::string& value) {
    if (modified_ == value) return;
    modified_ = value;
    OnPropertyChanged("Modified");
}

// Has no equality check, so setting the same colour again still notifies.
void PsdNoteItemViewModel::SetColor(std::vector<float> value) {
    color_ = std::move(value);
    OnPropertyChanged("Color");
    OnPropertyChanged("ColorHex");
}

void PsdNoteItemViewModel::SetOpen(bool value) {
    if (open_ == value) return;
    open_ = value;
    OnPropertyChanged("Open");
}

std::string PsdNoteItemViewModel::ColorHex() const {
    std::string hex = "#";
    AppendChannel(hex, color_, 0, 255);
    AppendChannel(hex, color_, 1, 224);
    AppendChannel(hex, color_, 2, 102);
    return hex;
}

std::string PsdNoteItemViewModel::Snippet() const {
    if (IsNullOrWhiteSpace(text_)) return "(Empty note)";
    std::string line = text_;
    // Line breaks become spaces before the trim, so those at either end vanish; a CR LF pair
    // inside the text leaves two spaces.
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    const std::string trimmed(Trim(line));
    if (Utf16Length(trimmed) <= SnippetLength) return trimmed;
    return Utf16Substring(trimmed, 0, SnippetLength) + "\u2026";
}

std::string PsdNoteItemViewModel::Summary() const {
    return author_ + " (" + FormatFixed(x_, 0) + ", " + FormatFixed(y_, 0) + ")";
}

PsdNote PsdNoteItemViewModel::ToModel() const {
    // The default yellow fills in for channels the colour lacks; channels past the third are
    // dropped.
    std::array<float, 3> rgb{1.0f, 224.0f / 255.0f, 0.4f};
    std::copy_n(color_.begin(), std::min<size_t>(color_.size(), 3), rgb.begin());
    return PsdNote{x_, y_, author_, text_, modified_, std::make_shared<const std::array<float, 3>>(rgb), open_};
}

std::shared_ptr<PsdNoteItemViewModel> PsdNoteItemViewModel::FromModel(const PsdNote& model) {
    auto item = std::make_shared<PsdNoteItemViewModel>();
    item->SetX(model.X);
    item->SetY(model.Y);
    item->SetAuthor(model.Author);
    item->SetText(model.Text);
    // Replaces the current time the constructor stamped, so loading a note keeps its stored time.
    item->SetModified(model.Modified);
    // Written straight to the fields, without notifications, as the new item has not been handed
    // out yet.
    item->color_ = model.Color ? std::vector<float>(model.Color->begin(), model.Color->end()) : DefaultColor();
    item->open_ = model.Open;
    return item;
}

// ---- The list ----

PsdNotesViewModel::PsdNotesViewModel()
    : add_([this] { AddNewNote(100, 100, "User", ""); }),
      remove_([this] { RemoveSelectedNote(); }, [this] { return HasSelection(); }),
      clear_([this] { ClearAllNotes(); }, [this] { return HasNotes(); }),
      yellow_([this] { SetSelectedColor(1.0f, 0.88f, 0.4f); }),
      green_([this] { SetSelectedColor(0.4f, 0.9f, 0.5f); }),
      blue_([this] { SetSelectedColor(0.4f, 0.7f, 1.0f); }),
      red_([this] { SetSelectedColor(1.0f, 0.45f, 0.45f); }),
      ok_([this] { Confirm(); }),
      cancel_([this] { Cancel(); }) {}

void PsdNotesViewModel::SetSelectedNote(std::shared_ptr<PsdNoteItemViewModel> note) {
    if (selected_ == note) return;
    selected_ = std::move(note);
    OnPropertyChanged("SelectedNote");
    OnPropertyChanged("HasSelection");
    remove_.NotifyCanExecuteChanged();
}

std::string PsdNotesViewModel::NotesSummary() const {
    if (notes_.empty()) return "No annotations in document";
    if (notes_.size() == 1) return "1 annotation note";
    return std::to_string(notes_.size()) + " annotation notes";
}

// Call it after notes_ has changed: listeners and the clear command's HasNotes check read the list
// as it then stands.
void PsdNotesViewModel::RaiseNotesChanged() {
    NotesChanged.Emit();
    OnPropertyChanged("TotalCount");
    OnPropertyChanged("HasNotes");
    OnPropertyChanged("NotesSummary");
    clear_.NotifyCanExecuteChanged();
}

void PsdNotesViewModel::Load(const PsdNotes* resource) {
    notes_.clear();
    // Kept aside untouched so that Export can hand it back; a null resource clears it along with
    // the list.
    originalRawBytes_ = resource ? resource->Extra : std::nullopt;
    if (resource)
        for (const PsdNote& note : resource->Notes) notes_.push_back(PsdNoteItemViewModel::FromModel(note));
    RaiseNotesChanged();
    SetSelectedNote(notes_.empty() ? nullptr : notes_.front());
}

PsdNotes PsdNotesViewModel::Export() const {
    PsdNotes result;
    for (const auto& note : notes_) result.Notes.push_back(note->ToModel());
    result.Extra = originalRawBytes_;
    return result;
}

std::shared_ptr<PsdNoteItemViewModel> PsdNotesViewModel::AddNewNote(double x, double y, const std::string& author,
                                                                    const std::string& text) {
    auto note = std::make_shared<PsdNoteItemViewModel>();
    note->SetX(x);
    note->SetY(y);
    note->SetAuthor(author);
    note->SetText(text);
    notes_.push_back(note);
    RaiseNotesChanged();
    // Selected after the list change is announced, so a listener already has the row when the
    // selection arrives.
    SetSelectedNote(note);
    return note;
}

bool PsdNotesViewModel::RemoveSelectedNote() {
    if (!selected_) return false;
    const auto it = std::find(notes_.begin(), notes_.end(), selected_);
    if (it == notes_.end()) return false;
    notes_.erase(it);
    // selected_ still holds the erased note during this call, and its shared pointer keeps that
    // note alive until the next line moves the selection.
    RaiseNotesChanged();
    // Falls back to the first note, not a neighbour: removing the third of three selects the
    // first.
    SetSelectedNote(notes_.empty() ? nullptr : notes_.front());
    return true;
}

void PsdNotesViewModel::ClearAllNotes() {
    notes_.clear();
    RaiseNotesChanged();
    SetSelectedNote(nullptr);
}

void PsdNotesViewModel::SetSelectedColor(float r, float g, float b) {
    if (selected_) selected_->SetColor({r, g, b});
}

void PsdNotesViewModel::Confirm() {
    // Stored before the close request, so whoever handles that signal can already read the result.
    result_ = Export();
    RequestClose.Emit();
}

void PsdNotesViewModel::Cancel() {
    // Drops the result of an earlier Confirm, so a cancelled dialog never reports old notes.
    result_.reset();
    RequestClose.Emit();
}

}  // namespace zamo
