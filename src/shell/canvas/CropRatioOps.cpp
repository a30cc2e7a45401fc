#include "shell/canvas/CropRatioOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace zamo::CropRatioOps {

namespace {

float Direction(float delta) { return delta < 0 ? -1.0f : 1.0f; }

// Room from v to the canvas edge the direction points at.
float Room(float v, float direction, float extent) { return direction > 0 ? extent - v : v; }

Frame Normalised(float x0, float y0, float x1, float y1) {
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// An edge handle along one axis: from the edge that stays to the moved one,
// as far as the canvas allows, and across it alike both ways about the
// centre line (ratio is along over across). Along first, then across.
std::array<float, 4> EdgeSpan(float fixed, float moved, float centre, float extentAlong, float extentAcross,
                              float ratio) {
    const float direction = Direction(moved - fixed);
    const float room = 2 * std::min(centre, extentAcross - centre);
    const float along =
        std::max(0.0f, std::min({std::fabs(moved - fixed), Room(fixed, direction, extentAlong), room * ratio}));
    const float half = along / ratio / 2;
    return {fixed, fixed + direction * along, centre - half, centre + half};
}

}  // namespace

Frame Span(PointF anchor, PointF to, double ratio, float canvasWidth, float canvasHeight) {
    const float ax = std::clamp(anchor.X, 0.0f, canvasWidth), ay = std::clamp(anchor.Y, 0.0f, canvasHeight);
    const float dx = to.X - ax, dy = to.Y - ay;
    const float sx = Direction(dx), sy = Direction(dy);
    const auto r = static_cast<float>(ratio);
    float width = std::max(std::fabs(dx), std::fabs(dy) * r);
    width = std::min({width, Room(ax, sx, canvasWidth), Room(ay, sy, canvasHeight) * r});
    const float height = width / r;
    return Normalised(ax, ay, ax + sx * width, ay + sy * height);
}

Frame Resize(const Frame& from, CropHandle handle, float dx, float dy, double ratio, float canvasWidth,
             float canvasHeight) {
    const auto [left, top, right, bottom] = from;
    const auto r = static_cast<float>(ratio);
    switch (handle) {
        case CropHandle::TopLeft: return Span({right, bottom}, {left + dx, top + dy}, ratio, canvasWidth, canvasHeight);
        case CropHandle::TopRight:
            return Span({left, bottom}, {right + dx, top + dy}, ratio, canvasWidth, canvasHeight);
        case CropHandle::BottomRight:
            return Span({left, top}, {right + dx, bottom + dy}, ratio, canvasWidth, canvasHeight);
        case CropHandle::BottomLeft:
            return Span({right, top}, {left + dx, bottom + dy}, ratio, canvasWidth, canvasHeight);
        case CropHandle::Left:
        case CropHandle::Right: {
            const bool moveLeft = handle == CropHandle::Left;
            const auto [x0, x1, y0, y1] = EdgeSpan(moveLeft ? right : left, (moveLeft ? left : right) + dx,
                                                   (top + bottom) / 2, canvasWidth, canvasHeight, r);
            return Normalised(x0, y0, x1, y1);
        }
        case CropHandle::Top:
        case CropHandle::Bottom: {
            const bool moveTop = handle == CropHandle::Top;
            const auto [y0, y1, x0, x1] = EdgeSpan(moveTop ? bottom : top, (moveTop ? top : bottom) + dy,
                                                   (left + right) / 2, canvasHeight, canvasWidth, 1 / r);
            return Normalised(x0, y0, x1, y1);
        }
        case CropHandle::Inside: return MoveWithin(from, dx, dy, canvasWidth, canvasHeight);
        case CropHandle::Outside: break;
    }
    return from;
}

Frame MoveWithin(const Frame& from, float dx, float dy, float canvasWidth, float canvasHeight) {
    const auto [left, top, right, bottom] = from;
    // A rectangle wider than the canvas keeps its left edge on it.
    const float mx = std::max(-left, std::min(dx, canvasWidth - right));
    const float my = std::max(-top, std::min(dy, canvasHeight - bottom));
    return {left + mx, top + my, right + mx, bottom + my};
}

Frame Refit(const Frame& from, double ratio, float canvasWidth, float canvasHeight) {
    const auto [left, top, right, bottom] = from;
    const double area = std::max(1.0, double(right - left) * double(bottom - top));
    double height = std::sqrt(area / ratio), width = height * ratio;
    const double scale = std::min({1.0, canvasWidth / width, canvasHeight / height});
    width *= scale;
    height *= scale;
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const float x = std::clamp((left + right) / 2 - w / 2, 0.0f, std::max(0.0f, canvasWidth - w));
    const float y = std::clamp((top + bottom) / 2 - h / 2, 0.0f, std::max(0.0f, canvasHeight - h));
    return {x, y, x + w, y + h};
}

Frame FitInside(const Frame& bounds, double ratio) {
    const auto [left, top, right, bottom] = bounds;
    const double width = std::min(double(right - left), double(bottom - top) * ratio), height = width / ratio;
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const float x = (left + right - w) / 2, y = (top + bottom - h) / 2;
    return {x, y, x + w, y + h};
}

Frame LargestInTurned(double width, double height, double degrees, double ratio, int32_t boxWidth, int32_t boxHeight) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    // A pixel is fully covered where its centre samples the image at least
    // half a pixel inside its edge: the opaque part is one pixel narrower
    // and lower than the image.
    const double opaqueWidth = std::max(0.0, width - 1), opaqueHeight = std::max(0.0, height - 1);
    // Half sizes a = ratio * b whose corners all lie inside the turned
    // rectangle: a c + b s <= W / 2 and a s + b c <= H / 2.
    const double b = std::min(opaqueWidth / 2 / (ratio * c + s), opaqueHeight / 2 / (ratio * s + c));
    const double a = ratio * b;
    const double cx = boxWidth / 2.0, cy = boxHeight / 2.0;
    // Whole pixels whose centres lie inside. A centre a thousandth outside
    // still rounds to full alpha, which keeps the whole image when nothing
    // turned despite rounding.
    constexpr double spare = 1e-3;
    const auto inward = [](double low, double high, int32_t extent) {
        const double from = std::clamp(std::ceil(low - 0.5 - spare), 0.0, double(extent));
        const double to = std::clamp(std::floor(high + 0.5 + spare), from, double(extent));
        return std::pair{static_cast<float>(from), static_cast<float>(to)};
    };
    const auto [x0, x1] = inward(cx - a, cx + a, boxWidth);
    const auto [y0, y1] = inward(cy - b, cy + b, boxHeight);
    return {x0, y0, x1, y1};
}

}  // namespace zamo::CropRatioOps
