/*
 * Creates the views that fill the workspace and holds them in place. InstallWorkspaceViews is the
 * entry point: it gives the chrome a dock host with two factory callbacks, one for tool panels and
 * one for document tabs, and then installs the toolbox and the start surface. WorkspaceHost keeps
 * a named slot for each of these, and Replace swaps a slot's content and its ownership.
 * DocumentView stacks a canvas and its overlays in one cell beside the rulers. The callbacks and
 * bindings hold the view model by reference, so it must outlive the widgets made here.
 */
#include "app/main/WorkspaceHost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/ai/AiChatPanel.h"
#include "app/brush/BrushesPanel.h"
#include "app/canvas/DocumentCanvas.h"
#include "app/canvas/GuideInteractionController.h"
#include "app/canvas/NavigatorPanel.h"
#include "app/canvas/NavigatorView.h"
#include "app/canvas/RulerControl.h"
#include "app/color/ColorPanel.h"
#include "app/color/HudColorPickerOverlay.h"
#include "app/dock/DockHost.h"
#include "app/documents/StartSurface.h"
#include "app/filters/FiltersPanel.h"
#include "app/layerstyle/LayerStylePanel.h"
#include "app/main/ChromeWidgets.h"
#include "app/main/WorkspaceChrome.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/panels/HistogramPanel.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/LayersPanel.h"
#include "app/panels/PathsPanel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/svg/SvgInspectorPanel.h"
#include "app/svg/SvgObjectsPanel.h"
#include "app/svg/SvgResourcesPanel.h"
#include "app/svg/SvgSourcePanel.h"
#include "app/timeline/TimelinePanel.h"
#include "app/tools/ToolSettingsPanel.h"
#include "app/tools/ToolboxPanel.h"
#include "shell/ai/AiAssistantViewModel.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/DocumentTab.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/layerstyle/LayerStyleViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/main/MainViewModelCanvasWorkspace.h"
#include "shell/mvvm/ICommand.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgObjectTreeViewModel.h"
#include "shell/svg/SvgResourceListViewModel.h"
#include "shell/svg/SvgSourceViewModel.h"

