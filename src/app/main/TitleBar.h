#pragma once

#include <QFrame>

#include "shell/menus/MenuModel.h"

class QLineEdit;
class QMenuBar;
class QToolButton;

namespace zamo {

class IEditorWindowHost;
class IBindingSource;

// The 26-pixel strip that replaces the platform's decorations: the icon and
// the menu bar, the command search box, the free drag area, the document
// title, the interface zoom and theme buttons and the caption buttons. It is
// never scaled by the interface scale.
class TitleBar : public QFrame {
    Q_OBJECT
public:
    TitleBar(IBindingSource& viewModel, MenuHost menuHost, QWidget* parent = nullptr);

    // The window the caption buttons and the drag act on; none leaves them inert.
    void SetWindowHost(IEditorWindowHost* host) { host_ = host; }
    QMenuBar* Menu() const { return menu_; }
    QLineEdit* SearchBox() const { return searchBox_; }
    // Swaps the maximise and restore icons for the window state.
    void UpdateMaximizeRestoreIcon(Qt::WindowStates state);

    // True for a press on a menu, a button or the search box, which keep
    // their own clicks; false for the free parts of the bar.
    bool IsInteractiveControl(QWidget* source) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ToggleMaximized();

    IBindingSource& viewModel_;
    MenuHost menuHost_;
    IEditorWindowHost* host_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QToolButton* maximizeRestore_ = nullptr;
};

}  // namespace zamo
