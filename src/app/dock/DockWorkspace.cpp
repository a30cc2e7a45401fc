#include "app/dock/DockWorkspace.h"

#include <QVBoxLayout>

#include "app/dock/FloatingPanelWindow.h"
#include "app/panels/PathsPanel.h"

namespace zamo {

DockWorkspace::DockWorkspace(MainViewModel& viewModel, DockHost::PanelWidgetProvider panels,
                             DockHost::DocumentWidgetProvider documents, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panels of this workspace's own come first; the provider gives the rest.
    auto provider = [this, panels = std::move(panels)](const PanelTool& panel) -> QWidget* {
        if (panel.Id == "Paths") return new PathsPanel(viewModel_, this);
        if (panel.Id == "Slices") return new SlicesPanel(viewModel_, this);
        return panels ? panels(panel) : nullptr;
    };
    host_ = new DockHost(*viewModel.DockFactory(), std::move(provider), std::move(documents), this);
    layout->addWidget(host_);
    viewModel_.FloatingPanelHost = this;

    // Every entry from Qt into the shell reports a failure as the status.
    auto guarded = [this](auto&& action) {
        try {
            action();
        } catch (const std::exception& error) {
            viewModel_.SetStatusMessage(error.what());
        }
    };
    connect(host_, &DockHost::panelDragStarted, this, [this, guarded](const QString& panel, const QPoint& pos) {
        guarded([&] { viewModel_.StartDockDrag(panel.toStdString(), pos.x(), pos.y()); });
    });
    connect(host_, &DockHost::panelDragMoved, this,
            [this, guarded](const QPoint& pos, const QString& zone, const QRect& r) {
                guarded([&] {
                    const std::string z = zone.toStdString();
                    const std::string title = z.empty() ? std::string() : viewModel_.FormatZoneName(z);
                    viewModel_.UpdateDockDrag(pos.x(), pos.y(), z, title, r.x(), r.y(), r.width(), r.height());
                });
            });
    connect(host_, &DockHost::panelDragFinished, this, [this, guarded](const QString&, const QString&, bool commit) {
        guarded([&] { viewModel_.EndDockDrag(commit); });
    });
    connect(host_, &DockHost::panelCloseRequested, this, [this, guarded](const QString& panel) {
        guarded([&] {
            const std::string id = panel.toStdString();
            // Panels with a zone hide through the view model (remembering
            // where they were); the others only leave the dock.
            if (viewModel_.GetPanelZone(id) != "Hidden")
                viewModel_.TogglePanel(id);
            else
                viewModel_.SetPanelZone(id, "Hidden");
        });
    });
}

DockWorkspace::~DockWorkspace() {
    if (viewModel_.FloatingPanelHost == this) viewModel_.FloatingPanelHost = nullptr;
}

bool DockWorkspace::saveAndDetach() {
    if (detached_) return false;
    detached_ = true;
    host_->detach();
    const bool saved = viewModel_.DockFactory()->CaptureAndSaveLayout();
    viewModel_.DockFactory()->DetachLayout();
    if (viewModel_.FloatingPanelHost == this) viewModel_.FloatingPanelHost = nullptr;
    return saved;
}

std::shared_ptr<IFloatingPanelWindow> DockWorkspace::OpenFloatingPanel(const std::string& panelId,
                                                                       const std::string& title,
                                                                       const FloatingPanelOptions& options) {
    if (detached_) return nullptr;
    QWidget* content = host_->panelWidget(panelId);
    auto* window = new FloatingPanelWindow(QString::fromStdString(title), content, this->window());
    if (options.Width > 0 && options.Height > 0) window->resize(options.Width, options.Height);
    if (options.MinWidth > 0 || options.MinHeight > 0) window->setMinimumSize(options.MinWidth, options.MinHeight);
    auto adapter = std::make_shared<FloatingPanelAdapter>(window);
    connect(window, &FloatingPanelWindow::dockBackRequested, this, [this, window, adapter] {
        // The widget goes back to the host before the dock re-adds its tab.
        window->releaseContent(host_);
        try {
            adapter->DockBackRequested.Emit();
        } catch (const std::exception& error) {
            viewModel_.SetStatusMessage(error.what());
        }
    });
    window->show();
    return adapter;
}

}  // namespace zamo
