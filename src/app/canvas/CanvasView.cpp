/*
 * Hosts a CanvasController in a Qt widget. Qt's mouse, tablet, touch, wheel and key events are
 * translated into the controller's own input types, and its callbacks come back as repaints,
 * cursor changes and context menus. The controller holds the camera and the engine pointer, from
 * which paintEvent draws the document and its overlays. The widget keeps pictures derived from the
 * engine's, and drops them when the engine changes or the view hides. While a text is edited, keys
 * go to a separate input box first.
 */
#include "app/canvas/CanvasView.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointingDevice>
#include <QStyleHints>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

#include "app/canvas/CanvasContextMenu.h"
#include "app/canvas/CanvasCursors.h"
#include "app/canvas/CloneOverlay.h"
#include "app/canvas/CropOverlay.h"
#include "app/canvas/PointerRingOverlay.h"
#include "app/canvas/PuppetWarpOverlay.h"
#include "app/canvas/RemovalOverlay.h"
#include "app/canvas/ShapeAngleLabelOverlay.h"
#include "app/canvas/TransformOverlay.h"
#include "app/canvas/VectorSelectOverlay.h"
#include "app/mvvm/QtUiDispatcher.h"
#include "app/svg/SvgEditOverlay.h"
#include "app/text/TextEditOverlay.h"
#include "shell/canvas/CanvasOverlayGeometry.h"
#include "shell/canvas/CropController.h"
#include "shell/canvas/HoldKeyTools.h"
#include "shell/canvas/PaintingController.h"
#include "shell/canvas/PuppetWarpController.h"
#include "shell/canvas/RetouchController.h"
#include "shell/canvas/SelectionController.h"
#include "shell/canvas/StrokeRealtimePolicy.h"
#include "shell/canvas/TextEditController.h"
#include "shell/canvas/TransformController.h"
#include "shell/canvas/VectorController.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

// Monotonic time, so setting the system clock does not disturb intervals measured with it. Used
// when the constructor is given no clock.
class SteadyCanvasClock final : public ICanvasClock {
public:
    std::chrono::steady_clock::time_point Now() const override { return std::chrono::steady_clock::now(); }
};

// Saves the painter's state and restores it on every path out.
class PainterState {
public:
    explicit PainterState(QPainter& p) : p_(p) { p_.save(); }
    ~PainterState() { p_.restore(); }
    // A copy would restore a second time and unbalance the painter's stack of saved states.
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& p_;
};

QRectF ToQt(const CanvasRect& r) { return QRectF(r.X, r.Y, r.Width, r.Height); }
QPointF ToQt(PointD p) { return QPointF(p.X, p.Y); }
QColor ToQt(const Rgba& c) { return QColor(c[0], c[1], c[2], c[3]); }

// Each flag is tested by itself, so Ctrl+Shift keeps both; flags without a counterpart here, such
// as the keypad's, are dropped.
KeyModifiers ToModifiers(Qt::KeyboardModifiers m) {
    KeyModifiers out = KeyModifiers::None;
    if (m & Qt::AltModifier) out = out | KeyModifiers::Alt;
    if (m & Qt::ControlModifier) out = out | KeyModifiers::Control;
    if (m & Qt::ShiftModifier) out = out | KeyModifiers::Shift;
    if (m & Qt::MetaModifier) out = out | KeyModifiers::Meta;
    return out;
}

// Buttons beyond these three, such as back and forward, are dropped: pressing one alone gives
// None.
PointerButtons ToButtons(Qt::MouseButtons b) {
    PointerButtons out = PointerButtons::None;
    if (b & Qt::LeftButton) out = out | PointerButtons::Left;
    if (b & Qt::MiddleButton) out = out | PointerButtons::Middle;
    if (b & Qt::RightButton) out = out | PointerButtons::Right;
    return out;
}

CanvasKey ToCanvasKey(const QKeyEvent& e) {
    int key = e.key();
    // Relies on both enumerations listing the letters in one unbroken alphabetical run: Key_C is 2
    // past Key_A and becomes the value 2 past CanvasKey::A.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<CanvasKey>(static_cast<int>(CanvasKey::A) + (key - Qt::Key_A));
    switch (key) {
        case Qt::Key_Space: return CanvasKey::Space;
        case Qt::Key_Escape: return CanvasKey::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter: return CanvasKey::Enter;
        case Qt::Key_Delete: return CanvasKey::Delete;
        case Qt::Key_Backspace: return CanvasKey::Backspace;
        // Qt names a key by the symbol it types, so Shift changes the code. Both symbols of this
        // key on a US layout map to one value, as do plus and equal below.
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde: return CanvasKey::Tilde;
        case Qt::Key_0: return CanvasKey::D0;
        case Qt::Key_1: return CanvasKey::D1;
        case Qt::Key_Plus:
        case Qt::Key_Equal: return CanvasKey::Plus;
        case Qt::Key_Minus: return CanvasKey::Minus;
        case Qt::Key_Left: return CanvasKey::Left;
        case Qt::Key_Right: return CanvasKey::Right;
        case Qt::Key_Home: return CanvasKey::Home;
        case Qt::Key_End: return CanvasKey::End;
        case Qt::Key_Up: return CanvasKey::Up;
        case Qt::Key_Down: return CanvasKey::Down;
        // Qt turns Shift+Tab into Backtab; the modifiers keep the Shift.
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return CanvasKey::Tab;
        // Qt does not tell left from right: both count as the left key.
        case Qt::Key_Shift: return CanvasKey::LeftShift;
        case Qt::Key_Control: return CanvasKey::LeftCtrl;
        case Qt::Key_Alt: return CanvasKey::LeftAlt;
        case Qt::Key_Meta:
        case Qt::Key_Super_L: return CanvasKey::LeftMeta;
        case Qt::Key_Super_R: return CanvasKey::RightMeta;
        default: return CanvasKey::Other;
    }
}

