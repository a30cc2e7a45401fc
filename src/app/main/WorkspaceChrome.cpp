/*
 * Assembles the workspace widget and connects it to the window and the dock. A three by three grid
 * keeps a 6-pixel margin around the content, and the resize grips are placed by hand over that
 * margin on each resize. The window host is handed on to the title bar and the grips, which do the
 * actual moving and resizing. SetDockHost registers this object as the host of floating panels,
 * and Shutdown and the destructor withdraw it, so the longer-lived dock model is not left with a
 * dangling pointer.
 */
#include "app/main/WorkspaceChrome.h"

#include <cmath>

#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "app/dock/DockHost.h"
#include "app/dock/DockWorkspace.h"
#include "app/main/ChromeWidgets.h"
#include "app/main/StatusBarView.h"
#include "app/main/TitleBar.h"
#include "app/main/WorkspaceHost.h"
#include "app/mvvm/EditorHosts.h"
#include "app/mvvm/ViewModelBinding.h"
#include "app/tools/QuickOptionsToolbar.h"
#include "app/widgets/ThemeLookup.h"
#include "shell/dock/DockViewModel.h"

namespace zamo {

namespace {

constexpr int Frame = 6;

// Corners are compared first and exactly, because the later test for a left or right edge would
// match them too: top with left would otherwise get the horizontal cursor.
Qt::CursorShape CursorFor(Qt::Edges edges) {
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
    // A press that is not handled goes to the base class, which ignores it so that it can travel
    // on to the parent. The accept below stops a handled press from doing so.
    if (!host_ || event->button() != Qt::LeftButton || host_->HostWindowState() != Qt::WindowNoState) {
        QWidget::mousePressEvent(event);
        return;
    }
    host_->BeginResizeDrag(edges_);
    event->accept();
}

WorkspaceChrome::WorkspaceChrome(IBindingSource& viewModel, DockViewModel& dock, MenuHost menuHost, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), dock_(dock) {
    Chrome::EnsureResources();
    setObjectName(QStringLiteral("WorkspaceChrome"));
    // A plain QWidget subclass paints the background from its style sheet only with this attribute
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(Chrome::StyleSheet());
    // The frame's colours follow the theme.
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this,
            [this] { setStyleSheet(Chrome::StyleSheet()); });
    auto* root = new QGridLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Only the centre cell holds a widget, so these minimum sizes are what keep the outer rows and
    // columns open for the grips.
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

    // This has to stay after the toolbar and the status bar are created, because ApplyUiScale uses
    // both without a null test.
    Binding::Follow(this, viewModel, "UiScale", [this] { ApplyUiScale(); });
}

WorkspaceChrome::~WorkspaceChrome() {
    // The registration is cleared only if it is still ours, since another chrome on the same dock
    // model may have taken it over. The dock model must outlive this widget.
    if (dock_.Floating().FloatingPanelHost == this) dock_.Floating().FloatingPanelHost = nullptr;
}

std::shared_ptr<IFloatingPanelWindow> WorkspaceChrome::OpenFloatingPanel(const std::string& panelId,
                                                                         const std::string& title,
                                                                         const FloatingPanelOptions& options) {
    // There is no dock to float from before SetDockHost or after a completed Shutdown, so the
    // caller has to expect null.
    if (!dockHost_) return nullptr;
    return OpenFloatingPanelWindow(*dockHost_, dock_, window(), panelId, title, options);
}

void WorkspaceChrome::Shutdown() {
    if (dock_.Floating().FloatingPanelHost == this) dock_.Floating().FloatingPanelHost = nullptr;
    // The dock layout is saved and released before the window goes.
    ZamoDockFactory* factory = dock_.DockFactory();
    // A second call stops here, because the first one clears dockHost_. The pointer is dropped
    // without a delete: the widget still belongs to its slot in the workspace.
    if (!dockHost_ || !factory) return;
    dockHost_->detach();
    factory->CaptureAndSaveLayout();
    dockHost_ = nullptr;
}

void WorkspaceChrome::SetDockHost(DockHost* dock) {
    // The dock must not be null, as it is dereferenced on the next line. The workspace slot
    // becomes its Qt parent and so its owner.
    dockHost_ = dock;
    RouteDockHostThroughViewModel(*dockHost_, dock_, this);
    dock_.Floating().FloatingPanelHost = this;
    workspace_->SetDockHost(dockHost_);
}

void WorkspaceChrome::SetWindowHost(IEditorWindowHost* host) {
    titleBar_->SetWindowHost(host);
    for (ResizeGrip* grip : grips_) grip->SetWindowHost(host);
}

void WorkspaceChrome::ApplyUiScale() {
    // The body's metrics follow the interface scale; the title bar keeps its
    // size and the canvas its zoom.
    const double* scale = viewModel_.FindProperty<double>("UiScale");
    // A missing, infinite or NaN scale falls back to 1.0; NaN would pass through clamp and give
    // lround a meaningless input. At 1.25 the toolbar is 35 pixels high, the status bar 28 (from
    // 27.5) and the font 13 (from 12.5); a scale of 3 is held at 2.
    const double s = scale && std::isfinite(*scale) ? std::clamp(*scale, 0.5, 2.0) : 1.0;
    toolbar_->setFixedHeight(static_cast<int>(std::lround(28 * s)));
    statusBar_->setFixedHeight(static_cast<int>(std::lround(22 * s)));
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
        const int x = e & Qt::LeftEdge ? 0 : (e & Qt::RightEdge ? w - Frame : 0);
        const int y = e & Qt::TopEdge ? 0 : (e & Qt::BottomEdge ? h - Frame : 0);
        const bool horizontalStrip = !(e & (Qt::LeftEdge | Qt::RightEdge));
        const bool verticalStrip = !(e & (Qt::TopEdge | Qt::BottomEdge));
        // The top and bottom strips span the full width, and the side strips leave out the
        // corners. At 800 by 600 the right strip is at 794, 6 with size 6 by 588, and the bottom
        // right corner at 794, 594 with size 6 by 6.
        grip->setGeometry(x, verticalStrip ? Frame : y, horizontalStrip ? w : Frame,
                          verticalStrip ? h - 2 * Frame : Frame);
        grip->raise();
    }
    // The second pass puts the corners above the strips whatever the order of grips_, so the ends
    // of the top and bottom strips don't take their presses.
    for (ResizeGrip* grip : grips_)
        if ((grip->Edges() & (Qt::LeftEdge | Qt::RightEdge)) && (grip->Edges() & (Qt::TopEdge | Qt::BottomEdge)))
            grip->raise();
}

}  // namespace zamo
