#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// The Canvas Size and Image Size dialogs: two pixel fields that can keep the
// document's aspect ratio, and for the canvas an anchor (which part of the
// picture stays). The view writes the typed texts in and shows DerivedText
// in the other field; Confirm checks both.
class SizeDialogModel {
public:
    enum class Kind { CanvasSize, ImageSize };

    SizeDialogModel(Kind kind, uint32_t currentWidth, uint32_t currentHeight);

    Kind DialogKind() const { return kind_; }
    // Unchecked for the canvas, checked for the image at start.
    bool LockAspectRatio;

    // A typed field text (a number or an expression). With the lock on, a
    // valid text becomes the field's accepted value and the other field's
    // new text is returned.
    std::optional<std::string> OnSizeEdited(bool isWidth, std::string_view text);
    // The field typed in last (the width before any), whose text the other
    // field follows once the lock is turned on: checking the lock after a
    // size was typed left the other field as it was, so OK gave a size out
    // of proportion with the lock checked.
    bool LastEditedWidth() const { return lastEditedWidth_; }

    // Anchor cell, row and column 0..2; (1, 1) the centre at start.
    void SelectAnchor(int row, int column);
    int AnchorRow() const { return anchorRow_; }
    int AnchorColumn() const { return anchorColumn_; }

    // Both texts as pixel counts (1..4294967295), each relative to its last
    // accepted value; false leaves the dialog open with both fields marked
    // invalid.
    bool Confirm(std::string_view widthText, std::string_view heightText);
    // Why the last Confirm was refused, as the key of the text that says
    // which field to correct ("Ui.SizeWidthRefused", "Ui.SizeHeightRefused"
    // or "Ui.SizeBothRefused"); empty before any refusal and after a
    // confirmed one.
    const std::string& RefusalKey() const { return refusalKey_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

    // A pixel count of 1..4294967295 from a number or an expression ("+100",
    // "/2", "%50" and "50%" work on `current`); none for anything else.
    static std::optional<uint32_t> Evaluate(std::string_view text, uint32_t current);

private:
    Kind kind_;
    uint32_t width_;
    uint32_t height_;
    double aspectRatio_;
    int anchorRow_ = 1;
    int anchorColumn_ = 1;
    bool lastEditedWidth_ = true;
    std::string refusalKey_;
};

}  // namespace zamo
