/*
 * Paints a horizontal or vertical ruler that follows a canvas: ticks and labels in document units,
 * a mark at the pointer and a border line. setCanvas ties the ruler to a canvas by a signal for
 * viewport changes and an event filter for the pointer. Both store what they learn and ask for a
 * repaint, and paintEvent works from those stored values, asking the canvas just for its engine.
 * Detach undoes both ties and runs before a new canvas is taken on and on destruction.
 */
#include "app/canvas/RulerControl.h"

#include <cmath>
#include <limits>

#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "app/canvas/CanvasView.h"
#include "app/widgets/ThemeLookup.h"
#include "shell/canvas/RulerGeometry.h"
#include "shell/engine/EngineService.h"

namespace zamo {

namespace {

QPen SolidPen(const QColor& color) { return QPen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

}  // namespace

RulerControl::RulerControl(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("HorizontalRulerControl")
                                                : QStringLiteral("VerticalRulerControl"));
    if (orientation == Qt::Horizontal)
        setMinimumHeight(static_cast<int>(RulerGeometry::ThicknessDip));
    else
        setMinimumWidth(static_cast<int>(RulerGeometry::ThicknessDip));
    // Colours are looked up while painting, so a repaint is enough to take on a new theme.
    connect(&ThemeLookup::Instance(), &ThemeLookup::themeChanged, this, qOverload<>(&QWidget::update));
}

RulerControl::~RulerControl() { Detach(); }

void RulerControl::Detach() {
    if (canvas_) canvas_->removeEventFilter(this);
    disconnect(viewportConnection_);
    canvas_ = nullptr;
}

void RulerControl::setCanvas(CanvasView* canvas) {
    // Setting the same canvas again changes nothing. A null canvas goes on, to clear the pointer
    // mark and repaint.
    if (canvas && canvas == canvas_) return;
    Detach();
    canvas_ = canvas;
    if (!canvas) {
        pointerInCanvas_.reset();
        update();
        return;
    }
    // The filter sees moves whatever tool then consumes them.
    canvas->installEventFilter(this);
    // Without tracking, Qt reports moves only while a button is held, and the pointer mark would
    // stand still during plain hovering.
    canvas->setMouseTracking(true);
    viewportConnection_ = connect(canvas, &CanvasView::ViewportChanged, this, &RulerControl::SyncViewportFromCanvas);
    // The signal tells of later changes only, so the present viewport is fetched once by hand.
    SyncViewportFromCanvas();
}

void RulerControl::SyncViewportFromCanvas() {
    if (!canvas_) return;
    const CanvasCamera& camera = canvas_->Controller().Camera();
    // The ruler needs screen units per document pixel, which is the zoom times the fit scale: a
    // zoom of 2 at a fit scale of 0.5 gives 1.
    SetViewport(camera.Zoom() * camera.FitScale(), camera.PanX(), camera.PanY());
}

void RulerControl::SetViewport(double scale, double panX, double panY) {
    // Zero, negative, NaN and infinite scales are refused and the last good viewport stays in use.
    if (!(scale > 0) || std::isinf(scale)) return;
    if (scale == scale_ && panX == panX_ && panY == panY_) return;
    scale_ = scale;
    panX_ = panX;
    panY_ = panY;
    update();  // Qt coalesces repaint requests.
}

bool RulerControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_) {
        if (event->type() == QEvent::MouseMove && isVisible()) {
            // The position is in the canvas's coordinates and is used on the ruler unchanged, so
            // ruler and canvas have to start at the same edge along the ruler's axis.
            const QPointF position = static_cast<QMouseEvent*>(event)->position();
            if (!pointerInCanvas_ || *pointerInCanvas_ != position) {
                pointerInCanvas_ = position;
                update();
            }
        } else if (event->type() == QEvent::Leave && pointerInCanvas_) {
            pointerInCanvas_.reset();
            update();
        }
    }
    // The base class returns false, so the event still reaches the canvas.
    return QWidget::eventFilter(watched, event);
}

