/*
 * Runs one text edit on the canvas from opening a session to accepting or cancelling it,
 * translating between pointer positions, document coordinates and caret indices. Opening remembers
 * the layer snapshot, active layer and modified mark. Later changes to text or placement go into
 * the shared session first and are then written to the layer through the engine. Commit and cancel
 * both hand the remembered state to the engine before the session is cleared, because clearing
 * drops the snapshot. Pointer gestures go through press, move and release, with a frame drag
 * taking precedence over a selection drag, and the overlay methods map engine layout to screen
 * points.
 */
#include "shell/canvas/TextEditController.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "core/Unicode.h"
#include "shell/canvas/CanvasContext.h"
#include "shell/canvas/ICanvasWorkspace.h"
#include "shell/engine/EngineService.h"
#include "text/TextRenderer.h"

namespace zamo {

namespace {

// Length of one blink phase: the caret shows for 530 ms and hides for 530 ms, so a full cycle
// takes 1060 ms.
constexpr std::chrono::milliseconds CaretBlinkInterval{530};

PointD ToD(PointF p) { return {p.X, p.Y}; }

}  // namespace

// ---- The session ----

void TextEditController::ShowTextStatus(std::string_view name) {
    // Callers pass only the last part of the key: "NotATextLayer" becomes
    // "Code.TextEdit.NotATextLayer".
    context_.ShowStatus("Code.TextEdit." + std::string(name));
}

// Tries three outcomes in order: open the text layer that was hit, refuse because another text
// lies there, or start a new text. The new session has layer id 0 until its first character is
// written, so a click alone adds no layer to the document.
void TextEditController::BeginTextEdit(float x, float y) {
    EngineService* service = context_.Engine();
    if (!service) return;
    if (const uint64_t hit = service->HitTestTextLayer(x, y)) {
        OpenTextLayer(hit, PointF{x, y});
        return;
    }
    // A text there that cannot be edited is not typed over with a new one.
    if (service->FindTextLayerAtPoint(x, y)) {
        ShowTextStatus("LockedHiddenEmpty");
        return;
    }
    const CanvasToolOptions options = context_.ToolOptions();
    if (IsNullOrWhiteSpace(options.TextFont)) {
        ShowTextStatus("NoUsableFont");
        return;
    }
    RememberTextEditDocument();
    TextData data;
    data.X = x;
    data.Y = y;
    data.Size = options.TextSize;
    data.Font = options.TextFont;
    data.Color = context_.StrokeColor;
    // A null snapshot tells the engine at commit or cancel that this edit had no layer before it,
    // so a snapshot left from elsewhere must not remain here.
    textEditBefore_.reset();
    SetTextEdit(std::make_shared<TextEditSession>(0, data));
    StartTextEditSession("TypeThenAccept");
}

// Without a point, the caret stays where the new session puts it.
bool TextEditController::BeginTextEditLayer(uint64_t layerId) { return OpenTextLayer(layerId, std::nullopt); }

// Opens an existing text layer. All refusals come before the session, the snapshot and the active
// layer are touched, so a false result leaves no half-opened edit, though an edit of another layer
// has by then been committed.
bool TextEditController::OpenTextLayer(uint64_t layerId, std::optional<PointF> caretAt) {
    EngineService* service = context_.Engine();
    if (!service || layerId == 0) return false;
    if (const std::shared_ptr<TextEditSession> open = TextEdit()) {
        // Opening the layer that is already being edited keeps the running session, with its caret
        // and its snapshot. Starting over would take a new snapshot of the changed text, and a
        // cancel could no longer return to the text before the edit.
        if (open->LayerId() == layerId) {
            ShowTextStatus("EditingText");
            return true;
        }
        // The commit has to come before the reads below, since it can delete or discard a layer
        // and so change the document that the layer pointer refers to.
        CommitTextEdit();
    }
    const std::optional<TextData> data = service->GetTextLayerData(layerId);
    std::shared_ptr<Layer> snapshot = service->GetTextLayerSnapshot(layerId);
    const Layer* layer = service->Document().GetLayerById(layerId);
    if (!data || !snapshot || !layer) {
        ShowTextStatus("NotATextLayer");
        return false;
    }
    // Writing the opacity test as a negated comparison also turns away a NaN opacity, which
    // "Opacity <= 0" would let through.
    if (!layer->Visible || !(layer->Opacity > 0) || service->IsLayerLocked(layerId) || !data->IsEditable) {
        ShowTextStatus("LockedHiddenTransparent");
        return false;
    }
    // Must run before SetActiveLayer, or the remembered active layer would be the text layer
    // itself and a cancel could not go back to the earlier one.
    RememberTextEditDocument();
    if (service->ActiveLayerId() != layerId) service->SetActiveLayer(layerId);
    textEditBefore_ = std::move(snapshot);
    SetTextEdit(std::make_shared<TextEditSession>(layerId, *data));
    if (caretAt) {
        // If the point gives no caret position, the session's own caret index is used. The result
        // is clamped to a text element boundary so that the caret does not land inside a combined
        // character, and anchor and caret are made equal so nothing is selected.
        const int32_t caret =
            service->HitTestTextCaret(layerId, caretAt->X, caretAt->Y).value_or(TextEdit()->CaretIndex);
        TextEdit()->SelectionAnchor = TextEdit()->CaretIndex =
            TextEditSession::ClampToTextElementBoundary(data->Text, caret);
    }
    StartTextEditSession("EditingExisting");
    return true;
}

// Dereferences the engine without a check, so callers must have tested it for null first. It must
// also run before the edit changes the document.
void TextEditController::RememberTextEditDocument() {
    const Document& document = context_.Engine()->Document();
    textEditActiveLayerBefore_ = document.ActiveLayerIndex;
    textEditModifiedBefore_ = document.Modified;
}

void TextEditController::StartTextEditSession(std::string_view status) {
    ResetTextCaretBlink();
    if (ICanvasWorkspace* workspace = context_.Workspace()) {
        workspace->ActiveTextEditChanged();
        // The properties panel holds the text's options.
        workspace->ShowShapeProperties();
    }
    ShowTextStatus(status);
    context_.Repaint();
}

// Returns shared ownership, not a plain pointer. A caller that keeps the result in a local can go
// on using the session even if a listener replaces or ends it meanwhile.
std::shared_ptr<TextEditSession> TextEditController::TextEdit() const {
    const ICanvasWorkspace* workspace = context_.Workspace();
    return workspace ? workspace->ActiveTextEdit() : ownTextEdit_;
}

void TextEditController::SetTextEdit(std::shared_ptr<TextEditSession> session) {
    if (ICanvasWorkspace* workspace = context_.Workspace())
        workspace->SetActiveTextEdit(std::move(session));
    else
        ownTextEdit_ = std::move(session);
}

// The handles' placement goes through the workspace, which holds the
// session for every view.
void TextEditController::ApplyTextPlacement(float x, float y, float size, float angle) {
    const std::shared_ptr<TextEditSession> edit = TextEdit();
    if (!edit) return;
    if (ICanvasWorkspace* workspace = context_.Workspace())
        workspace->UpdateActiveTextTransform(edit->LayerId(), x, y, size, angle);
    else
        TextEditSession::ApplyTransform(edit.get(), edit->LayerId(), x, y, size, angle);
}

// Writes the session into its layer and takes back what the engine made of it: the layer id, the
// laid-out data and the font warning. Typing, handle drags and drafts all come through here.
void TextEditController::PushActiveTextToLayer() {
    EngineService* service = context_.Engine();
    if (!service || !TextEdit()) return;
    // Held here: a listener may end the session while this runs.
    const std::shared_ptr<TextEditSession> held = TextEdit();
    TextEditSession& edit = *held;
    // Only a text that has no layer yet is skipped when empty. An existing layer whose text was
    // erased is still written, so the canvas shows it empty while the edit goes on.
    if (edit.Text().empty() && edit.LayerId() == 0) return;
    // The layer is made with the first character.
    const uint64_t written = service->WriteTextEdit(edit.LayerId(), edit.ToTextData());
    // Zero means nothing was written; the session then keeps its old id and base.
    if (written == 0) return;
    // The id has to be stored before the next read, because for a new text the session still holds
    // 0 and the laid-out data is looked up by this id.
    edit.SetLayerId(written);
    if (const std::optional<TextData> laidOut = service->GetTextLayerData(edit.LayerId())) edit.SetBase(*laidOut);
    const text::FontRegistry& fonts = service->GetTextRenderer().Fonts();
    // Read again after SetBase, so the font check sees the session on its updated base.
    const TextData data = edit.ToTextData();
    // A PSD file names a font by the PostScript name of its face
    // ("Inter-Regular"); the text draws with that face, so it is not missing.
    std::vector<std::string> installed = fonts.GetFonts();
    // Adds a name to the local list only if the registry can find a family for it. The warning
    // check then treats that name as installed; the registry itself is not changed.
    auto drawnWithItsFace = [&](const std::string& name) {
        if (!name.empty() && fonts.FindFamily(name)) installed.push_back(name);
    };
    drawnWithItsFace(data.Font);
    for (const TextStyleRun& run : data.StyleRuns) drawnWithItsFace(run.Font);
    edit.SetWarning(
        TextEditSession::MissingFontWarning(data, installed, fonts.ResolveFontFamily(edit.Font()).ResolvedName));
}

// Shared ending of commit and cancel. The session is cleared before the workspace is told, so a
// listener that asks for the active edit gets none. Both drags are dropped too, since they refer
// to the session that just ended. The timer is only stopped and is started again by the next edit.
void TextEditController::EndTextEditSession() {
    SetTextEdit(nullptr);
    textEditBefore_.reset();
    textTransform_.reset();
    textSelectionDragging_ = false;
    if (caretTimer_) caretTimer_->Stop();
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->ActiveTextEditChanged();
    context_.Repaint();
}

// Ends the edit and reports how. The id and the emptiness are read first, and the engine gets the
// remembered state while it still exists. A new text that never got a character has id 0, so the
// engine is not asked and the result is Discarded.
std::optional<TextEditEnd> TextEditController::CommitTextEdit() {
    if (!TextEdit()) return std::nullopt;
    const uint64_t id = TextEdit()->LayerId();
    const bool empty = TextEdit()->Text().empty();
    TextEditEnd end = TextEditEnd::Accepted;
    EngineService* service = context_.Engine();
    if (service && id != 0) {
        switch (service->AcceptTextEdit(id, empty, TextEditDocument())) {
            case TextEditOutcome::Kept: break;
            case TextEditOutcome::Discarded: end = TextEditEnd::Discarded; break;
            case TextEditOutcome::Deleted: end = TextEditEnd::Deleted; break;
        }
    } else if (empty) {
        end = TextEditEnd::Discarded;
    }
    EndTextEditSession();
    return end;
}

void TextEditController::RestoreTextEditDocument() {
    EngineService* service = context_.Engine();
    if (!service || !TextEdit()) return;
    service->CancelTextEdit(TextEdit()->LayerId(), TextEditDocument());
}

TextEditOrigin TextEditController::TextEditDocument() const {
    return {textEditBefore_, textEditActiveLayerBefore_, textEditModifiedBefore_};
}

// The restore must come first: it needs both the session's layer id and the snapshot, and ending
// the session clears them.
bool TextEditController::CancelTextEdit() {
    if (!TextEdit()) return false;
    RestoreTextEditDocument();
    EndTextEditSession();
    return true;
}

// Called after typing, caret moves and selection changes so that the caret is visible right after
// each of them. The timer is made on first use and kept for later edits. Its callback captures
// this object, which owns the timer.
void TextEditController::ResetTextCaretBlink() {
    textCaretVisible_ = true;
    if (!caretTimer_)
        caretTimer_ = context_.Ui().CreateTimer(
            [this] {
                textCaretVisible_ = !textCaretVisible_;
                context_.Repaint();
            },
            false);
    caretTimer_->Start(CaretBlinkInterval);
    context_.Repaint();
}

// ---- Keys ----

bool TextEditController::HandleKey(const KeyInput& e) {
    if (!TextEdit()) return false;
    // Escape during a handle drag only drops the drag.
    if (e.Key == CanvasKey::Escape && textTransform_) {
        CancelTextTransformDrag();
        return true;
    }
    // The text input box types, composes and ends the edit; the canvas's own
    // keys (tool letters, space) stay quiet meanwhile, while Control
    // shortcuts (undo, the view keys) stay the window's.
    return !HasAny(e.Modifiers, KeyModifiers::Control);
}

// ---- The input box ----

bool TextEditController::ApplyEditorText(std::u16string_view text, int32_t anchor, int32_t caret) {
    const std::shared_ptr<TextEditSession> held = TextEdit();
    if (!held) return false;
    // A copy, because the change below alters the session's text and the two are compared
    // afterwards. A change of selection alone then costs no layer write, only a repaint.
    const std::string before = held->Text();
    if (!held->ApplyEditorTextChange(text, anchor, caret)) return false;
    if (held->Text() != before) PushActiveTextToLayer();
    ResetTextCaretBlink();
    return true;
}

void TextEditController::SelectText(int32_t anchor, int32_t caret) {
    const std::shared_ptr<TextEditSession> held = TextEdit();
    if (!held) return;
    // The first move drops any selection and the second extends from there: SelectText(2, 5) puts
    // the caret at 2, then carries it to 5 with the anchor left at 2.
    held->MoveCaretTo(anchor, false);
    held->MoveCaretTo(caret, true);
    ResetTextCaretBlink();
}

bool TextEditController::MoveTextCaretVertically(int32_t direction, bool extend) {
    const std::shared_ptr<TextEditSession> held = TextEdit();
    EngineService* service = context_.Engine();
    if (!held || !service || held->LayerId() == 0) return false;
    const std::optional<text::VisualCaretMove> move =
        service->MoveTextCaretVisual(held->LayerId(), held->CaretIndex, direction, held->PreferredCaretAxis());
    if (!move) return false;
    held->MoveCaretTo(move->Index, extend);
    // The axis returned by the engine goes into the next vertical move, so passing through a short
    // line does not lose the column. Clicks and selection drags clear it, and the next run starts
    // from the new caret position.
    held->SetPreferredCaretAxis(move->Axis);
    ResetTextCaretBlink();
    return true;
}

bool TextEditController::MoveTextCaretToLineEdge(bool end, bool extend) {
    const std::shared_ptr<TextEditSession> held = TextEdit();
    EngineService* service = context_.Engine();
    if (!held || !service || held->LayerId() == 0) return false;
    const std::optional<text::VisualLineRange> line =
        service->GetTextVisualLineRange(held->LayerId(), held->CaretIndex);
    if (!line) return false;
    held->MoveCaretTo(end ? line->End : line->Start, extend);
    ResetTextCaretBlink();
    return true;
}

void TextEditController::PushTextDraft() {
    PushActiveTextToLayer();
    context_.Repaint();
}

// Tries the caret's line, then the text frame, then the session's own position. A step is passed
// over when the engine has no layout for it or the camera cannot map its points.
std::optional<RectF> TextEditController::TextInputHostRect() const {
    const std::shared_ptr<TextEditSession> edit = TextEdit();
    EngineService* service = context_.Engine();
    if (!edit || !service) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    // Smallest upright rectangle around the points, widened to the given minimum; it needs at
    // least one point. A caret line from (100, 50) to (100, 62) is 0 wide and 12 high, and with
    // minimums 1 and 20 gives a 1 x 20 box at (100, 50).
    auto bounding = [](std::span<const PointD> points, float minWidth, float minHeight) {
        double x0 = points[0].X, y0 = points[0].Y, x1 = x0, y1 = y0;
        for (const PointD& p : points) {
            x0 = std::min(x0, p.X);
            y0 = std::min(y0, p.Y);
            x1 = std::max(x1, p.X);
            y1 = std::max(y1, p.Y);
        }
        return RectF{static_cast<float>(x0), static_cast<float>(y0), std::max(minWidth, static_cast<float>(x1 - x0)),
                     std::max(minHeight, static_cast<float>(y1 - y0))};
    };
    if (edit->LayerId() != 0)
        if (const std::optional<TextCaretLine> line = service->GetTextCaretLine(edit->LayerId(), edit->CaretIndex)) {
            const std::optional<PointD> a = camera.ToScreen(line->X0, line->Y0),
                                        b = camera.ToScreen(line->X1, line->Y1);
            if (a && b) {
                const std::array<PointD, 2> ends{*a, *b};
                return bounding(ends, 1, 20);
            }
        }
    if (const std::optional<TextFrameGeometry> frame = TryGetTextFrame()) return bounding(frame->Corners, 120, 28);
    // A new text has no layer before its first character: the box waits at
    // the clicked point.
    if (const std::optional<PointD> at = camera.ToScreen(edit->X(), edit->Y()))
        return RectF{static_cast<float>(at->X), static_cast<float>(at->Y), 1, 20};
    return std::nullopt;
}

// ---- The frame ----

PointD TextEditController::TextOverlayPoint(PointD pointer) const {
    // The frame's corners come from ToScreen, so the pointer goes to the document and back through
    // the same mapping before the two are compared. Comparing the raw pointer would miss the
    // handles whenever the view is rotated. The raw position is used only if the mapping fails.
    const CanvasCamera& camera = context_.Camera();
    const PointF d = camera.ToCanvasUnclamped(pointer.X, pointer.Y);
    return camera.ToScreen(d.X, d.Y).value_or(pointer);
}

std::optional<TextFrameGeometry> TextEditController::TryGetTextFrame() const {
    EngineService* service = context_.Engine();
    if (!service || !TextEdit() || TextEdit()->LayerId() == 0) return std::nullopt;
    const CanvasCamera& camera = context_.Camera();
    const uint64_t id = TextEdit()->LayerId();
    const std::optional<RectF> box = service->GetTextLayerLayoutBounds(id);
    if (!box) return std::nullopt;
    // The box centre serves as pivot for text that is practically unrotated. Beyond 0.01 degrees
    // the engine's rotation centre replaces it when there is one, so the frame turns about the
    // same point as the text. A box at (10, 20) of 100 x 40 has its centre at (60, 40).
    PointD pivot{box->X + box->Width / 2.0, box->Y + box->Height / 2.0};
    const float angle = TextEdit()->Angle();
    if (std::fabs(angle) > 0.01f)
        if (const std::optional<PointF> centre = service->GetTextRotationCenter(id)) pivot = ToD(*centre);
    const double radians = angle * std::numbers::pi / 180;
    TextFrameGeometry g;
    const double x0 = box->X, y0 = box->Y, x1 = box->X + box->Width, y1 = box->Y + box->Height;
    // The order is top left, top right, bottom right, bottom left. The code below relies on it:
    // corners 0 and 1 form the top edge, 0 and 2 a diagonal.
    const std::array<PointD, 4> unrotated{PointD{x0, y0}, PointD{x1, y0}, PointD{x1, y1}, PointD{x0, y1}};
    std::array<std::optional<PointD>, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        g.DocumentCorners[i] = TextOverlayGeometry::MapTextOverlayPoint(unrotated[i], pivot, pivot, radians);
        corners[i] =
            camera.ToScreen(static_cast<float>(g.DocumentCorners[i].X), static_cast<float>(g.DocumentCorners[i].Y));
    }
    g.DocumentCenter = pivot;
    const std::optional<PointD> centre = camera.ToScreen(static_cast<float>(pivot.X), static_cast<float>(pivot.Y));
    for (size_t i = 0; i < 4; ++i) {
        // One corner that cannot be mapped gives up the whole frame, so callers receive either
        // complete geometry or none.
        if (!corners[i]) return std::nullopt;
        g.Corners[i] = *corners[i];
    }
    if (!centre) return std::nullopt;
    g.Center = *centre;
    // The midpoint of the top edge and the midpoint of the diagonal give the handle its direction.
    // They are taken from the mapped corners, so the handle follows a turned or flipped frame.
    const PointD topCenter{(g.Corners[0].X + g.Corners[1].X) / 2, (g.Corners[0].Y + g.Corners[1].Y) / 2};
    const PointD frameCentre{(g.Corners[0].X + g.Corners[2].X) / 2, (g.Corners[0].Y + g.Corners[2].Y) / 2};
    g.RotateHandle = TextOverlayGeometry::GetTextRotateHandlePoint(g.Corners[0], g.Corners[1], topCenter, frameCentre);
    return g;
}

