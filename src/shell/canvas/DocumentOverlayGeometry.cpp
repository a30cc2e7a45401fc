#include "shell/canvas/DocumentOverlayGeometry.h"

#include <algorithm>

namespace zamo::DocumentOverlayGeometry {

std::vector<ProjectedContour> ProjectContours(std::span<const PathContour> contours, double documentWidth,
                                              double documentHeight, double scale, double panX, double panY) {
    std::vector<ProjectedContour> out;
    const double sx = documentWidth * scale, sy = documentHeight * scale;
    auto at = [&](double x, double y) { return PointD{panX + x * sx, panY + y * sy}; };
    for (const PathContour& contour : contours) {
        if (contour.Knots.empty()) continue;
        ProjectedContour p;
        p.Closed = contour.Closed;
        p.Start = at(contour.Knots.front().AnchorX, contour.Knots.front().AnchorY);
        const size_t n = contour.Knots.size();
        const size_t segments = contour.Closed ? n : n - 1;
        for (size_t i = 0; i < segments && n > 1; ++i) {
            const PathKnot& a = contour.Knots[i];
            const PathKnot& b = contour.Knots[(i + 1) % n];
            p.Segments.push_back({at(a.AnchorX, a.AnchorY), at(a.LeavingX, a.LeavingY), at(b.PrecedingX, b.PrecedingY),
                                  at(b.AnchorX, b.AnchorY)});
        }
        out.push_back(std::move(p));
    }
    return out;
}

CanvasRect ProjectSlice(const DocumentSlice& s, double scale, double panX, double panY) {
    return {panX + s.Left * scale, panY + s.Top * scale, std::max(0.0, double(s.Right - s.Left) * scale),
            std::max(0.0, double(s.Bottom - s.Top) * scale)};
}

PointD SliceLabelOrigin(const CanvasRect& slice, double textHeight) {
    const double above = slice.Y - textHeight - 2;
    return {slice.X, above < 0 ? slice.Y + 2 : above};
}

}  // namespace zamo::DocumentOverlayGeometry