void RulerControl::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    const bool horizontal = orientation_ == Qt::Horizontal;
    const double thickness = horizontal ? height() : width();
    const double length = horizontal ? width() : height();
    const ThemeLookup& theme = ThemeLookup::Instance();
    QPainter p(this);
    p.setClipRect(rect());
    p.fillRect(rect(), theme.color("PanelBackgroundBrush", QColor(0xE5, 0xE5, 0xE5)));

    EngineService* engine = canvas_ ? canvas_->Engine() : nullptr;
    // Without an engine there is no document extent to measure, but background, pointer mark and
    // border are still drawn.
    if (engine && scale_ > 0) {
        const double extent = horizontal ? engine->CanvasWidth() : engine->CanvasHeight();
        const auto ticks = RulerGeometry::BuildTicks(scale_, horizontal ? panX_ : panY_, length, extent);
        const QColor tickColor = theme.color("text_primary", QColor(0x1E, 0x1E, 0x1E));
        p.setPen(SolidPen(tickColor));
        QFont font(QStringLiteral("Inter"));
        font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Segoe UI"), QStringLiteral("sans-serif")});
        font.setPixelSize(static_cast<int>(RulerGeometry::LabelFontSize));
        font.setWeight(QFont::Normal);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        for (const RulerTick& tick : ticks) {
            const double tickLength =
                tick.IsMajor ? RulerGeometry::MajorTickLengthDip : RulerGeometry::MinorTickLengthDip;
            // Tick values are floating point, so zero is recognised with a small tolerance. The
            // origin's line crosses the full thickness and takes no label.
            const bool origin = std::abs(tick.DocumentValue) < 1e-9;
            const double c = RulerGeometry::PixelCentre(tick.PositionDip);
            // Ticks grow from the edge beside the canvas: with a thickness of 20 and a tick length
            // of 6 the line runs from 20 to 14.
            const double end = origin ? 0 : thickness - tickLength;
            if (horizontal)
                p.drawLine(QPointF(c, thickness), QPointF(c, end));
            else
                p.drawLine(QPointF(thickness, c), QPointF(end, c));
            if (!tick.IsMajor || origin) continue;
            const QString label = QString::fromStdString(RulerGeometry::Label(tick.DocumentValue));
            if (horizontal) {
                // Pulls a label back so that it ends within the ruler. At length 300, a label 24
                // wide for a tick at 290 starts at 276 instead of 292. The inner max covers labels
                // wider than the ruler.
                const double x = std::min(c + 2, std::max(0.0, length - metrics.horizontalAdvance(label)));
                p.drawText(QPointF(x, 1 + metrics.ascent()), label);
            } else {
                // Runs downwards from just below the tick, beside the marks.
                const QPointF corner(thickness - 9, c + 2);
                p.save();
                p.translate(corner);
                // After the turn the text's x axis points down and its y axis left, so the ascent
                // moves the baseline away from the ticks. The save and restore keep the turn from
                // reaching the next tick.
                p.rotate(90);
                p.drawText(QPointF(0, metrics.ascent()), label);
                p.restore();
            }
        }
    }

    if (pointerInCanvas_) {
        const double position = horizontal ? pointerInCanvas_->x() : pointerInCanvas_->y();
        // While a button is held, Qt also reports moves outside the canvas, and those get no mark.
        if (position >= 0 && position <= length) {
            p.setPen(SolidPen(theme.color("AccentBrush", QColor(0x3B, 0x6C, 0xD9))));
            const double c = RulerGeometry::PixelCentre(position);
            if (horizontal)
                p.drawLine(QPointF(c, 0), QPointF(c, thickness));
            else
                p.drawLine(QPointF(0, c), QPointF(thickness, c));
        }
    }

    // Drawn last so that it lies over the feet of the ticks. The half pixel puts the line on the
    // centre of the last row or column: at height 20 it is y = 19.5.
    p.setPen(SolidPen(theme.color("PanelBorderBrush", QColor(0xA0, 0xA0, 0xA0))));
    if (horizontal)
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    else
        p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
}

}  // namespace zamo