// Starts a drag if the pointer is on a handle of the frame. A locked layer refuses, and so does a
// text without a layer, which has no frame yet.
bool TextEditController::TryBeginTextTransform(PointD pointer) {
    EngineService* service = context_.Engine();
    if (!TextEdit() || !service || service->IsLayerLocked(TextEdit()->LayerId())) return false;
    const std::optional<TextFrameGeometry> frame = TryGetTextFrame();
    if (!frame) return false;
    const TextTransformHandle handle =
        TextOverlayGeometry::HitTestTextTransform(TextOverlayPoint(pointer), frame->Corners, frame->RotateHandle);
    if (handle == TextTransformHandle::None) return false;
    // Records the placement at the press. Moves are computed from these values and a cancelled
    // drag returns to them. The pointer is kept in both spaces: the document position for the
    // geometry, the control position for telling a click from a drag at the release.
    TextTransformSession session;
    session.LayerId = TextEdit()->LayerId();
    session.Handle = handle;
    session.StartPointer = pointer;
    session.StartDocument = ToD(context_.Camera().ToCanvasUnclamped(pointer.X, pointer.Y));
    session.X = TextEdit()->X();
    session.Y = TextEdit()->Y();
    session.Size = TextEdit()->Size();
    session.Angle = TextEdit()->Angle();
    session.Center = frame->DocumentCenter;
    session.ScaleHandle = TextOverlayGeometry::GetTextScaleHandle(frame->DocumentCorners, handle);
    session.ScaleAnchor = TextOverlayGeometry::GetTextScaleAnchor(frame->DocumentCorners, handle);
    // Direction from the centre to the pointer at the press, the zero point for a rotation. With
    // the centre at (60, 40) and a press at (60, 10) it is atan2(-30, 0), a quarter turn negative,
    // or straight up on the canvas.
    session.RotationRadians =
        std::atan2(session.StartDocument.Y - session.Center.Y, session.StartDocument.X - session.Center.X);
    textTransform_ = session;
    return true;
}

