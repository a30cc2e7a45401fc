#pragma once

#include <QWidget>

#include "shell/dock/FloatingPanelHost.h"
#include "shell/menus/MenuModel.h"

namespace zamo {

class DockHost;
class DockViewModel;
class IBindingSource;
class IEditorWindowHost;
class QuickOptionsToolbar;
class StatusBarView;
class TitleBar;
class WorkspaceHost;

// One of the eight transparent borders of the 6-pixel frame; a left press
// in the normal window state starts an interactive resize from its edge.
class ResizeGrip : public QWidget {
    Q_OBJECT
public:
    ResizeGrip(Qt::Edges edges, const QString& tag, QWidget* parent);
    void SetWindowHost(IEditorWindowHost* host) { host_ = host; }
    Qt::Edges Edges() const { return edges_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Qt::Edges edges_;
    IEditorWindowHost* host_ = nullptr;
};

// The editor's whole workspace as one widget, shared by the main window and
// the embeddable editor view: the frame of resize grips, the title bar, and
// the body (quick options toolbar, workspace, status bar) that the interface
// scale resizes while the title bar keeps its size. The views of the
// workspace itself are the owner's to install (SetDockHost, Workspace).
class WorkspaceChrome : public QWidget, public IFloatingPanelHost {
    Q_OBJECT
public:
    WorkspaceChrome(IBindingSource& viewModel, DockViewModel& dock, MenuHost menuHost, QWidget* parent = nullptr);
    ~WorkspaceChrome() override;

    // A panel dragged out of the dock or popped out floats in a tool window of this window.
    std::shared_ptr<IFloatingPanelWindow> OpenFloatingPanel(const std::string& panelId, const std::string& title,
                                                            const FloatingPanelOptions& options) override;

    void SetWindowHost(IEditorWindowHost* host);
    // Shows the dock in the workspace: its tab moves and closes go through
    // the dock feature, and the panels dragged out of it float in this window.
    void SetDockHost(DockHost* dock);
    TitleBar* Title() const { return titleBar_; }
    QuickOptionsToolbar* Toolbar() const { return toolbar_; }
    StatusBarView* Status() const { return statusBar_; }
    WorkspaceHost* Workspace() const { return workspace_; }
    DockHost* Dock() const { return dockHost_; }
    // Saves the dock layout and stops showing it; the chrome is not reused.
    void Shutdown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyUiScale();

    IBindingSource& viewModel_;
    DockViewModel& dock_;
    TitleBar* titleBar_ = nullptr;
    QWidget* body_ = nullptr;
    QuickOptionsToolbar* toolbar_ = nullptr;
    StatusBarView* statusBar_ = nullptr;
    WorkspaceHost* workspace_ = nullptr;
    DockHost* dockHost_ = nullptr;
    QList<ResizeGrip*> grips_;
};

}  // namespace zamo
