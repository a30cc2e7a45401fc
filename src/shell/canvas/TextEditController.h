#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/Point2.h"
#include "document/RectF.h"
#include "engine/TextLayerTypes.h"
#include "shell/canvas/CanvasCursor.h"
#include "shell/canvas/CanvasInput.h"
#include "shell/canvas/TextOverlayGeometry.h"
#include "shell/mvvm/IUiDispatcher.h"
#include "shell/tools/TextEditSession.h"

namespace zamo {

class CanvasContext;
class Layer;

// Text editing on the canvas. A click of the text tool opens a session on
// the text layer under the point or as a new text there; typing, the caret
// keys and clicks inside the frame edit and select, the frame's edges,
// corners and rotation handle move, scale and turn the text. Every change
// goes to the layer at once without history; Control+Enter, another tool or
// another click of the text tool commits the whole edit as one history
// entry; Escape or a document switch puts the layer back as it was.
class TextEditController {
public:
    explicit TextEditController(CanvasContext& context) : context_(context) {}
    TextEditController(const TextEditController&) = delete;
    TextEditController& operator=(const TextEditController&) = delete;

    // The text edit in progress, or null: the workspace's (so every view
    // sees the same session), or the canvas's own without a workspace.
    TextEditSession* ActiveTextEdit() const { return TextEdit().get(); }
    void BeginTextEdit(float x, float y);
    // Opens the text layer for editing (an open edit of another layer is
    // committed first); false when it is no editable text layer, which the
    // status line then says.
    bool BeginTextEditLayer(uint64_t layerId);
    // How the edit ended; none when no text was being edited.
    std::optional<TextEditEnd> CommitTextEdit();
    bool CancelTextEdit();
    // The text input box's side of the edit: its whole text and selection
    // (positions in that text), and its selection alone. Each change of the
    // text goes to the layer at once.
    bool ApplyEditorText(std::u16string_view text, int32_t anchor, int32_t caret);
    void SelectText(int32_t anchor, int32_t caret);
    // The caret one laid-out line up (-1) or down (+1), keeping its column
    // over a run of moves, and to the start or end of its laid-out line;
    // false when the layout gives no answer.
    bool MoveTextCaretVertically(int32_t direction, bool extend);
    bool MoveTextCaretToLineEdge(bool end, bool extend);
    // Draws the session's text, style and runs into the layer again.
    void PushTextDraft();
    // Where the input box sits (control coordinates): the caret's line, at
    // least 1 x 20, else the text's layout box, at least 120 x 28.
    std::optional<RectF> TextInputHostRect() const;
    bool IsTextTransformDragging() const { return textTransform_.has_value(); }
    bool IsTextSelectionDragging() const { return textSelectionDragging_; }
    std::optional<TextFrameGeometry> TryGetTextFrame() const;
    // The selection's quads and the caret line on screen (overlay frame);
    // the caret only in the blink's visible phase with nothing selected.
    std::vector<std::array<PointD, 4>> TextSelectionOverlay() const;
    std::optional<std::pair<PointD, PointD>> TextCaretOverlay() const;
    bool TextCaretVisible() const { return textCaretVisible_; }

    // ---- The gestures ----

    // A press on the frame's handles or inside the text; false elsewhere.
    bool Press(const PointerInput& e);
    bool DragMove(const PointerInput& e);
    bool Release(const PointerInput& e);
    // While a text is edited the keys type: only Escape during a handle drag
    // and the Control shortcuts are left to others.
    bool HandleKey(const KeyInput& e);
    // The cursor over the frame's handles.
    std::optional<CanvasCursor> HoverCursor(PointD pointer) const;
    void PointerCaptureLost();

private:
    std::shared_ptr<TextEditSession> TextEdit() const;
    void SetTextEdit(std::shared_ptr<TextEditSession> session);
    void ApplyTextPlacement(float x, float y, float size, float angle);
    bool TryBeginTextTransform(PointD pointer);
    void UpdateTextTransform(PointD pointer, KeyModifiers modifiers);
    void EndTextTransformDrag(PointD pointer);
    void CancelTextTransformDrag();
    bool TryBeginTextSelection(PointD pointer, KeyModifiers modifiers, int32_t clickCount);
    void UpdateTextSelection(PointD pointer);
    void EndTextSelectionDrag();
    void PushActiveTextToLayer();
    void RestoreTextEditDocument();
    void EndTextEditSession();
    bool OpenTextLayer(uint64_t layerId, std::optional<PointF> caretAt);
    // What a cancel puts back: the active layer and the unsaved-changes mark.
    void RememberTextEditDocument();
    // The remembered document as the engine's text edit takes it.
    TextEditOrigin TextEditDocument() const;
    void StartTextEditSession(std::string_view status);
    // A status of the text edit by its name in the locale tables.
    void ShowTextStatus(std::string_view name);
    void ResetTextCaretBlink();
    // A pointer position in the overlay's frame (the unrotated view, flips
    // applied), where the frame is drawn.
    PointD TextOverlayPoint(PointD pointer) const;

    CanvasContext& context_;
    // The session while the canvas has no workspace to hold it.
    std::shared_ptr<TextEditSession> ownTextEdit_;
    // The layer as it was before the edit (null for a new text).
    std::shared_ptr<const Layer> textEditBefore_;
    int32_t textEditActiveLayerBefore_ = 0;
    // A cancelled edit leaves the document as modified as it was.
    bool textEditModifiedBefore_ = false;
    // The frame or selection drag in progress.
    std::optional<TextTransformSession> textTransform_;
    bool textSelectionDragging_ = false;
    int32_t textSelectionAnchor_ = 0;
    bool textCaretVisible_ = true;
    std::unique_ptr<IUiTimer> caretTimer_;
};

}  // namespace zamo