void TextEditController::UpdateTextTransform(PointD pointer, KeyModifiers modifiers) {
    const CanvasCamera& camera = context_.Camera();
    if (!textTransform_ || !TextEdit() || !(camera.LogicalScale() > 0)) return;
    // The placement is worked out from the press and the current pointer, not from the previous
    // move, so rounding does not build up over a long drag.
    const TextPlacement p = TextOverlayGeometry::ComputeTextTransform(
        *textTransform_, ToD(camera.ToCanvasUnclamped(pointer.X, pointer.Y)), modifiers);
    ApplyTextPlacement(p.X, p.Y, p.Size, p.Angle);
    PushActiveTextToLayer();
    context_.Repaint();
}

// Puts back the placement from the press and writes it to the layer, as the moves before it were
// already drawn there. The text edit itself stays open. The session is copied first because the
// reset destroys it.
void TextEditController::CancelTextTransformDrag() {
    if (!textTransform_ || !TextEdit()) return;
    const TextTransformSession s = *textTransform_;
    textTransform_.reset();
    context_.Pointer.Drawing = false;
    ApplyTextPlacement(s.X, s.Y, s.Size, s.Angle);
    PushActiveTextToLayer();
    context_.Repaint();
}

// Writes nothing to the layer, since the last move already did. On the move handle, a release less
// than 3 units from the press counts as a click and gives focus to the input box: from (100, 100)
// to (102, 101) is about 2.2 and qualifies, while (103, 100) is exactly 3 and does not.
void TextEditController::EndTextTransformDrag(PointD pointer) {
    if (!textTransform_) return;
    const TextTransformSession s = *textTransform_;
    textTransform_.reset();
    context_.Pointer.Drawing = false;
    ICanvasWorkspace* workspace = context_.Workspace();
    if (s.Handle == TextTransformHandle::Move &&
        std::hypot(pointer.X - s.StartPointer.X, pointer.Y - s.StartPointer.Y) < 3 && workspace)
        workspace->RequestTextEditorFocus();
    context_.RefreshCursor();
    context_.Repaint();
}

