/*
 * Builds the editor's frame: title bar, options toolbar, dock workspace and status bar, surrounded
 * by eight grips that resize the window. The constructor wires the panels, document views and
 * start surface to the view model, mostly through Binding, so later changes arrive as callbacks.
 * SetWindowHost must be called before the grips can resize anything. Shutdown saves the dock
 * layout and lets go of the dock host while the window still exists.
 */
#include "app/WorkspaceChrome.h"

#include <cmath>

#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/ChromeWidgets.h"
#include "app/DocumentCanvas.h"
#include "app/EditorHosts.h"
#include "app/GuideInteractionController.h"
#include "app/QuickOptionsToolbar.h"
#include "app/RulerControl.h"
#include "app/StatusBarView.h"
#include "app/TitleBar.h"
#include "app/ViewModelBinding.h"
#include "app/WorkspaceHost.h"
#include "app/color/ColorPanel.h"
#include "app/color/HudColorPickerOverlay.h"
#include "app/dock/DockHost.h"
#include "app/dock/DockWorkspace.h"
#include "app/panels/BrushesPanel.h"
#include "app/panels/HistogramPanel.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/LayersPanel.h"
#include "app/panels/NavigatorPanel.h"
#include "app/panels/NavigatorView.h"
#include "app/panels/PathsPanel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/panels/StartSurface.h"
#include "app/panels/SvgObjectsPanel.h"
#include "app/panels/ToolSettingsPanel.h"
#include "app/toolbox/ToolboxPanel.h"
#include "app/widgets/ThemeLookup.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/dock/DockViewModel.h"
#include "shell/documents/DocumentTab.h"
#include "shell/documents/RecentFilesViewModel.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ICommand.h"
#include "shell/panels/HistogramViewModel.h"
#include "shell/panels/HistoryViewModel.h"
#include "shell/panels/LayersViewModel.h"

namespace zamo {

namespace {

// The thickness in pixels of the border strip; the layout's margins and the grips' geometry both
// use it and have to agree.
constexpr int Frame = 6;

Qt::CursorShape CursorFor(Qt::Edges edges) {
    // Corners are compared as exact pairs first, because the test for a left or right edge below
    // would match them too.
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge)) return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge)) return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

}  // namespace

ResizeGrip::ResizeGrip(Qt::Edges edges, const QString& tag, QWidget* parent) : QWidget(parent), edges_(edges) {
    setObjectName(QStringLiteral("ResizeGrip") + tag);
    setProperty("zamoTag", tag);
    setCursor(CursorFor(edges));
}

void ResizeGrip::mousePressEvent(QMouseEvent* event) {
    // A grip reacts only to the left button, with a host set and the window in its normal state;
    // maximised, minimised and full-screen windows are not resized from here.
    if (!host_ || event->button() != Qt::LeftButton || host_->HostWindowState() != Qt::WindowNoState) {
        QWidget::mousePressEvent(event);
        return;
    }
    host_->BeginResizeDrag(edges_);
    event->accept();
}

