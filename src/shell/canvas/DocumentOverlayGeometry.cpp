/*
 * Turns document overlays into screen geometry: path contours, slices with their label and
 * surrounding shade, and grid lines. The functions keep no state; those that project multiply by
 * the scale and then add the pan. Contour coordinates are fractions of the document's size,
 * whereas slices and grid spacing are in document pixels. Grid lines are built for one axis per
 * call.
 */
#include "shell/canvas/DocumentOverlayGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zamo::DocumentOverlayGeometry {

std::vector<ProjectedContour> ProjectContours(std::span<const PathContour> contours, double documentWidth,
                                              double documentHeight, double scale, double panX, double panY) {
    std::vector<ProjectedContour> out;
    // For a document 800 wide at scale 2 and panX 10, x = 0.5 lands at 10 + 0.5 * 1600 = 810.
    const double sx = documentWidth * scale, sy = documentHeight * scale;
    auto at = [&](double x, double y) { return PointD{panX + x * sx, panY + y * sy}; };
    for (const PathContour& contour : contours) {
        if (contour.Knots.empty()) continue;
        ProjectedContour p;
        p.Closed = contour.Closed;
        p.Start = at(contour.Knots.front().AnchorX, contour.Knots.front().AnchorY);
        const size_t n = contour.Knots.size();
        // Empty contours were skipped above, so n - 1 cannot wrap. A single knot yields a Start
        // and no segments, even when closed.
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
    // With a text height of 12, a slice at Y 20 gets its label at 6; at Y 10 it would start at -4,
    // so it goes inside the slice at 12.
    const double above = slice.Y - textHeight - 2;
    return {slice.X, above < 0 ? slice.Y + 2 : above};
}

std::vector<CanvasRect> ShadeOutside(const CanvasRect& document, const CanvasRect& slice) {
    if (!document.HasArea()) return {};
    // The slice clipped to the document; one outside it shades it all.
    const double left = std::clamp(slice.X, document.X, document.Right());
    // Using left as the lower bound keeps right from falling below it, also for a slice wholly
    // beside the document.
    const double right = std::clamp(slice.Right(), left, document.Right());
    const double top = std::clamp(slice.Y, document.Y, document.Bottom());
    const double bottom = std::clamp(slice.Bottom(), top, document.Bottom());
    if (!(right > left) || !(bottom > top)) return {document};
    std::vector<CanvasRect> bands;
    // The upper and lower bands take the full width and the side bands only the height between
    // them, so no area is shaded twice.
    const CanvasRect candidates[] = {
        {document.X, document.Y, document.Width, top - document.Y},
        {document.X, bottom, document.Width, document.Bottom() - bottom},
        {document.X, top, left - document.X, bottom - top},
        {right, top, document.Right() - right, bottom - top},
    };
    for (const CanvasRect& band : candidates)
        if (band.HasArea()) bands.push_back(band);
    return bands;
}

namespace {

// Converting a double outside the int64_t range is undefined, so such values saturate and NaN
// becomes 0.
int64_t ToIndex(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return INT64_MAX;
    if (v <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

void AppendLines(std::vector<GridLine>& out, double first, double last, double spacing, double scale, double pan,
                 bool major) {
    // Minor and major lines are tested separately, so the major ones can remain when the minor
    // ones are too dense.
    if (spacing * scale < GridMinSpacingDip) return;
    // The small tolerance keeps a line lying exactly on the range's end when the division rounds
    // the wrong way.
    const int64_t from = ToIndex(std::ceil(first / spacing - 1e-9));
    const int64_t to = ToIndex(std::floor(last / spacing + 1e-9));
    for (int64_t i = from; i <= to; ++i) {
        // Multiples of GridMajorEvery are left to the major pass, so no position is listed twice.
        if (!major && i % GridMajorEvery == 0) continue;
        const double value = static_cast<double>(i) * spacing;
        out.push_back({value, value * scale + pan, major});
    }
}

}  // namespace

std::vector<GridLine> BuildAxisLines(double scale, double panDip, double lengthDip, double documentExtentPx,
                                     double spacingPx) {
    std::vector<GridLine> lines;
    if (!(scale > 0) || !(lengthDip > 0) || !(documentExtentPx > 0) || !(spacingPx > 0)) return lines;
    // Inverts the projection to find the visible part: scale 2, pan -100, length 400 and extent
    // 500 give 50 to 250, so a spacing of 20 yields lines from 60 to 240.
    const double first = std::max(0.0, -panDip / scale);
    const double last = std::min(documentExtentPx, (lengthDip - panDip) / scale);
    if (first > last) return lines;
    AppendLines(lines, first, last, spacingPx, scale, panDip, false);
    AppendLines(lines, first, last, spacingPx * GridMajorEvery, scale, panDip, true);
    return lines;
}

}  // namespace zamo::DocumentOverlayGeometry