std::optional<CanvasCursor> TextEditController::HoverCursor(PointD pointer) const {
    const std::optional<TextFrameGeometry> frame = TryGetTextFrame();
    if (!frame) return std::nullopt;
    const TextTransformHandle handle =
        TextOverlayGeometry::HitTestTextTransform(TextOverlayPoint(pointer), frame->Corners, frame->RotateHandle);
    if (handle == TextTransformHandle::None) return std::nullopt;
    // Scale handles share the Move cursor with the frame's edges; only the rotation handle has its
    // own.
    return handle == TextTransformHandle::Rotate ? CanvasCursor::Hand : CanvasCursor::Move;
}

// ---- Text selection ----

bool TextEditController::TryBeginTextSelection(PointD pointer, KeyModifiers modifiers, int32_t clickCount) {
    EngineService* service = context_.Engine();
    if (!TextEdit() || !service) return false;
    const std::optional<TextFrameGeometry> frame = TryGetTextFrame();
    if (!frame || !TextOverlayGeometry::IsPointInsideConvexQuad(TextOverlayPoint(pointer), frame->Corners))
        return false;
    const std::shared_ptr<TextEditSession> held = TextEdit();
    TextEditSession& edit = *held;
    const PointF d = context_.Camera().ToCanvasUnclamped(pointer.X, pointer.Y);
    const std::optional<int32_t> index = service->HitTestTextCaret(edit.LayerId(), d.X, d.Y);
    if (!index) return false;
    const int32_t oldAnchor = edit.SelectionAnchor, oldCaret = edit.CaretIndex;
    // Set in the branches that assign anchor and caret directly. Those must publish the change
    // against the old values and clear the preferred axis themselves, while SelectWord and
    // SelectVisualLine are left to the session.
    bool written = false;
    if (clickCount > 2) {
        if (const auto line = service->GetTextVisualLineRange(edit.LayerId(), *index)) {
            edit.SelectVisualLine(line->Start, line->End - line->Start);
        } else {
            edit.SelectionAnchor = edit.CaretIndex = TextEditSession::ClampToTextElementBoundary(edit.Text(), *index);
            written = true;
        }
        textSelectionAnchor_ = edit.SelectionAnchor;
    } else if (clickCount == 2) {
        edit.SelectWord(*index);
        textSelectionAnchor_ = edit.SelectionAnchor;
    } else {
        // Shift keeps the existing anchor and moves only the caret. With the anchor at 3, a Shift
        // click at 8 selects 3 to 8, and a plain click at 8 leaves an empty selection there.
        const int32_t anchor = HasAny(modifiers, KeyModifiers::Shift) ? edit.SelectionAnchor : *index;
        textSelectionAnchor_ = anchor;
        edit.SelectionAnchor = TextEditSession::ClampToTextElementBoundary(edit.Text(), anchor);
        edit.CaretIndex = TextEditSession::ClampToTextElementBoundary(edit.Text(), *index);
        written = true;
    }
    if (written) {
        edit.PublishSelectionChanges(oldAnchor, oldCaret);
        edit.SetPreferredCaretAxis(std::nullopt);
    }
    textSelectionDragging_ = true;
    ResetTextCaretBlink();
    return true;
}