WorkspaceChrome::WorkspaceChrome(MainViewModel& viewModel, MenuHost menuHost, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    Chrome::EnsureResources();
    setObjectName(QStringLiteral("WorkspaceChrome"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(Chrome::StyleSheet());
    // The frame's colours follow the theme.
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this,
            [this] { setStyleSheet(Chrome::StyleSheet()); });
    auto* root = new QGridLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Rows and columns 0 and 2 stay empty and only reserve the border. The content sits in cell
    // (1, 1), which takes all the stretch, so the grips do not cover it.
    root->setRowMinimumHeight(0, Frame);
    root->setRowMinimumHeight(2, Frame);
    root->setColumnMinimumWidth(0, Frame);
    root->setColumnMinimumWidth(2, Frame);
    root->setRowStretch(1, 1);
    root->setColumnStretch(1, 1);

    auto* inner = new QWidget(this);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBar_ = new TitleBar(viewModel, menuHost, inner);
    // The flag is negated: full screen hides the title bar and, below, the toolbar and the status
    // bar, leaving the workspace.
    Chrome::BindVisible(titleBar_, viewModel, "IsFullScreenActive", true);
    column->addWidget(titleBar_);
    body_ = new QWidget(inner);
    body_->setObjectName(QStringLiteral("ContentScaleHost"));
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    toolbar_ = new QuickOptionsToolbar(viewModel, body_);
    Chrome::BindVisible(toolbar_, viewModel, "IsFullScreenActive", true);
    workspace_ = new WorkspaceHost(viewModel, body_);
    statusBar_ = new StatusBarView(viewModel, body_);
    Chrome::BindVisible(statusBar_, viewModel, "IsFullScreenActive", true);
    bodyColumn->addWidget(toolbar_);
    // The workspace alone has a stretch factor, so it takes the height the two bars leave.
    bodyColumn->addWidget(workspace_, 1);
    bodyColumn->addWidget(statusBar_);
    column->addWidget(body_, 1);
    root->addWidget(inner, 1, 1);

    struct GripRow {
        Qt::Edges Edges;
        const char* Tag;
    };
    // Corners last, so they lie above the ends of the edge strips.
    for (const GripRow& g :
         {GripRow{Qt::TopEdge, "North"}, GripRow{Qt::BottomEdge, "South"}, GripRow{Qt::LeftEdge, "West"},
          GripRow{Qt::RightEdge, "East"}, GripRow{Qt::TopEdge | Qt::LeftEdge, "NorthWest"},
          GripRow{Qt::TopEdge | Qt::RightEdge, "NorthEast"}, GripRow{Qt::BottomEdge | Qt::LeftEdge, "SouthWest"},
          GripRow{Qt::BottomEdge | Qt::RightEdge, "SouthEast"}})
        grips_.append(new ResizeGrip(g.Edges, QString::fromLatin1(g.Tag), this));

    // Without a dock factory there are no panels, document views, toolbox or start surface; the
    // bars are still built.
    if (ZamoDockFactory* factory = viewModel.DockFeature().DockFactory()) {
        // Each document tab shows a document view; moves and closes of panel
        // tabs go through the view model, which owns the zones.
        // The panels that exist so far; the others show the host's placeholder.
        auto panels = [this](const PanelTool& panel) -> QWidget* {
            // Ids are compared as exact text, so a panel whose id is renamed elsewhere falls
            // through to the null return at the end.
            if (panel.Id == "Paths") return new PathsPanel(viewModel_.PathsFeature());
            if (panel.Id == "Slices") return new SlicesPanel(viewModel_.SlicesFeature());
            if (panel.Id == "Layers") return CreateLayersPanel(viewModel_.LayersFeature(), viewModel_);
            if (panel.Id == "History") return CreateHistoryPanel(viewModel_.HistoryFeature());
            if (panel.Id == "Brushes") return CreateBrushesPanel(viewModel_);
            if (panel.Id == "Color") return CreateColorPanel(viewModel_.ColorsFeature(), viewModel_);
            if (panel.Id == "ToolSettings") return CreateToolSettingsPanel(viewModel_, nullptr);
            if (panel.Id == "Properties") return CreatePropertiesPanel(viewModel_.LayersFeature(), viewModel_, nullptr);
            if (panel.Id == "Navigator") return CreateNavigatorPanel();
            if (panel.Id == "Histogram") return new HistogramPanel(viewModel_.HistogramFeature(), viewModel_);
            if (panel.Id == "SvgObjects") return new SvgObjectsPanel(viewModel_);
            return nullptr;
        };
        dockHost_ = new DockHost(*factory, panels, [this](DocumentDockable& dockable) -> QWidget* {
            auto* view = new DocumentView(viewModel_);
            // Null for a dockable that is not a document tab; such a dockable, like a tab without
            // an engine or a view model without a dispatcher, gets a view with no canvas.
            auto* tab = dynamic_cast<DocumentTab*>(&dockable);
            if (tab && tab->Document()->Engine() && viewModel_.UiDispatcher) {
                // The canvas takes the engine as a shared pointer, so the engine lives at least as
                // long as the canvas that paints it.
                auto* canvas = new DocumentCanvas(viewModel_, tab->Document()->Engine(), *viewModel_.UiDispatcher);
                view->SetCanvas(canvas);
                auto* horizontal = new RulerControl(Qt::Horizontal);
                auto* vertical = new RulerControl(Qt::Vertical);
                view->SetRulers(horizontal, vertical);
                horizontal->setCanvas(canvas);
                vertical->setCanvas(canvas);
                // Created after the canvas and both rulers, since it works on all three.
                new GuideInteractionController(viewModel_.ViewFeature(), canvas, horizontal, vertical, view);
                // The heads-up colour picker lies over the canvas it serves.
                new HudColorPickerOverlay(viewModel_.ColorsFeature(), viewModel_, canvas);
            }
            return view;
        });
        RouteDockHostThroughViewModel(*dockHost_, viewModel_.DockFeature(), this);
        // Makes this object the one asked to open floating panels; the destructor and Shutdown
        // withdraw it again.
        viewModel_.DockFeature().FloatingPanelHost = this;
        workspace_->SetDockHost(dockHost_);
        InstallToolbox(*workspace_, viewModel_);
        auto* start = new StartSurface;
        connect(start, &StartSurface::newDocumentRequested, this, [this] { RunCommand("NewDocumentCommand"); });
        connect(start, &StartSurface::openRequested, this, [this] { RunCommand("OpenFileCommand"); });
        connect(start, &StartSurface::recentFileRequested, this, [this](const QString& path) {
            ICommand& open = viewModel_.RecentFilesFeature().OpenRecentFileCommand();
            const CommandParameter parameter(path.toStdString());
            Binding::Guarded(viewModel_, [&] {
                // Checked at the moment of the click, and run inside Guarded so that a file that
                // fails to open ends as a status message.
                if (open.CanExecute(parameter)) open.Execute(parameter);
            });
        });
        // Fills the list now and again whenever StartRecentFiles is reported as changed.
        Binding::Follow(start, viewModel_, "StartRecentFiles", [this, start] {
            std::vector<StartRecentFile> files;
            // The whole list is rebuilt each time; an item without a path is passed on with an
            // empty one.
            for (const RecentFileItem& item : viewModel_.RecentFilesFeature().StartItems())
                files.push_back({Binding::ToQt(item.DisplayName), Binding::ToQt(item.FilePath().value_or(""))});
            start->setRecentFiles(files);
        });
        workspace_->SetStartSurface(start);
    }
    // Has to follow the construction of the toolbar and the status bar, because Follow calls
    // ApplyUiScale straight away and that uses both.
    Binding::Follow(this, viewModel, "UiScale", [this] { ApplyUiScale(); });
}

void WorkspaceChrome::RunCommand(const std::string& name) {
    ICommand* command = viewModel_.FindCommand(name);
    Binding::Guarded(viewModel_, [&] {
        // An unknown name or a command that cannot run now is ignored without a message.
        if (command && command->CanExecute({})) command->Execute({});
    });
}

WorkspaceChrome::~WorkspaceChrome() {
    // Cleared only if it still points here, so a host that another object has registered since is
    // left alone.
    if (viewModel_.DockFeature().FloatingPanelHost == this) viewModel_.DockFeature().FloatingPanelHost = nullptr;
}

std::shared_ptr<IFloatingPanelWindow> WorkspaceChrome::OpenFloatingPanel(const std::string& panelId,
                                                                         const std::string& title,
                                                                         const FloatingPanelOptions& options) {
    // Also the answer after Shutdown, which clears the dock host.
    if (!dockHost_) return nullptr;
    return OpenFloatingPanelWindow(*dockHost_, viewModel_.DockFeature(), window(), panelId, title, options);
}

void WorkspaceChrome::Shutdown() {
    if (viewModel_.DockFeature().FloatingPanelHost == this) viewModel_.DockFeature().FloatingPanelHost = nullptr;
    // The dock layout is saved and released before the window goes.
    ZamoDockFactory* factory = viewModel_.DockFeature().DockFactory();
    // A second call stops here, because the first one ends by clearing dockHost_.
    if (!dockHost_ || !factory) return;
    dockHost_->detach();
    factory->CaptureAndSaveLayout();
    dockHost_ = nullptr;
}

void WorkspaceChrome::SetWindowHost(IEditorWindowHost* host) {
    titleBar_->SetWindowHost(host);
    // Until this runs the grips have no host and pass mouse presses on to QWidget.
    for (ResizeGrip* grip : grips_) grip->SetWindowHost(host);
}

void WorkspaceChrome::ApplyUiScale() {
    // The body's metrics follow the interface scale; the title bar keeps its
    // size and the canvas its zoom.
    const double* scale = viewModel_.FindProperty<double>("UiScale");
    // A missing or non-finite scale counts as 1, and others are held between 0.5 and 2. At 1.5 the
    // toolbar is 42 pixels high, the status bar 33 and the font 15.
    const double s = scale && std::isfinite(*scale) ? std::clamp(*scale, 0.5, 2.0) : 1.0;
    toolbar_->setFixedHeight(static_cast<int>(std::lround(28 * s)));
    statusBar_->setFixedHeight(static_cast<int>(std::lround(22 * s)));
    // Starts from the chrome's own font, whose size is not changed here, so repeated calls do not
    // add up.
    QFont font = this->font();
    font.setPixelSize(static_cast<int>(std::lround(10 * s)));
    toolbar_->setFont(font);
    statusBar_->setFont(font);
}

void WorkspaceChrome::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    for (ResizeGrip* grip : grips_) {
        const Qt::Edges e = grip->Edges();
        // Strips that touch neither side start at x = 0. In a window of 1280 by 800 the south-east
        // corner lies at (1274, 794).
        const int x = e & Qt::LeftEdge ? 0 : (e & Qt::RightEdge ? w - Frame : 0);
        const int y = e & Qt::TopEdge ? 0 : (e & Qt::BottomEdge ? h - Frame : 0);
        const bool horizontalStrip = !(e & (Qt::LeftEdge | Qt::RightEdge));
        const bool verticalStrip = !(e & (Qt::TopEdge | Qt::BottomEdge));
        // Top and bottom strips run the full width, while side strips leave out both ends: at 1280
        // by 800 the north grip is 1280 by 6 and the west grip 6 by 788, starting at y = 6.
        grip->setGeometry(x, verticalStrip ? Frame : y, horizontalStrip ? w : Frame,
                          verticalStrip ? h - 2 * Frame : Frame);
        grip->raise();
    }
    // The corners overlap the ends of the full-width strips and must lie on top, or a press there
    // would resize in one direction only.
    for (ResizeGrip* grip : grips_)
        if ((grip->Edges() & (Qt::LeftEdge | Qt::RightEdge)) && (grip->Edges() & (Qt::TopEdge | Qt::BottomEdge)))
            grip->raise();
}

