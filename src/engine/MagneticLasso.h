#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zamo {

// A point in image pixels: pixel (x, y) covers [x, x + 1) x [y, y + 1).
struct MagneticLassoPoint {
    double X = 0;
    double Y = 0;

    friend bool operator==(const MagneticLassoPoint&, const MagneticLassoPoint&) = default;
};

// The search radius in pixels (non-finite: 10, else 1..256) and the edge
// threshold in per cent (non-finite: 10, else 1..100), sanitised once here.
class MagneticLassoOptions {
public:
    MagneticLassoOptions(double width, double contrast);
    static MagneticLassoOptions Default() { return {10, 10}; }
    // The options passed through the constructor again.
    MagneticLassoOptions Effective() const { return {width_, contrast_}; }

    double Width() const { return width_; }
    double Contrast() const { return contrast_; }

private:
    double width_;
    double contrast_;
};

namespace MagneticLasso {

// Turns a rough ring of clicked points into a polygon along the image's
// edges: each seed snaps to the strongest edge pixel near it, and each pair
// of consecutive seeds is joined by a least-cost path (per-channel Sobel
// edges on premultiplied colour, a corridor around the straight line and a
// direction term) in pieces of at most 256 pixels, then simplified. A closed
// ring does not repeat its first point. Bad arguments throw ArgumentError
// ("seeds" or "pixels"); an image of at most one pixel has no edges to follow
// and gives no points.
std::vector<MagneticLassoPoint> TraceRing(std::span<const uint8_t> pixels, int32_t width, int32_t height,
                                          const std::vector<MagneticLassoPoint>* seeds, bool open,
                                          std::optional<MagneticLassoOptions> options = std::nullopt);

}  // namespace MagneticLasso
}  // namespace zamo
