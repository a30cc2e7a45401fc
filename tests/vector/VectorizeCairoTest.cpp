// Traced contours filled by cairo, an independent rasteriser, under both of
// its fill rules: every ink pixel is covered and every pixel with no ink
// round it is clear, also at the image edge and in holes.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <variant>
#include <vector>

#include "vector/VectorizeOps.h"

namespace zamo::vector {
namespace {

struct Ink {
    int32_t Width, Height;
    std::vector<uint8_t> Rgba;
    bool At(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) return false;
        return Rgba[(static_cast<size_t>(y) * Width + x) * 4 + 3] != 0;
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool ink) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) Rgba[(static_cast<size_t>(y) * Width + x) * 4 + 3] = ink ? 255 : 0;
    }
};

// Coverage (0..255) of each pixel by the union of the shapes' fills.
std::vector<uint8_t> CairoCoverage(const std::vector<VectorShape>& shapes, int32_t w, int32_t h,
                                   cairo_fill_rule_t rule) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_fill_rule(cr, rule);
    for (const VectorShape& shape : shapes) {
        const FreePathShape& path = std::get<FreePathShape>(shape);
        cairo_new_path(cr);
        cairo_move_to(cr, path.Pts[0].X, path.Pts[0].Y);
        for (size_t i = 1; i < path.Pts.size(); ++i) cairo_line_to(cr, path.Pts[i].X, path.Pts[i].Y);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) coverage[static_cast<size_t>(y) * w + x] = data[y * stride + x];
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

TEST(VectorizeCairoTest, FilledContoursCoverTheInkUnderBothFillRules) {
    Ink image{40, 30, std::vector<uint8_t>(40 * 30 * 4, 0)};
    image.Fill(2, 2, 25, 25, true);     // a ring ...
    image.Fill(6, 6, 21, 21, false);    // ... with a hole
    image.Fill(11, 11, 15, 15, true);   // an island in the hole
    image.Fill(30, 0, 39, 29, true);    // a block along three image edges
    image.Fill(33, 10, 36, 19, false);  // with a hole of its own
    for (float tolerance : {0.0f, 1.0f}) {
        const std::vector<VectorShape> shapes =
            VectorizeOps::ExtractContours(image.Rgba, image.Width, image.Height, 128, tolerance);
        ASSERT_EQ(shapes.size(), 3u);
        for (cairo_fill_rule_t rule : {CAIRO_FILL_RULE_WINDING, CAIRO_FILL_RULE_EVEN_ODD}) {
            SCOPED_TRACE(std::string(rule == CAIRO_FILL_RULE_WINDING ? "non-zero" : "even-odd") + " tolerance " +
                         std::to_string(tolerance));
            const std::vector<uint8_t> coverage = CairoCoverage(shapes, image.Width, image.Height, rule);
            for (int32_t y = 0; y < image.Height; ++y) {
                for (int32_t x = 0; x < image.Width; ++x) {
                    bool near = false;
                    for (int32_t dy = -1; dy <= 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx) near = near || image.At(x + dx, y + dy);
                    const int c = coverage[static_cast<size_t>(y) * image.Width + x];
                    if (image.At(x, y)) {
                        EXPECT_GE(c, 128) << x << "," << y;
                    } else if (!near) {
                        EXPECT_EQ(c, 0) << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zamo::vector