// Keeps the anchor fixed by the press and moves only the caret, which may pass to the anchor's
// other side: an anchor of 4 and a pointer at index 1 give anchor 4, caret 1. Where the engine
// finds no index, the selection stays as it was.
void TextEditController::UpdateTextSelection(PointD pointer) {
    EngineService* service = context_.Engine();
    if (!TextEdit() || !service) return;
    const std::shared_ptr<TextEditSession> held = TextEdit();
    TextEditSession& edit = *held;
    const PointF d = context_.Camera().ToCanvasUnclamped(pointer.X, pointer.Y);
    const std::optional<int32_t> index = service->HitTestTextCaret(edit.LayerId(), d.X, d.Y);
    if (!index) return;
    const int32_t oldAnchor = edit.SelectionAnchor, oldCaret = edit.CaretIndex;
    edit.SelectionAnchor = TextEditSession::ClampToTextElementBoundary(edit.Text(), textSelectionAnchor_);
    edit.CaretIndex = TextEditSession::ClampToTextElementBoundary(edit.Text(), *index);
    edit.PublishSelectionChanges(oldAnchor, oldCaret);
    edit.SetPreferredCaretAxis(std::nullopt);
    ResetTextCaretBlink();
}

void TextEditController::EndTextSelectionDrag() {
    textSelectionDragging_ = false;
    // The press went to the canvas, so focus is asked back for the input box, which takes the
    // typing.
    if (ICanvasWorkspace* workspace = context_.Workspace()) workspace->RequestTextEditorFocus();
    ResetTextCaretBlink();
}

