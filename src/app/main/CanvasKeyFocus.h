#pragma once

#include <functional>

#include <QPointer>
#include <Qt>

class QKeyEvent;
class QWidget;

namespace zamo {

class CanvasView;
class EngineService;

// Keeps the canvas's keys with the canvas. While no text input has the
// focus, a key typed with the pointer over a canvas goes to that canvas,
// which takes the focus, wherever the focus sat (a panel button, a list, a
// slider). And the focus comes home to the active document's canvas when
// the window gets it back after a dialog or from a closed menu or popup,
// and after a click on a panel button, so that Space, the tool letters and
// the history keys work without a click on the canvas first; a document
// that comes to show takes the focus likewise. A text input the user was
// typing in keeps the focus it gets back; keyboard traversal with Tab is
// left alone.
class CanvasKeyFocus {
public:
    // `window` is the main window; `activeDocument` answers the engine of
    // the active document (null without one).
    CanvasKeyFocus(QWidget& window, std::function<const EngineService*()> activeDocument);

    // A key press or release on its way to `receiver`: true when it was
    // handed to the canvas under the pointer instead (and is then taken).
    bool RouteKey(QWidget* receiver, QKeyEvent* event);
    // A widget of the window received the focus for `reason`.
    void FocusArrived(QWidget* widget, Qt::FocusReason reason);
    // A canvas came to show (a document opened, another tab): it takes the
    // focus unless the user is typing in a text input.
    void CanvasShown();
    // Gives the active canvas the focus; false when no canvas shows.
    bool FocusCanvas();
    CanvasView* ActiveCanvas() const;

private:
    CanvasView* CanvasUnderPointer() const;
    // The focus sits in a text input the user chose.
    bool Typing() const;

    QWidget& window_;
    std::function<const EngineService*()> activeDocument_;
    // The last widget the user (or the program) gave the focus, as opposed
    // to one the toolkit handed it back to.
    QPointer<QWidget> chosenFocus_;
    // The canvas that had the focus last, while it still had it: when it
    // hides (another tab, a closed document) the toolkit passes the focus to
    // the next control in the chain, a panel's text box as often as not.
    QPointer<CanvasView> focusedCanvas_;
    bool routing_ = false;
};

}  // namespace zamo
