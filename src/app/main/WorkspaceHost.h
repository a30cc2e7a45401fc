#pragma once

#include <memory>

#include <QWidget>

namespace zamo {

class DocumentCanvas;
class EngineService;
class IBindingSource;
class IUiDispatcher;
class MainViewModel;
class ToolboxPanel;
class WorkspaceChrome;

// The workspace between the toolbar and the status bar: the toolbox column,
// the dock area and, above it while no document is open, the start surface.
// The dock host and the panels are installed into their slots by their
// owners (SetDockHost, SetToolbox, SetStartSurface).
class WorkspaceHost : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceHost(IBindingSource& viewModel, QWidget* parent = nullptr);

    void SetDockHost(QWidget* dock);
    void SetToolbox(QWidget* toolbox);
    void SetStartSurface(QWidget* surface);
    QWidget* DockSlot() const { return dockSlot_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static void Replace(QWidget* slot, QWidget* content);

    QWidget* toolboxFrame_ = nullptr;
    QWidget* dockSlot_ = nullptr;
    QWidget* startSurface_ = nullptr;
};

// The content of one document tab: the ruler corner and the two rulers
// (shown together while rulers are on) around the canvas stack, whose canvas
// and overlays the canvas owner installs (SetCanvas, AddOverlay).
class DocumentView : public QWidget {
    Q_OBJECT
public:
    explicit DocumentView(IBindingSource& viewModel, QWidget* parent = nullptr);

    void SetCanvas(QWidget* canvas);
    void SetRulers(QWidget* horizontal, QWidget* vertical);
    // Overlays that take no pointer input lie above the canvas in the order added.
    void AddOverlay(QWidget* overlay, bool hitTestable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* corner_ = nullptr;
    QWidget* horizontalRuler_ = nullptr;
    QWidget* verticalRuler_ = nullptr;
    QWidget* stack_ = nullptr;
};

// The canvas of a document, following the editor's tools, brush, colours and view.
DocumentCanvas* CreateDocumentCanvas(MainViewModel& viewModel, std::shared_ptr<EngineService> engine, IUiDispatcher& ui,
                                     QWidget* parent = nullptr);

// Installs a toolbox showing the editor's tools into a window's workspace host.
ToolboxPanel* InstallToolbox(WorkspaceHost& host, MainViewModel& viewModel);

// Fills the chrome's workspace with the views of the editor's features: the
// dock with its panels and document tabs, the toolbox and the start surface.
// Without a dock factory (headless views) the workspace stays empty.
void InstallWorkspaceViews(WorkspaceChrome& chrome, MainViewModel& viewModel);

}  // namespace zamo
