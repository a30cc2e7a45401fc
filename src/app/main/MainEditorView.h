#pragma once

#include <QPointer>
#include <QWidget>

#include "app/mvvm/EditorHosts.h"

class QFrame;

namespace zamo {

class EditorDialog;
class MainViewModel;
class WorkspaceChrome;

// The whole editor workspace as one embeddable widget: the same frame, title
// bar, menus, toolbar, workspace and status bar as the main window. It is a
// dialog host: dialogs open in a separate window when the view's top level
// is a window of its own, and as a card over the view otherwise. Its frame
// and caption buttons act only when its top level is the main window.
class MainEditorView : public QWidget, public IEditorDialogHost {
    Q_OBJECT
public:
    explicit MainEditorView(MainViewModel& viewModel, QWidget* parent = nullptr);

    WorkspaceChrome* Chrome() const { return chrome_; }
    QWidget* DialogOverlay() const { return overlay_; }
    QFrame* DialogCard() const { return card_; }

    void ShowDialogAsync(EditorDialog* dialog) override;

    // The overlay's background for a dialog: a 40 % black scrim that blocks
    // the view for a modal one, none for the others.
    static QColor OverlayScrim(bool isModal);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowOverlay(EditorDialog* dialog);
    void EndOverlay(EditorDialog* dialog);
    void UpdateWindowHost();

    MainViewModel& viewModel_;
    WorkspaceChrome* chrome_ = nullptr;
    QWidget* overlay_ = nullptr;
    QFrame* card_ = nullptr;
    QPointer<EditorDialog> shown_;
};

}  // namespace zamo
