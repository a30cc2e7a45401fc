/*
 * Holds one text layer while it is being edited: UTF-8 text, an anchor and caret, style and
 * paragraph runs, and placement. Positions count UTF-16 units of the text with normalised line
 * breaks, so text and runs must change together. Insertions and deletions pass through
 * ReplaceRange into ApplyEditorTextChange, which finds the changed range, moves the runs with it,
 * snaps the selection to whole characters and then raises the notifications. Size and font changes
 * of a selection go through RestyleSelection, which cuts and merges style runs, or changes the
 * text's own style when everything is selected. ToTextData gives the result back as plain data.
 */
#include "shell/tools/TextEditSession.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/LineBreaks.h"
#include "core/Unicode.h"
#include "shell/i18n/I18nService.h"
#include "text/TextShaping.h"

namespace zamo {

namespace {

// A size past the ends (a handle dragged too far, a typed value) is 1 or
// 512; NaN gives 1.
float ClampSize(float size) { return size >= 1 ? std::min(size, 512.0f) : 1.0f; }

// Offsets where user-perceived characters begin, in UTF-16 units. Empty text gives the single
// boundary 0. SelectWord counts on the last entry being the text's end.
std::vector<int32_t> Boundaries(const std::u16string& text) {
    if (text.empty()) return {0};
    return text::GraphemeBoundaries(text, 0, static_cast<int32_t>(text.size()));
}

// The class a word selection keeps to: 0 white space, 1 letters and digits
// (and the joiner '_'), 2 anything else.
int32_t WordClass(const std::u16string& text, int32_t index) {
    UChar32 c = 0;
    // U16_GET joins a surrogate pair whichever half the index points at, so a letter stored as two
    // units is still classed as a letter. The index must lie inside the text.
    auto at = static_cast<size_t>(index);
    U16_GET(text.data(), 0, at, text.size(), c);
    if (u_isUWhiteSpace(c)) return 0;
    if (u_isalnum(c) || c == u'_') return 1;
    return 2;
}

// Brings a position into the text and back to the start of the character it falls in, so a caret
// cannot split one. With "e", a combining accent and "x" (boundaries 0, 2, 3), position 1 gives 0,
// 2 stays 2 and 9 gives 3.
int32_t ClampUnits(const std::u16string& units, int32_t position) {
    const auto length = static_cast<int32_t>(units.size());
    position = std::clamp(position, 0, length);
    // The end of the text is a valid caret position, so the text need not be segmented; empty text
    // leaves here too.
    if (position == length) return position;
    const std::vector<int32_t> bounds = Boundaries(units);
    // The last boundary at or before the position starts its element.
    auto it = std::upper_bound(bounds.begin(), bounds.end(), position);
    return it == bounds.begin() ? 0 : *(it - 1);
}

// Runs are equal when all but their range is.
template <typename Run>
bool SameStyle(Run a, const Run& b) {
    // The first argument is a copy, so giving it the other's range leaves the caller's run alone
    // and lets == compare the remaining fields.
    a.Start = b.Start;
    a.Length = b.Length;
    return a == b;
}

template <typename Run>
Run Covering(const Run& run, int32_t start, int32_t length) {
    Run copy = run;
    copy.Start = start;
    copy.Length = length;
    return copy;
}

// The parts of the run [rs, re) before start and after end, kept as they are.
template <typename Run>
void KeepOutside(const Run& run, int32_t rs, int32_t re, int32_t start, int32_t end, std::vector<Run>& out) {
    // A run [2, 10) around the range [4, 6) leaves [2, 4) and [6, 10). A run wholly on one side
    // comes through whole, by one of the two lines. An empty run can leave a piece of length 0,
    // which MergeRuns drops.
    if (rs < start) out.push_back(Covering(run, rs, std::min(start, re) - rs));
    if (end < re) out.push_back(Covering(run, std::max(end, rs), re - std::max(end, rs)));
}

// Cuts the runs to the text and drops those left empty: start -2 with length 5 becomes [0, 3).
template <typename Run>
std::vector<Run> ClampRuns(const std::vector<Run>& runs, int32_t textLength) {
    std::vector<Run> out;
    for (const Run& run : runs) {
        const int32_t s = std::clamp(run.Start, 0, textLength);
        // A negative length counts as none, and the lower bound s keeps the end from falling
        // before the start.
        const int32_t e = std::clamp(run.Start + std::max(run.Length, 0), s, textLength);
        if (s < e) out.push_back(Covering(run, s, e - s));
    }
    return out;
}

// Ordered by start; touching equal neighbours become one run.
template <typename Run>
std::vector<Run> MergeRuns(std::vector<Run> runs) {
    // Empty runs go first: one lying between two equal neighbours would keep them from merging.
    std::erase_if(runs, [](const Run& r) { return r.Length <= 0; });
    // The merge below compares a run with the last one kept, so it needs them in order; stable
    // sorting keeps runs with the same start in the order they came.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.Start < b.Start; });
    std::vector<Run> out;
    for (const Run& run : runs) {
        if (!out.empty() && out.back().Start + out.back().Length == run.Start && SameStyle(out.back(), run))
            out.back().Length += run.Length;
        else
            out.push_back(run);
    }
    return out;
}

// Carries runs over a text change: the part before it stays, the part after it shifts, and
// inserted text takes the style found at the change. For a run [1, 4) and a change at 2 that
// removes 1 unit and inserts 3, the pieces [1, 2), [2, 5) and [5, 6) merge into [1, 6).
template <typename Run>
std::vector<Run> TransformRuns(const std::vector<Run>& runs, TextEditSession::ChangedRange change, int32_t textLength) {
    // Inserted text follows a run that contains the change or ends right at it, so typing at the
    // end of a run continues it. Where two runs meet, the later start wins: between [0, 3) and [3,
    // 6), text inserted at 3 takes the second style.
    const Run* inherit = nullptr;
    for (const Run& run : runs)
        if (run.Length > 0 && run.Start <= change.Start && change.Start <= run.Start + run.Length &&
            (!inherit || run.Start > inherit->Start))
            inherit = &run;
    std::vector<Run> out;
    for (const Run& run : runs) {
        const int32_t rs = std::max(run.Start, 0);
        const int32_t re = std::max(rs, run.Start + std::max(run.Length, 0));
        // A run wholly before the change is kept entire here, since head is then its own end.
        const int32_t head = std::min(change.Start, re);
        if (rs < head) out.push_back(Covering(run, rs, head - rs));
        // What is left after the removed units moves by the difference in length. A run that began
        // inside the removed part loses its front; one wholly after it just shifts.
        const int32_t tail = std::max(change.Start + change.Removed, rs);
        if (tail < re) out.push_back(Covering(run, tail + change.Inserted - change.Removed, re - tail));
    }
    // A pure deletion adds nothing here. When the inserted text falls inside one run, MergeRuns
    // joins this piece with that run's head and tail again.
    if (change.Inserted > 0 && inherit) out.push_back(Covering(*inherit, change.Start, change.Inserted));
    return MergeRuns(ClampRuns(out, textLength));
}

}  // namespace

// From here on the placement and size live in their own fields. The setters change those and not
// their counterparts in base_, which ToTextData overwrites.
TextEditSession::TextEditSession(uint64_t layerId, const TextData& base)
    : layerId_(layerId),
      base_(base),
      x_(base.X),
      y_(base.Y),
      size_(base.Size),
      angle_(base.Angle),
      warning_(base.FontFallbackUsed ? I18n::T("Ui.TextFallbackFont", base.Font) : std::string()) {
    // A text read from a file may break lines with CR LF or CR: the runs
    // move with the normalised text.
    const NormalizedLineBreaks normal = NormalizeLineBreaks(ToUtf16(base.Text));
    const auto length = static_cast<int32_t>(normal.Text.size());
    auto remap = [&](auto runs) {
        MapRunBounds(runs, normal.Map);
        // Normalising can shrink a run to nothing or leave it at the end of the text, where it
        // covers no character.
        std::erase_if(runs, [&](const auto& r) { return r.Length <= 0 || r.Start >= length; });
        return MergeRuns(std::move(runs));
    };
    // The runs are taken from the caller's data because their offsets count in the text as it was
    // read, which is what the map translates from.
    base_.StyleRuns = remap(base.StyleRuns);
    base_.ParagraphRuns = remap(base.ParagraphRuns);
    text_ = FromUtf16(normal.Text);
    base_.Text = text_;
    // Editing starts with the caret at the end and nothing selected. Length() counts text_, so
    // text_ has to be set before this.
    CaretIndex = SelectionAnchor = Length();
}

void TextEditSession::SetLayerId(uint64_t id) { Set(layerId_, id, "LayerId"); }

// With no session, or one open on another layer, nothing moves and the result is false. The size
// is clamped here because SetPlacement stores what it is given.
bool TextEditSession::ApplyTransform(TextEditSession* edit, uint64_t layerId, float x, float y, float size,
                                     float angle) {
    if (!edit || edit->LayerId() != layerId) return false;
    edit->SetPlacement(x, y, ClampSize(size), angle);
    return true;
}

void TextEditSession::SetPlacement(float x, float y, float size, float angle) {
    Set(x_, x, "X");
    Set(y_, y, "Y");
    Set(size_, size, "Size");
    Set(angle_, angle, "Angle");
}

// Counts UTF-16 units, not the bytes of the stored UTF-8, to agree with the caret and the runs.
int32_t TextEditSession::Length() const { return static_cast<int32_t>(Utf16Length(text_)); }

// The caret may stand before the anchor when a selection was extended backwards, hence the
// absolute value.
int32_t TextEditSession::SelectionLength() const { return std::abs(SelectionAnchor - CaretIndex); }

// Call this after both fields are set, with their former values. Only what differs is announced:
// extending anchor 2, caret 5 to caret 7 raises CaretIndex and SelectionLength, but not
// SelectionStart.
void TextEditSession::PublishSelectionChanges(int32_t oldAnchor, int32_t oldCaret) {
    const int32_t oldStart = std::min(oldAnchor, oldCaret), oldLength = std::abs(oldAnchor - oldCaret);
    if (SelectionAnchor != oldAnchor) OnPropertyChanged("SelectionAnchor");
    if (CaretIndex != oldCaret) OnPropertyChanged("CaretIndex");
    if (SelectionStart() != oldStart) OnPropertyChanged("SelectionStart");
    if (SelectionLength() != oldLength) OnPropertyChanged("SelectionLength");
}

void TextEditSession::SetPreferredCaretAxis(std::optional<float> axis) {
    Set(preferredCaretAxis_, axis, "PreferredCaretAxis");
}

// Stores both ends as given, without clamping, so callers pass positions already snapped to
// boundaries. Both are set before the first notification, so a listener never sees one new end
// with one old.
void TextEditSession::SetSelection(int32_t anchor, int32_t caret) {
    const int32_t oldAnchor = SelectionAnchor, oldCaret = CaretIndex;
    SelectionAnchor = anchor;
    CaretIndex = caret;
    PublishSelectionChanges(oldAnchor, oldCaret);
}

// The text is UTF-8 but the position counts UTF-16 units, before and after.
int32_t TextEditSession::ClampToTextElementBoundary(std::string_view text, int32_t position) {
    return ClampUnits(ToUtf16(text), position);
}

// lower_bound finds the first boundary at or after the index, so the one before it is strictly
// smaller: a caret on a boundary moves a whole character, and one inside a character moves to that
// character's start.
int32_t TextEditSession::PreviousBoundary(int32_t index) const {
    const std::vector<int32_t> bounds = Boundaries(ToUtf16(text_));
    auto it = std::lower_bound(bounds.begin(), bounds.end(), index);
    return it == bounds.begin() ? 0 : *(it - 1);
}

// upper_bound skips a boundary equal to the index, so the result lies further on, except at the
// end, where it stays the length.
int32_t TextEditSession::NextBoundary(int32_t index) const {
    const std::vector<int32_t> bounds = Boundaries(ToUtf16(text_));
    auto it = std::upper_bound(bounds.begin(), bounds.end(), index);
    return it == bounds.end() ? Length() : *it;
}

void TextEditSession::SelectWord(int32_t index) {
    const std::u16string units = ToUtf16(text_);
    const std::vector<int32_t> bounds = Boundaries(units);
    index = ClampToTextElementBoundary(text_, index);
    // Empty text has just one boundary, and the size() - 2 below would wrap around.
    if (units.empty()) {
        SetSelection(0, 0);
        return;
    }
    // The element under the index, or the last one at the end of the text.
    auto at = std::upper_bound(bounds.begin(), bounds.end(), index);
    size_t element = static_cast<size_t>(std::max<ptrdiff_t>(0, (at - bounds.begin()) - 1));
    // In "ab cd" index 5 lies past the last character; this steps back to "d", so a click at the
    // end selects "cd" just as index 3 does.
    element = std::min(element, bounds.size() - 2);
    const int32_t kind = WordClass(units, bounds[element]);
    // The selection grows both ways over neighbours of the same class, so a stretch of spaces or
    // of punctuation is selected as a whole too. The first code point of each character decides
    // its class.
    size_t first = element, last = element;
    while (first > 0 && WordClass(units, bounds[first - 1]) == kind) --first;
    while (last + 2 < bounds.size() && WordClass(units, bounds[last + 1]) == kind) ++last;
    SetSelection(bounds[first], bounds[last + 1]);
}

// Both ends are snapped separately, and a negative length selects nothing.
void TextEditSession::SelectVisualLine(int32_t start, int32_t length) {
    const int32_t from = ClampToTextElementBoundary(text_, start);
    SetSelection(from, ClampToTextElementBoundary(text_, start + std::max(0, length)));
}

// The range must lie within the text: substr throws when its start is past the end.
void TextEditSession::ReplaceRange(int32_t start, int32_t length, std::string_view utf8) {
    const std::u16string units = ToUtf16(text_), inserted = ToUtf16(utf8);
    std::u16string next = units.substr(0, static_cast<size_t>(start));
    next += inserted;
    next += units.substr(static_cast<size_t>(start + length));
    // The inserted text may still hold unnormalised line breaks, so the caret counts its units as
    // they came; ApplyEditorTextChange maps it afterwards.
    const int32_t caret = start + static_cast<int32_t>(inserted.size());
    ApplyEditorTextChange(next, caret, caret);
}

// Narrows the change to what lies between the common beginning and the common end: "abcd" to
// "abXd" gives start 2, 1 removed, 1 inserted.
TextEditSession::ChangedRange TextEditSession::FindChangedRange(std::u16string_view before, std::u16string_view after) {
    const auto oldLength = static_cast<int32_t>(before.size()), newLength = static_cast<int32_t>(after.size());
    int32_t p = 0;
    while (p < oldLength && p < newLength && before[static_cast<size_t>(p)] == after[static_cast<size_t>(p)]) ++p;
    // The end is compared only as far back as the common beginning reaches, so no unit counts
    // twice: "aa" to "aaa" gives start 2, 0 removed, 1 inserted.
    int32_t s = 0;
    while (s < oldLength - p && s < newLength - p &&
           before[static_cast<size_t>(oldLength - 1 - s)] == after[static_cast<size_t>(newLength - 1 - s)])
        ++s;
    return {p, oldLength - p - s, newLength - p - s};
}

// textLength is the length after the change, in UTF-16 units; runs reaching past it are cut.
std::vector<TextStyleRun> TextEditSession::TransformStyleRuns(const std::vector<TextStyleRun>& runs,
                                                              ChangedRange change, int32_t textLength) {
    return TransformRuns(runs, change, textLength);
}

std::vector<TextParagraphRun> TextEditSession::TransformParagraphRuns(const std::vector<TextParagraphRun>& runs,
                                                                      ChangedRange change, int32_t textLength) {
    return TransformRuns(runs, change, textLength);
}

// Takes the complete new text with its selection, both ends counted in that text before
// normalising. Returns false and raises nothing when neither text nor selection differs from the
// present state.
bool TextEditSession::ApplyEditorTextChange(std::u16string_view text, int32_t anchor, int32_t caret) {
    const NormalizedLineBreaks normal = NormalizeLineBreaks(text);
    // The map is indexed by offsets in the incoming text, so anchor and caret are limited to its
    // last entry before the lookup.
    const int32_t last = static_cast<int32_t>(normal.Map.size()) - 1;
    const int32_t newAnchor = ClampUnits(normal.Text, normal.Map[static_cast<size_t>(std::clamp(anchor, 0, last))]);
    const int32_t newCaret = ClampUnits(normal.Text, normal.Map[static_cast<size_t>(std::clamp(caret, 0, last))]);
    const std::u16string current = ToUtf16(text_);
    const bool textChanged = normal.Text != current;
    if (!textChanged && newAnchor == SelectionAnchor && newCaret == CaretIndex) return false;
    if (textChanged) {
        // The comparison needs the old text, and the runs still count in it, so all this comes
        // before text_ is replaced.
        const ChangedRange change = FindChangedRange(current, normal.Text);
        const auto length = static_cast<int32_t>(normal.Text.size());
        base_.StyleRuns = TransformRuns(base_.StyleRuns, change, length);
        base_.ParagraphRuns = TransformRuns(base_.ParagraphRuns, change, length);
        text_ = FromUtf16(normal.Text);
        base_.Text = text_;
    }
    const int32_t oldAnchor = SelectionAnchor, oldCaret = CaretIndex;
    // The axis is cleared directly rather than by its setter, so that its notification can wait
    // until text, runs and selection are all in place.
    const bool hadAxis = preferredCaretAxis_.has_value();
    SelectionAnchor = newAnchor;
    CaretIndex = newCaret;
    preferredCaretAxis_.reset();
    if (textChanged) OnPropertyChanged("Text");
    PublishSelectionChanges(oldAnchor, oldCaret);
    if (hadAxis) OnPropertyChanged("PreferredCaretAxis");
    return true;
}

void TextEditSession::SetColor(Rgba color) { Set(base_.Color, color, "Color"); }

void TextEditSession::SetSize(float size) { Set(size_, ClampSize(size), "Size"); }

// Names the fonts of the text and its runs that are not installed, each once regardless of case,
// in order of first use. Returns an empty string when none is missing.
std::string TextEditSession::MissingFontWarning(const TextData& data, const std::vector<std::string>& installed,
                                                std::string_view substitute) {
    // These views point into data, which outlives the list.
    std::vector<std::string_view> missing;
    auto note = [&](std::string_view font) {
        if (IsNullOrWhiteSpace(font)) return;
        auto same = [font](std::string_view other) { return EqualsIgnoreCase(other, font); };
        if (std::ranges::any_of(installed, same) || std::ranges::any_of(missing, same)) return;
        missing.push_back(font);
    };
    note(data.Font);
    for (const TextStyleRun& run : data.StyleRuns) note(run.Font);
    if (missing.empty()) return {};
    std::string names;
    for (size_t i = 0; i < missing.size(); ++i) names += (i ? ", " : "") + std::string(missing[i]);
    return I18n::T("Ui.TextFontsMissing", names, std::string(substitute));
}

bool TextEditSession::IsBold() const {
    return base_.FontStyle == TextFontStyle::Bold || base_.FontStyle == TextFontStyle::BoldItalic;
}

bool TextEditSession::IsItalic() const {
    return base_.FontStyle == TextFontStyle::Italic || base_.FontStyle == TextFontStyle::BoldItalic;
}

namespace {

// One value holds both flags, so each setter passes the other's present state: turning bold on
// over Italic gives BoldItalic.
TextFontStyle ComposeStyle(bool bold, bool italic) {
    if (bold) return italic ? TextFontStyle::BoldItalic : TextFontStyle::Bold;
    return italic ? TextFontStyle::Italic : TextFontStyle::Regular;
}

}  // namespace

void TextEditSession::SetFontStyle(TextFontStyle style, std::string_view otherFlag) {
    if (style == base_.FontStyle) return;
    base_.FontStyle = style;
    OnPropertyChanged("FontStyle");
    OnPropertyChanged(otherFlag);
}

void TextEditSession::SetIsBold(bool bold) { SetFontStyle(ComposeStyle(bold, IsItalic()), "IsItalic"); }

void TextEditSession::SetIsItalic(bool italic) { SetFontStyle(ComposeStyle(IsBold(), italic), "IsBold"); }

TextStyleRun TextEditSession::BaseStyleRun(int32_t start, int32_t length) const {
    TextStyleRun run;
    run.Start = start;
    run.Length = length;
    run.Font = base_.Font;
    run.Style = base_.FontStyle;
    // The live size is size_; the one in base_ is not kept up to date during editing.
    run.Size = size_;
    run.Color = base_.Color;
    run.Tracking = base_.Tracking;
    run.BaselineShift = base_.BaselineShift;
    run.StrokeColor = base_.StrokeColor;
    run.StrokeWidth = base_.StrokeWidth;
    return run;
}

// The selection as [start, end), cut to the text: 3 to 9 in a text of 5 gives [3, 5). Nothing
// selected, or a start at or past the end, gives none.
std::optional<std::pair<int32_t, int32_t>> TextEditSession::SelectedRange() const {
    const int32_t start = SelectionStart(), length = SelectionLength(), textLength = Length();
    if (length <= 0 || start >= textLength) return std::nullopt;
    return std::pair{start, start + std::min(length, textLength - start)};
}

// Puts the text's own style over the selection as one run, replacing whatever runs lay inside it,
// where RestyleSelection would keep their other fields. Returns true for any selected text, even
// if the runs come out the same.
bool TextEditSession::ApplyCurrentStyleToSelection() {
    const auto range = SelectedRange();
    if (!range) return false;
    const auto [start, end] = *range;
    const int32_t textLength = Length();
    std::vector<TextStyleRun> kept;
    for (const TextStyleRun& run : base_.StyleRuns) {
        const int32_t rs = std::clamp(run.Start, 0, textLength);
        const int32_t re = std::clamp(run.Start + std::max(run.Length, 0), rs, textLength);
        KeepOutside(run, rs, re, start, end, kept);
    }
    kept.push_back(BaseStyleRun(start, end - start));
    base_.StyleRuns = MergeRuns(std::move(kept));
    return true;
}

// Applies one style change to the selection and returns whether anything changed. The callback's
// flag says whether the whole text is selected, in which case runs may go on following the text's
// style and restyleBase changes that style itself.
bool TextEditSession::RestyleSelection(const std::function<void(TextStyleRun&, bool whole)>& restyle,
                                       const std::function<bool()>& restyleBase) {
    const auto range = SelectedRange();
    if (!range) return false;
    const auto [start, end] = *range;
    if (start == 0 && end == Length()) {
        // The whole text selected takes the style as the text's own: a run
        // of the base style over every character would hide later changes of
        // the bold, italic, colour and the rest from all of them.
        std::vector<TextStyleRun> runs = base_.StyleRuns;
        for (TextStyleRun& run : runs) restyle(run, true);
        // Runs that differed only in the changed field are equal now and can join.
        runs = MergeRuns(std::move(runs));
        const bool runsChanged = runs != base_.StyleRuns;
        base_.StyleRuns = std::move(runs);
        // Called on its own line because || would skip it once the runs had changed. The new runs
        // are stored by then, so anything it sets off finds them.
        const bool baseChanged = restyleBase();
        return runsChanged || baseChanged;
    }
    // Each run keeps its own style, cut at the selection's edges; the part
    // inside takes the change, and the selected characters no run covers take
    // a run of the base style with it.
    std::vector<TextStyleRun> runs, inside;
    // With a run [2, 5) and the selection [4, 8), [2, 4) keeps its style, [4, 5) is restyled as
    // part of the run, and [5, 8) gets a restyled run of the base style.
    for (const TextStyleRun& run : ClampRuns(base_.StyleRuns, Length())) {
        const int32_t rs = run.Start, re = run.Start + run.Length;
        KeepOutside(run, rs, re, start, end, runs);
        const int32_t is = std::max(rs, start), ie = std::min(re, end);
        if (is < ie) {
            inside.push_back(Covering(run, is, ie - is));
            restyle(inside.back(), false);
        }
    }
    // The search for gaps below walks from left to right and needs the starts in order.
    std::stable_sort(inside.begin(), inside.end(),
                     [](const TextStyleRun& a, const TextStyleRun& b) { return a.Start < b.Start; });
    auto uncovered = [&](int32_t from, int32_t to) {
        if (from >= to) return;
        runs.push_back(BaseStyleRun(from, to - from));
        restyle(runs.back(), false);
    };
    int32_t covered = start;
    for (const TextStyleRun& run : inside) {
        uncovered(covered, run.Start);
        // Runs may overlap; max keeps a short run within a longer one from moving the covered end
        // back and opening a false gap.
        covered = std::max(covered, run.Start + run.Length);
    }
    uncovered(covered, end);
    runs.insert(runs.end(), inside.begin(), inside.end());
    std::vector<TextStyleRun> merged = MergeRuns(std::move(runs));
    if (merged == base_.StyleRuns) return false;
    base_.StyleRuns = std::move(merged);
    return true;
}

bool TextEditSession::SetSelectionSize(float size) {
    const float clamped = ClampSize(size);
    return RestyleSelection(
        [clamped](TextStyleRun& run, bool whole) {
            // Over the whole text a run without a size of its own goes on
            // following the text's.
            if (!whole || run.Size > 0) run.Size = clamped;
        },
        [this, clamped] {
            // Compared before the setter runs, since afterwards the two are equal.
            const bool changed = size_ != clamped;
            SetSize(clamped);
            return changed;
        });
}

bool TextEditSession::SetSelectionFont(const std::string& family) {
    // An empty font in a run means that it follows the text's, so it cannot be chosen as a family.
    if (family.empty()) return false;
    return RestyleSelection(
        [&family](TextStyleRun& run, bool whole) {
            if (!whole || !run.Font.empty()) run.Font = family;
        },
        [this, &family] {
            const bool changed = Font() != family;
            SetFont(family);
            return changed;
        });
}

void TextEditSession::InsertText(std::string_view utf8) {
    // Empty input leaves the selection alone instead of deleting it, and malformed UTF-8 is
    // refused before it reaches the text.
    if (utf8.empty() || !IsValidUtf8(utf8)) return;
    ReplaceRange(SelectionStart(), SelectionLength(), utf8);
}

// Removes the selection if there is one, else the whole character before the caret, so a letter
// goes together with its combining accent. False means there was nothing to delete.
bool TextEditSession::DeleteBackward() {
    if (HasSelection()) {
        ReplaceRange(SelectionStart(), SelectionLength(), {});
        return true;
    }
    if (CaretIndex <= 0) return false;
    const int32_t from = PreviousBoundary(CaretIndex);
    ReplaceRange(from, CaretIndex - from, {});
    return true;
}

bool TextEditSession::DeleteForward() {
    if (HasSelection()) {
        ReplaceRange(SelectionStart(), SelectionLength(), {});
        return true;
    }
    // At the end of the text there is no character to remove.
    if (CaretIndex >= Length()) return false;
    ReplaceRange(CaretIndex, NextBoundary(CaretIndex) - CaretIndex, {});
    return true;
}

void TextEditSession::MoveCaret(int32_t direction, bool extend) {
    // Without extend a selection collapses to its edge on that side.
    if (!extend && HasSelection()) {
        // With [2, 5) selected, backward lands on 2 and forward on 5, not a character beyond. A
        // direction of 0 counts as forward.
        const int32_t edge = direction < 0 ? SelectionStart() : SelectionStart() + SelectionLength();
        MoveCaretTo(edge, false);
        return;
    }
    MoveCaretTo(direction < 0 ? PreviousBoundary(CaretIndex) : NextBoundary(CaretIndex), extend);
}

// With extend the anchor stays and the selection stretches to the new caret; without it both ends
// meet there.
void TextEditSession::MoveCaretTo(int32_t index, bool extend) {
    const int32_t caret = ClampToTextElementBoundary(text_, index);
    SetSelection(extend ? SelectionAnchor : caret, caret);
    // The axis is forgotten on each call, so a caller that wants to keep one must set it after
    // moving.
    SetPreferredCaretAxis(std::nullopt);
}

// base_ supplies the font, colours and runs; the fields edited separately are laid over the copy,
// and the session itself is unchanged.
TextData TextEditSession::ToTextData() const {
    TextData data = base_;
    data.Text = text_;
    data.X = x_;
    data.Y = y_;
    data.Size = size_;
    data.Angle = angle_;
    return data;
}

}  // namespace zamo
