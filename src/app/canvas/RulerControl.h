#pragma once

#include <optional>

#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace zamo {

class CanvasView;

// The strip along the top or left edge of the canvas: document pixel ticks at
// the canvas's zoom and pan, labels at the major ticks, the origin tick across
// the whole strip and a marker at the pointer's position over the canvas. It
// takes no pointer input of its own; the guide controller watches it.
class RulerControl final : public QWidget {
    Q_OBJECT
public:
    explicit RulerControl(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~RulerControl() override;

    Qt::Orientation orientation() const { return orientation_; }
    void setOrientation(Qt::Orientation orientation) { orientation_ = orientation; }
    CanvasView* canvas() const { return canvas_; }
    // Follows the canvas's viewport and pointer; none detaches.
    void setCanvas(CanvasView* canvas);

    double ViewportScale() const { return scale_; }
    double ViewportPanX() const { return panX_; }
    double ViewportPanY() const { return panY_; }
    std::optional<QPointF> pointerInCanvas() const { return pointerInCanvas_; }

    // Ignores a scale not above 0 or not finite; repaints on a change.
    void SetViewport(double scale, double panX, double panY);
    void SyncViewportFromCanvas();

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Detach();

    Qt::Orientation orientation_;
    QPointer<CanvasView> canvas_;
    QMetaObject::Connection viewportConnection_;
    double scale_ = 1.0;
    double panX_ = 0;
    double panY_ = 0;
    std::optional<QPointF> pointerInCanvas_;
};

}  // namespace zamo
