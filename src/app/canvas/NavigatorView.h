#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/Event.h"
#include "shell/canvas/CanvasGeometry.h"

namespace zamo {

class CanvasView;
class EngineService;
class ViewViewModel;

// The navigator's picture of the active document with the rectangle the
// canvas shows. A press beside the rectangle centres the canvas there; a drag
// on it pans the canvas along. The canvas is moved through its own
// middle-button panning (synthetic events), so its clamping applies.
class NavigatorView : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorView(ViewViewModel& viewModel, QWidget* parent = nullptr);
    ~NavigatorView() override;

    static constexpr int RefreshIntervalMs = 256;

    const QImage& thumbnail() const { return thumbnail_; }
    bool isDraggingViewport() const { return dragging_; }
    // Where the thumbnail lies in the view.
    CanvasRect thumbDestination() const;
    // Rebuilds the thumbnail now when the document changed (the timer does so every 256 ms).
    void refresh();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Resolve();
    CanvasView* FindCanvas(const EngineService* engine) const;
    void ForwardPan(QEvent::Type type, QPointF position);
    void EndDrag();
    void JumpTo(double documentX, double documentY);

    ViewViewModel& viewModel_;
    std::shared_ptr<EngineService> engine_;
    QPointer<CanvasView> canvas_;
    QMetaObject::Connection canvasViewport_;
    ScopedSubscription engineChanged_;
    std::shared_ptr<std::atomic<bool>> dirty_ = std::make_shared<std::atomic<bool>>(true);
    QImage thumbnail_;
    QTimer timer_;
    bool dragging_ = false;
    double dragStartX_ = 0, dragStartY_ = 0;
};

}  // namespace zamo
