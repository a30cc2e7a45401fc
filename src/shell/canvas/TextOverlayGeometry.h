#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "document/Point2.h"
#include "shell/canvas/CanvasInput.h"

namespace zamo {

// What a press on the text frame grabs.
enum class TextTransformHandle : int32_t {
    None = 0,
    Move = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomRight = 4,
    BottomLeft = 5,
    Rotate = 6
};

// The text frame on screen: the corners (top-left, top-right, bottom-right,
// bottom-left), the rotation pivot and the rotation handle, in the
// overlay's frame (control units before the view rotation).
struct TextFrameGeometry {
    std::array<PointD, 4> Corners{};
    PointD Center;
    PointD RotateHandle;
    // The same corners and pivot in document pixels.
    std::array<PointD, 4> DocumentCorners{};
    PointD DocumentCenter;
};

// One drag of the text frame, fixed at the press. The pointer is kept in
// control units; the pivot, the grabbed corner and its opposite corner in
// document pixels, so the drag follows the pointer in a rotated or flipped
// view too.
struct TextTransformSession {
    uint64_t LayerId = 0;
    TextTransformHandle Handle = TextTransformHandle::None;
    PointD StartPointer;
    PointD StartDocument;
    float X = 0, Y = 0, Size = 0, Angle = 0;
    PointD Center;
    PointD ScaleHandle;
    PointD ScaleAnchor;
    double RotationRadians = 0;
};

// The text's placement as a handle drag leaves it.
struct TextPlacement {
    float X = 0, Y = 0, Size = 0, Angle = 0;
    friend bool operator==(const TextPlacement&, const TextPlacement&) = default;
};

namespace TextOverlayGeometry {

// Half the side of a corner handle and the rotation handle's distance
// from the top edge, control units.
constexpr double TextHandleHalfPx = 5.0;
constexpr double TextRotateOffsetPx = 24.0;

// 24 units from the middle of the top edge, on the side away from the frame's
// centre (which stays the outside when a flipped view mirrors the frame).
PointD GetTextRotateHandlePoint(PointD topLeft, PointD topRight, PointD topCenter, PointD frameCenter);
// Points on an edge line count as inside; edges shorter than the
// tolerance are skipped.
bool IsPointInsideConvexQuad(PointD point, std::span<const PointD> corners);
double DistanceToSegment(PointD point, PointD start, PointD end);
// Corners first, then the rotation handle (within 7.5), then the edges
// (within 6); the inside of the frame is no handle.
TextTransformHandle HitTestTextTransform(PointD pointer, const std::array<PointD, 4>& corners, PointD rotateCenter);
// The grabbed corner and the one diagonally opposite; the frame's middle for
// Move and Rotate.
PointD GetTextScaleHandle(const std::array<PointD, 4>& corners, TextTransformHandle handle);
PointD GetTextScaleAnchor(const std::array<PointD, 4>& corners, TextTransformHandle handle);
// point rotated by radians about sourceCenter, then moved with sourceCenter
// onto targetCenter.
PointD MapTextOverlayPoint(PointD point, PointD sourceCenter, PointD targetCenter, double radians);
// Every move recomputes from the press: Move shifts by the pointer's travel,
// Rotate turns by its angle about the pivot (15° steps with Shift), a corner
// scales the font size by the pointer's projection on the anchor-to-corner
// diagonal (at least 0.02, the size kept in 1..512). pointer is in document
// pixels.
TextPlacement ComputeTextTransform(const TextTransformSession& session, PointD pointer, KeyModifiers modifiers);

}  // namespace TextOverlayGeometry

}  // namespace zamo