KeyInput ToKeyInput(const QKeyEvent& e) {
    // Control characters (Backspace, Escape, Enter) type nothing themselves.
    QString text = e.text();
    // A space counts as printable and stays as text.
    if (!text.isEmpty() && text.front().isPrint() == false) text.clear();
    return {ToCanvasKey(e), ToModifiers(e.modifiers()), e.isAutoRepeat(), text.toStdString(), e.timestamp()};
}

// The light checkerboard: 12-unit squares, #D6D6D6 top-left and
// bottom-right of every 24-unit tile, white in the other two.
const QBrush& CheckerBrush() {
    // Made at the first use, when the QGuiApplication that a QPixmap needs is running, and shared
    // by all views after that.
    static const QBrush brush = [] {
        QPixmap tile(24, 24);
        tile.fill(Qt::white);
        QPainter p(&tile);
        p.fillRect(0, 0, 12, 12, QColor(0xD6, 0xD6, 0xD6));
        p.fillRect(12, 12, 12, 12, QColor(0xD6, 0xD6, 0xD6));
        return QBrush(tile);
    }();
    return brush;
}

// Any kind other than White and Black gives the mid grey, Checker included, so paintEvent sorts
// Checker out before calling.
QColor SolidBackdrop(CanvasBackdrop backdrop) {
    if (backdrop == CanvasBackdrop::White) return Qt::white;
    if (backdrop == CanvasBackdrop::Black) return Qt::black;
    return QColor(0x80, 0x80, 0x80);
}

void DrawBadge(QPainter& p, const QString& text, const QFont& font, double y) {
    QFontMetricsF metrics(font);
    // The extra 12 of width leaves 6 on each side of the text, which starts at 16 on a plate
    // starting at 10. The extra 7.2 of height is split into 3.6 above and below; the ascent is
    // added because drawText takes the baseline, not the top.
    QRectF plate(10, y, metrics.horizontalAdvance(text) + 12, metrics.height() + 7.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 0xAA));
    p.drawRoundedRect(plate, 3, 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QPointF(16, y + 3.6 + metrics.ascent()), text);
}

