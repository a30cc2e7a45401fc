/*
 * Translates between Qt's logical coordinates and the device pixels that window placement uses for
 * screens and positions. Sizes pass through in logical units, so only areas and positions are
 * scaled by a pixel ratio. The widget is held by a QPointer, which turns null when the widget is
 * destroyed; from then on getters return 0 and setters do nothing.
 */
#include "app/platform/QtPlacementWindow.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>

namespace zamo {
namespace {

// Rounds to the nearest integer, halves away from zero, so coordinates left of or above the
// primary screen round like positive ones: -10.5 gives -11.
int Rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

QtPlacementWindow::QtPlacementWindow(QWidget& window) : window_(&window) {}

std::vector<ScreenInfo> QtPlacementWindow::Screens() const {
    std::vector<ScreenInfo> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Qt gives logical coordinates; placement works in device pixels.
        const double ratio = screen->devicePixelRatio();
        const QRect area = screen->availableGeometry();
        // At ratio 1.25 a logical width of 1536 is reported as 1920.
        screens.push_back({{Rounded(area.x() * ratio), Rounded(area.y() * ratio), Rounded(area.width() * ratio),
                            Rounded(area.height() * ratio)},
                           ratio,
                           screen == primary});
    }
    return screens;
}

bool QtPlacementWindow::CanSetPosition() const { return QGuiApplication::platformName() != QStringLiteral("wayland"); }

double QtPlacementWindow::ClientWidth() const { return window_ ? window_->width() : 0; }
double QtPlacementWindow::ClientHeight() const { return window_ ? window_->height() : 0; }

int32_t QtPlacementWindow::PositionX() const {
    return window_ ? Rounded(window_->x() * window_->devicePixelRatioF()) : 0;
}
int32_t QtPlacementWindow::PositionY() const {
    return window_ ? Rounded(window_->y() * window_->devicePixelRatioF()) : 0;
}

void QtPlacementWindow::SetNormalState() {
    if (window_) window_->setWindowState(Qt::WindowNoState);
}

void QtPlacementWindow::SetMinimumSize(double width, double height) {
    if (window_) window_->setMinimumSize(Rounded(width), Rounded(height));
}

void QtPlacementWindow::SetSize(double width, double height) {
    if (window_) window_->resize(Rounded(width), Rounded(height));
}

void QtPlacementWindow::SetPosition(int32_t x, int32_t y) {
    if (!window_) return;
    // The inverse of PositionX and PositionY: at ratio 1.5 an x of 300 moves the window to logical
    // 200, which reads back as 300. The ratio is the window's own at the time of the call.
    const double ratio = window_->devicePixelRatioF();
    window_->move(Rounded(x / ratio), Rounded(y / ratio));
}

}  // namespace zamo
