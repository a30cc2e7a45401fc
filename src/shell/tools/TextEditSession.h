#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/TextData.h"
#include "shell/mvvm/ObservableObject.h"

namespace zamo {

// How an accepted text edit ended: kept, a new text left empty and dropped,
// or an existing text emptied and its layer deleted.
enum class TextEditEnd { Accepted, Discarded, Deleted };

// The layer-wide options the text box edits: type, name.
// clang-format off
#define ZAMO_TEXT_EDIT_OPTIONS(O) \
    O(std::string, Font)          \
    O(TextScript, Script)         \
    O(TextLayoutKind, LayoutKind) \
    O(TextAlignment, Alignment)   \
    O(TextOrientation, Orientation) \
    O(Rgba, StrokeColor)          \
    O(float, StrokeWidth)         \
    O(float, BoxWidth)            \
    O(float, BoxHeight)           \
    O(float, Leading)             \
    O(float, Tracking)
// clang-format on

// The text being edited on the canvas: its layer, its text, the caret and
// the selection (UTF-16 code unit positions in the text) and the placement
// the frame's handles change. The session edits only its own copy; the
// canvas carries each change to the layer and records the finished edit.
//
// Property names announced: "Text", "X", "Y", "Size", "Angle",
// "SelectionAnchor", "CaretIndex", "SelectionStart", "SelectionLength",
// "PreferredCaretAxis", "LayerId", "Color", "FontStyle", "IsBold", "IsItalic",
// "Warning" and each option of ZAMO_TEXT_EDIT_OPTIONS by its name.
//
// The text never holds a carriage return (every line break is one line
// feed), and its style and paragraph runs follow each edit.
class TextEditSession : public ObservableObject {
public:
    // base gives the font, colour and layout the text keeps; its Text,
    // X, Y, Size and Angle start the session.
    TextEditSession(uint64_t layerId, const TextData& base);

    uint64_t LayerId() const { return layerId_; }
    void SetLayerId(uint64_t id);
    const std::string& Text() const { return text_; }
    float X() const { return x_; }
    float Y() const { return y_; }
    float Size() const { return size_; }
    float Angle() const { return angle_; }
    // Position, font size and angle (degrees) together, as one handle drag
    // leaves them.
    void SetPlacement(float x, float y, float size, float angle);
    // The placement put on the session when it edits that layer; false
    // without a session or for another layer.
    static bool ApplyTransform(TextEditSession* edit, uint64_t layerId, float x, float y, float size, float angle);

    // Written directly by the canvas, which then calls PublishSelectionChanges.
    int32_t SelectionAnchor = 0;
    int32_t CaretIndex = 0;
    int32_t SelectionStart() const { return std::min(SelectionAnchor, CaretIndex); }
    int32_t SelectionLength() const;
    bool HasSelection() const { return SelectionAnchor != CaretIndex; }
    void PublishSelectionChanges(int32_t oldAnchor, int32_t oldCaret);

    // The layout axis the caret keeps on vertical moves; none after a click.
    std::optional<float> PreferredCaretAxis() const { return preferredCaretAxis_; }
    void SetPreferredCaretAxis(std::optional<float> axis);

    // The word (a run of text elements of one class: letters and digits,
    // white space, or anything else) around the index.
    void SelectWord(int32_t index);
    void SelectVisualLine(int32_t start, int32_t length);
    // position clamped into 0..length and moved to the start of the text
    // element (grapheme) holding it.
    static int32_t ClampToTextElementBoundary(std::string_view text, int32_t position);

    // The text as an input box holds it (any line breaks) with the box's
    // selection, given in the box's text: stores the normalised text, the
    // mapped selection on element starts and the runs moved by the edit.
    // False when neither text nor selection changed.
    bool ApplyEditorTextChange(std::u16string_view text, int32_t anchor, int32_t caret);
    // Typing: replaces the selection with the text and puts the caret after it.
    void InsertText(std::string_view utf8);
    // Removes the selection, else the text element before (Backspace) or
    // after (Delete) the caret; false when there was nothing to remove.
    bool DeleteBackward();
    bool DeleteForward();
    // One text element left (-1) or right (+1); with extend the anchor stays.
    void MoveCaret(int32_t direction, bool extend);
    void MoveCaretTo(int32_t index, bool extend);