QFont BadgeFont(const QStringList& families, int pixelSize) {
    QFont font;
    font.setFamilies(families);
    // Set in pixels and not points, so the badge's size does not depend on the font DPI.
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

CanvasView::CanvasView(IUiDispatcher& ui, QWidget* parent, const ICanvasClock* clock)
    : QWidget(parent), displayPreviews_([](std::span<const uint8_t> pixels, uint32_t width, uint32_t height) {
          const QImage view(pixels.data(), static_cast<int>(width), static_cast<int>(height),
                            static_cast<qsizetype>(width) * 4, QImage::Format_RGBA8888);
          // The image above merely wraps the caller's pixels, so a deep copy is kept, which stays
          // valid after the span is gone. PaintDisplayPreviews casts the untyped pointer back to
          // QImage; the two types have to change together.
          return std::static_pointer_cast<const void>(std::make_shared<const QImage>(view.copy()));
      }) {
    // A clock passed in is borrowed and not owned; without one, the view makes its own and keeps
    // it in ownClock_.
    if (!clock) {
        ownClock_ = std::make_unique<SteadyCanvasClock>();
        clock = ownClock_.get();
    }
    controller_ = std::make_unique<CanvasController>(ui, *clock);
    // update() queues a paint event and merges repeated requests, so the controller can ask many
    // times in one step without painting in the middle of it.
    controller_->RequestRedraw = [this] { update(); };
    controller_->CursorChanged = [this] { ApplyCursor(); };
    controller_->ContextMenuRequested = [this](PointD at) {
        // Rounded to the nearest point: 10.6 becomes 11, where a plain cast would give 10.
        OpenCanvasContextMenu(*this, controller_->BuildContextMenu(),
                              QPoint(static_cast<int>(std::lround(at.X)), static_cast<int>(std::lround(at.Y))));
    };
    controller_->Camera().ViewportChanged.Subscribe([this] { emit ViewportChanged(); });
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and nothing could follow a
    // hovering pointer. The next line does the same for a pen.
    setMouseTracking(true);
    setTabletTracking(true);
    // Tells Qt not to clear the widget before a paint, so paintEvent has to cover its whole area;
    // its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without this, Qt sends no touch events here and turns touches into mouse events.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The callback is for changes, so the starting cursor is set by hand.
    ApplyCursor();
}

CanvasView::~CanvasView() {
    // The callbacks capture this widget. They are cleared first, so that nothing the controller
    // does while it is torn down can call into a half-destroyed view.
    controller_->RequestRedraw = nullptr;
    controller_->CursorChanged = nullptr;
    controller_->ContextMenuRequested = nullptr;
}

CanvasView* CanvasView::Shown(const QWidget& within, const EngineService* active) {
    CanvasView* shown = nullptr;
    for (CanvasView* canvas : within.findChildren<CanvasView*>()) {
        if (!canvas->isVisible() || !canvas->Engine()) continue;
        // The first usable canvas is held as a fallback, and one on the active engine replaces it.
        // With a null active engine nothing can match, since canvases without an engine were
        // skipped, so the first one stands.
        if (!shown || canvas->Engine() == active) shown = canvas;
    }
    return shown;
}

void CanvasView::SetEngine(EngineService* engine) {
    // Both caches hold pictures made from the outgoing engine's document. They are emptied before
    // the switch, or they could be drawn over the new one.
    displayPreviews_.Dispose();
    levels_.Clear();
    controller_->SetEngine(engine);
}

void CanvasView::PaintDisplayPreviews(QPainter& p, EngineService& engine, double scale, bool nearest) {
    // Only layers the published composite left out are drawn here, so no
    // layer shows twice or above what covers it.
    const std::shared_ptr<const PublishedPresentationState> published = engine.PublishedPresentation();
    if (!published) return;
    auto only = [](const LayerIdSetPtr& shown, auto previews) {
        // A missing set drops every preview, just as an empty one does.
        std::erase_if(previews, [&](const DisplayLayerPreview& d) { return !shown || !shown->contains(d.LayerId); });
        return previews;
    };
    // These two run when the preview cache calls them with a target scale. With no layers of the
    // kind left out, they return before asking the engine for anything.
    auto texts = [&](float target) {
        const LayerIdSetPtr& shown = published->DisplayTextLayerIds;
        if (!shown || shown->empty()) return std::vector<DisplayLayerPreview>();
        return only(shown, engine.GetDisplayTextPreviews(target));
    };
    auto vectors = [&](float target) {
        const LayerIdSetPtr& shown = published->DisplayVectorLayerIds;
        if (!shown || shown->empty()) return std::vector<DisplayLayerPreview>();
        return only(shown, engine.GetDisplayVectorPreviews(target));
    };
    // Placed unflipped; a flipped view mirrors the bitmaps with the document
    // about its centre on screen.
    const CanvasCamera& camera = controller_->Camera();
    const Document& doc = engine.Document();
    const std::vector<DisplayPreviewDraw> draws = displayPreviews_.Draw(
        scale, devicePixelRatioF(), texts, vectors, [&](float x, float y) -> std::optional<PointD> {
            // Document to widget coordinates: at scale 2 and a pan of 30, an x of 10 lands on 50.
            return PointD{x * scale + camera.PanX(), y * scale + camera.PanY()};
        });
    PainterState saved(p);
    // On the canvas only, as the composite they stand in for: a text or a
    // shape past the edge is not drawn over the workspace.
    p.setClipRect(QRectF(camera.PanX(), camera.PanY(), scale * doc.Width, scale * doc.Height), Qt::IntersectClip);
    if (camera.IsViewFlipped()) {
        const double cx = camera.PanX() + scale * doc.Width * 0.5, cy = camera.PanY() + scale * doc.Height * 0.5;
        const double sx = camera.ViewFlipHorizontal() ? -1 : 1, sy = camera.ViewFlipVertical() ? -1 : 1;
        // A mirror about the centre: with cx 100 and sx -1 the offset is 200, so x 30 goes to 170;
        // with sx 1 the offset is 0 and nothing moves. The final true combines this with the
        // rotation already on the painter instead of replacing it.
        p.setTransform(QTransform(sx, 0, 0, sy, cx - sx * cx, cy - sy * cy), true);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, !nearest);
    for (const DisplayPreviewDraw& d : draws) {
        // Undone together with the clip and the mirror when the saved state is restored.
        p.setOpacity(d.Opacity);
        p.drawImage(QRectF(d.X, d.Y, d.DrawWidth, d.DrawHeight), *static_cast<const QImage*>(d.Bitmap.get()));
    }
}

void CanvasView::PaintPresentation(QPainter& p, EngineService& engine, const PresentationBitmap& bitmap,
                                   const QRectF& target, const QRectF& source) {
    // Below 100 % the picture is drawn from its averaged copy nearest the
    // zoom: sampled whole, it would lose the lines thinner than a screen pixel.
    const std::shared_ptr<const PublishedPresentationState> published = engine.PublishedPresentation();
    const int level = PresentationLevels::LevelFor(controller_->Camera().Zoom());
    // The cache is asked by the published generation number, so it may serve just the bitmap that
    // was published under it. Any other bitmap, even of the same document, is drawn whole below.
    if (level > 0 && published && published->Bitmap.get() == &bitmap) {
        const PresentationLevels::Level reduced =
            levels_.Get(bitmap, published->PresentationGeneration, level,
                        [&engine](int64_t since) { return engine.PresentationChanges.Since(since); });
        // An empty result is no failure: the full picture is drawn instead.
        if (!reduced.Pixels.empty()) {
            // The reduced pixels are premultiplied, unlike the straight alpha of the full picture,
            // so the two images need different formats. This one also wraps its pixels, which
            // reduced keeps for the length of the draw.
            const QImage image(reduced.Pixels.data(), static_cast<int>(reduced.Width), static_cast<int>(reduced.Height),
                               static_cast<qsizetype>(reduced.Width) * 4, QImage::Format_RGBA8888_Premultiplied);
            // Each level halves both sides. At level 2 the factor is 0.25, so a source x of 400 in
            // the full picture is read at 100 in the reduced one, while the target on screen stays
            // the same.
            const double f = 1.0 / static_cast<double>(1 << level);
            p.drawImage(target, image, QRectF(source.x() * f, source.y() * f, source.width() * f, source.height() * f));
            return;
        }
    }
    // Wraps the presentation's straight-alpha rows without copying.
    const QImage image(bitmap.Pixels.data(), static_cast<int>(bitmap.Width), static_cast<int>(bitmap.Height),
                       static_cast<qsizetype>(bitmap.Stride()), QImage::Format_RGBA8888);
    p.drawImage(target, image, source);
}

void CanvasView::ApplyCursor() { setCursor(CanvasCursors::For(controller_->Cursor())); }

// ---- Painting ----

void CanvasView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Covers the whole widget, as WA_OpaquePaintEvent demands, and is all that shows when there is
    // no engine.
    p.fillRect(rect(), WorkspaceBackground);
    CanvasController& c = *controller_;
    CanvasCamera& camera = c.Camera();
    // Has to come before PrepareFrame, so that the frame is laid out for the size being painted
    // now.
    camera.SetViewport(width(), height());
    EngineService* engine = c.Engine();
    if (!engine) return;
    CanvasFrame frame = camera.PrepareFrame(devicePixelRatioF(), true);
    const Document& doc = engine->Document();
    double s = frame.Scale;
    if (frame.DrawDocument) {
        const CanvasRect& shown = camera.LastVisibleSourceRect();
        // The last value counts device pixels per document unit: a scale of 0.5 on a screen with a
        // pixel ratio of 2 gives 1.
        engine->SetShownView({shown.X, shown.Y, shown.Width, shown.Height, s * devicePixelRatioF()});
    }

    auto drawArtboards = [&] {
        // A single artboard gets no outline. Writing !(s > 0) refuses a NaN scale along with zero
        // and negative ones, which s <= 0 would let through; isfinite then stops infinity.
        if (!c.ViewVisible() || doc.Artboards.size() < 2 || !(s > 0) || !std::isfinite(s)) return;
        QFont font = BadgeFont({"Inter", "DejaVu Sans", "sans-serif"}, 10);
        QFontMetricsF metrics(font);
        p.setFont(font);
        for (const Artboard& a : doc.Artboards) {
            QRectF r = ToQt(CanvasOverlayGeometry::ArtboardScreenRect(a, s, camera.PanX(), camera.PanY()));
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(245, 159, 0, 0xEB), 1.5));
            p.drawRect(r);
            QString name = QString::fromStdString(a.Name);
            PointD origin =
                CanvasOverlayGeometry::ArtboardLabelOrigin({r.x(), r.y(), r.width(), r.height()}, metrics.height());
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 0xAA));
            p.drawRoundedRect(QRectF(origin.X, origin.Y, metrics.horizontalAdvance(name) + 8, metrics.height() + 4), 3,
                              3);
            p.setPen(Qt::white);
            p.drawText(QPointF(origin.X + 4, origin.Y + 2 + metrics.ascent()), name);
        }
    };
    // Without a document to draw, the outlines may still be wanted. They are then drawn unrotated,
    // and the badges at the end are left out.
    if (!frame.DrawDocument) {
        if (frame.DrawArtboardsOnly) drawArtboards();
        return;
    }

    QRectF D = ToQt(frame.Document);
    QRectF V = ToQt(frame.Visible);
    {
        PainterState rotation(p);
        if (frame.Rotated) {
            // Moves the widget's centre to the origin, turns, and moves back, so the view spins
            // about its middle. Everything in this block shares the turn; the badges come after it
            // and stay upright.
            p.translate(width() / 2.0, height() / 2.0);
            p.rotate(camera.ViewRotationDeg());
            p.translate(-width() / 2.0, -height() / 2.0);
        }
        // Reaches 3 units past the document on each side, which leaves a faint dark rim around it.
        p.fillRect(D.adjusted(-3, -3, 3, 3), QColor(0, 0, 0, 0x23));
        PresentationBitmapPtr bitmap = engine->Bitmap();
        if (Backdrop != CanvasBackdrop::Checker) {
            p.fillRect(D, SolidBackdrop(Backdrop));
        } else if (bitmap && engine->HasTransparency()) {
            // Ties the pattern to the document's corner, so the squares travel with it when the
            // view is panned instead of standing still on the screen.
            p.setBrushOrigin(D.topLeft());
            p.fillRect(D, CheckerBrush());
        }
        if (BackgroundColor[3] > 0) p.fillRect(D, ToQt(BackgroundColor));
        if (bitmap && bitmap->Width > 0 && bitmap->Height > 0) {
            PainterState flip(p);
            if (camera.IsViewFlipped()) {
                // Mirroring about the centre of the visible rectangle maps that rectangle onto
                // itself, so the target stays in place and just its content is reversed.
                QPointF centre = V.center();
                double sx = camera.ViewFlipHorizontal() ? -1 : 1, sy = camera.ViewFlipVertical() ? -1 : 1;
                p.setTransform(QTransform(sx, 0, 0, sy, centre.x() - sx * centre.x(), centre.y() - sy * centre.y()),
                               true);
            }
            p.setRenderHint(QPainter::SmoothPixmapTransform, !frame.NearestNeighbour);
            PaintPresentation(p, *engine, *bitmap, V, ToQt(frame.Source));
            // The masks take the same source, target and mirror as the picture, which keeps them
            // lined up with its pixels.
            maskAlone_.Paint(p, *engine, ToQt(frame.Source), V);
            selectionOverlay_.PaintMasks(p, c.Selection(), *engine, ToQt(frame.Source), V);
        }
        // Stands outside the flip block because it mirrors for itself; inside, a flipped view
        // would be mirrored twice and look unflipped.
        PaintDisplayPreviews(p, *engine, s, frame.NearestNeighbour);
        // Over the display previews: a selection in a text drawn at the
        // display scale must stay visible.
        PaintTextSelection(p, c.Text());
        p.setPen(QPen(QColor(0x88, 0x88, 0x88), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(D);

        if (c.ViewVisible() && ShowGuides && doc.Guides && !doc.Guides->Guides.empty()) {
            p.setPen(QPen(QColor(0, 229, 255), 1));
            for (const DocumentGuide& g : doc.Guides->Guides) {
                auto [a, b] = CanvasOverlayGeometry::GuideOverlaySegment(g, s, camera.PanX(), camera.PanY(),
                                                                         engine->CanvasWidth(), engine->CanvasHeight());
                p.drawLine(ToQt(a), ToQt(b));
            }
        }
        drawArtboards();
        // From here on the order of calls is the stacking order, later overlays lying over earlier
        // ones. The rotation is in force but the flip is not, so labels and handles do not come
        // out mirrored by the painter.
        SelectionOverlay::PaintGesture(p, c.Selection());
        SelectionOverlay::PaintMovePreview(p, c.Selection());
        PaintCropOverlay(p, c.Crop(), size());
        PaintPerspectiveCropOverlay(p, c.Crop());
        PaintTransformOverlay(p, c.Transform());
        PaintPuppetWarpOverlay(p, c.PuppetWarp());
        PaintVectorSelectOverlay(p, c.Vector());
        PaintSvgEditOverlay(p, c.Vector());
        PaintCloneOverlay(p, c.Retouch());
        PaintShapeDragPreview(p, c.Vector());
        PaintGradientDragPreview(p, c.Painting());
        PaintRemovalOverlay(p, c.Retouch());
        PaintTextFrameAndCaret(p, c.Text(), devicePixelRatioF());
        PaintShapeAngleLabel(p, c.Vector());
        {
            // Document-anchored outlines follow the pixels through the view's flips.
            PainterState flip(p);
            if (camera.IsViewFlipped()) {
                QPointF centre = V.center();
                double sx = camera.ViewFlipHorizontal() ? -1 : 1, sy = camera.ViewFlipVertical() ? -1 : 1;
                p.setTransform(QTransform(sx, 0, 0, sy, centre.x() - sx * centre.x(), centre.y() - sy * centre.y()),
                               true);
            }
            PaintDocumentOverlays(p, s, camera.PanX(), camera.PanY());
        }
        PaintPointerRings(p, c.Painting());

        const PaintingController& painting = c.Painting();
        std::vector<PointD> preview = painting.DeferredPreviewPolyline();
        if (!preview.empty()) {
            p.setRenderHint(QPainter::Antialiasing);
            QPolygonF line;
            for (PointD pt : preview) line << ToQt(pt);
            if (StrokeRealtimePolicy::Mode() == StrokePreviewMode::Line) {
                p.setPen(QPen(QColor(0, 0, 0, 150), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                p.drawPolyline(line);
                p.setPen(QPen(QColor(255, 255, 255, 235), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                p.drawPolyline(line);
            } else {
                const CanvasContext& context = c.Context();
                // A size of zero or less counts as 20.
                float size = context.StrokeSize > 0 ? context.StrokeSize : 20;
                // From document units to the screen: a size of 20 at scale 0.25 gives a pen of 5.
                // The lower limit of 1 keeps a thin stroke visible when zoomed far out.
                double penWidth = std::max(1.0, size * s);
                // The eraser ignores the stroke colour and previews in a translucent light grey.
                Rgba colour = c.Tool() == ToolKind::Eraser ? Rgba{220, 220, 225, 180} : context.StrokeColor;
                QColor q = ToQt(colour);
                q.setAlpha(std::clamp(static_cast<int>(colour[3]), 1, 255));
                // A lone point has no length to stroke, so it is drawn as a dot of the pen's
                // width. If a sample has already been submitted, the point goes to drawPolyline
                // instead, which draws nothing for fewer than two points.
                if (line.size() == 1 && !painting.LastSubmittedStrokeSample()) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(q);
                    p.drawEllipse(line.front(), penWidth / 2, penWidth / 2);
                } else {
                    p.setPen(QPen(q, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                    p.drawPolyline(line);
                }
            }
        }
    }

    // Records whether the name badge took the top place: the debug badge then starts at 42 instead
    // of 10, clear of it. A name of blanks alone takes no place.
    bool nameBadge = false;
    if (ShowLayerName) {
        QString name = QString::fromStdString(engine->ActiveLayerName());
        if (!name.trimmed().isEmpty()) {
            DrawBadge(p, name, BadgeFont({"Inter", "Arial"}, 12), 10);
            nameBadge = true;
        }
    }
    if (DebugOverlay) {
        std::string text =
            CanvasOverlayGeometry::DebugBadgeText(engine->ActiveBackend(), camera.Zoom(), camera.ZoomMode(),
                                                  camera.PanX(), camera.PanY(), c.Painting().LastPressure());
        DrawBadge(p, QString::fromStdString(text), BadgeFont({"JetBrains Mono", "DejaVu Sans Mono", "monospace"}, 11),
                  nameBadge ? 42 : 10);
    }
}

void CanvasView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Passed on here as well as at the paint, so that input arriving in between is measured
    // against the new size.
    controller_->SetViewport(width(), height());
}

// ---- Input ----

bool CanvasView::event(QEvent* e) {
    // The pointer grab went elsewhere (a popup, another window): the release
    // of a selection drag will not come.
    if (e->type() == QEvent::UngrabMouse || e->type() == QEvent::WindowDeactivate)
        QtUiDispatcher::Guard([&] { controller_->OnPointerCaptureLost(); }, nullptr);
    // The canvas's own keys (space, the tool letters) win over window shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        // Qt sends this event before it looks up shortcuts. Accepting it makes the key arrive as
        // an ordinary key press on this widget; leaving it lets a matching window shortcut fire.
        auto* key = static_cast<QKeyEvent*>(e);
        CanvasKey k = ToCanvasKey(*key);
        // While a text is edited, the keys that type or edit it are the canvas's.
        const KeyInput input = ToKeyInput(*key);
        const bool editingKey = k == CanvasKey::Backspace || k == CanvasKey::Delete || k == CanvasKey::Left ||
                                k == CanvasKey::Right || k == CanvasKey::Home || k == CanvasKey::End ||
                                k == CanvasKey::Enter || k == CanvasKey::Escape;
        // Ctrl chords do not count as typing, so during a text edit they can still reach the
        // window's shortcuts.
        const bool typing = controller_->Text().ActiveTextEdit() && !(key->modifiers() & Qt::ControlModifier) &&
                            (editingKey || !input.Text.empty());
        // SVG edit mode's node keys (arrows, Delete, Tab) act on the canvas.
        if (typing || ClaimsSvgKey(*key) ||
            (key->modifiers() == Qt::NoModifier && (k == CanvasKey::Space || HoldKeyTools::ToolKeyToTool(k)))) {
            e->accept();
            return true;
        }
    }
    // Tab cycles the SVG nodes instead of moving the focus.
    if (e->type() == QEvent::KeyPress) {
        // QWidget::event tries to move the focus on Tab before it would call keyPressEvent, so a
        // claimed Tab has to be caught here.
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && ClaimsSvgKey(*key)) {
            keyPressEvent(key);
            return true;
        }
    }
    if (e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchUpdate || e->type() == QEvent::TouchEnd ||
        e->type() == QEvent::TouchCancel) {
        // Claiming the begin is what makes Qt send the updates and the end of the same touch to
        // this widget.
        HandleTouch(static_cast<QTouchEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

bool CanvasView::ClaimsSvgKey(const QKeyEvent& e) {
    // Starts false, so a key counts as unclaimed unless the controller says otherwise. One press
    // of Tab can ask twice, at the shortcut override and again at the key press, so the question
    // has to give the same answer both times.
    bool claimed = false;
    QtUiDispatcher::Guard([&] { claimed = controller_->Vector().WouldHandleSvgKey(ToKeyInput(e)); }, nullptr);
    return claimed;
}

void CanvasView::HandleTouch(QTouchEvent* e) {
    // The first finger paints as the left button; its contact size (or
    // pressure) gives the stroke pressure.
    if (e->points().isEmpty()) return;
    // Further fingers are not read, and a second one neither starts a stroke nor adds a button.
    const QEventPoint& point = e->points().front();
    PointerInput input;
    input.Kind = PointerKind::Touch;
    input.Position = {point.position().x(), point.position().y()};
    input.Modifiers = ToModifiers(e->modifiers());
    input.Pressure = static_cast<float>(point.pressure());
    input.ContactWidth = point.ellipseDiameters().width();
    input.ContactHeight = point.ellipseDiameters().height();
    input.ChangedButton = PointerButtons::Left;
    QtUiDispatcher::Guard(
        [&] {
            if (e->type() == QEvent::TouchBegin) {
                input.Buttons = PointerButtons::Left;
                // Click focus answers mouse presses, and an accepted touch produces none, so the
                // focus is taken by hand.
                setFocus(Qt::MouseFocusReason);
                controller_->OnPointerPressed(input);
            } else if (e->type() == QEvent::TouchUpdate) {
                input.Buttons = PointerButtons::Left;
                controller_->OnPointerMoved(input);
            } else {
                // A cancelled touch ends here too and finishes like a lifted finger. Buttons is
                // left unset, since nothing is held any more.
                controller_->OnPointerReleased(input);
            }
        },
        nullptr);
    // Accepted, so no mouse events are made from the touches.
    e->accept();
}

void CanvasView::HandleMouse(QMouseEvent* e, int clickCount) {
    PointerInput input;
    input.Kind = PointerKind::Mouse;
    input.Position = {e->position().x(), e->position().y()};
    // The buttons still held, against the one that changed on the next line: when the left button
    // is released, it is in ChangedButton but no longer in Buttons.
    input.Buttons = ToButtons(e->buttons());
    input.ChangedButton = ToButtons(e->button());
    input.Modifiers = ToModifiers(e->modifiers());
    input.ClickCount = clickCount;
    bool handled = true;
    QtUiDispatcher::Guard(
        [&] {
            switch (e->type()) {
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonDblClick:
                    setFocus(Qt::MouseFocusReason);
                    handled = controller_->OnPointerPressed(input);
                    break;
                case QEvent::MouseMove: handled = controller_->OnPointerMoved(input); break;
                default: handled = controller_->OnPointerReleased(input); break;
            }
        },
        nullptr);
    // An event the controller declines is marked as ignored, and Qt then offers it to the parent
    // widget.
    e->setAccepted(handled);
}

void CanvasView::mousePressEvent(QMouseEvent* e) {
    // Qt reports double clicks only: a press soon after one, near it, is the
    // third click.
    const bool third = lastDoubleClick_.isValid() &&
                       lastDoubleClick_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                       (e->position() - lastDoubleClickAt_).manhattanLength() <=
                           QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // Cleared whether or not this press counted, so one double click yields at most one third
    // click.
    lastDoubleClick_.invalidate();
    HandleMouse(e, third ? 3 : 1);
}
void CanvasView::mouseDoubleClickEvent(QMouseEvent* e) {
    // Starts the timer that mousePressEvent reads. If the system's interval is 400 ms, a press 250
    // ms later and close by is sent with a click count of 3.
    lastDoubleClick_.start();
    lastDoubleClickAt_ = e->position();
    HandleMouse(e, 2);
}
void CanvasView::mouseMoveEvent(QMouseEvent* e) { HandleMouse(e, 1); }
void CanvasView::mouseReleaseEvent(QMouseEvent* e) { HandleMouse(e, 1); }

void CanvasView::tabletEvent(QTabletEvent* e) {
    PointerInput input;
    const QPointingDevice* device = e->pointingDevice();
    // An unknown device counts as a pen.
    input.Kind = device && device->pointerType() == QPointingDevice::PointerType::Eraser ? PointerKind::Eraser
                                                                                         : PointerKind::Pen;
    input.Position = {e->position().x(), e->position().y()};
    input.Modifiers = ToModifiers(e->modifiers());
    input.Pressure = static_cast<float>(e->pressure());
    // The stylus tip is the left button; its barrel buttons keep their own.
    PointerButtons held = ToButtons(e->buttons());
    if (e->type() != QEvent::TabletPress && e->type() != QEvent::TabletMove && e->type() != QEvent::TabletRelease) {
        QWidget::tabletEvent(e);
        return;
    }
    QtUiDispatcher::Guard(
        [&] {
            switch (e->type()) {
                case QEvent::TabletPress:
                    setFocus(Qt::MouseFocusReason);
                    // Left is added even if Qt reports just a barrel button, so a press of the
                    // stylus reaches the controller with the tip down.
                    input.Buttons = held | PointerButtons::Left;
                    input.ChangedButton = e->button() == Qt::NoButton ? PointerButtons::Left : ToButtons(e->button());
                    controller_->OnPointerPressed(input);
                    break;
                case QEvent::TabletMove:
                    // With tablet tracking on, a hovering pen sends moves as well and holds no
                    // button. Adding Left here, as the press does, would make hovering look like
                    // drawing.
                    input.Buttons = held;
                    controller_->OnPointerMoved(input);
                    break;
                default:
                    input.Buttons = held;
                    // As at the press, a release that names no button is taken as the tip's.
                    input.ChangedButton = e->button() == Qt::NoButton ? PointerButtons::Left : ToButtons(e->button());
                    controller_->OnPointerReleased(input);
                    break;
            }
        },
        nullptr);
    // Accepted, so Qt does not deliver every sample a second time as a mouse event.
    e->accept();
}

void CanvasView::wheelEvent(QWheelEvent* e) {
    double dy = e->angleDelta().y();
    // The angle comes in eighths of a degree, 120 for a usual wheel notch; the pixel distance
    // stands in when the vertical angle is 0. A purely horizontal scroll gives 0 in both and is
    // still passed on, as a step of 0.
    if (dy == 0) dy = e->pixelDelta().y();
    QtUiDispatcher::Guard([&] { controller_->OnPointerWheel({e->position().x(), e->position().y()}, dy); }, nullptr);
    e->accept();
}

// While a text is edited its keys belong to the input box: it types them,
// composes dead keys and holds the input method's text.
bool CanvasView::ForwardToTextInput(QEvent* e) {
    // Escape during a drag of the frame's handles drops only the drag.
    if (!textInput_ || !textInput_->isVisible() || !controller_->Text().ActiveTextEdit() ||
        controller_->Text().IsTextTransformDragging())
        return false;
    // A key the box leaves (a release) comes back up to its parent, here.
    if (!forwarding_) {
        // Without the flag, a key the box ignores would be sent back to it again and again; with
        // it, the nested call just accepts the key.
        forwarding_ = true;
        // With the focus in the box, the keys that follow and the input method's text go to it
        // directly.
        textInput_->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(textInput_, e);
        forwarding_ = false;
    }
    // Accepted even if the box had no use for the key, so that the canvas's tool keys do not act
    // during a text edit.
    e->accept();
    return true;
}

void CanvasView::keyPressEvent(QKeyEvent* e) {
    // The input box comes first, then the controller. A key neither takes goes to the base class,
    // which ignores it, so Qt offers it to the parent.
    if (ForwardToTextInput(e)) return;
    bool handled = false;
    QtUiDispatcher::Guard([&] { handled = controller_->OnKeyDown(ToKeyInput(*e)); }, nullptr);
    if (handled)
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void CanvasView::keyReleaseEvent(QKeyEvent* e) {
    // Releases take the same route as presses, so the box gets the release of a key it was sent.
    if (ForwardToTextInput(e)) return;
    bool handled = false;
    QtUiDispatcher::Guard([&] { handled = controller_->OnKeyUp(ToKeyInput(*e)); }, nullptr);
    if (handled)
        e->accept();
    else
        QWidget::keyReleaseEvent(e);
}

void CanvasView::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // Key releases go to the widget that has the focus. One for a key held at this moment would
    // not arrive here, so the controller has to be told that the focus is gone.
    controller_->OnLostFocus();
}

void CanvasView::enterEvent(QEnterEvent* e) {
    PointerInput input;
    input.Position = {e->position().x(), e->position().y()};
    input.Modifiers = ToModifiers(e->modifiers());
    controller_->OnPointerEntered(input);
}

void CanvasView::leaveEvent(QEvent*) { controller_->OnPointerExited(); }

void CanvasView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    controller_->SetViewVisible(true);
}

void CanvasView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Another document's tab brought forward hides the canvas; a window
    // minimised hides it spontaneously and leaves the session open.
    if (!e->spontaneous()) controller_->Transform().GiveWayToAnotherDocument();
    controller_->SetViewVisible(false);
    // A hidden view paints nothing, so its derived pictures are given up; paints after the next
    // showing make them again.
    selectionOverlay_.Invalidate();
    displayPreviews_.Dispose();
    levels_.Clear();
}

}  // namespace zamo
