/*
 * Draws the open text edit's selection, frame and caret over the canvas, and carries keyboard
 * input to that edit through a hidden text box. Typing and caret moves go out through
 * ApplyEditorText and SelectText; session changes come back through SynchronizeFromSession. Both
 * directions share synchronizing_, which stops an update from one side echoing back to the other.
 * FollowSession must run whenever the canvas's session changes, because it renews the
 * subscription; UpdatePlacement then moves the box and requests the focus once per session.
 */
#include "app/text/TextEditOverlay.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMimeData>
#include <QPolygonF>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

#include "app/mvvm/QtUiDispatcher.h"
#include "app/widgets/PanelControls.h"
#include "shell/canvas/TextEditController.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/tools/TextEditSession.h"

namespace zamo {

namespace {

QPointF ToQt(PointD p) { return {p.X, p.Y}; }

const QColor DeepSkyBlue(0x00, 0xBF, 0xFF);

QPen DashedPen() {
    QPen pen(DeepSkyBlue, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths, so at width 1 this is 4 units drawn and 3 open. The flat
    // cap keeps them so; a square cap would make them 5 and 2.
    pen.setDashPattern({4, 3});
    return pen;
}

}  // namespace

void PaintTextSelection(QPainter& p, const TextEditController& text) {
    const auto quads = text.TextSelectionOverlay();
    if (quads.empty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x78, 0xD4, 92));
    for (const auto& q : quads) p.drawPolygon(QPolygonF({ToQt(q[0]), ToQt(q[1]), ToQt(q[2]), ToQt(q[3])}));
    p.restore();
}

void PaintTextFrameAndCaret(QPainter& p, const TextEditController& text, double devicePixelRatio) {
    if (!text.ActiveTextEdit()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<TextFrameGeometry> frame = text.TryGetTextFrame()) {
        const auto& c = frame->Corners;
        p.setPen(DashedPen());
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({ToQt(c[0]), ToQt(c[1]), ToQt(c[2]), ToQt(c[3])}));
        // Corners 0 and 1 are taken as the ends of the top edge. Working from the corners keeps
        // the stem attached when the frame is rotated.
        const QPointF topCentre = (ToQt(c[0]) + ToQt(c[1])) / 2;
        p.drawLine(topCentre, ToQt(frame->RotateHandle));
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(DeepSkyBlue);
        const double half = TextOverlayGeometry::TextHandleHalfPx;
        // The squares are centred on the corners but stay upright, whatever the angle of the
        // frame.
        for (const PointD& corner : c) p.drawRect(QRectF(corner.X - half, corner.Y - half, 2 * half, 2 * half));
        p.drawEllipse(ToQt(frame->RotateHandle), 5, 5);
    }
    if (const auto caret = text.TextCaretOverlay()) {
        // One physical pixel of white inside a three-pixel black edge.
        const double r = std::max(0.01, devicePixelRatio);
        // Widths are divided by the ratio, so at 2 the pens are 1.5 and 0.5 logical units wide.
        // The floor of 0.01 keeps a zero ratio from dividing by zero. Black goes first, or it
        // would cover the white.
        p.setPen(QPen(Qt::black, 3 / r, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(ToQt(caret->first), ToQt(caret->second));
        p.setPen(QPen(Qt::white, 1 / r, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(ToQt(caret->first), ToQt(caret->second));
    }
    p.restore();
}

TextEditorCommands TextEditorCommands::Of(TextEditViewModel& commands) {
    // The callbacks and the event pointer refer to the view model itself, so it must outlive the
    // result. Transform stays empty here, which makes HandleEditKey leave Ctrl+T to the box.
    return {[&commands] { commands.AcceptTextEditCommand().Execute({}); },
            [&commands] { commands.CancelTextEditCommand().Execute({}); }, &commands.TextEditorFocusRequested};
}

TextEditorOverlay::TextEditorOverlay(TextEditController& canvas, TextEditorCommands commands, QWidget* parent)
    : QPlainTextEdit(parent), canvas_(canvas), commands_(std::move(commands)) {
    setObjectName(QStringLiteral("EditorTextBox"));
    panel::FollowKey(this, "Ui.Accessible.ActiveCanvasTextEditor", panel::KeyedText::AccessibleName);
    // Pointer input falls through to the canvas, which draws everything.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Zero opacity rather than hiding: a hidden widget cannot hold the keyboard focus.
    auto* invisible = new QGraphicsOpacityEffect(this);
    invisible->setOpacity(0);
    setGraphicsEffect(invisible);
    // Nothing of the box shows, also where a grab of the canvas leaves
    // the effect out: no background, text or caret of its own.
    QPalette clear = palette();
    for (QPalette::ColorRole role :
         {QPalette::Base, QPalette::Window, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText})
        clear.setColor(role, Qt::transparent);
    setPalette(clear);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setCursorWidth(0);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab is typed into the text instead of moving the focus to another widget.
    setTabChangesFocus(false);
    QFont font = this->font();
    font.setPixelSize(16);
    setFont(font);
    setMinimumSize(180, 24);
    hide();
    connect(this, &QPlainTextEdit::textChanged, this,
            [this] { QtUiDispatcher::Guard([this] { OnEditorTextChanged(); }, nullptr); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { QtUiDispatcher::Guard([this] { OnEditorSelectionChanged(); }, nullptr); });
    connect(this, &QPlainTextEdit::selectionChanged, this,
            [this] { QtUiDispatcher::Guard([this] { OnEditorSelectionChanged(); }, nullptr); });
    if (commands_.FocusRequested)
        focusRequest_ = ScopedSubscription(*commands_.FocusRequested, [this] { PostFocus(); });
}

TextEditorOverlay::~TextEditorOverlay() = default;

void TextEditorOverlay::FollowSession() {
    TextEditSession* current = canvas_.ActiveTextEdit();
    if (current == session_) return;
    // The old subscription goes before the new session is taken up, so a null session leaves none
    // behind.
    sessionChanged_.Reset();
    session_ = current;
    focusRequested_ = false;
    lastPlacement_.reset();
    SynchronizeFromSession();
    if (!current) {
        // The focus is handed over before hiding; otherwise Qt would pass it to the next widget in
        // the focus chain. This relies on the box having a parent.
        if (hasFocus()) parentWidget()->setFocus(Qt::OtherFocusReason);
        hide();
        return;
    }
    // Clicks on the canvas, the layout's caret moves and the normalised
    // text come back into the box; style changes go to the layer.
    sessionChanged_ = ScopedSubscription(current->PropertyChanged, [this](std::string_view name) {
        // A style the text options set shows at once.
        if (name == "Color" || name == "FontStyle") {
            QtUiDispatcher::Guard([this] { canvas_.PushTextDraft(); }, nullptr);
            return;
        }
        if (name != "Text" && name != "SelectionAnchor" && name != "CaretIndex") return;
        SynchronizeFromSession();
        UpdatePlacement();
    });
    show();
    raise();
    UpdatePlacement();
}

void TextEditorOverlay::SynchronizeFromSession() {
    if (synchronizing_) return;
    synchronizing_ = true;
    const TextEditSession* session = canvas_.ActiveTextEdit();
    const QString text = session ? QString::fromStdString(session->Text()) : QString();
    // Setting the text resets the undo history and the cursor, so it is skipped when nothing
    // differs.
    if (toPlainText() != text) setPlainText(text);
    const int length = static_cast<int>(toPlainText().size());
    QTextCursor cursor = textCursor();
    // The first call moves both ends, the second only the caret, so the direction survives: anchor
    // 5 and caret 2 select 2 to 5 with the caret in front. Clamping turns a caret of 9 in a text
    // of length 4 into 4.
    cursor.setPosition(std::clamp(session ? session->SelectionAnchor : 0, 0, length));
    cursor.setPosition(std::clamp(session ? session->CaretIndex : 0, 0, length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    synchronizing_ = false;
}

void TextEditorOverlay::OnEditorTextChanged() {
    if (synchronizing_ || !canvas_.ActiveTextEdit()) return;
    const QTextCursor cursor = textCursor();
    const QString text = toPlainText();
    // While this is set, changes the session reports during the call cannot rewrite the box in the
    // middle of its own edit.
    synchronizing_ = true;
    QtUiDispatcher::Guard(
        [&] {
            // QString holds UTF-16, so the view needs no copy but is valid only while `text`
            // lives. Anchor and caret count UTF-16 units too; an emoji outside the basic plane
            // takes two.
            canvas_.ApplyEditorText(
                std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())),
                cursor.anchor(), cursor.position());
        },
        nullptr);
    synchronizing_ = false;
    // The box gets the normalised text once it has finished its own work.
    QTimer::singleShot(0, this, [this] {
        SynchronizeFromSession();
        UpdatePlacement();
    });
}

void TextEditorOverlay::OnEditorSelectionChanged() {
    if (synchronizing_ || !canvas_.ActiveTextEdit()) return;
    const QTextCursor cursor = textCursor();
    synchronizing_ = true;
    QtUiDispatcher::Guard([&] { canvas_.SelectText(cursor.anchor(), cursor.position()); }, nullptr);
    synchronizing_ = false;
}

void TextEditorOverlay::UpdatePlacement() {
    const std::optional<RectF> rect = canvas_.ActiveTextEdit() ? canvas_.TextInputHostRect() : std::nullopt;
    // Returning here leaves focusRequested_ unset, so the focus waits for the first call that has
    // a rectangle.
    if (!rect) return;
    if (rect != lastPlacement_) {
        lastPlacement_ = rect;
        // Fractions are cut off and the minimum size applies: 12.7 by 18.6 becomes 180 by 24.
        setGeometry(static_cast<int>(rect->X), static_cast<int>(rect->Y), std::max(180, static_cast<int>(rect->Width)),
                    std::max(24, static_cast<int>(rect->Height)));
    }
    if (!focusRequested_) {
        focusRequested_ = true;
        PostFocus();
    }
}

void TextEditorOverlay::PostFocus() {
    QTimer::singleShot(0, this, [this] {
        // The edit may have ended between the request and this deferred call.
        if (!isVisible()) return;
        SynchronizeFromSession();
        setFocus(Qt::OtherFocusReason);
    });
}

bool TextEditorOverlay::event(QEvent* e) {
    // The keys that end the edit or move by the layout are the box's, not a
    // window shortcut's (the box takes the typing keys itself).
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        switch (key->key()) {
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            // Accepting the override makes Qt deliver the key as an ordinary press, which then
            // reaches keyPressEvent.
            case Qt::Key_End: e->accept(); return true;
            default: break;
        }
    }
    return QPlainTextEdit::event(e);
}

// Returns false for keys the box should handle itself, such as Left or plain Return; their effect
// reaches the session through the box's change signals.
bool TextEditorOverlay::HandleEditKey(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: return canvas_.MoveTextCaretVertically(e->key() == Qt::Key_Up ? -1 : 1, shift);
        case Qt::Key_Home:
        // With Ctrl or Meta held, Home and End fall to the box's own handling.
        case Qt::Key_End: return !command && canvas_.MoveTextCaretToLineEdge(e->key() == Qt::Key_End, shift);
        case Qt::Key_Escape: commands_.Cancel(); return true;
        case Qt::Key_T:
            if (!command || shift || !commands_.Transform) return false;
            commands_.Transform();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!command) return false;
            commands_.Accept();
            return true;
        default: return false;
    }
}

void TextEditorOverlay::insertFromMimeData(const QMimeData* source) {
    // The box would make a CR and the LF after it two paragraph breaks.
    QString text = source->text();
    // Pairs must go first: "a\r\nb\rc" becomes "a\nb\rc", then "a\nb\nc". Replacing lone CRs first
    // would turn each pair into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    insertPlainText(text);
}

void TextEditorOverlay::keyPressEvent(QKeyEvent* e) {
    bool handled = false;
    QtUiDispatcher::Guard([&] { handled = HandleEditKey(e); }, nullptr);
    if (!handled) QPlainTextEdit::keyPressEvent(e);
    // Nothing typed here goes on to the canvas's own keys.
    e->accept();
}

}  // namespace zamo
