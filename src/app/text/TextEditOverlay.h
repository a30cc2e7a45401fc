#pragma once

#include <QPainter>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <optional>

#include "core/Event.h"
#include "document/RectF.h"

namespace zamo {

class TextEditController;
class TextEditSession;
class TextEditViewModel;

// What the box's keys run and whose focus requests it answers: the window's
// text edit commands, or a bare canvas's own commit and cancel.
struct TextEditorCommands {
    std::function<void()> Accept, Cancel;
    Event<>* FocusRequested = nullptr;
    // Ctrl+T: the edit is kept and the free transform of its layer opens.
    std::function<void()> Transform{};
    static TextEditorCommands Of(TextEditViewModel& commands);
};

// The text being edited: its selection as translucent quads (drawn right
// over the document), and later its dashed frame with the corner and
// rotation handles and the two-tone caret.
void PaintTextSelection(QPainter& p, const TextEditController& text);
void PaintTextFrameAndCaret(QPainter& p, const TextEditController& text, double devicePixelRatio);

// The keyboard end of the canvas's text edit: an invisible text box at the
// caret that holds the focus while a text is edited, so typing, pasting,
// dead keys, compose and an input method's pre-edit all arrive as the box's
// own text, which goes into the session; what the session changes (line
// breaks made single, clicks on the canvas) comes back into the box. The
// canvas draws the text, its selection and the caret. Sitting at the caret
// puts an input method's candidate window next to the text.
class TextEditorOverlay final : public QPlainTextEdit {
    Q_OBJECT
public:
    TextEditorOverlay(TextEditController& canvas, TextEditorCommands commands, QWidget* parent);
    ~TextEditorOverlay() override;

    // Shown with the canvas's session, hidden and emptied without one.
    void FollowSession();
    // Moves to the caret; the first placement of a session takes the focus.
    void UpdatePlacement();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Pasted text arrives as plain text with each line break once.
    void insertFromMimeData(const QMimeData* source) override;

private:
    void SynchronizeFromSession();
    void OnEditorTextChanged();
    void OnEditorSelectionChanged();
    void PostFocus();
    // The edit keys the box leaves to the layout and the commands.
    bool HandleEditKey(QKeyEvent* e);

    TextEditController& canvas_;
    TextEditorCommands commands_;
    // Compared only: the session the box follows.
    const TextEditSession* session_ = nullptr;
    ScopedSubscription sessionChanged_, focusRequest_;
    bool synchronizing_ = false;
    bool focusRequested_ = false;
    std::optional<RectF> lastPlacement_;
};

}  // namespace zamo
