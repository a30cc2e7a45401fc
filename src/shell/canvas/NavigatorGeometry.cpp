/*
 * Shrinks the composite to a small picture and converts points between the document, the navigator
 * and the canvas view. ThumbDestination gives the rectangle that DocumentToControl and
 * ControlToDocument both need, so all three must be given the same document size. ViewportQuad
 * yields the corners in ring order, which QuadContains relies on. The functions keep no state.
 */
#include "shell/canvas/NavigatorGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zamo::NavigatorGeometry {

std::optional<Thumbnail> BuildThumbnail(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
    // Dividing the buffer size instead of multiplying the sides cannot overflow. For 10 x 10
    // pixels, 399 bytes give 99 whole pixels and 9 whole rows, which is refused.
    if (width == 0 || height == 0 || rgba.size() / 4 / width < height) return std::nullopt;
    Thumbnail t;
    // The longer side is capped, the shorter one follows the proportions, so
    // a very tall document does not make a huge picture on every refresh.
    const auto follow = [](uint32_t capped, uint32_t from, uint32_t to) {
        // A 4000 x 3000 document gives 256 x 192. At 8000 x 10 the short side comes to 0.32 and
        // rounds to 0, so it is raised to 1. Working in double keeps the product from wrapping.
        return std::max<uint32_t>(1, static_cast<uint32_t>(std::nearbyint(static_cast<double>(capped) * to / from)));
    };
    if (width >= height) {
        // The minimum means a small document keeps its own size and is not enlarged.
        t.Width = std::min(width, MaxThumbnailWidth);
        t.Height = follow(t.Width, width, height);
    } else {
        t.Height = std::min(height, MaxThumbnailWidth);
        t.Width = follow(t.Height, height, width);
    }
    t.Rgba.resize(size_t{t.Width} * t.Height * 4);
    for (uint32_t r = 0; r < t.Height; ++r) {
        // Each band ends where the next begins, so no row is skipped: 1000 rows into 256 give 0 to
        // 3, then 3 to 7. The band is kept at least one row high.
        const uint64_t y0 = uint64_t{height} * r / t.Height, y1 = uint64_t{height} * (r + 1) / t.Height;
        const uint64_t spanY = std::max(y0 + 1, y1) - y0, tapsY = std::min<uint64_t>(spanY, MaxTapsPerAxis);
        for (uint32_t c = 0; c < t.Width; ++c) {
            const uint64_t x0 = uint64_t{width} * c / t.Width, x1 = uint64_t{width} * (c + 1) / t.Width;
            const uint64_t spanX = std::max(x0 + 1, x1) - x0, tapsX = std::min<uint64_t>(spanX, MaxTapsPerAxis);
            uint64_t sum[4] = {};
            for (uint64_t i = 0; i < tapsY; ++i) {
                // Samples sit in the middle of equal parts of the band: 20 rows with 8 taps read
                // rows 1, 3, 6 and so on to 18. With 8 rows or fewer each row is read once.
                const uint64_t y = y0 + static_cast<uint64_t>((i + 0.5) * spanY / tapsY);
                for (uint64_t j = 0; j < tapsX; ++j) {
                    const uint64_t x = x0 + static_cast<uint64_t>((j + 0.5) * spanX / tapsX);
                    const uint8_t* p = rgba.data() + (y * width + x) * 4;
                    for (int k = 0; k < 4; ++k) sum[k] += p[k];
                }
            }
            uint8_t* out = t.Rgba.data() + (size_t{r} * t.Width + c) * 4;
            for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(sum[k] / (tapsX * tapsY));
        }
    }
    return t;
}

CanvasRect ThumbDestination(double navigatorWidth, double navigatorHeight, double documentWidth,
                            double documentHeight) {
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(navigatorWidth > 0) || !(navigatorHeight > 0) || !(documentWidth > 0) || !(documentHeight > 0)) return {};
    const double aw = std::max(1.0, navigatorWidth - 2 * ThumbnailPadding);
    const double ah = std::max(1.0, navigatorHeight - 2 * ThumbnailPadding);
    const double aspect = documentWidth / documentHeight;
    double w = aw, h = aw / aspect;
    // Fitted to the width first, then to the height if that is too tall. A square document in a
    // 208 x 108 navigator has 200 x 100 inside the padding, so 200 x 200 shrinks to 100 x 100 at
    // (54, 4).
    if (h > ah) h = ah, w = ah * aspect;
    return {(navigatorWidth - w) * 0.5, (navigatorHeight - h) * 0.5, w, h};
}

PointD DocumentToControl(PointD d, const CanvasRect& thumb, double documentWidth, double documentHeight) {
    // A missing document size counts as 1, which avoids a division by zero.
    const double w = documentWidth > 0 ? documentWidth : 1, h = documentHeight > 0 ? documentHeight : 1;
    return {d.X / w * thumb.Width + thumb.X, d.Y / h * thumb.Height + thumb.Y};
}

PointD ControlToDocument(PointD c, const CanvasRect& thumb, double documentWidth, double documentHeight) {
    if (!(thumb.Width > 0) || !(thumb.Height > 0)) return {0, 0};
    return {(c.X - thumb.X) / thumb.Width * documentWidth, (c.Y - thumb.Y) / thumb.Height * documentHeight};
}

std::optional<std::array<PointD, 4>> ViewportQuad(const CanvasCamera& camera) {
    if (!camera.HasDocument() || !(camera.ViewportWidth() > 0) || !(camera.ViewportHeight() > 0) ||
        !(camera.LogicalScale() > 0))
        return std::nullopt;
    const double w = camera.ViewportWidth(), h = camera.ViewportHeight();
    std::array<PointD, 4> quad{};
    const PointD corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (size_t i = 0; i < 4; ++i) {
        // Unclamped, because the view can reach past the document's edges and its corners then lie
        // outside.
        const PointF p = camera.ToCanvasUnclamped(corners[i].X, corners[i].Y);
        quad[i] = {p.X, p.Y};
    }
    return quad;
}

bool QuadContains(const std::array<PointD, 4>& quad, PointD p) {
    // Convex either way round (flips reverse the winding): the point is on
    // the same side of every edge.
    int sign = 0;
    for (size_t i = 0; i < 4; ++i) {
        const PointD a = quad[i], b = quad[(i + 1) % 4];
        const double cross = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
        // A point on the line through an edge has no side there and the other edges decide. In a
        // square from 0 to 10, (5, 0) passes, while (15, 0) gets opposite signs from the next two
        // edges and fails.
        if (cross == 0) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

PointD DocumentDeltaToScreen(const CanvasCamera& camera, double dx, double dy) {
    const double s = camera.LogicalScale();
    double x = dx * s, y = dy * s;
    // Flips come before the rotation, and swapping them would change the result. At scale 2,
    // flipped horizontally and turned by 90 degrees, (10, 0) becomes (-20, 0) and then (0, -20).
    if (camera.ViewFlipHorizontal()) x = -x;
    if (camera.ViewFlipVertical()) y = -y;
    const double a = camera.ViewRotationDeg() * std::numbers::pi / 180;
    return {x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
}

}  // namespace zamo::NavigatorGeometry
