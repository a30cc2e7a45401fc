#pragma once

#include <functional>

#include <QColor>
#include <QPen>

#include "shell/plugins/PluginOverlayHost.h"

class QPainter;

namespace zamo {

// The overlay plugins' drawing surface on the canvas: document coordinates
// and lengths map to control units with the canvas's scale and pan; line
// widths never drop below one unit and text keeps its size at any zoom.
// Every call is checked first (colour length, finite coordinates) and the
// drawing is clipped to the document, so a plugin cannot paint over the
// rest of the canvas.
class QtOverlayCanvas final : public IOverlayCanvas {
public:
    QtOverlayCanvas(QPainter& painter, double fitScale, double zoom, double panX, double panY, double documentWidth,
                    double documentHeight);

    double ToScreenX(double x) const { return x * fitScale_ * zoom_ + panX_; }
    double ToScreenY(double y) const { return y * fitScale_ * zoom_ + panY_; }
    double ToScreenLength(double length) const { return length * fitScale_ * zoom_; }
    static QColor ColorFromRgba(std::span<const uint8_t> color);
    static QPen PenFromRgba(std::span<const uint8_t> color, double thickness);

    void FillRectangle(double x, double y, double width, double height, std::span<const uint8_t> color) override;
    void DrawLine(double x1, double y1, double x2, double y2, std::span<const uint8_t> color,
                  double thickness) override;
    void DrawEllipse(double cx, double cy, double radiusX, double radiusY, std::span<const uint8_t> color,
                     double thickness, bool filled) override;
    void DrawText(double x, double y, const std::string& text, std::span<const uint8_t> color) override;

    static constexpr double TextSize = 10;

private:
    // Saves the painter's state and clips to the document for one call.
    class Scope;

    QPainter& painter_;
    double fitScale_;
    double zoom_;
    double panX_;
    double panY_;
    double documentWidth_;
    double documentHeight_;
};

}  // namespace zamo

namespace zamo {

// Draws the registered overlay plugins (nothing when none is registered)
// and hands each failure to report; the painter's state is kept.
void DrawPluginOverlays(QPainter& painter, double fitScale, double zoom, double panX, double panY,
                        int32_t documentWidth, int32_t documentHeight,
                        const std::function<void(const OverlayFailure&)>& report);

}  // namespace zamo