namespace zamo {

namespace {

// The slot gets its layout at once, because Replace, SetRulers and the visibility checks use
// layout() without a null test. Zero margins let the content fill the slot to its edges.
QWidget* Slot(QWidget* parent, const QString& name) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

QWidget* CreateNavigatorPanel(MainViewModel& vm) {
    // The zoom bar reads and writes the view model's zoom; the picture is the
    // active document with the canvas's view on it.
    NavigatorZoomBinding binding;
    ViewViewModel& view = vm.Features().ViewFeature();
    binding.Zoom = [&view] { return view.CanvasZoom(); };
    binding.PercentText = [&view] { return Binding::ToQt(view.ZoomPercentText()); };
    // Moving the slider also puts the camera in Manual mode, and the mode is set before the zoom.
    // Both calls share one guard, so if the first fails the second is not attempted.
    binding.SetZoomFromSlider = [&vm, &view](double zoom) {
        Binding::Guarded(vm, [&] {
            view.SetCanvasZoomMode(CanvasCameraMode::Manual);
            view.SetCanvasZoom(zoom);
        });
    };
    binding.TrySetPercent = [&vm, &view](const QString& text) {
        // The result starts as false and changes only when the call completes, so text that fails
        // part way is reported as refused.
        bool ok = false;
        Binding::Guarded(vm, [&] { ok = view.TrySetZoomPercent(text.toStdString()); });
        return ok;
    };
    binding.ZoomIn = [&vm, &view] { Binding::Guarded(vm, [&] { view.ZoomIn(); }); };
    binding.ZoomOut = [&vm, &view] { Binding::Guarded(vm, [&] { view.ZoomOut(); }); };
    auto* panel = new NavigatorPanel(std::move(binding));
    panel->setThumbnail(new NavigatorView(view, panel));
    // The number and the text are separate properties of the view model; following both keeps the
    // slider and the percent box current whichever one is announced.
    for (const char* name : {"CanvasZoom", "ZoomPercentText"})
        Binding::Follow(panel, vm, name, [panel] { panel->syncFromViewModel(); });
    return panel;
}

// The panels that exist so far; the others show the dock's placeholder.
QWidget* CreateDockPanel(MainViewModel& viewModel, const PanelTool& panel) {
    // The id is matched by its exact text, including case, so an id renamed in the dock model must
    // be renamed here too or the chain ends in null. Each match builds a new panel, without a
    // cache, and the caller takes it over.
    if (panel.Id == "Paths") return new PathsPanel(viewModel.Features().PathsFeature());
    if (panel.Id == "Slices") return new SlicesPanel(viewModel.Features().SlicesFeature());
    if (panel.Id == "Layers") return CreateLayersPanel(viewModel.Features().LayersFeature(), viewModel);
    if (panel.Id == "History") return CreateHistoryPanel(viewModel.Features().HistoryFeature());
    if (panel.Id == "Brushes")
        return CreateBrushesPanel(viewModel, viewModel.Features().BrushFeature(),
                                  viewModel.Features().ToolSettingsFeature());
    if (panel.Id == "Color") return CreateColorPanel(viewModel.Features().ColorsFeature(), viewModel);
    if (panel.Id == "ToolSettings")
        return CreateToolSettingsPanel(viewModel, viewModel.Features().ToolsFeature(),
                                       viewModel.Features().ToolSettingsFeature(), viewModel.Features().BrushFeature(),
                                       viewModel.Features().CustomShapesFeature(), viewModel.Features().AiSettings(),
                                       nullptr);
    if (panel.Id == "Properties")
        return CreatePropertiesPanel(
            viewModel.Features().LayersFeature(), viewModel.Features().ShapeInspectorFeature(),
            viewModel.Features().ToolsFeature(), viewModel.Features().ToolSettingsFeature(), viewModel, nullptr,
            &viewModel.Features().TextEditFeature(),
            {&viewModel.Features().SvgEditFeature(), &viewModel.Features().SvgInspectorFeature()});
    if (panel.Id == "Navigator") return CreateNavigatorPanel(viewModel);
    if (panel.Id == "Filters") return new FiltersPanel(viewModel);
    if (panel.Id == "Histogram") return new HistogramPanel(viewModel.Features().HistogramFeature(), viewModel);
    if (panel.Id == "SvgObjects") return new SvgObjectsPanel(viewModel, viewModel.Features().SvgObjectTreeFeature());
    if (panel.Id == "SvgSource") return new SvgSourcePanel(viewModel, viewModel.Features().SvgSourceFeature());
    if (panel.Id == "Resources") return new SvgResourcesPanel(viewModel, viewModel.Features().SvgResourceListFeature());
    if (panel.Id == "SvgInspector") return new SvgInspectorPanel(viewModel, viewModel.Features().SvgInspectorFeature());
    if (panel.Id == "AiChat") return new AiChatPanel(viewModel.Features().AiAssistantFeature().Chat());
    if (panel.Id == "LayerStyle") return CreateLayerStylePanel(viewModel.Features().LayerStyleFeature(), viewModel);
    if (panel.Id == "Timeline") return new TimelinePanel(viewModel);
    return nullptr;
}

// Each document tab shows a document view with the tab's canvas, its rulers
// and the heads-up colour picker over it.
QWidget* CreateDocumentView(MainViewModel& viewModel, DocumentDockable& dockable) {
    auto* view = new DocumentView(viewModel);
    auto* tab = dynamic_cast<DocumentTab*>(&dockable);
    // A dockable that is not a document tab, a document without an engine or a missing dispatcher
    // still yields a valid view, just without canvas and rulers. A tab must have a document, since
    // Document() is dereferenced untested.
    if (tab && tab->Document()->Engine() && viewModel.UiDispatcher) {
        auto* canvas = CreateDocumentCanvas(viewModel, tab->Document()->Engine(), *viewModel.UiDispatcher);
        // The canvas is created without a parent here and gets one from this call, which makes the
        // view its owner. The rulers are adopted the same way by SetRulers.
        view->SetCanvas(canvas);
        auto* horizontal = new RulerControl(Qt::Horizontal);
        auto* vertical = new RulerControl(Qt::Vertical);
        view->SetRulers(horizontal, vertical);
        horizontal->setCanvas(canvas);
        vertical->setCanvas(canvas);
        // The controller needs the canvas and both rulers, so it is created after them. Neither it
        // nor the overlay below is kept in a variable, as nothing here uses them again.
        new GuideInteractionController(viewModel.Features().ViewFeature(), canvas, horizontal, vertical, view);
        // The heads-up colour picker lies over the canvas it serves.
        new HudColorPickerOverlay(viewModel.Features().ColorsFeature(), viewModel, canvas);
    }
    return view;
}

void RunCommand(IBindingSource& viewModel, const std::string& name) {
    ICommand* command = viewModel.FindCommand(name);
    // The CanExecute test runs inside the guard as well, so an error there is handled like one
    // from Execute. An unknown name or a disabled command does nothing.
    Binding::Guarded(viewModel, [&] {
        if (command && command->CanExecute({})) command->Execute({});
    });
}

QWidget* CreateStartSurface(MainViewModel& viewModel) {
    auto* start = new StartSurface;
    // Passing the surface as the context object ends these connections when it is destroyed, so
    // the lambdas cannot run for a surface that is gone.
    QObject::connect(start, &StartSurface::newDocumentRequested, start,
                     [&viewModel] { RunCommand(viewModel, "NewDocumentCommand"); });
    QObject::connect(start, &StartSurface::openRequested, start,
                     [&viewModel] { RunCommand(viewModel, "OpenFileCommand"); });
    QObject::connect(start, &StartSurface::recentFileRequested, start, [&viewModel](const QString& path) {
        // This command is called directly because it needs the path as its parameter, while
        // RunCommand passes an empty one. toStdString gives UTF-8, so paths outside ASCII keep
        // their characters.
        ICommand& open = viewModel.Features().RecentFilesFeature().OpenRecentFileCommand();
        const CommandParameter parameter(path.toStdString());
        Binding::Guarded(viewModel, [&] {
            if (open.CanExecute(parameter)) open.Execute(parameter);
        });
    });
    Binding::Follow(start, viewModel, "StartRecentFiles", [&viewModel, start] {
        // The list is rebuilt in full on each change, in the order of StartItems. An item without
        // a file path is kept, with an empty path.
        std::vector<StartRecentFile> files;
        for (const RecentFileItem& item : viewModel.Features().RecentFilesFeature().StartItems())
            files.push_back({Binding::ToQt(item.DisplayName), Binding::ToQt(item.FilePath().value_or(""))});
        start->setRecentFiles(files);
    });
    return start;
}

}  // namespace

WorkspaceHost::WorkspaceHost(IBindingSource& viewModel, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WorkspaceRoot"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    toolboxFrame_ = Slot(this, QStringLiteral("Toolbox"));
    toolboxFrame_->hide();
    row->addWidget(toolboxFrame_);
    dockSlot_ = Slot(this, QStringLiteral("MainDock"));
    row->addWidget(dockSlot_, 1);
    // The start surface is a child of this widget but is not added to the row, so it takes no
    // space there and can lie over the dock. Its geometry therefore has to be set by hand in
    // resizeEvent.
    startSurface_ = Slot(this, QStringLiteral("StartSurface"));
    startSurface_->hide();
    Binding::Follow(this, viewModel, "IsToolboxPanelVisible", [this, &viewModel] {
        // Content is required as well as the flag, so an empty slot never shows up as a blank
        // column.
        toolboxFrame_->setVisible(toolboxFrame_->layout()->count() > 0 &&
                                  Binding::ReadFlag(viewModel, "IsToolboxPanelVisible", true));
    });
    Binding::Follow(this, viewModel, "IsStartSurfaceVisible", [this, &viewModel] {
        startSurface_->setVisible(startSurface_->layout()->count() > 0 &&
                                  Binding::ReadFlag(viewModel, "IsStartSurfaceVisible", false));
        // Siblings are stacked in the order they were created or last raised, so raising keeps the
        // surface in front of the dock it covers.
        startSurface_->raise();
    });
}

void WorkspaceHost::Replace(QWidget* slot, QWidget* content) {
    // takeAt hands the layout item to the caller but does not delete its widget, so both are
    // released here. deleteLater keeps the old widget alive until control returns to the event
    // loop, which lets a slot be replaced from one of that widget's own handlers. Null content
    // leaves the slot empty. The content must not be the widget already in the slot, because its
    // deletion would still be pending when it is added again.
    while (QLayoutItem* item = slot->layout()->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (content) slot->layout()->addWidget(content);
}

void WorkspaceHost::SetDockHost(QWidget* dock) { Replace(dockSlot_, dock); }

void WorkspaceHost::SetToolbox(QWidget* toolbox) {
    Replace(toolboxFrame_, toolbox);
    toolboxFrame_->setVisible(toolbox != nullptr);
}

void WorkspaceHost::SetStartSurface(QWidget* surface) { Replace(startSurface_, surface); }

void WorkspaceHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The start surface covers the dock area, above the dock.
    startSurface_->setGeometry(dockSlot_->geometry());
}

DocumentView::DocumentView(IBindingSource& viewModel, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DocumentView"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    corner_ = new QWidget(this);
    corner_->setObjectName(QStringLiteral("RulerCorner"));
    // The corner's 22 pixels match the height of the horizontal ruler and the width of the
    // vertical one; the three must change together or the rulers no longer line up with the
    // canvas.
    corner_->setFixedSize(22, 22);
    corner_->setAttribute(Qt::WA_StyledBackground);
    horizontalRuler_ = Slot(this, QStringLiteral("HorizontalRuler"));
    horizontalRuler_->setFixedHeight(22);
    verticalRuler_ = Slot(this, QStringLiteral("VerticalRuler"));
    verticalRuler_->setFixedWidth(22);
    // The stack has no layout on purpose of overlap: a layout would put the canvas and overlays
    // side by side, while here they share one area. The event filter does the sizing instead.
    stack_ = new QWidget(this);
    stack_->setObjectName(QStringLiteral("CanvasStack"));
    stack_->installEventFilter(this);
    grid->addWidget(corner_, 0, 0);
    grid->addWidget(horizontalRuler_, 0, 1);
    grid->addWidget(verticalRuler_, 1, 0);
    grid->addWidget(stack_, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    // The corner and both rulers show and hide together.
    Binding::Follow(this, viewModel, "RulersEnabled", [this, &viewModel] {
        // Hidden widgets take no space in the grid, so with the rulers off the canvas grows into
        // the top row and the left column.
        const bool on = Binding::ReadFlag(viewModel, "RulersEnabled", false);
        for (QWidget* w : {corner_, horizontalRuler_, verticalRuler_}) w->setVisible(on);
    });
}

// The canvas now belongs to the stack. Its geometry is set at once because the event filter acts
// only on the next resize. It is lowered so that overlays added earlier stay above it, and shown
// explicitly because setParent hides a widget.
void DocumentView::SetCanvas(QWidget* canvas) {
    canvas->setParent(stack_);
    canvas->setObjectName(QStringLiteral("Canvas"));
    canvas->setGeometry(stack_->rect());
    canvas->lower();
    canvas->show();
}

void DocumentView::SetRulers(QWidget* horizontal, QWidget* vertical) {
    // Adding to the slot's layout also makes the slot the ruler's parent, so the visibility rule
    // set on the slots covers the rulers too.
    horizontalRuler_->layout()->addWidget(horizontal);
    verticalRuler_->layout()->addWidget(vertical);
}

void DocumentView::AddOverlay(QWidget* overlay, bool hitTestable) {
    overlay->setParent(stack_);
    // An overlay that is not hit testable lets mouse events through to what lies below it, so
    // drawing on the canvas still works under it. The attribute covers the overlay's children as
    // well. A later overlay lies above an earlier one.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !hitTestable);
    overlay->setGeometry(stack_->rect());
    overlay->raise();
    overlay->show();
}

bool DocumentView::eventFilter(QObject* watched, QEvent* event) {
    // The canvas and its overlays all fill the one cell of the stack.
    if (watched == stack_ && event->type() == QEvent::Resize) {
        // Direct children only: a recursive search would also stretch the widgets nested inside
        // the canvas and the overlays. The event is observed and not consumed, so the stack still
        // handles its own resize.
        for (QWidget* child : stack_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(stack_->rect());
    }
    return QWidget::eventFilter(watched, event);
}

DocumentCanvas* CreateDocumentCanvas(MainViewModel& viewModel, std::shared_ptr<EngineService> engine, IUiDispatcher& ui,
                                     QWidget* parent) {
    // Designated initialisers have to follow the order in which the struct declares its members,
    // so a new feature goes at its declared position.
    const DocumentCanvasFeatures features{.Tools = viewModel.Features().ToolsFeature(),
                                          .ToolSettings = viewModel.Features().ToolSettingsFeature(),
                                          .Brush = viewModel.Features().BrushFeature(),
                                          .BrushDynamics = viewModel.Features().BrushDynamicsFeature(),
                                          .Colors = viewModel.Features().ColorsFeature(),
                                          .View = viewModel.Features().ViewFeature(),
                                          .Paths = viewModel.Features().PathsFeature(),
                                          .Slices = viewModel.Features().SlicesFeature(),
                                          .ShapeInspector = viewModel.Features().ShapeInspectorFeature(),
                                          .Layers = viewModel.Features().LayersFeature(),
                                          .TextEdit = viewModel.Features().TextEditFeature()};
    // The workspace is made in its own statement so that engine.get() is read before the shared
    // pointer is moved. Inside the call below, the order of evaluation is unspecified and the
    // pointer could already be empty. The workspace is given a plain pointer, and the shared
    // ownership goes to the canvas.
    auto workspace = std::make_unique<MainViewModelCanvasWorkspace>(viewModel, engine.get());
    return new DocumentCanvas(viewModel, viewModel.Context(), features, std::move(workspace), std::move(engine), ui,
                              parent);
}

ToolboxPanel* InstallToolbox(WorkspaceHost& host, MainViewModel& viewModel) {
    auto* panel = new ToolboxPanel(viewModel.Features().ToolsFeature(), viewModel.Features().DockFeature(),
                                   viewModel.Features().CustomShapesFeature(), viewModel.Capabilities(), viewModel);
    // The host's slot takes ownership, so the returned pointer is for access only and goes stale
    // once another toolbox is set.
    host.SetToolbox(panel);
    return panel;
}

void InstallWorkspaceViews(WorkspaceChrome& chrome, MainViewModel& viewModel) {
    ZamoDockFactory* factory = viewModel.Features().DockFeature().DockFactory();
    // Without a dock factory nothing is installed at all, neither the toolbox nor the start
    // surface, and chrome.Dock() stays null.
    if (!factory) return;
    // The dock host is created without a parent and is adopted by the chrome's workspace. Document
    // tabs and tool panels get their widgets through separate callbacks, so a new kind of panel
    // needs a change in CreateDockPanel only.
    chrome.SetDockHost(new DockHost(
        *factory, [&viewModel](const PanelTool& panel) { return CreateDockPanel(viewModel, panel); },
        [&viewModel](DocumentDockable& dockable) { return CreateDocumentView(viewModel, dockable); }));
    InstallToolbox(*chrome.Workspace(), viewModel);
    chrome.Workspace()->SetStartSurface(CreateStartSurface(viewModel));
}

}  // namespace zamo