QWidget* WorkspaceChrome::CreateNavigatorPanel() {
    // The zoom bar reads and writes the view model's zoom; the picture is the
    // active document with the canvas's view on it.
    NavigatorZoomBinding binding;
    // The callbacks below capture the view model and its view feature by reference, not this
    // object, so both must outlive the panel.
    MainViewModel& vm = viewModel_;
    ViewViewModel& view = vm.ViewFeature();
    binding.Zoom = [&view] { return view.CanvasZoom(); };
    binding.PercentText = [&view] { return Binding::ToQt(view.ZoomPercentText()); };
    binding.SetZoomFromSlider = [&vm, &view](double zoom) {
        Binding::Guarded(vm, [&] {
            // The mode becomes Manual before the value is set, so the slider's zoom arrives with
            // manual mode already chosen.
            view.SetCanvasZoomMode(CanvasCameraMode::Manual);
            view.SetCanvasZoom(zoom);
        });
    };
    binding.TrySetPercent = [&vm, &view](const QString& text) {
        // Stays false if the call throws: Guarded reports the failure in the status message, and
        // the panel sees the text as refused.
        bool ok = false;
        Binding::Guarded(vm, [&] { ok = view.TrySetZoomPercent(text.toStdString()); });
        return ok;
    };
    binding.ZoomIn = [&vm, &view] { Binding::Guarded(vm, [&] { view.ZoomIn(); }); };
    binding.ZoomOut = [&vm, &view] { Binding::Guarded(vm, [&] { view.ZoomOut(); }); };
    auto* panel = new NavigatorPanel(std::move(binding));
    panel->setThumbnail(new NavigatorView(view, panel));
    // Either property can change what the zoom bar shows, so both are followed. Follow also syncs
    // at once, which fills the panel before it is returned.
    for (const char* name : {"CanvasZoom", "ZoomPercentText"})
        Binding::Follow(panel, vm, name, [panel] { panel->syncFromViewModel(); });
    return panel;
}

}  // namespace zamo
