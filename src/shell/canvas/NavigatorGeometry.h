#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shell/canvas/CanvasCamera.h"

namespace zamo {

// The navigator's picture of the whole document and where the canvas's
// view lies on it: geometry and sampling only, so the widget just draws.
namespace NavigatorGeometry {

inline constexpr uint32_t MaxThumbnailWidth = 256;
inline constexpr double ThumbnailPadding = 4;
inline constexpr uint32_t MaxTapsPerAxis = 8;

struct Thumbnail {
    uint32_t Width = 0;
    uint32_t Height = 0;
    // Straight RGBA rows.
    std::vector<uint8_t> Rgba;
};

// At most 256 pixels on its longer side in the document's proportions (the
// shorter side at least 1); each pixel averages
// up to 8 x 8 samples of its band of the composite (channels on their own).
// None for an empty document or a composite shorter than width x height x 4.
std::optional<Thumbnail> BuildThumbnail(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

// Where the thumbnail lies in a navigator of that size: the largest
// rectangle of the document's proportions inside the padding, centred.
CanvasRect ThumbDestination(double navigatorWidth, double navigatorHeight, double documentWidth, double documentHeight);
PointD DocumentToControl(PointD document, const CanvasRect& thumb, double documentWidth, double documentHeight);
// Not clamped: points in the margin map outside the document.
PointD ControlToDocument(PointD control, const CanvasRect& thumb, double documentWidth, double documentHeight);

// The canvas's visible area as the four document points under the view's
// corners (top-left, top-right, bottom-right, bottom-left), following
// rotation and flips; none without a document or a viewport.
std::optional<std::array<PointD, 4>> ViewportQuad(const CanvasCamera& camera);
// Whether a document point lies inside that quad, edges included.
bool QuadContains(const std::array<PointD, 4>& quad, PointD point);
// The screen movement that shifts the view by a document distance: the
// middle-button pan by it moves the shown document by (dx, dy) document pixels.
PointD DocumentDeltaToScreen(const CanvasCamera& camera, double dx, double dy);

}  // namespace NavigatorGeometry

}  // namespace zamo