// ---- What the overlay draws ----

std::vector<std::array<PointD, 4>> TextEditController::TextSelectionOverlay() const {
    std::vector<std::array<PointD, 4>> quads;
    EngineService* service = context_.Engine();
    const CanvasCamera& camera = context_.Camera();
    const std::shared_ptr<TextEditSession> edit = TextEdit();
    if (!service || !edit || !edit->HasSelection() || !(camera.LogicalScale() > 0)) return quads;
    for (const TextSelectionQuad& q :
         service->GetTextSelectionQuads(edit->LayerId(), edit->SelectionAnchor, edit->CaretIndex)) {
        const std::array<std::optional<PointD>, 4> m{camera.ToScreen(q.X0, q.Y0), camera.ToScreen(q.X1, q.Y1),
                                                     camera.ToScreen(q.X2, q.Y2), camera.ToScreen(q.X3, q.Y3)};
        // A quad is left out when one of its corners has no screen position; the other quads are
        // still returned.
        if (m[0] && m[1] && m[2] && m[3]) quads.push_back({*m[0], *m[1], *m[2], *m[3]});
    }
    return quads;
}

std::optional<std::pair<PointD, PointD>> TextEditController::TextCaretOverlay() const {
    EngineService* service = context_.Engine();
    const CanvasCamera& camera = context_.Camera();
    const std::shared_ptr<TextEditSession> edit = TextEdit();
    // A selection hides the caret whatever the blink phase, so the overlay has one or the other to
    // draw.
    if (!service || !edit || !textCaretVisible_ || edit->HasSelection() || !(camera.LogicalScale() > 0))
        return std::nullopt;
    const std::optional<TextCaretLine> line = service->GetTextCaretLine(edit->LayerId(), edit->CaretIndex);
    if (!line) return std::nullopt;
    const std::optional<PointD> a = camera.ToScreen(line->X0, line->Y0), b = camera.ToScreen(line->X1, line->Y1);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// ---- The gestures ----

bool TextEditController::Press(const PointerInput& e) {
    // The text being edited takes presses on its frame and inside it first.
    if (TryBeginTextTransform(e.Position)) {
        context_.Pointer.Drawing = true;
        return true;
    }
    // Tried second, so a handle that overlaps the text wins the press. The shared Drawing flag is
    // set for a frame drag only, and ending or cancelling that drag clears it.
    if (TryBeginTextSelection(e.Position, e.Modifiers, e.ClickCount)) {
        context_.Pointer.Drawing = false;
        return true;
    }
    return false;
}

bool TextEditController::DragMove(const PointerInput& e) {
    if (textTransform_) {
        UpdateTextTransform(e.Position, e.Modifiers);
        return true;
    }
    if (textSelectionDragging_) {
        UpdateTextSelection(e.Position);
        return true;
    }
    return false;
}

bool TextEditController::Release(const PointerInput& e) {
    if (textTransform_) {
        EndTextTransformDrag(e.Position);
        return true;
    }
    if (textSelectionDragging_) {
        EndTextSelectionDrag();
        return true;
    }
    return false;
}

// The two drags end differently: a frame drag is undone, because its release will not come, while
// a text selection keeps the range reached so far and merely stops following the pointer.
void TextEditController::PointerCaptureLost() {
    CancelTextTransformDrag();
    textSelectionDragging_ = false;
}

}  // namespace zamo
