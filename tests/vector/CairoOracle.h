#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vector/VectorTypes.h"

namespace zamo::vector::test {

// cairo's anti-aliased coverage (0..255 per pixel, rows top to bottom) of
// the contours moved by (dx, dy), filled with the rule given or, with a line
// width, stroked with round caps and joins (closed contours joined back to
// their start).
struct CairoPaint {
    bool EvenOdd = false;
    float LineWidth = 0;
    bool Closed = true;
    float Dx = 0;
    float Dy = 0;
};

inline std::vector<uint8_t> CairoCoverage(int width, int height, std::span<const PointList> contours,
                                          CairoPaint paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, paint.EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_tolerance(cr, 0.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, paint.LineWidth);
    for (const PointList& contour : contours) {
        if (contour.size() < (paint.LineWidth > 0 ? 2u : 3u)) continue;
        cairo_move_to(cr, contour[0].X + paint.Dx, contour[0].Y + paint.Dy);
        for (size_t i = 1; i < contour.size(); ++i) cairo_line_to(cr, contour[i].X + paint.Dx, contour[i].Y + paint.Dy);
        if (paint.Closed) cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (paint.LineWidth > 0)
        cairo_stroke(cr);
    else
        cairo_fill(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) coverage[static_cast<size_t>(y) * width + x] = data[y * stride + x];
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

inline std::vector<uint8_t> CairoCoverage(int width, int height, std::span<const PointList> contours, bool evenOdd) {
    return CairoCoverage(width, height, contours, CairoPaint{evenOdd});
}

// Pixels where our coverage and cairo's differ by more than one level away
// from cairo's edges: an edge pixel is one whose 3 x 3 neighbourhood in
// cairo's coverage is not uniform. Our fills have no vertical anti-aliasing
// and ramp span ends outward, so they may differ there and only there.
inline int CountInteriorMismatches(int width, int height, std::span<const uint8_t> ours,
                                   std::span<const uint8_t> cairo) {
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int difference = static_cast<int>(ours[i]) - static_cast<int>(cairo[i]);
            if (difference >= -1 && difference <= 1) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    edge = cairo[static_cast<size_t>(ny) * width + nx] != cairo[i];
                }
            if (!edge) ++mismatches;
        }
    }
    return mismatches;
}

}  // namespace zamo::vector::test
