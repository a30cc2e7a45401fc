/*
 * Connects a dock host's widgets to the view model that owns the zones. The host's drag and close
 * signals become view-model calls, and closing a floating window comes back as the adapter's
 * DockBackRequested event. A workspace registers itself as the view model's floating-panel host
 * when it is built. At window close saveAndDetach has to run while the factory still has its
 * layout; after it, OpenFloatingPanel returns null.
 */
#include "app/dock/DockWorkspace.h"

#include <QVBoxLayout>

#include "app/dock/FloatingPanelWindow.h"
#include "shell/dock/DockViewModel.h"

namespace zamo {

void RouteDockHostThroughViewModel(DockHost& host, DockViewModel& dock, QObject* context) {
    DockViewModel* vm = &dock;
    // Every entry from Qt into the shell reports a failure as the status.
    auto guarded = [vm](auto&& action) {
        // An exception must not leave a slot and unwind through Qt's event dispatch, so it ends
        // here as status text.
        try {
            action();
        } catch (const std::exception& error) {
            vm->SetStatusMessage(error.what());
        }
    };
    QObject::connect(&host, &DockHost::panelDragStarted, context,
                     [vm, guarded](const QString& panel, const QPoint& pos) {
                         guarded([&] { vm->Drag().StartDockDrag(panel.toStdString(), pos.x(), pos.y()); });
                     });
    QObject::connect(&host, &DockHost::panelDragMoved, context,
                     [vm, guarded](const QPoint& pos, const QString& zone, const QRect& r) {
                         guarded([&] {
                             const std::string z = zone.toStdString();
                             // Over the documents the zone is "" and the title stays empty, so
                             // FormatZoneName is not asked about an empty name; the position is
                             // still reported.
                             const std::string title = z.empty() ? std::string() : vm->FormatZoneName(z);
                             vm->Drag().UpdateDockDrag(pos.x(), pos.y(), z, title, r.x(), r.y(), r.width(), r.height());
                         });
                     });
    QObject::connect(&host, &DockHost::panelDragFinished, context,
                     [vm, guarded](const QString&, const QString&, bool commit) {
                         // Only commit is passed on, so panel and target must already be known
                         // from the start and update calls before it.
                         guarded([&] { vm->Drag().EndDockDrag(commit); });
                     });
    QObject::connect(&host, &DockHost::panelCloseRequested, context, [vm, guarded](const QString& panel) {
        guarded([&] {
            const std::string id = panel.toStdString();
            // Panels with a zone hide through the view model (remembering
            // where they were); the others only leave the dock.
            if (vm->GetPanelZone(id) != "Hidden")
                vm->TogglePanel(id);
            else
                vm->SetPanelZone(id, "Hidden");
        });
    });
}

std::shared_ptr<IFloatingPanelWindow> OpenFloatingPanelWindow(DockHost& host, DockViewModel& dock, QWidget* owner,
                                                              const std::string& panelId, const std::string& title,
                                                              const FloatingPanelOptions& options) {
    // A panel that keeps its tab meanwhile (the layer style's window) shows
    // a widget of its own there, which goes with the window; a floated panel
    // takes the dock's widget along and hands it back.
    const ZamoDockFactory* factory = dock.DockFactory();
    const auto panel = factory ? factory->FindPanel(panelId) : nullptr;
    // A null factory leaves panel null, which ends this test before factory is used; the panel
    // then counts as floated.
    const bool keepsItsTab = panel && factory->FindPanelZone(*panel) != "Hidden";
    QWidget* content = keepsItsTab ? host.createPanelWidget(panelId, nullptr) : host.panelWidget(panelId);
    // The host is named as home only when its own widget is borrowed; without a home, a window
    // destroyed early would delete that widget.
    auto* window =
        new FloatingPanelWindow(QString::fromStdString(title), content, owner, keepsItsTab ? nullptr : &host);
    // A size needs both values, a minimum just one: Width 300 with Height 0 keeps the window's own
    // 260 by 400, and MinWidth 280 alone then widens it to 280.
    if (options.Width > 0 && options.Height > 0) window->resize(options.Width, options.Height);
    if (options.MinWidth > 0 || options.MinHeight > 0) window->setMinimumSize(options.MinWidth, options.MinHeight);
    auto adapter = std::make_shared<FloatingPanelAdapter>(window);
    DockViewModel* vm = &dock;
    DockHost* dockHost = &host;
    // The connection shares ownership of the adapter, so docking back still works if the caller
    // drops the returned pointer. The host as context ends the connection when it is destroyed, so
    // dockHost is not used after that.
    QObject::connect(window, &FloatingPanelWindow::dockBackRequested, &host,
                     [vm, dockHost, window, adapter, keepsItsTab] {
                         // The widget goes back to the host before the dock re-adds its tab.
                         if (!keepsItsTab) window->releaseContent(dockHost);
                         try {
                             adapter->DockBackRequested.Emit();
                         } catch (const std::exception& error) {
                             vm->SetStatusMessage(error.what());
                         }
                     });
    window->show();
    return adapter;
}

DockWorkspace::DockWorkspace(DockViewModel& dock, DockHost::PanelWidgetProvider panels,
                             DockHost::DocumentWidgetProvider documents, QWidget* parent)
    : QWidget(parent), dock_(dock) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    host_ = new DockHost(*dock.DockFactory(), std::move(panels), std::move(documents), this);
    layout->addWidget(host_);
    dock_.Floating().FloatingPanelHost = this;

    RouteDockHostThroughViewModel(*host_, dock_, this);
}

DockWorkspace::~DockWorkspace() {
    // Another host may have registered since, and its pointer must stay.
    if (dock_.Floating().FloatingPanelHost == this) dock_.Floating().FloatingPanelHost = nullptr;
}

bool DockWorkspace::saveAndDetach() {
    // A second call returns false without saving again; the first returns what
    // CaptureAndSaveLayout reported.
    if (detached_) return false;
    detached_ = true;
    // The order matters: the host stops following the model first, and the layout is captured
    // before DetachLayout lets it go.
    host_->detach();
    const bool saved = dock_.DockFactory()->CaptureAndSaveLayout();
    dock_.DockFactory()->DetachLayout();
    if (dock_.Floating().FloatingPanelHost == this) dock_.Floating().FloatingPanelHost = nullptr;
    return saved;
}

std::shared_ptr<IFloatingPanelWindow> DockWorkspace::OpenFloatingPanel(const std::string& panelId,
                                                                       const std::string& title,
                                                                       const FloatingPanelOptions& options) {
    if (detached_) return nullptr;
    return OpenFloatingPanelWindow(*host_, dock_, window(), panelId, title, options);
}

}  // namespace zamo
