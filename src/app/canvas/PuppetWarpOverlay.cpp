/*
 * Draws the mesh and pins that the puppet-warp controller reports, or nothing when it has no
 * geometry to show.
 */
#include "app/canvas/PuppetWarpOverlay.h"

#include "shell/canvas/PuppetWarpController.h"

namespace zamo {

namespace {

QPointF ToQt(PointD p) { return {p.X, p.Y}; }

}  // namespace

void PaintPuppetWarpOverlay(QPainter& p, const PuppetWarpController& puppetWarp) {
    const std::optional<PuppetWarpController::PuppetWarpOverlayGeometry> g = puppetWarp.PuppetWarpOverlay();
    if (!g) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // The mesh is drawn before the pins so that its lines do not run across the discs.
    for (const auto& [a, b] : g->MeshEdges) p.drawLine(ToQt(a), ToQt(b));
    p.setPen(QPen(QColor(0xFF, 0xC4, 0x00, 230), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(QColor(0xFF, 0xD7, 0x00));
    // Taken from the controller, not repeated as a number here, so the drawn size follows its
    // handle constant.
    const double r = PuppetWarpController::PuppetWarpHandleHalfPx;
    for (const PointD& pin : g->Pins) p.drawEllipse(ToQt(pin), r, r);
    p.restore();
}

}  // namespace zamo
