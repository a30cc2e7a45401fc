/*
 * Computes where overlay items sit and what the debug badge says, from values passed in and with
 * no state kept. Guides and artboard frames go from document pixels to control units as pan plus
 * scale times position. The artboard union stays in document pixels, while the label origin takes
 * a frame already in control units.
 */
#include "shell/canvas/CanvasOverlayGeometry.h"

#include <algorithm>

#include "core/NumberText.h"

namespace zamo::CanvasOverlayGeometry {

std::pair<PointD, PointD> GuideOverlaySegment(const DocumentGuide& guide, double scale, double panX, double panY,
                                              double canvasWidth, double canvasHeight) {
    // A horizontal guide fixes y and spans the canvas width: position 50 at scale 2 with panY 10
    // lies at y = 110.
    if (guide.Direction == GuideDirection::Horizontal) {
        double y = panY + scale * guide.Position;
        return {{panX, y}, {panX + canvasWidth * scale, y}};
    }
    double x = panX + scale * guide.Position;
    return {{x, panY}, {x, panY + canvasHeight * scale}};
}

std::optional<CanvasRect> TryComputeArtboardUnion(std::span<const Artboard> artboards) {
    // A single artboard yields no union, and the check also keeps artboards[0] valid below.
    if (artboards.size() < 2) return std::nullopt;
    double minX = artboards[0].X, minY = artboards[0].Y;
    // The cast comes before the addition, so the far edge is summed in double.
    double maxX = static_cast<double>(artboards[0].X) + artboards[0].Width;
    double maxY = static_cast<double>(artboards[0].Y) + artboards[0].Height;
    for (const Artboard& a : artboards) {
        minX = std::min(minX, static_cast<double>(a.X));
        minY = std::min(minY, static_cast<double>(a.Y));
        maxX = std::max(maxX, static_cast<double>(a.X) + a.Width);
        maxY = std::max(maxY, static_cast<double>(a.Y) + a.Height);
    }
    return CanvasRect{minX, minY, maxX - minX, maxY - minY};
}

CanvasRect ArtboardScreenRect(const Artboard& artboard, double scale, double panX, double panY) {
    return {panX + artboard.X * scale, panY + artboard.Y * scale, artboard.Width * scale, artboard.Height * scale};
}

PointD ArtboardLabelOrigin(const CanvasRect& frame, double textHeight) {
    double ly = frame.Y - textHeight - 4;
    // A label that would start above the view's top moves inside the frame: frame.Y 10 with text
    // height 12 gives -6, so it goes to 14.
    if (ly < 0) ly = frame.Y + 4;
    return {frame.X + 2, ly};
}

std::string DebugBadgeText(std::optional<PreviewBackendKind> backend, double zoom, CanvasCameraMode mode, double panX,
                           double panY, float pressure) {
    // Any bound backend other than SkiaGpu reads as Cpu.
    std::string backendName = !backend ? "none" : (*backend == PreviewBackendKind::SkiaGpu ? "SkiaGpu" : "Cpu");
    const char* modeName = mode == CanvasCameraMode::Fit            ? "Fit"
                           : mode == CanvasCameraMode::ActualPixels ? "ActualPixels"
                                                                    : "Manual";
    return "backend=" + backendName + " zoom=" + FormatTrimmed(zoom, 2) + " mode=" + modeName + " pan=(" +
           FormatTrimmed(panX, 1) + "," + FormatTrimmed(panY, 1) + ") pressure=" + FormatTrimmed(pressure, 2);
}

}  // namespace zamo::CanvasOverlayGeometry
