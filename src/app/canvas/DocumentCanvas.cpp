#include "app/canvas/DocumentCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>
#include <QPainterPath>

#include "app/mvvm/ViewModelBinding.h"
#include "app/plugins/QtOverlayCanvas.h"
#include "app/text/TextEditOverlay.h"
#include "shell/brush/BrushDynamicsViewModel.h"
#include "shell/brush/BrushViewModel.h"
#include "shell/canvas/CropController.h"
#include "shell/canvas/DocumentOverlayGeometry.h"
#include "shell/canvas/NavigationController.h"
#include "shell/canvas/PaintingController.h"
#include "shell/canvas/TextEditController.h"
#include "shell/canvas/TransformController.h"
#include "shell/canvas/VectorController.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/color/ColorsViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/i18n/I18nService.h"
#include "shell/main/EditorContext.h"
#include "shell/panels/LayersViewModel.h"
#include "shell/panels/PathsViewModel.h"
#include "shell/panels/SlicesViewModel.h"
#include "shell/text/TextEditViewModel.h"
#include "shell/tools/ShapeInspectorViewModel.h"
#include "shell/tools/ToolSettingsViewModel.h"
#include "shell/tools/ToolsViewModel.h"

namespace zamo {
namespace {

// The view model keeps colours as 0xAARRGGBB.
Rgba ToRgba(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

}  // namespace

DocumentCanvas::DocumentCanvas(IBindingSource& viewModel, EditorContext& editor, DocumentCanvasFeatures features,
                               std::unique_ptr<ICanvasWorkspace> workspace, std::shared_ptr<EngineService> engine,
                               IUiDispatcher& ui, QWidget* parent)
    : CanvasView(ui, parent),
      viewModel_(viewModel),
      editor_(editor),
      features_(features),
      engine_(std::move(engine)),
      workspace_(std::move(workspace)) {
    setObjectName(QStringLiteral("DocumentCanvas"));
    Controller().SetWorkspace(workspace_.get());
    SetEngine(engine_.get());
    TextEditorCommands commands = TextEditorCommands::Of(features_.TextEdit);
    commands.Transform = [this] { Controller().BeginFreeTransform(); };
    textEditor_ = new TextEditorOverlay(Controller().Text(), std::move(commands), this);
    SetTextInput(textEditor_);
    FollowViewModel();
}

DocumentCanvas::~DocumentCanvas() {
    // The engine is borrowed by the controller: unbind it before it goes.
    SetEngine(nullptr);
    Controller().SetWorkspace(nullptr);
}

void DocumentCanvas::FollowViewModel() {
    Binding::Follow(this, viewModel_, "CurrentTool", [this] { Controller().SetTool(features_.Tools.CurrentTool()); });
    const BrushViewModel& brush = features_.Brush;
    Binding::Follow(this, viewModel_, "StrokeSize",
                    [this, &brush] { Controller().Context().StrokeSize = brush.StrokeSize(); });
    // The pointer path smooths and thins strokes by these as they are drawn.
    Binding::Follow(this, viewModel_, "SpeedDynamics",
                    [this, &brush] { Controller().Painting().SpeedDynamics = brush.SpeedDynamics(); });
    Binding::Follow(this, viewModel_, "DynamicsAmount",
                    [this, &brush] { Controller().Painting().DynamicsAmount = brush.DynamicsAmount(); });
    Binding::Follow(this, viewModel_, "Stabilizer",
                    [this, &brush] { Controller().Painting().Stabilizer = brush.Stabilizer(); });
    Binding::Follow(this, viewModel_, "StabilizerAmount",
                    [this, &brush] { Controller().Painting().StabilizerAmount = brush.StabilizerAmount(); });
    Binding::Follow(this, viewModel_, "PenPressureCurve",
                    [this] { Controller().Painting().PenPressureCurve = features_.BrushDynamics.PenPressureCurve(); });
    Binding::Follow(this, viewModel_, "BrushColor",
                    [this] { Controller().Context().StrokeColor = ToRgba(features_.Colors.BrushColor()); });
    Binding::Follow(this, viewModel_, "SecondaryColor",
                    [this] { Controller().Context().SecondaryColor = ToRgba(features_.Colors.SecondaryColor()); });
    // The view preferences reach every open canvas at once.
    Binding::Follow(this, viewModel_, "CanvasBackdrop", [this] {
        Backdrop = features_.View.CanvasBackdrop();
        update();
    });
    Binding::Follow(this, viewModel_, "ScrollInvert",
                    [this] { Controller().Navigation().ScrollInvert = features_.View.ScrollInvert(); });
    Binding::Follow(this, viewModel_, "ShowLayerNames", [this] {
        ShowLayerName = features_.View.ShowLayerNames();
        update();
    });
    // View > Guides shows and hides the guides, as it turns their gestures on and off.
    Binding::Follow(this, viewModel_, "GuidesEnabled", [this] {
        ShowGuides = features_.View.Aids().GuidesEnabled();
        update();
    });
    Binding::Follow(this, viewModel_, "PressureSensitivity",
                    [this] { Controller().Painting().PressureSensitivity = features_.View.PressureSensitivity(); });
    Binding::Follow(this, viewModel_, "DebugOverlay", [this] {
        DebugOverlay = features_.View.DebugOverlay();
        update();
    });
    Binding::Follow(this, viewModel_, "FlickPanningEnabled",
                    [this] { Controller().Camera().Flick().SetEnabled(features_.View.FlickPanningEnabled()); });
    // The view menu turns and mirrors every canvas's view; the pixels stay.
    const auto orient = [this] {
        CanvasCamera& camera = Controller().Camera();
        camera.SetViewRotationDeg(features_.View.CanvasViewRotation());
        camera.SetViewFlipHorizontal(features_.View.Aids().ViewFlipHorizontal());
        camera.SetViewFlipVertical(features_.View.Aids().ViewFlipVertical());
        update();
    };
    for (const char* property : {"CanvasViewRotation", "ViewFlipHorizontal", "ViewFlipVertical"})
        Binding::Follow(this, viewModel_, property, orient);
    // The zoom box, the zoom commands and the status bar show the active
    // document's camera; each other tab keeps its own until it is brought
    // forward. (While the tabs switch, the canvas left is still visible.)
    Binding::Follow(this, viewModel_, "CanvasZoomMode", [this] {
        if (!IsActiveCanvas() || Controller().Camera().ZoomMode() == features_.View.CanvasZoomMode()) return;
        Controller().Camera().SetZoomMode(features_.View.CanvasZoomMode());
        update();
    });
    // Every fit request refits the active canvas, also one already in fit
    // mode that the user has panned since.
    Binding::Follow(this, viewModel_, "CanvasFitRequest", [this] {
        if (!IsActiveCanvas()) return;
        Controller().Camera().FitToScreen();
        update();
    });
    Binding::Follow(this, viewModel_, "CanvasZoom", [this] {
        if (!IsActiveCanvas() || Controller().Camera().Zoom() == features_.View.CanvasZoom() || KeepOwnFit()) return;
        Controller().Camera().SetZoom(features_.View.CanvasZoom());
        update();
    });
    // The paths and slices panels choose what the overlays show; the text
    // frame follows the session another view may end.
    for (const char* name :
         {"SelectedPathContours", "SlicesForOverlay", "SelectedSliceIndex", "SliceOverlayEnabled", "SlicesPanelShown",
          "PathRows", "SliceRows", "GridEnabled", "GridSpacing", "ActiveTextEdit"})
        Binding::Follow(this, viewModel_, name, [this] { update(); });
    Binding::Follow(this, viewModel_, "ActiveTextEdit", [this] { textEditor_->FollowSession(); });
    // Only the canvas whose session it is ends or redraws it.
    textAccept_ = ScopedSubscription(features_.TextEdit.AcceptRequested, [this](TextEditEnd& end) {
        if (const std::optional<TextEditEnd> ended = Controller().Text().CommitTextEdit()) end = *ended;
    });
    textCancel_ =
        ScopedSubscription(features_.TextEdit.CancelRequested, [this] { Controller().Text().CancelTextEdit(); });
    textBeginLayer_ = ScopedSubscription(features_.TextEdit.BeginLayerRequested, [this](uint64_t id) {
        if (editor_.ActiveDocument().get() == engine_.get()) Controller().Text().BeginTextEditLayer(id);
    });
    textDraft_ = ScopedSubscription(features_.TextEdit.DraftRequested, [this] {
        if (Controller().Text().ActiveTextEdit()) Controller().Text().PushTextDraft();
    });
    // Only the active document's canvas answers the panel's buttons.
    auto mine = [this] { return editor_.ActiveDocument().get() == engine_.get(); };
    // A row of the shape list selects its shape here too.
    Binding::Follow(this, viewModel_, "SelectedVectorShapeRowIndex", [this, mine] {
        if (mine()) Controller().Vector().SelectVectorShape(features_.ShapeInspector.SelectedVectorShapeIndex());
    });
    transformConfirm_ = ScopedSubscription(features_.ToolSettings.TransformConfirmRequested, [this, mine] {
        if (mine()) Controller().Transform().ApplyTransform();
    });
    transformCancel_ = ScopedSubscription(features_.ToolSettings.TransformCancelRequested, [this, mine] {
        if (mine()) Controller().Transform().CancelTransform();
    });
    // The apply reads the scope as it is then: the preview follows it.
    Binding::Follow(this, features_.ToolSettings, "TransformSelectionScope", [this, mine] {
        if (mine()) Controller().Transform().ScopeChanged();
    });
    // The quick options' crop pair runs what Enter and Escape run here.
    cropConfirm_ = ScopedSubscription(features_.ToolSettings.CropConfirmRequested, [this, mine] {
        if (mine()) Controller().Crop().ConfirmCrop();
    });
    cropCancel_ = ScopedSubscription(features_.ToolSettings.CropCancelRequested, [this, mine] {
        if (mine()) Controller().Crop().CancelCrop();
    });
    cropRatio_ = ScopedSubscription(features_.ToolSettings.Crop().CropRatioChanged, [this, mine] {
        if (mine()) Controller().Crop().RatioChanged();
    });
    // A layer deleted, hidden or locked under its text edit commits the edit first.
    textEditEnd_ =
        ScopedSubscription(features_.Layers.TextEditEndRequested, [this, mine](const std::vector<uint64_t>& ids) {
            const TextEditSession* edit = Controller().Text().ActiveTextEdit();
            if (mine() && edit && std::ranges::find(ids, edit->LayerId()) != ids.end())
                Controller().Text().CommitTextEdit();
        });
    zoomToLayer_ =
        ScopedSubscription(features_.Layers.BoundsZoom().ZoomToBoundsRequested, [this, mine](const CanvasRect& bounds) {
            if (!mine()) return;
            Controller().Camera().ZoomToBounds(bounds, devicePixelRatioF());
            update();
        });
    // Brought forward, the canvas shows its own pending crop's pair and
    // transform session.
    activeDocument_ = ScopedSubscription(viewModel_.BindingChanged(), [this, mine](std::string_view name) {
        if (name != "ActiveEngine" || !mine()) return;
        features_.Tools.SetIsCropPending(Controller().Crop().IsCropPending());
        features_.ToolSettings.SetIsTransformSessionActive(Controller().Transform().IsTransformActive());
        KeepOwnFit();
    });
    // A zoom the canvas makes itself (the wheel, its view keys, a click with
    // the space bar held) reaches the view model with its mode: the tab
    // stores both when it is left, so a wheel zoom is not refitted when the
    // tab comes back.
    connect(this, &CanvasView::ViewportChanged, this, [this] {
        const CanvasCamera& camera = Controller().Camera();
        if (!IsActiveCanvas() ||
            (camera.Zoom() == features_.View.CanvasZoom() && camera.ZoomMode() == features_.View.CanvasZoomMode()))
            return;
        Binding::Guarded(viewModel_, [this, &camera] {
            features_.View.SetCanvasZoomMode(camera.ZoomMode());
            features_.View.SetCanvasZoom(camera.Zoom());
        });
    });
}

bool DocumentCanvas::IsActiveCanvas() const { return editor_.ActiveDocument().get() == engine_.get(); }

bool DocumentCanvas::KeepOwnFit() {
    // Every zoom the user chooses leaves fit mode first. The zoom a tab
    // stored when it was left may predate the fit its canvas made since (the
    // files named at start-up are decoded before the window is laid out).
    const CanvasCamera& camera = Controller().Camera();
    if (camera.ZoomMode() != CanvasCameraMode::Fit || features_.View.CanvasZoomMode() != CanvasCameraMode::Fit)
        return false;
    if (camera.Zoom() != features_.View.CanvasZoom())
        Binding::Guarded(viewModel_, [&] { features_.View.SetCanvasZoom(camera.Zoom()); });
    return true;
}

void DocumentCanvas::PaintGrid(QPainter& p, double scale, double panX, double panY) {
    const double spacing = features_.View.GridSpacing();
    const double w = engine_->CanvasWidth(), h = engine_->CanvasHeight();
    if (!(spacing > 0) || w <= 0 || h <= 0) return;
    // The lines span the document on screen, never the workspace around it.
    const double right = panX + w * scale, bottom = panY + h * scale;
    const QPen minor(QColor(96, 144, 248, 90), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    const QPen major(QColor(96, 144, 248, 170), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // The control bounds the lines; a rotated view may show any of the
    // document's, so there its extent does.
    const bool rotated = std::fmod(Controller().Camera().ViewRotationDeg(), 360.0) != 0;
    const double lengthX = rotated ? std::max<double>(width(), right) : width();
    const double lengthY = rotated ? std::max<double>(height(), bottom) : height();
    for (const auto& line : DocumentOverlayGeometry::BuildAxisLines(scale, panX, lengthX, w, spacing)) {
        const double x = std::nearbyint(line.PositionDip) + 0.5;
        p.setPen(line.IsMajor ? major : minor);
        p.drawLine(QPointF(x, panY), QPointF(x, bottom));
    }
    for (const auto& line : DocumentOverlayGeometry::BuildAxisLines(scale, panY, lengthY, h, spacing)) {
        const double y = std::nearbyint(line.PositionDip) + 0.5;
        p.setPen(line.IsMajor ? major : minor);
        p.drawLine(QPointF(panX, y), QPointF(right, y));
    }
}

void DocumentCanvas::PaintDocumentOverlays(QPainter& p, double scale, double panX, double panY) {
    if (!(scale > 0)) return;
    // The input box follows the caret as the view zooms and pans.
    if (Controller().Text().ActiveTextEdit())
        QMetaObject::invokeMethod(textEditor_, &TextEditorOverlay::UpdatePlacement, Qt::QueuedConnection);
    p.save();
    if (features_.View.GridEnabled()) PaintGrid(p, scale, panX, panY);
    const CanvasCamera& camera = Controller().Camera();
    DrawPluginOverlays(
        p, camera.FitScale(), camera.Zoom(), panX, panY, static_cast<int32_t>(engine_->CanvasWidth()),
        static_cast<int32_t>(engine_->CanvasHeight()), [this](const OverlayFailure& failure) {
            // A disabled overlay is told to the user; the canvas goes on drawing.
            if (!failure.Disabled) return;
            const std::string arguments[] = {failure.Id, failure.Message};
            editor_.SetStatus(I18nService::Instance().GetString("Code.Status.OverlayPlugin0WasDisabled1", arguments));
        });
    // The panels describe the active document only.
    if (editor_.ActiveDocument().get() != engine_.get()) {
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const auto& contours = features_.Paths.SelectedPathContours();
    if (!contours.empty()) {
        const auto projected = DocumentOverlayGeometry::ProjectContours(contours, engine_->CanvasWidth(),
                                                                        engine_->CanvasHeight(), scale, panX, panY);
        const QColor orange(0xFF, 0xB0, 0x40);
        for (const auto& contour : projected) {
            if (!contour.Segments.empty()) {
                QPainterPath path(QPointF(contour.Start.X, contour.Start.Y));
                for (const auto& s : contour.Segments)
                    path.cubicTo(s.Control1.X, s.Control1.Y, s.Control2.X, s.Control2.Y, s.To.X, s.To.Y);
                p.setPen(QPen(orange, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
            // The white dot marks where the contour starts.
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(contour.Start.X, contour.Start.Y), 2.5, 2.5);
        }
    }
    if (const SlicesViewModel& slicesPanel = features_.Slices; slicesPanel.ShowsSliceOverlay()) {
        const std::vector<DocumentSlice> slices = slicesPanel.SlicesForOverlay();
        const int selected = slicesPanel.SelectedSliceIndex();
        // The selected slice keeps its own pixels; the rest of the document
        // is shaded around it.
        if (selected >= 0 && static_cast<size_t>(selected) < slices.size()) {
            const CanvasRect document{panX, panY, engine_->CanvasWidth() * scale, engine_->CanvasHeight() * scale};
            const CanvasRect chosen = DocumentOverlayGeometry::ProjectSlice(slices[selected], scale, panX, panY);
            for (const CanvasRect& band : DocumentOverlayGeometry::ShadeOutside(document, chosen))
                p.fillRect(QRectF(band.X, band.Y, band.Width, band.Height), QColor(0xFF, 0xB0, 0x40, 36));
        }
        QFont font({QStringLiteral("Inter"), QStringLiteral("Arial")});
        font.setPixelSize(10);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        for (size_t i = 0; i < slices.size(); ++i) {
            const CanvasRect r = DocumentOverlayGeometry::ProjectSlice(slices[i], scale, panX, panY);
            if (!(r.Width > 0) || !(r.Height > 0)) continue;
            const bool isSelected = static_cast<int>(i) == selected;
            const QColor colour = isSelected ? QColor(0xFF, 0xB0, 0x40) : QColor(0x38, 0xBD, 0xF8);
            const QRectF rect(r.X, r.Y, r.Width, r.Height);
            p.setPen(QPen(colour, isSelected ? 2.0 : 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect);
            const QString label = QString::number(slices[i].SliceId);
            const PointD origin = DocumentOverlayGeometry::SliceLabelOrigin(r, metrics.height());
            p.fillRect(QRectF(origin.X, origin.Y, metrics.horizontalAdvance(label) + 4, metrics.height() + 2),
                       QColor(0, 0, 0, 160));
            p.setPen(colour);
            p.drawText(QPointF(origin.X + 2, origin.Y + 1 + metrics.ascent()), label);
        }
    }
    p.restore();
}

}  // namespace zamo
