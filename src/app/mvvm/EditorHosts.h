#pragma once

#include <functional>

#include <QList>
#include <QPoint>
#include <QSize>
#include <Qt>

class QScreen;
class QWidget;
class QWindow;

namespace zamo {

class EditorDialog;

// What dialog hosting and the editor view may ask of the main window without
// knowing its type.
class IEditorWindowHost {
public:
    virtual ~IEditorWindowHost() = default;

    virtual Qt::WindowStates HostWindowState() const = 0;
    virtual void SetHostWindowState(Qt::WindowStates state) = 0;
    virtual QSize HostClientSize() const = 0;
    virtual QList<QScreen*> HostScreens() const = 0;
    virtual QPoint HostPosition() const = 0;
    virtual void SetHostPosition(QPoint position) = 0;
    virtual double RenderScaling() const = 0;
    // The platform window, or nullptr before it exists.
    virtual QWindow* PlatformWindow() const = 0;
    // Interactive resize from an edge and interactive move; nothing without
    // a platform window.
    virtual void BeginResizeDrag(Qt::Edges edges) = 0;
    virtual void BeginMoveDrag() = 0;
    // Closes through the window's closing guard.
    virtual void CloseHost() = 0;
};

// Where editor dialogs are shown: the main window opens a separate window,
// the editor view a window or an in-view card.
class IEditorDialogHost {
public:
    virtual ~IEditorDialogHost() = default;

    // Shows the dialog; its Closed signal fires when it has ended and the
    // host has cleaned up.
    virtual void ShowDialogAsync(EditorDialog* dialog) = 0;
};

}  // namespace zamo
