#include "shell/tools/TextEditSession.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <vector>

#include "core/Unicode.h"
#include "text/TextShaping.h"

namespace zamo {

namespace {

std::vector<int32_t> Boundaries(const std::u16string& text) {
    if (text.empty()) return {0};
    return text::GraphemeBoundaries(text, 0, static_cast<int32_t>(text.size()));
}

// The class a word selection keeps to: 0 white space, 1 letters and digits
// (and the joiner '_'), 2 anything else.
int32_t WordClass(const std::u16string& text, int32_t index) {
    UChar32 c = 0;
    auto at = static_cast<size_t>(index);
    U16_GET(text.data(), 0, at, text.size(), c);
    if (u_isUWhiteSpace(c)) return 0;
    if (u_isalnum(c) || c == u'_') return 1;
    return 2;
}

}  // namespace

TextEditSession::TextEditSession(uint64_t layerId, const TextData& base)
    : layerId_(layerId), base_(base), text_(base.Text), x_(base.X), y_(base.Y), size_(base.Size), angle_(base.Angle) {
    CaretIndex = SelectionAnchor = Length();
}

void TextEditSession::SetLayerId(uint64_t id) { Set(layerId_, id, "LayerId"); }

bool TextEditSession::ApplyTransform(TextEditSession* edit, uint64_t layerId, float x, float y, float size,
                                     float angle) {
    if (!edit || edit->LayerId() != layerId) return false;
    edit->SetPlacement(x, y, size, angle);
    return true;
}

void TextEditSession::SetPlacement(float x, float y, float size, float angle) {
    Set(x_, x, "X");
    Set(y_, y, "Y");
    Set(size_, size, "Size");
    Set(angle_, angle, "Angle");
}

int32_t TextEditSession::Length() const { return static_cast<int32_t>(Utf16Length(text_)); }

int32_t TextEditSession::SelectionLength() const { return std::abs(SelectionAnchor - CaretIndex); }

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

void TextEditSession::SetSelection(int32_t anchor, int32_t caret) {
    const int32_t oldAnchor = SelectionAnchor, oldCaret = CaretIndex;
    SelectionAnchor = anchor;
    CaretIndex = caret;
    PublishSelectionChanges(oldAnchor, oldCaret);
}

int32_t TextEditSession::ClampToTextElementBoundary(std::string_view text, int32_t position) {
    const std::u16string units = ToUtf16(text);
    const auto length = static_cast<int32_t>(units.size());
    position = std::clamp(position, 0, length);
    if (position == length) return position;
    const std::vector<int32_t> bounds = Boundaries(units);
    // The last boundary at or before the position starts its element.
    auto it = std::upper_bound(bounds.begin(), bounds.end(), position);
    return it == bounds.begin() ? 0 : *(it - 1);
}

int32_t TextEditSession::PreviousBoundary(int32_t index) const {
    const std::vector<int32_t> bounds = Boundaries(ToUtf16(text_));
    auto it = std::lower_bound(bounds.begin(), bounds.end(), index);
    return it == bounds.begin() ? 0 : *(it - 1);
}

int32_t TextEditSession::NextBoundary(int32_t index) const {
    const std::vector<int32_t> bounds = Boundaries(ToUtf16(text_));
    auto it = std::upper_bound(bounds.begin(), bounds.end(), index);
    return it == bounds.end() ? Length() : *it;
}

void TextEditSession::SelectWord(int32_t index) {
    const std::u16string units = ToUtf16(text_);
    const std::vector<int32_t> bounds = Boundaries(units);
    index = ClampToTextElementBoundary(text_, index);
    if (units.empty()) {
        SetSelection(0, 0);
        return;
    }
    // The element under the index, or the last one at the end of the text.
    auto at = std::upper_bound(bounds.begin(), bounds.end(), index);
    size_t element = static_cast<size_t>(std::max<ptrdiff_t>(0, (at - bounds.begin()) - 1));
    element = std::min(element, bounds.size() - 2);
    const int32_t kind = WordClass(units, bounds[element]);
    size_t first = element, last = element;
    while (first > 0 && WordClass(units, bounds[first - 1]) == kind) --first;
    while (last + 2 < bounds.size() && WordClass(units, bounds[last + 1]) == kind) ++last;
    SetSelection(bounds[first], bounds[last + 1]);
}

void TextEditSession::SelectVisualLine(int32_t start, int32_t length) {
    const int32_t from = ClampToTextElementBoundary(text_, start);
    SetSelection(from, ClampToTextElementBoundary(text_, start + std::max(0, length)));
}

void TextEditSession::ReplaceRange(int32_t start, int32_t length, std::string_view utf8) {
    const size_t from = Utf16ToUtf8Index(text_, static_cast<size_t>(start));
    const size_t to = Utf16ToUtf8Index(text_, static_cast<size_t>(start + length));
    std::string next = text_.substr(0, from);
    next.append(utf8);
    next.append(text_.substr(to));
    const int32_t caret = start + static_cast<int32_t>(Utf16Length(utf8));
    Set(text_, next, "Text");
    SetSelection(caret, caret);
}

void TextEditSession::InsertText(std::string_view utf8) {
    if (utf8.empty() || !IsValidUtf8(utf8)) return;
    ReplaceRange(SelectionStart(), SelectionLength(), utf8);
}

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
    if (CaretIndex >= Length()) return false;
    ReplaceRange(CaretIndex, NextBoundary(CaretIndex) - CaretIndex, {});
    return true;
}

void TextEditSession::MoveCaret(int32_t direction, bool extend) {
    // Without extend a selection collapses to its edge on that side.
    if (!extend && HasSelection()) {
        const int32_t edge = direction < 0 ? SelectionStart() : SelectionStart() + SelectionLength();
        MoveCaretTo(edge, false);
        return;
    }
    MoveCaretTo(direction < 0 ? PreviousBoundary(CaretIndex) : NextBoundary(CaretIndex), extend);
}

void TextEditSession::MoveCaretTo(int32_t index, bool extend) {
    const int32_t caret = ClampToTextElementBoundary(text_, index);
    SetSelection(extend ? SelectionAnchor : caret, caret);
    SetPreferredCaretAxis(std::nullopt);
}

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