    // The base character style the text options edit; a run written over
    // the selection takes it.
    Rgba Color() const { return base_.Color; }
    void SetColor(Rgba color);
#define ZAMO_TEXT_EDIT_OPTION_ACCESSORS(Type, Name) \
    const Type& Name() const { return base_.Name; } \
    void Set##Name(Type value) { Set(base_.Name, value, #Name); }
    ZAMO_TEXT_EDIT_OPTIONS(ZAMO_TEXT_EDIT_OPTION_ACCESSORS)
#undef ZAMO_TEXT_EDIT_OPTION_ACCESSORS
    // The font size, kept within 1..512.
    void SetSize(float size);
    // What the user is told about the fonts, in the interface's language:
    // the substitute a read layer was drawn with, then after each redraw the
    // missing families; "" for none.
    const std::string& Warning() const { return warning_; }
    void SetWarning(std::string warning) { Set(warning_, warning, "Warning"); }
    // "Missing: A, B. Using: C." (in the interface's language) for the
    // text's font and its runs' fonts that are not installed (ignoring case;
    // blank and repeated names left out), C being the family drawn instead
    // of the text's font; "" when none is missing.
    static std::string MissingFontWarning(const TextData& data, const std::vector<std::string>& installed,
                                          std::string_view substitute);
    TextFontStyle FontStyle() const { return base_.FontStyle; }
    bool IsBold() const;
    bool IsItalic() const;
    void SetIsBold(bool bold);
    void SetIsItalic(bool italic);
    // Writes the base style over the selected text as one style run (runs
    // inside the selection go, those around it are cut back); false for an
    // empty selection or one starting at the end of the text.
    bool ApplyCurrentStyleToSelection();
    // Gives the selected characters the size, each keeping the rest of its
    // style (the whole text selected takes it as its own size); false for an
    // empty selection, one starting at the end of the text, or one that has
    // the size already.
    bool SetSelectionSize(float size);
    // The same for the font family.
    bool SetSelectionFont(const std::string& family);

    // The code units an edit changed: the equal head and tail left out.
    struct ChangedRange {
        int32_t Start = 0, Removed = 0, Inserted = 0;
    };
    static ChangedRange FindChangedRange(std::u16string_view before, std::u16string_view after);
    // Runs after an edit: cut around the removed range, shifted past it, and
    // the inserted text given the style of the run it continues (the latest
    // one starting at or before the edit that reaches it), then merged.
    static std::vector<TextStyleRun> TransformStyleRuns(const std::vector<TextStyleRun>& runs, ChangedRange change,
                                                        int32_t textLength);
    static std::vector<TextParagraphRun> TransformParagraphRuns(const std::vector<TextParagraphRun>& runs,
                                                                ChangedRange change, int32_t textLength);

    // The layer's data with the session's text and placement.
    TextData ToTextData() const;
    // Takes the layout results the renderer wrote, keeping the session's own
    // values.
    void SetBase(const TextData& base) { base_ = base; }

private:
    int32_t Length() const;
    // The selection's [start, end) within the text; none when empty.
    std::optional<std::pair<int32_t, int32_t>> SelectedRange() const;
    // Restyles the selected characters, each keeping the rest of its style:
    // restyle changes a run inside the selection, or with whole set a run of
    // the whole text selected, whose base style restyleBase changes (true
    // when it changed). False when nothing was selected or nothing changed.
    bool RestyleSelection(const std::function<void(TextStyleRun&, bool whole)>& restyle,
                          const std::function<bool()>& restyleBase);
    // A run of the base style over the range.
    TextStyleRun BaseStyleRun(int32_t start, int32_t length) const;
    // The element boundary before or after the index.
    int32_t PreviousBoundary(int32_t index) const;
    int32_t NextBoundary(int32_t index) const;
    void ReplaceRange(int32_t start, int32_t length, std::string_view utf8);
    void SetSelection(int32_t anchor, int32_t caret);
    void SetFontStyle(TextFontStyle style, std::string_view otherFlag);
    template <typename T>
    void Set(T& field, const T& value, std::string_view name) {
        SetProperty(
            field, value, name, [](const T&) {}, [] {});
    }

    uint64_t layerId_ = 0;
    TextData base_;
    std::string text_;
    float x_ = 0, y_ = 0, size_ = 0, angle_ = 0;
    std::optional<float> preferredCaretAxis_;
    std::string warning_;
};

}  // namespace zamo
